// A user at the screen for the journey tests: the real main window with the
// real engine, its windows answered as they come up, with nothing answered
// automatically.
//
// The test lists the windows it expects, in order, each with its answer
// (`expect`), starts what the user does (`act`, queued: a click that opens
// a modal window returns only when that window closes) and waits for the
// condition that ends the step (`waitfor`).  A watch timer looks at the
// visible top-level windows on every turn of whatever event loop runs:
// every window that appears is logged once per showing (title, texts,
// parent, modality, stay-on-top, whether it was the active and the newest
// modal window), and the next expected one is answered once it is the
// active window.  A window that appears while nothing is expected under
// its title is logged only; `unexpected` lists the modal ones.
//
// Beside it, the helpers the in-process journeys share: waiting for the
// engine's task to end, finding the engine dialog being shown, pressing an
// engine button, answering the host's file dialog, and a start on the
// clustered demonstration data.
//
// GUI thread only.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <sys/stat.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/buttons.h"

#include "frontend/command_line.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/run_forms.h"
#include "frontend/run_thread.h"
#include "frontend/startup.h"

namespace zm::journey {

struct seenwindow {
    QString title;
    QString text;  // the labels' texts, or a message box's text
    QPointer<QWidget> window;
    // The parent window as it was then: its address (for identity only; an
    // engine dialog window is gone once its dialog ended) and its title.
    const void* parent = nullptr;
    QString parenttitle;
    bool modal = false;
    bool ontop = false;
    bool newestmodal = false;  // it was QApplication::activeModalWidget()
    bool active = false;
};

class user : public QObject {
public:
    using answer = std::function<void(QWidget*)>;

    user() {
        tick_.setInterval(5);
        connect(&tick_, &QTimer::timeout, this, [this] { look(); });
        tick_.start();
    }

    // The next window titled `title` gets `a` once it is the active window.
    void expect(const QString& title, answer a) { steps_.push_back({title, std::move(a)}); }
    bool allanswered() const { return steps_.empty() && running_ == 0; }

    // Runs `f` from the event loop, as a user's click or key.
    void act(std::function<void()> f) {
        ++running_;
        QTimer::singleShot(0, this, [this, f] {
            f();
            --running_;
        });
    }

    // Serves events until `done` holds; false after a generous limit
    // (a hung journey fails instead of blocking the test run).
    // A window nobody answers would keep its modal loop, and the wait below
    // it, forever: past the limit the watch closes such windows.
    bool waitfor(const std::function<bool()>& done) {
        deadline_.start();
        const bool ok = QTest::qWaitFor(done, limitms);
        deadline_.invalidate();
        return ok;
    }
    static constexpr int limitms = 120000;

    // Every window seen, in the order they appeared.
    const std::vector<seenwindow>& seen() const { return seen_; }
    // The showings of the windows titled `title`.
    std::vector<seenwindow> showings(const QString& title) const {
        std::vector<seenwindow> out;
        for (const seenwindow& s : seen_)
            if (s.title == title) out.push_back(s);
        return out;
    }
    int count(const QString& title) const { return static_cast<int>(showings(title).size()); }
    void forget() { seen_.clear(); }
    // The windows seen, one line each (for failure messages).
    QString log() const {
        QStringList lines;
        for (const seenwindow& s : seen_) lines << "\"" + s.title + "\" " + s.text.left(80).simplified();
        if (!steps_.empty()) lines << "waiting for \"" + steps_.front().title + "\"";
        return lines.join(" | ");
    }
    // Modal windows that came while none of their title was expected.
    QStringList unexpected;

    // The texts of a window: a message box's text, else every label's.
    static QString textof(QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) return box->text();
        QStringList parts;
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->isVisibleTo(w) && !l->text().isEmpty()) parts << l->text();
        return parts.join('\n');
    }
    // The button of `w` whose text, without '&', is `text`.
    static QAbstractButton* button(QWidget* w, const QString& text) {
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->text().remove('&').trimmed() == text && b->isVisibleTo(w)) return b;
        return nullptr;
    }

