#include "frontend/host_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QVBoxLayout>

#include <cstdio>

#include "frontend/engine_text.h"
#include "frontend/front_state.h"
#include "frontend/main_window.h"
#include "frontend/text_log.h"

namespace zm {
namespace {

int headless = -1;  // -1: not decided yet

QString plain(const QString& text) {
    QString t = text;
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    return t;
}

QString oneline(const QString& text) {
    QString t = plain(text).simplified();
    if (t.size() > 200) t = t.left(200) + "...";
    return t;
}

int runbox(QMessageBox::Icon icon, const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
           QMessageBox::StandardButton def) {
    ++fs.DialogsShown;
    QMessageBox box(icon, title, plain(text), buttons, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(def);
    return box.exec();
}

}  // namespace

void setheadlessanswers(bool on) { headless = on ? 1 : 0; }

bool headlessanswers() {
    if (headless < 0) headless = QGuiApplication::platformName() == "offscreen" ? 1 : 0;
    return headless == 1;
}

void reportheadlessanswer(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "zelmarinth: %s\n", bytes.constData());
    std::fflush(stderr);
    if (TForm1* m = TForm1::instance())
        if (TTxtLogForm* log = m->textlog()) log->TxtLogWrite(0x7F007F, (bytes.toStdString() + "\n").c_str());
}

void showerrorbox(const QString& text) {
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
    return runbox(QMessageBox::Question, "Confirm", text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

void ShowMsgDialog(const QString& text, const std::string&) {
    if (headlessanswers()) {
        ++fs.DialogsShown;
        reportheadlessanswer("Message: \"" + oneline(text) + "\" - answered OK.");
        return;
    }
    runbox(QMessageBox::Information, " Please confirm", text, QMessageBox::Ok, QMessageBox::Ok);
}

bool ShowYesNoDialog(const QString& text, const std::string&) {
    if (headlessanswers()) {
        ++fs.DialogsShown;
        reportheadlessanswer("Question: \"" + oneline(text) + "\" - answered Yes.");
        return true;
    }
    return runbox(QMessageBox::Question, " Please choose", text, QMessageBox::Yes | QMessageBox::No,
                  QMessageBox::Yes) == QMessageBox::Yes;
}

bool ShowGetTextDialog(const QString& prompt, QString& value) {
    ++fs.DialogsShown;
    if (headlessanswers()) {
        reportheadlessanswer("Prompt: \"" + oneline(prompt) + "\" - answered OK with \"" + oneline(value) + "\".");
        return true;
    }
    QInputDialog d(QApplication::activeWindow());
    d.setWindowTitle("User input");
    d.setLabelText(prompt.left(128));
    d.setTextValue(value.left(255));
    for (QLabel* l : d.findChildren<QLabel*>()) l->setTextFormat(Qt::PlainText);
    if (d.exec() != QDialog::Accepted) return false;
    value = d.textValue();
    return true;
}

int32_t ShowUserMenu(const QString& title, const QString& message, const std::vector<QString>& options) {
    ++fs.DialogsShown;
    if (headlessanswers()) {
        const QString first = options.empty() ? QString("no option") : "\"" + oneline(options[0]) + "\"";
        reportheadlessanswer("Menu: \"" + oneline(title) + "\" - answered " + first + ".");
        return options.empty() ? -1 : 0;
    }
    QDialog d(QApplication::activeWindow());
    d.setWindowTitle(title.isEmpty() ? QString("User Menu") : title);
    auto* layout = new QVBoxLayout(&d);
    auto* label = new QLabel(plain(message), &d);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* list = new QListWidget(&d);
    for (const QString& o : options) list->addItem(o);
    if (!options.empty()) list->setCurrentRow(0);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &d, &QDialog::accept);
    if (d.exec() != QDialog::Accepted || list->currentRow() < 0) return -1;
    return list->currentRow();
}

}  // namespace zm
