/*
 * Shows the program's modal boxes and file prompts, or answers the boxes itself when nobody can.
 * The message functions test headlessanswers() first: if true, they return a fixed answer,
 * normally after reporting it through reportheadlessanswer; if not, they build a form above
 * askerwindow(), pass it to raiseprompt and block in its event loop until it closes. The file
 * prompts share filedialog(), which picks the start folder, the offered name and the filter. They
 * also share lastfolder, which an accepted file prompt updates for the next one.
 */
#include "frontend/host_dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>
#include <memory>

#include "frontend/about_forms.h"
#include "frontend/engine_text.h"
#include "frontend/front_state.h"
#include "frontend/help_launcher.h"
#include "frontend/graphics_window.h"
#include "frontend/main_window.h"
#include "frontend/message_forms.h"
#include "frontend/text_log.h"

namespace zm {
namespace {

// Becomes 0 or 1 through the first headlessanswers() call or through setheadlessanswers().
int headless = -1;  // -1: not decided yet

// Makes text fit a report line: line breaks and runs of blanks become single spaces, and a text of
// 250 characters is cut to 200 plus "...".
QString oneline(const QString& text) {
    QString t = breaklines(text).simplified();
    if (t.size() > 200) t = t.left(200) + "...";
    return t;
}

int runbox(QMessageBox::Icon icon, const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
           QMessageBox::StandardButton def) {
    ++fs.DialogsShown;
    QMessageBox box(icon, title, breaklines(text), buttons, askerwindow());
    raiseprompt(&box);
    // Without this Qt guesses the format, and text that looks like markup would be shown as rich
    // text.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(def);
    fitcaption(box);
    return box.exec();
}

// The folder the last file dialog was accepted in (this session).
QString lastfolder;

// Where a file dialog opens when its start names no folder: the folder used
// last, else the folder of the data loaded, else the user's data folder.
// Never the working folder, which is wherever the program was started.
QString startfolder() {
    // Tested on each use, because the folder may have been removed since it was stored.
    if (!lastfolder.isEmpty() && QFileInfo(lastfolder).isDir()) return lastfolder;
    if (fs.DataLoaded.load() && !fs.TaskFile.empty()) {
        const QFileInfo data(pathfromengine(fs.TaskFile));
        // A relative path is passed over, since it would resolve against the working folder.
        if (data.isAbsolute() && data.dir().exists()) return data.absolutePath();
    }
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/zelmarinth";
    if (QFileInfo(user).isDir()) return user;
    return QDir::homePath();
}

// The patterns of a start such as "*.gsc" or "*.zmc;*.xml;*.txt".
QStringList startpatterns(const QString& start) {
    QStringList out;
    static const QRegularExpression pattern(R"(\*\.[A-Za-z0-9_]+)");
    // Whatever separates them, each "*.ext" part is found: "*.zmc;*.xml;*.txt" gives three
    // patterns. "*.*" gives none, because a letter, digit or underscore must follow the dot.
    for (auto it = pattern.globalMatch(start); it.hasNext();) out << it.next().captured(0);
    out.removeDuplicates();
    return out;
}

void rememberfolder(const QStringList& chosen) {
    if (!chosen.isEmpty()) lastfolder = QFileInfo(chosen.first()).absolutePath();
}

// A pattern or an empty start opens in startfolder(); a save offers the
// data's name with the pattern's extension ("demo.gsc"), never "*.gsc"; a
// bare name is put in startfolder().  The patterns become the filter when
// none is given.
QFileDialog* filedialog(QWidget* asker, const QString& caption, const QString& start, const QString& filter,
                        bool save = false) {
    const QStringList patterns = startpatterns(start);
    QString folder = start;
    QString name;
    if (start.isEmpty() || start.contains('*')) {
        folder = startfolder();
        // Patterns in the start win over those in the filter; with neither, no name is offered.
        const QStringList named = patterns.isEmpty() ? startpatterns(filter) : patterns;
        if (save && !named.isEmpty()) {
            const QString base = fs.DataLoaded.load() && !fs.TaskFile.empty()
                                     ? QFileInfo(pathfromengine(fs.TaskFile)).completeBaseName()
                                     : QString("Untitled");
            // mid(1) drops the star: "*.gsc" with the data file demo.zmc gives "demo" + ".gsc".
            // Only the last extension is removed, so a.b.zmc offers a.b.gsc.
            name = base + named.first().mid(1);
        }
    } else if (!start.contains('/')) {
        folder = startfolder();
        name = start;
    }
    QString f = filter;
    // "*.zmc;*.xml" becomes "Files (*.zmc *.xml);;All files (*)", where ";;" is Qt's separator
    // between filters.
    if (f.isEmpty() && !patterns.isEmpty()) f = "Files (" + patterns.join(' ') + ");;All files (*)";
    auto* d = new QFileDialog(asker ? asker : askerwindow(), caption, folder, f);
    // The callers own the dialog through a unique_ptr and read selectedFiles() after exec(), so it
    // must not delete itself on closing.
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!name.isEmpty()) d->selectFile(name);
    raiseprompt(d);
    return d;
}

}  // namespace