private:
    struct step {
        QString title;
        answer a;
    };

    void look() {
        if (deadline_.isValid() && deadline_.hasExpired(limitms)) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->isModal()) {
                    d->reject();
                } else if (auto* g = qobject_cast<zm::Tgraphwin*>(w); g && g->modalrunning()) {
                    g->closedbycode = true;
                    g->endmodal(1);
                }
            return;
        }
        std::erase_if(showing_, [](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
        std::erase_if(answered_, [](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !w->isWindow() || w->windowTitle().isEmpty()) continue;
            if (!contains(showing_, w)) {
                showing_.emplace_back(w);
                seenwindow s;
                s.title = w->windowTitle();
                s.text = textof(w);
                s.window = w;
                s.parent = w->parentWidget();
                s.parenttitle = w->parentWidget() ? w->parentWidget()->windowTitle() : QString();
                s.modal = w->windowModality() != Qt::NonModal;
                s.ontop = w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                s.newestmodal = QApplication::activeModalWidget() == w;
                s.active = QApplication::activeWindow() == w;
                seen_.push_back(s);
                const bool expected = !steps_.empty() && steps_.front().title == s.title;
                if (s.modal && !expected) unexpected << s.title + ": " + s.text;
            }
            if (steps_.empty() || steps_.front().title != w->windowTitle() || contains(answered_, w)) continue;
            if (QApplication::activeWindow() != w) continue;
            answered_.emplace_back(w);
            // What the user sees as the window comes to be answered.
            for (seenwindow& s : seen_)
                if (s.window == w) {
                    s.active = true;
                    s.newestmodal = QApplication::activeModalWidget() == w;
                }
            answer a = std::move(steps_.front().a);
            steps_.pop_front();
            QPointer<QWidget> target(w);
            act([a, target] {
                if (target) a(target);
            });
            return;
        }
    }

    static bool contains(const std::vector<QPointer<QWidget>>& list, QWidget* w) {
        for (const QPointer<QWidget>& p : list)
            if (p == w) return true;
        return false;
    }

    QTimer tick_;
    QElapsedTimer deadline_;
    std::deque<step> steps_;
    std::vector<seenwindow> seen_;
    std::vector<QPointer<QWidget>> showing_;
    std::vector<QPointer<QWidget>> answered_;
    int running_ = 0;
};

// A click on an engine-drawn control at (x, y) of `w`'s client area, as
// quick as a user's: the button is up again by the time the control's
// press loop looks, so the loop ends at once with the click inside.
inline void quickclick(QWidget* w, int x, int y) {
    const QPointF at(x, y);
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Types `path` into a file dialog's name field and presses its accept
// button, as a user does.  (The dialog's own selectFile leaves the field as
// it was while the field has the focus, and whether the window is already
// active by then is up to the window system: the dialog would then answer
// with the folder it shows.)
inline void choosefile(QWidget* w, const QString& path) {
    auto* d = qobject_cast<QFileDialog*>(w);
    if (!d) return;
    if (auto* name = d->findChild<QLineEdit*>("fileNameEdit")) name->setText(path);
    QMetaObject::invokeMethod(d, "accept");
}

// Writes the demonstration data's run parameters, as run.sh gives them (six
// clusters of log-transformed values, classic criterion), to `path`.
inline bool writedemoparameters(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           f.write("PARnbrgroups 6\nPARlogfirst Yes\nPARdisttype Pearson Coefficient\n"
                   "PARgrptype Closest (minimal total variance)\n") > 0;
}

// The screen colour of an engine colour word (0x00BBGGRR).
inline QRgb rgb(uint32_t colorref) { return qRgb(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF); }

// The run thread has ended its task.
inline bool taskdone() { return zm::fs.TaskCode.load() == 0 && zm::runthreadfinished(); }

// Starts the settings of a first start: the test's configuration folder
// (set by the test run) is emptied.
inline void firststart() {
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    if (!config.isEmpty()) QDir(QString::fromLocal8Bit(config) + "/zelmarinth").removeRecursively();
}

// Ends the program a test started: it quits without questions, as at the
// end of every test executable, and the window goes.
inline void quitprogram(zm::TForm1*& m) {
    if (!m) return;
    zm::fs.QuitNow = true;
    m->requestclose();
    delete m;
    m = nullptr;
}

// Until the task the front end started has ended and its run thread with it.
inline void waitfortask() {
    waitwhileserving(taskdone);
    waitforrunthread();
}

// The engine dialog of that title that is running modal, or null.
inline Tgraphwin* runningdialog(const QString& title) {
    for (int32_t i = 1; i < 25; ++i) {
        Tgraphwin* w = graphwindow(i);
        if (w && w->dialog && w->modalrunning() && w->windowTitle() == title) return w;
    }
    return nullptr;
}

// Runs `drive` on the engine dialog of that title once it runs (polled
// from the event loop its modal run keeps turning).
inline void whenrunning(const QString& title, std::function<void(Tgraphwin*)> drive, int tries = 500) {
    QTimer::singleShot(10, [title, drive, tries] {
        if (Tgraphwin* w = runningdialog(title))
            drive(w);
        else if (tries > 0)
            whenrunning(title, drive, tries - 1);
    });
}

// A left click at `at` of window w: an engine button's press loop sees the
// release that comes while the press is handled.
inline void pressat(Tgraphwin* w, QPoint at) {
    QCursor::setPos(w->mapToGlobal(at));
    QTimer::singleShot(0, [w, at] { QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at); });
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
}

