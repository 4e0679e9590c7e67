// Registration of the host services, and the services of messages,
// questions, menus, prompts, logs, files, the clipboard and run control.
// The window and drawing services are in host_callbacks_windows.cpp, the
// dialog windows in dialog_windows.cpp, the parameter editor in
// parameter_editor.cpp.
#include "frontend/host_callbacks.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QRegularExpression>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "frontend/engine_text.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_dialogs.h"
#include "frontend/main_window.h"
#include "frontend/message_forms.h"
#include "frontend/run_forms.h"
#include "frontend/save_file.h"
#include "frontend/text_log.h"

namespace zm {
namespace {

// Questions and messages from threads other than the GUI thread wait for
// each other here.  The GUI thread never takes it, so a thread holding it
// while it waits for the GUI thread cannot block the GUI thread.
std::mutex questionlock;

// True for a caller off the GUI thread while a run is busy, which covers the run's slave threads
// as well as the run thread. It must be asked on the calling thread: inside a body handed to
// `ongui` the answer would be false.
bool viarunthread() { return fs.RunThreadBusy.load() && !guiinvoker::onguithread(); }

// Copies `text` into an engine buffer of `capacity` bytes; false (buffer
// untouched) when it does not fit with its terminator.
bool copyout(const std::string& text, char* buffer, size_t capacity) {
    // The zero counts towards the capacity: with 256 bytes a text of 255 bytes fits and one of 256
    // is refused.
    if (!buffer || text.size() + 1 > capacity) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// May be null, so the services test the result and drop the request when there is no main window.
TForm1* mainwin() { return TForm1::instance(); }

// Read and written only inside the body of `EngineUserMenu`, which runs on the GUI thread, so it
// needs no lock.
bool usermenuopen = false;

}  // namespace

// ---- messages and questions ---------------------------------------------------------

uint8_t EngineAskYesNo(const char* text, const char* helppage) {
    // The gate comes before the question lock, so a run thread held here does not keep other
    // threads from asking their questions.
    guiinvoker::passgate();
    // During shutdown the answer is yes without a dialog. The body tests this again, because
    // shutdown can begin while the caller waits for the lock or for the GUI thread.
    if (fs.ShutdownUnderway.load()) return 1;
    const QString question = fromengine(text);
    const std::string page = helppage ? helppage : "";
    // The body captures the locals by reference; this holds because the caller waits until the
    // body has returned.
    auto body = [&]() -> uint8_t {
        if (fs.ShutdownUnderway.load()) return 1;
        // The earlier mark is kept and put back after the dialog, so a question asked while
        // another dialog has set the mark does not clear it for that one.
        const bool mark = fs.DialogShownMark.exchange(true);
        fs.HostDialogUp = true;
        const bool yes = ShowYesNoDialog(question, page);
        fs.HostDialogUp = false;
        fs.DialogShownMark = mark;
        return yes ? 1 : 0;
    };
    if (guiinvoker::onguithread()) {
        const uint8_t answer = body();
        PushCurrentGrEnv();
        return answer;
    }
    // The lock is held until the answer is there, so of several threads asking at once each gets
    // its dialog in turn.
    std::lock_guard<std::mutex> lock(questionlock);
    const uint8_t answer = ongui(body);
    // A caller during a run skips this step; other threads have the drawing environment pushed
    // again after the dialog, as the GUI thread does above.
    if (!viarunthread()) ongui([] { PushCurrentGrEnv(); });
    return answer;
}

void EngineShowMessage(const char* text, const char* helppage) {
    guiinvoker::passgate();
    if (fs.ShutdownUnderway.load()) return;
    const QString message = fromengine(text);
    const std::string page = helppage ? helppage : "";
    // Settled here on the calling thread, since the body runs on the GUI thread, where
    // `viarunthread` is false.
    const bool fromrun = viarunthread();
    auto body = [&]() {
        if (fs.ShutdownUnderway.load()) return;
        // A message from the run thread waits for no other host dialog.
        if (fromrun && fs.HostDialogUp.load()) return;
        // Set just before the dialog, after both early returns, so a message that is dropped
        // leaves the mark and `HostDialogUp` as they were.
        const bool mark = fs.DialogShownMark.exchange(true);
        fs.HostDialogUp = true;
        ShowMsgDialog(message, page);
        fs.HostDialogUp = false;
        fs.DialogShownMark = mark;
    };
    if (guiinvoker::onguithread()) {
        body();
        PushCurrentGrEnv();
        return;
    }
    std::lock_guard<std::mutex> lock(questionlock);
    ongui(body);
    if (!fromrun) ongui([] { PushCurrentGrEnv(); });
}

// The list ends at its first null: entry 0 is the title, entry 1 the message, and the options
// follow. The result is what `ShowUserMenu` returns, or -1 for any negative choice, which also
// asks the program to quit.
int32_t EngineUserMenu(kv_menulist list) {
    guiinvoker::passgate();
    // A missing list gives -1 as well, but without setting the quit flags.
    if (!list) return -1;
    const QString title = fromengine(list[0]);
    // Entry 1 is read only when entry 0 is there, because a null title already ends the list.
    const QString message = list[0] ? fromengine(list[1]) : QString();
    // For the list "T", "M", "A", "B", null the options are "A" and "B". Collecting stops at the
    // null or at `maxoptions`, whichever comes first; later entries are ignored.
    std::vector<QString> options;
    if (list[0] && list[1])
        for (int32_t i = 2; list[i] && options.size() < static_cast<size_t>(TUserMenuForm::maxoptions); ++i) options.push_back(fromengine(list[i]));
    const bool fromrun = viarunthread();
    int32_t choice = ongui([&]() -> int32_t {
        // A request made during a run while a menu is already open gets no second menu. Its -1
        // takes the same path below as a cancelled menu.
        if (fromrun && usermenuopen) return -1;
        usermenuopen = true;
        const int32_t c = ShowUserMenu(title, message, options);
        usermenuopen = false;
        PushCurrentGrEnv();
        return c;
    });
    // A negative choice means quit. `QuitAfterRun` is added when the request came from a run, and
    // is set before `QuitNow`.
    if (choice < 0) {
        if (fromrun) fs.QuitAfterRun = true;
        fs.QuitNow = true;
        choice = -1;
    }
    return choice;
}

// `value` holds the starting text on entry and the answer on return. The result is 1 for an
// accepted answer and 0 otherwise.
int32_t EngineGetText(const char* prompt, char* value) {
    guiinvoker::passgate();
    if (!value) return 0;
    const QString p = fromengine(prompt);
    // The length is bounded at 255, so a buffer without a terminator is not read past its end.
    std::string initial(value, strnlen(value, kPromptCapacity - 1));
    return ongui([&]() -> int32_t {
        const bool mark = fs.DialogShownMark.exchange(true);
        fs.HostDialogUp = true;
        QString text = fromengine(initial);
        const bool ok = ShowGetTextDialog(p, text);
        fs.HostDialogUp = false;
        fs.DialogShownMark = mark;
        if (!ok) {
            // Cancelling empties the value instead of leaving the starting text in it, so a caller
            // that needs the old text must keep a copy.
            value[0] = '\0';
            return 0;
        }
        std::string out = toengine(text);
        // The value buffer holds 255 characters: a longer answer is
        // refused rather than cut.
        if (!copyout(out, value, kPromptCapacity)) {
            showerrorbox(QString("The text is too long: at most %1 characters.").arg(kPromptCapacity - 1));
            value[0] = '\0';
            return 0;
        }
        return 1;
    });
}

// ---- logs -----------------------------------------------------------------------------

void EngineTxtWrite(uint32_t colour, const char* text) {
    guiinvoker::passgate();
    // Text that arrives during shutdown is dropped before anything waits for the GUI thread.
    if (!text || fs.ShutdownUnderway.load()) return;
    // A line the log has no memory for is lost, and only that line.
    try {
        const std::string piece(text);
        ongui([&] {
            if (TForm1* m = mainwin())
                if (TTxtLogForm* log = m->textlog()) log->TxtLogWrite(colour, piece.c_str());
            PushCurrentGrEnv();
        });
    } catch (const std::bad_alloc&) {
    }
}

void EngineWorkWrite(const char* text) {
    guiinvoker::passgate();
    // The line is appended only while the progress window exists and is visible; otherwise it is
    // dropped, not stored for later.
    if (!text) return;
    const std::string line(text);
    ongui([&] {
        if (TForm1* m = mainwin())
            if (TProgressWindow* p = m->progressmonitor(); p && p->isVisible()) p->appendline(line);
    });
}

// Does nothing beyond passing the gate, which still gives a held run a place to stop.
void EngineOrderlyQuitRequest() { guiinvoker::passgate(); }

// ---- help ------------------------------------------------------------------------------

void ShowHelpPage(const char* page) {
    guiinvoker::passgate();
    // A null page is passed on as an empty name.
    const std::string p = page ? page : "";
    ongui([&] {
        if (TForm1* m = mainwin()) m->ShowHelpPage(p);
    });
}

void CloseHelpBrowser() {
    guiinvoker::passgate();
    ongui([] {
        if (TForm1* m = mainwin()) m->CloseHelpBrowser();
    });
}

// ---- files and clipboard ---------------------------------------------------------------

int32_t EngineReadLocalFile(const char* path, char* buffer, int32_t capacity) {
    guiinvoker::passgate();
    if (!path || !buffer || capacity <= 0) return 0;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    const size_t n = std::fread(buffer, 1, static_cast<size_t>(capacity), f);
    std::fclose(f);
    return static_cast<int32_t>(n);
}

// Returns the length once the file is committed and 0 on failure. A length of 0 is allowed even
// with a null buffer and makes an empty file, for which the result is 0 too.
int32_t EngineWriteLocalFile(const char* path, const char* buffer, int32_t length) {
    guiinvoker::passgate();
    if (!path || length < 0 || (!buffer && length > 0)) return 0;
    QSaveFile file;
    if (!opensavefile(file, QFile::decodeName(path))) return 0;
    if (length > 0 && file.write(buffer, length) != length) {
        // A short write is abandoned here, so `commit` is not reached with part of the data.
        file.cancelWriting();
        return 0;
    }
    return file.commit() ? length : 0;
}

void EngineTxt2Clipboard(const char* text) {
    guiinvoker::passgate();
    if (!text) return;
    // The conversion is done on the calling thread; the clipboard itself is touched on the GUI
    // thread.
    const QString t = fromengine(text);
    ongui([&] { QGuiApplication::clipboard()->setText(t); });
}

int32_t EngineClipboard2Txt(char* buffer, int32_t capacity) {
    guiinvoker::passgate();
    if (!buffer || capacity <= 0) return 0;
    // The text is returned by value and copied into the buffer on the calling thread, after the
    // wait cursor has been taken off again.
    const std::string text = ongui([]() -> std::string {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const std::string t = toengine(QGuiApplication::clipboard()->text());
        QGuiApplication::restoreOverrideCursor();
        return t;
    });
    // At most capacity - 1 characters: the terminator always has room.
    const size_t n = std::min(text.size(), static_cast<size_t>(capacity) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int32_t>(n);
}

// Offers no dialog: after the gate it reports that no file was chosen and leaves the buffer alone.
int32_t EngineFname2Read(char*) {
    guiinvoker::passgate();
    return 0;
}

// Returns 1 when at least one file was chosen and 0 on cancel, in which case the buffer still
// holds the start name.
int32_t EngineFname2ReadMul(char* buffer, int32_t maxfiles, const char* filter) {
    guiinvoker::passgate();
    if (!buffer || maxfiles <= 0) return 0;
    // The limit is the smaller of the caller's number and the interface's own maximum, so a large
    // `maxfiles` cannot raise it.
    const int32_t most = std::min(maxfiles, KV_MULTIFILE_MAX);
    // Copied out before the dialog, because record 0 is both the start name and the place of the
    // first chosen path.
    const QString start = fromengine(std::string(buffer, strnlen(buffer, KV_FILE_RECORD - 1)));
    // The engine passes the dialog's title here ("Specify up to 32 files",
    // "Load a tree file (*.zmt,*.zmg,*.zmp)"); file patterns named in it or
    // in the start ("*.zmc;*.xml;*.txt") become a filter beside "All
    // files", so the dialog never hides every file.
    const QString title = fromengine(filter);
    QStringList patterns;
    static const QRegularExpression pattern(R"(\*\.[A-Za-z0-9_]+)");
    for (const QString& source : {title, start})
        for (auto it = pattern.globalMatch(source); it.hasNext();) patterns << it.next().captured(0);
    // The title "Load a tree file (*.zmt,*.zmg,*.zmp)" gives "Files (*.zmt *.zmg *.zmp);;All files
    // (*)". A pattern named in both title and start is listed once, and "*.*" does not match the
    // expression, so it adds nothing.
    patterns.removeDuplicates();
    const QString qfilter = patterns.isEmpty() ? QString("All files (*)")
                                               : "Files (" + patterns.join(' ') + ");;All files (*)";
    const QString caption = title.isEmpty() ? QString("Open") : title;
    return ongui([&]() -> int32_t {
        const bool mark = fs.DialogShownMark.exchange(true);
        int32_t result = 0;
        // The dialog comes back after each refusal until the choice is acceptable or the user
        // cancels; each showing is counted.
        for (;;) {
            ++fs.DialogsShown;
            const QStringList files = askopenfiles(caption, start, qfilter);
            if (files.isEmpty()) break;
            if (files.size() > most) {
                showinfobox(QString("%1 files at most, please.").arg(most));
                continue;
            }
            // All paths are measured before the first is written, so a refused choice leaves the
            // buffer untouched and the copies below cannot fail for length. When several are too
            // long, the last one is named.
            QString toolong;
            for (const QString& f : files)
                if (pathtoengine(f).size() + 1 > static_cast<size_t>(KV_FILE_RECORD)) toolong = f;
            if (!toolong.isEmpty()) {
                showinfobox("The path is too long: " + toolong);
                continue;
            }
            for (int32_t i = 0; i < files.size(); ++i)
                copyout(pathtoengine(files[i]), buffer + static_cast<size_t>(i) * KV_FILE_RECORD, KV_FILE_RECORD);
            // Three files fill records 0 to 2, and the first byte of record 3 is zeroed to end the
            // list. This is why the buffer needs more records than `maxfiles`.
            buffer[static_cast<size_t>(files.size()) * KV_FILE_RECORD] = '\0';
            result = 1;
            break;
        }
        fs.DialogShownMark = mark;
        return result;
    });
}

// `path` holds the suggested name on entry and is overwritten only by a chosen path that fits; on
// cancel it keeps the suggestion and the result is 0.
int32_t EngineFname2Write(char* path, const char* extension) {
    guiinvoker::passgate();
    if (!path) return 0;
    const QString start = pathfromengine(std::string(path, strnlen(path, kFileNameCapacity - 1)));
    const QString ext = fromengine(extension);
    return ongui([&]() -> int32_t {
        const bool mark = fs.DialogShownMark.exchange(true);
        ++fs.DialogsShown;
        int32_t result = 0;
        for (;;) {
            // The extension may come with or without its dot: ".zmt" and "zmt" both reach the
            // dialog as "zmt".
            const QString file = asksavefile("Save", start, QString(), ext.startsWith('.') ? ext.mid(1) : ext);
            if (file.isEmpty()) break;
            if (copyout(pathtoengine(file), path, kFileNameCapacity)) {
                result = 1;
                break;
            }
            showinfobox("The path is too long: " + file);
        }
        fs.DialogShownMark = mark;
        return result;
    });
}

// `path` is output only: what it holds on entry is not used as a starting folder, and it stays as
// it was on cancel.
int32_t EngineChooseFolder(char* path, int32_t capacity, const char* title) {
    guiinvoker::passgate();
    if (!path || capacity <= 0) return 0;
    const QString t = fromengine(title);
    return ongui([&]() -> int32_t {
        ++fs.DialogsShown;
        for (;;) {
            const QString dir = askfolder(t);
            if (dir.isEmpty()) return 0;
            // `copyout` writes nothing when the path does not fit, so the loop can simply ask
            // again.
            if (copyout(pathtoengine(dir), path, static_cast<size_t>(capacity))) return 1;
            showinfobox("The path is too long: " + dir);
        }
    });
}

// ---- run control ---------------------------------------------------------------------------

void EngineSetFile2Load(const char* path) {
    guiinvoker::passgate();
    // A null path becomes an empty string and so clears a file set earlier.
    const std::string p = path ? path : "";
    ongui([&] {
        if (TForm1* m = mainwin()) m->file2load = p;
    });
}

// Returns 0 when neither a run nor a tool is active, 1 while one is, and 2 while it is on hold. It
// does not pass the gate and touches no widget, so it answers at once even during a hold.
int32_t EngineGetRunState() {
    if (!fs.RunThreadBusy.load() && !fs.ToolRunning.load()) return 0;
    return fs.OnHold.load() ? 2 : 1;
}

void EngineRunThreadCall(intptr_t, int32_t job, intptr_t object) {
    guiinvoker::passgate();
    // A call made while a run is busy is dropped without a message. The test is repeated on the
    // GUI thread, because another call may have started a run while this one waited.
    if (fs.RunThreadBusy.load()) return;
    ongui([&] {
        if (fs.RunThreadBusy.load()) return;
        // The job and its argument are stored before `callgathread`, so they are in place when the
        // task starts.
        fs.TaskJob = job;
        fs.TaskArgument = object;
        fs.TaskCode = 13;
        if (TForm1* m = mainwin()) m->callgathread();
    });
}

// Progress is shown only while the task window is visible; reports that come earlier or later are
// ignored.
void EngineRunThreadProgress(intptr_t done, intptr_t total, uint8_t stoppable, const char* name) {
    guiinvoker::passgate();
    const std::string n = name ? name : "";
    ongui([&] {
        if (TForm1* m = mainwin())
            if (TThTaskForm* t = m->taskform(); t && t->isVisible()) t->progress(done, total, stoppable != 0, n);
    });
}

void EngineSetToolbarState(const uint8_t* flags, const char* t1, const char* t2, const char* t3, const char* t4,
                           const char* t5, const char* t6) {
    guiinvoker::passgate();
    std::array<std::string, 6> texts;
    const char* in[6] = {t1, t2, t3, t4, t5, t6};
    for (size_t i = 0; i < 6; ++i) texts[i] = in[i] ? in[i] : "";
    // Six flags are read, so a caller that passes any must supply at least six bytes.
    std::array<uint8_t, 6> copy{};
    if (flags) std::memcpy(copy.data(), flags, copy.size());
    // Null flags mean that the toolbar is released. This is remembered apart, since the zeroed
    // copy alone would look like six flags that are all 0.
    const bool release = flags == nullptr;
    ongui([&] {
        if (TForm1* m = mainwin()) m->ApplyToolbarState(release ? nullptr : copy.data(), texts);
    });
}

void EngineAddRecentMenu(const char* path) {
    guiinvoker::passgate();
    if (!path) return;
    const std::string p(path);
    ongui([&] {
        if (TForm1* m = mainwin()) m->AddRecentFile(p);
    });
}

// `done` rises from 0 to `total`: 0 begins a new count, and the bar is hidden once `done` reaches
// `total`.
void EnginePopInit(int32_t total, int32_t done) {
    guiinvoker::passgate();
    fs.PopInitTotal = total;
    fs.PopInitDone = done;
    fs.PopInitVisible = done < total;
    // Worked out before `ongui`, since its body would find itself on the GUI thread whoever
    // called.
    const bool fromother = !guiinvoker::onguithread();
    // A new count resets what belongs to the previous run: the end message may show again and the
    // maximum age returns to its base with factor 1.
    if (done == 0) {
        fs.EndMessageShown = false;
        setmaxage(static_cast<uint32_t>(fs.MaxAgeBase.load()));
        fs.MaxAgeFactor = 1;
    }
    ongui([&] {
        TForm1* m = mainwin();
        if (!m) return;
        // The wizard moves on at the first completed step only, and not when the GUI thread itself
        // makes the call.
        if (done == 1 && fromother) m->ShowWizardState(7);
        QProgressBar* bar = m->initbar();
        // The bar runs one ahead: for a total of 10, `done` 0 shows 1 of 11 and `done` 9 shows 10
        // of 11. At 10 the bar is hidden and its value is left alone.
        if (fs.PopInitVisible.load()) {
            bar->setMaximum(total + 1);
            bar->setValue(std::min(done + 1, total + 1));
        }
        bar->setVisible(fs.PopInitVisible.load());
    });
}

void EngineRegisterTool(const char* caption) {
    guiinvoker::passgate();
    const QString c = fromengine(caption);
    ongui([&] {
        TForm1* m = mainwin();
        // At most 16 tools fit, named Tool0Opt to Tool15Opt; further ones are ignored.
        if (!m || m->registeredtools > 15) return;
        const int32_t n = m->registeredtools++;
        if (QAction* a = m->action(QString("Tool%1Opt").arg(n).toLatin1().constData())) {
            a->setText(c);
            a->setVisible(true);
        }
        // The menu itself appears with the first tool, so it stays out of sight when none is
        // registered.
        if (n == 0)
            if (QAction* menu = m->action("ToolsMenu")) menu->setVisible(true);
    });
}

void EngineRegisterHelp(const char* caption) {
    guiinvoker::passgate();
    const QString c = fromengine(caption);
    ongui([&] {
        TForm1* m = mainwin();
        // At most five entries fit. The counter starts at 0 but the action names at 1, so the
        // first caption goes to HelpOpt1 and the fifth to HelpOpt5.
        if (!m || m->registeredhelps > 4) return;
        const int32_t n = m->registeredhelps++;
        if (QAction* a = m->action(QString("HelpOpt%1").arg(n + 1).toLatin1().constData())) {
            a->setText(c);
            a->setVisible(true);
        }
        if (n == 0)
            if (QAction* sep = m->action("HelpSeparator")) sep->setVisible(true);
    });
}

void EngineSetCursor(int32_t cursor) {
    guiinvoker::passgate();
    ongui([&] {
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
        // Override cursors form a stack in Qt. It has been emptied above, whoever pushed them, so
        // repeated calls do not pile up and the default case really shows the normal cursor.
        switch (cursor) {
            case -11:  // hourglass
            case -19: QGuiApplication::setOverrideCursor(Qt::WaitCursor); break;
            case -3: QGuiApplication::setOverrideCursor(Qt::CrossCursor); break;
            case -21: QGuiApplication::setOverrideCursor(Qt::PointingHandCursor); break;
            case -22: QGuiApplication::setOverrideCursor(Qt::SizeAllCursor); break;
            default: break;  // the normal cursor
        }
    });
}

// Colours are packed with red in the lowest byte, then green, then blue: 0x00FF80 is red 128,
// green 255, blue 0. Returns 1 with `chosen` filled in, or 0 on cancel.
int32_t EngineAsk4Color(uint32_t initial, uint32_t* chosen) {
    guiinvoker::passgate();
    const int32_t ok = ongui([&]() -> int32_t {
        ++fs.DialogsShown;
        const QColor start(static_cast<int>(initial & 0xFF), static_cast<int>((initial >> 8) & 0xFF),
                           static_cast<int>((initial >> 16) & 0xFF));
        QColor c = start;
        // Without a user the starting colour is the answer, so the call returns 1 and `chosen`
        // receives the low 24 bits of `initial`.
        if (headlessanswers()) {
            reportheadlessanswer("Colour dialog - answered OK with the colour given.");
        } else {
            c = askcolour(start);
            // An invalid colour means the dialog was cancelled: `chosen` is not written, but the
            // drawing environment is still pushed again.
            if (!c.isValid()) {
                PushCurrentGrEnv();
                return 0;
            }
        }
        // `chosen` may be null; the result then tells only whether the dialog was accepted.
        if (chosen)
            *chosen = static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
                      (static_cast<uint32_t>(c.blue()) << 16);
        PushCurrentGrEnv();
        return 1;
    });
    return ok;
}

void EngineBeep() {
    guiinvoker::passgate();
    ongui([] { QApplication::beep(); });
}

// The status text is not used; the call serves as a stopping point at the gate.
void EngineGrStatus(const char*) { guiinvoker::passgate(); }
void EngineProgressCallback(uint8_t, int32_t generation, int32_t) {
    // `exchange` comes last in the condition, so calls outside save-and-quit mode or at generation
    // 0 do not use up the single report. Of several threads arriving together just one prints.
    if (fs.SaveAndQuit.load() && generation > 0 && !fs.RunStartReported.exchange(true)) {
        std::fprintf(stderr, "zelmarinth: The run has started.\n");
        // Flushed before the gate, so the line is out even if the thread is then held.
        std::fflush(stderr);
    }
    guiinvoker::passgate();
}
void EngineCheckList(intptr_t, intptr_t, intptr_t, intptr_t) { guiinvoker::passgate(); }
// Loads nothing and returns 0 after the gate.
intptr_t EngineLoadPicFromFile(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {
    guiinvoker::passgate();
    return 0;
}
void EngineShowGrWinsNowExt(intptr_t) { guiinvoker::passgate(); }
void EngineGrControlWin(int32_t) { guiinvoker::passgate(); }
// There is no row to hand out, so the caller gets null whatever row it asks for.
void* EngineGetBitmapRow(int32_t) {
    guiinvoker::passgate();
    return nullptr;
}

// ---- registration ---------------------------------------------------------------------------

// One handler per service; a service without one does not compile.
#define ZM_HANDLER_CreateDialogWindow EngineCreateDialogWindow
#define ZM_HANDLER_ShowDialogWindow EngineShowDialogWindow
#define ZM_HANDLER_CloseDialogWindow EngineCloseDialogWindow
#define ZM_HANDLER_FreeDialogWindow EngineFreeDialogWindow
#define ZM_HANDLER_RepaintDialogWindow EngineRepaintDialogWindow
#define ZM_HANDLER_SetCanResizeDialogWindow EngineSetCanResizeDialogWindow
#define ZM_HANDLER_SetMinSizeDialogWindow EngineSetMinSizeDialogWindow
#define ZM_HANDLER_txtwrite EngineTxtWrite
#define ZM_HANDLER_workwrite EngineWorkWrite
#define ZM_HANDLER_orderlyquitrequest EngineOrderlyQuitRequest
#define ZM_HANDLER_yn EngineAskYesNo
#define ZM_HANDLER_msg EngineShowMessage
#define ZM_HANDLER_menu EngineUserMenu
#define ZM_HANDLER_showhelp ShowHelpPage
#define ZM_HANDLER_closehelp CloseHelpBrowser
#define ZM_HANDLER_readlocalfile EngineReadLocalFile
#define ZM_HANDLER_writelocalfile EngineWriteLocalFile
#define ZM_HANDLER_txt2clipboard EngineTxt2Clipboard
#define ZM_HANDLER_clipboard2txt EngineClipboard2Txt
#define ZM_HANDLER_attachinfo EngineAttachInfo
#define ZM_HANDLER_setfile2load EngineSetFile2Load
#define ZM_HANDLER_ggastate EngineGetRunState
#define ZM_HANDLER_closeallgrwins EngineCloseAllGrWins
#define ZM_HANDLER_showgrwinsnow EngineShowGrWinsNow
#define ZM_HANDLER_showgrwinsnowext EngineShowGrWinsNowExt
#define ZM_HANDLER_getmainchoice EngineGetMainChoice
#define ZM_HANDLER_selectgrdevice EngineSelectGrDevice
#define ZM_HANDLER_graphrequest EngineGraphRequest
#define ZM_HANDLER_setgrclipping EngineSetGrClipping
#define ZM_HANDLER_getgrclipping EngineGetGrClipping
#define ZM_HANDLER_getmousepos EngineGetMousePos
#define ZM_HANDLER_processwinmsgs EngineProcessWinMsgs
#define ZM_HANDLER_savegrwinarea EngineSaveGrWinArea
#define ZM_HANDLER_getsavegrwinareadata EngineGetSaveGrWinAreaData
#define ZM_HANDLER_savegrwinarea2jpeg EngineSaveGrWinArea2Jpeg
#define ZM_HANDLER_maymouserepeat EngineMayMouseRepeat
#define ZM_HANDLER_getbitmap EngineGetBitmapRow
#define ZM_HANDLER_getgrrect EngineGetGrRect
#define ZM_HANDLER_putgrrect EnginePutGrRect
#define ZM_HANDLER_graphclear EngineGraphClear
#define ZM_HANDLER_repaint EngineRepaint
#define ZM_HANDLER_winsize EngineWinSize
#define ZM_HANDLER_winprop EngineWinProp
#define ZM_HANDLER_fontstyle EngineFontStyle
#define ZM_HANDLER_winstate EngineWinState
#define ZM_HANDLER_getwinhw EngineGetWinHW
#define ZM_HANDLER_grcontrolwin EngineGrControlWin
#define ZM_HANDLER_grstatus EngineGrStatus
#define ZM_HANDLER_popdisplay EnginePopDisplay
#define ZM_HANDLER_gettext EngineGetText
#define ZM_HANDLER_fname2read EngineFname2Read
#define ZM_HANDLER_fname2readmul EngineFname2ReadMul
#define ZM_HANDLER_fname2write EngineFname2Write
#define ZM_HANDLER_getgrdevice EngineGetGrDevice
#define ZM_HANDLER_getstringwidth EngineGetStringWidth
#define ZM_HANDLER_callback EngineProgressCallback
#define ZM_HANDLER_grsynchronize EngineGrSynchronize
#define ZM_HANDLER_settoolbarstate EngineSetToolbarState
#define ZM_HANDLER_addonerecentmenu EngineAddRecentMenu
#define ZM_HANDLER_runthreadcall EngineRunThreadCall
#define ZM_HANDLER_runthreadprogress EngineRunThreadProgress
#define ZM_HANDLER_wintitle EngineSetWinTitle
#define ZM_HANDLER_loadpicfromfile EngineLoadPicFromFile
#define ZM_HANDLER_popinit EnginePopInit
#define ZM_HANDLER_checklist EngineCheckList
#define ZM_HANDLER_paramedit EngineParamEdit
#define ZM_HANDLER_registertool EngineRegisterTool
#define ZM_HANDLER_registerhelp EngineRegisterHelp
#define ZM_HANDLER_setcursor EngineSetCursor
#define ZM_HANDLER_Ask4Color EngineAsk4Color
#define ZM_HANDLER_GrOffScreenAlloc EngineGrOffScreenAlloc
#define ZM_HANDLER_GrOffScreenFree EngineGrOffScreenFree
#define ZM_HANDLER_outtextxyvert EngineOutTextXYVert
#define ZM_HANDLER_beep EngineBeep
#define ZM_HANDLER_choosefolder EngineChooseFolder

void registerhostcallbacks(intptr_t mainwindow) {
    // The run-thread services and the window handle are set ahead of the table below.
    setrunthreadcallfunc(&EngineRunThreadCall);
    setrunthreadprogressfunc(&EngineRunThreadProgress);
    setmainwinhandle(mainwindow);
// The slot name is pasted onto `ZM_HANDLER_`: slot `yn` becomes `ZM_HANDLER_yn`, which expands to
// `EngineAskYesNo`, and its address goes to that slot's registration function `reg`. The names
// defined above must therefore match the table's spelling exactly, including capitals as in
// `Ask4Color`.
#define ZM_REGISTER(slot, reg, ret, params, def) reg(&ZM_HANDLER_##slot);
    KV_HOST_SERVICES(ZM_REGISTER)
#undef ZM_REGISTER
}

}  // namespace zm