QWidget* askerwindow() {
    if (Tgraphwin* d = askingdialog()) return d;
    if (QWidget* m = QApplication::activeModalWidget()) return m;
    QWidget* a = QApplication::activeWindow();
    if (a && a->isVisible() && !qobject_cast<TCopyRightForm*>(a)) return a;
    return TForm1::instance();
}

void raiseprompt(QWidget* prompt) {
    prompt->setWindowModality(Qt::ApplicationModal);
    // Changing a window flag hides a widget that is already visible, which is why this has to come
    // before show() or exec().
    prompt->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

QStringList askopenfiles(const QString& caption, const QString& start, const QString& filter, QWidget* asker) {
    std::unique_ptr<QFileDialog> d(filedialog(asker, caption, start, filter));
    d->setFileMode(QFileDialog::ExistingFiles);
    if (d->exec() != QDialog::Accepted) return QStringList();
    rememberfolder(d->selectedFiles());
    return d->selectedFiles();
}

QString askopenfile(const QString& caption, const QString& start, const QString& filter, QWidget* asker) {
    std::unique_ptr<QFileDialog> d(filedialog(asker, caption, start, filter));
    d->setFileMode(QFileDialog::ExistingFile);
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty()) return QString();
    rememberfolder(d->selectedFiles());
    return d->selectedFiles().first();
}

QString asksavefile(const QString& caption, const QString& start, const QString& filter, const QString& suffix,
                    QWidget* asker) {
    std::unique_ptr<QFileDialog> d(filedialog(asker, caption, start, filter, true));
    d->setAcceptMode(QFileDialog::AcceptSave);
    if (!suffix.isEmpty()) d->setDefaultSuffix(suffix);
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty()) return QString();
    rememberfolder(d->selectedFiles());
    return d->selectedFiles().first();
}

// The empty start makes the prompt open in startfolder(). Unlike the file prompts, the choice is
// not stored in lastfolder.
QString askfolder(const QString& caption, QWidget* asker) {
    std::unique_ptr<QFileDialog> d(filedialog(asker, caption, QString(), QString()));
    d->setFileMode(QFileDialog::Directory);
    d->setOption(QFileDialog::ShowDirsOnly, true);
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty()) return QString();
    return d->selectedFiles().first();
}

QColor askcolour(const QColor& initial, QWidget* asker) {
    QColorDialog d(initial, asker ? asker : askerwindow());
    raiseprompt(&d);
    return d.exec() == QDialog::Accepted ? d.selectedColor() : QColor();
}

void setheadlessanswers(bool on) { headless = on ? 1 : 0; }

bool headlessanswers() {
    // Decided once and then kept, so the first call should come after the Qt application exists,
    // when the platform name is known. An earlier setheadlessanswers() call takes precedence.
    if (headless < 0) headless = QGuiApplication::platformName() == "offscreen" ? 1 : 0;
    return headless == 1;
}

void reportheadlessanswer(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "zelmarinth: %s\n", bytes.constData());
    std::fflush(stderr);
    // The main window or its log may be missing; standard error has the line by then.
    if (TForm1* m = TForm1::instance())
        if (TTxtLogForm* log = m->textlog()) log->TxtLogWrite(0x7F007F, (bytes.toStdString() + "\n").c_str());
}