inline void pressbutton(Tgraphwin* w, const KvButton& b) { pressat(w, QPoint(b.x + b.width / 2, b.y + b.height / 2)); }

// Answers the next file dialog shown with `path`.  `headlessafter`: the
// questions that follow are answered as a run without a user answers them.
inline void answerfiledialog(const QString& path, bool headlessafter, int tries = 1000) {
    QTimer::singleShot(5, [path, headlessafter, tries] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (!d || !d->isVisible()) continue;
            if (headlessafter) setheadlessanswers(true);
            choosefile(d, path);
            return;
        }
        if (tries > 0) answerfiledialog(path, headlessafter, tries - 1);
    });
}

// The bytes of a file (empty when it cannot be read), a file written whole,
// and a file's modification time in nanoseconds (-1 without one).
inline QByteArray filebytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
inline bool writebytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
inline long long mtimens(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// A run of the program without a user (offscreen, its settings and data
// folders under `home`): its exit status (-1 when it did not end in two
// minutes) and what it wrote on standard error.
struct headlessrun {
    int status = -1;
    QString errors;
    bool finished = false;  // it ended within the two minutes
};
// The run with the environment `env`, in `folder` when one is given.
inline headlessrun runheadless(const QStringList& args, const QProcessEnvironment& env, const QString& folder = {}) {
    QProcess p;
    p.setProcessEnvironment(env);
    if (!folder.isEmpty()) p.setWorkingDirectory(folder);
    p.start(ZM_PROGRAM, args);
    headlessrun r;
    r.finished = p.waitForFinished(120000);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.status = p.exitCode();
    r.errors = QString::fromUtf8(p.readAllStandardError());
    return r;
}
inline headlessrun runwithoutuser(const QStringList& args, const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_DATA_HOME", home + "/data");
    return runheadless(args, env);
}

// The environment of a run without a user kept inside `folder`: offscreen,
// its settings and data folders and its home there.
inline QProcessEnvironment folderenvironment(const QString& folder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", folder + "/config");
    env.insert("XDG_DATA_HOME", folder + "/data");
    env.insert("HOME", folder);
    return env;
}
// A run without a user in `folder` (its working folder too), nothing of it
// outside: a name given without a folder is written there.
inline headlessrun runinfolder(const QStringList& args, const QString& folder) {
    return runheadless(args, folderenvironment(folder), folder);
}

// Starts the program with its engine, loads the demonstration data with
// start on load, and leaves it showing the clustering that run found (the
// end message put away, start on load off again).  False when the start or
// the load failed.
inline bool startonclustereddemo(TForm1*& m) {
    inputstate::install();
    setheadlessanswers(true);
    m = new TForm1(parsecommandline({"zelmarinth", "-p8", "-a4"}));
    if (!runstartup(*m)) return false;
    m->action("RunafterLoad1")->trigger();
    m->StartFileTask(1, std::string(ZM_DEMO_DATA) + "/demo.csv");
    waitfortask();
    if (!fs.DataLoaded.load()) return false;
    if (m->endmessage()->isVisible()) m->endmessage()->hide();
    m->action("RunafterLoad1")->trigger();
    return true;
}

// Starts the program with its engine on the command line `args` (the
// program's name first), questions answered as in a run without a user.
// False when the start failed.
inline bool startprogram(TForm1*& m, const std::vector<std::string>& args) {
    inputstate::install();
    setheadlessanswers(true);
    m = new TForm1(parsecommandline(args));
    return runstartup(*m);
}
// The same start, and then until the welcome is done with.
inline bool startpastwelcome(TForm1*& m, const std::vector<std::string>& args) {
    if (!startprogram(m, args)) return false;
    waitwhileserving([] { return fs.WelcomeDone.load(); });
    return true;
}

// A copy of the demonstration class-marker project at `path` that the user
// may write, whatever the mode of the shipped one.
inline bool copydemoproject(const QString& path) {
    return QFile::copy(QString(ZM_DEMO_DATA) + "/demo_classes.zmp", path) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}
// Starts the program (eight members) past the welcome and opens that
// copy, made at `path`, as File > Open does.  False when the copy, the
// start or the load failed.
inline bool startondemoproject(TForm1*& m, const QString& path) {
    if (!copydemoproject(path) || !startpastwelcome(m, {ZM_PROGRAM, "-p8"})) return false;
    m->StartFileTask(1, path.toStdString());
    waitfortask();
    return fs.DataLoaded.load();
}

}  // namespace zm::journey