void showerrorbox(const QString& text) {
    // The box is counted here because runbox(), which counts on the other path, is not reached.
    // The next three functions work the same way.
    if (headlessanswers()) {
        ++fs.DialogsShown;
        reportheadlessanswer("Error: \"" + oneline(text) + "\" - answered OK.");
        return;
    }
    runbox(QMessageBox::Critical, "Error", text, QMessageBox::Ok, QMessageBox::Ok);
}

void showwarningbox(const QString& text) {
    if (headlessanswers()) {
        ++fs.DialogsShown;
        reportheadlessanswer("Warning: \"" + oneline(text) + "\" - answered OK.");
        return;
    }
    runbox(QMessageBox::Warning, "Warning", text, QMessageBox::Ok, QMessageBox::Ok);
}

void showinfobox(const QString& text) {
    if (headlessanswers()) {
        ++fs.DialogsShown;
        reportheadlessanswer("Information: \"" + oneline(text) + "\" - answered OK.");
        return;
    }
    runbox(QMessageBox::Information, "Information", text, QMessageBox::Ok, QMessageBox::Ok);
}

bool askconfirmation(const QString& text) {
    if (headlessanswers()) {
        ++fs.DialogsShown;
        reportheadlessanswer("Question: \"" + oneline(text) + "\" - answered Yes.");
        return true;
    }
    // Any result other than Yes counts as a refusal.
    return runbox(QMessageBox::Question, "Confirm", text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

void ShowMsgDialog(const QString& text, const std::string& helppage) {
    if (headlessanswers()) {
        ++fs.DialogsShown;
        reportheadlessanswer("Message: \"" + oneline(text) + "\" - answered OK.");
        return;
    }
    ++fs.DialogsShown;
    TMsgHelpDialog d(askerwindow());
    raiseprompt(&d);
    // The form gets the help page only if the launcher offers it, otherwise an empty name.
    d.prepare(text, helplauncher::instance().offers(helppage) ? helppage : std::string());
    d.exec();
}

bool ShowYesNoDialog(const QString& text, const std::string& helppage) {
    if (headlessanswers()) {
        ++fs.DialogsShown;
        // Unlike askconfirmation, which answers Yes whenever headless, this answers No when
        // UnattendedSave is set.
        const bool yes = !fs.UnattendedSave.load();
        reportheadlessanswer("Question: \"" + oneline(text) + "\" - answered " + (yes ? "Yes." : "No."));
        return yes;
    }
    ++fs.DialogsShown;
    TYnHelpDialog d(askerwindow());
    raiseprompt(&d);
    d.prepare(text, helplauncher::instance().offers(helppage) ? helppage : std::string());
    return d.exec() == mrYes;
}

// `value` goes in as the proposed text and comes back as the entered one; cancelling leaves it
// unchanged.
bool ShowGetTextDialog(const QString& prompt, QString& value) {
    ++fs.DialogsShown;
    if (headlessanswers()) {
        reportheadlessanswer("Prompt: \"" + oneline(prompt) + "\" - answered OK with \"" + oneline(value) + "\".");
        // The proposed text is accepted as the answer, but only its first 255 characters.
        value = value.left(255);
        return true;
    }
    TGetTxtForm d(askerwindow());
    raiseprompt(&d);
    d.prepare(prompt, value);
    if (d.exec() != mrOk) return false;
    value = d.resulttext();
    return true;
}

int32_t ShowUserMenu(const QString& title, const QString& message, const std::vector<QString>& options) {
    ++fs.DialogsShown;
    if (headlessanswers()) {
        // A run that quits at its end gets -1 with no report line. Otherwise the first option,
        // index 0, is taken, or -1 if there are no options.
        if (fs.QuitAfterRun.load()) return -1;
        const QString first = options.empty() ? QString("no option") : "\"" + oneline(options[0]) + "\"";
        reportheadlessanswer("Menu: \"" + oneline(title) + "\" - answered " + first + ".");
        return options.empty() ? -1 : 0;
    }
    TUserMenuForm d(askerwindow());
    raiseprompt(&d);
    return d.Execute(title, message, options);
}

}  // namespace zm
