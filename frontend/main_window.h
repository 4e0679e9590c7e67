// The main window of zelmarinth (`TForm1`): the wizard panel on top, the
// main menu, the three-panel status bar, the timers (start-up welcome, the
// engine's idle tick, the end of drags, mouse auto-repeat) and the closing
// decision.  Every engine task that takes time is handed to a run thread
// (`callgathread`); the window only prepares it.
//
// The hidden legacy controls of the original window are kept as state
// holders only: `GoButt`, `HoldButt`, `BitBtn1` (Stop), `UserButt`,
// `PopButt` and the check `GrOnOff` ("Main": the main graphics window is
// shown) are actions that are never placed on screen.
//
// Threads: GUI thread only; the run thread and the host callbacks reach it
// through the GUI invoker.
#pragma once

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QSpacerItem>
#include <QStatusBar>
#include <QTimer>

#include <array>
#include <cstdint>
#include <string>

#include "frontend/command_line.h"
#include "frontend/preferences_file.h"
#include "frontend/recent_files.h"
#include "frontend/wizard_state.h"

namespace zm {

class Tgraphwin;
class TTxtLogForm;
class TProgressWindow;
class TEndMsgForm;
class TThTaskForm;
class WizardPanel;

// Whether the end of the main window ends the program (set by main();
// tests keep it off).
void setmainwindowendsprogram(bool on);

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Creation (`FormCreate`): records the GUI thread, reads the creation
    // options (-w, -i), registers the host callbacks and creates the
    // engine's application object.
    explicit TForm1(const commandline& cmd);
    ~TForm1() override;

    static TForm1* instance();

    // ---- commands used by the other parts ----
    void callgathread();
    void StartFileTask(uint8_t task, const std::string& file);
    void GoButtClick();
    void BitBtn1Click();
    void HoldButtClick();
    void RunTool(int32_t n);
    void ShowGrWindow(int32_t index);
    void SetMainTitle(const QString& title);
    bool setgrimagedepth(int32_t depth);
    void refreshRLpanel();
    void ShowWizardState(uint8_t state);
    void LockFileCommands();
    void UnlockFileCommands();
    // `flags` null: the engine released the toolbar.
    void ApplyToolbarState(const uint8_t* flags, const std::array<std::string, 6>& texts);
    void ToggleWizardPanel();
    void ContextHelpOptClick();
    void ShowHelpPage(const std::string& page);
    void CloseHelpBrowser();
    // `AddRecentFile` (entry): puts a recent-file entry (a path, or ".POP " /
    // ".DTA " and a path) at the head of the list; nothing in the
    // external-data mode.
    void AddRecentFile(const std::string& entry);
    // `HandleLastFile` (entry): opens the file of a recent-file entry when
    // the engine agrees to give up its data.
    void HandleLastFile(const std::string& entry);
    const recentfiles& recentlist() const { return recent_; }
    // The preferences file "zm3.ini" (and "intr.txt") in the settings
    // folder: read once at start-up, written at the end.  A failed write
    // keeps the old file and says so in the text log.
    void readinifile();
    void writeinifile();
    // Opens `PendingFile` (a file named on the command line when
    // `fromcommandline`, else a real drop).
    void filesdropped(bool fromcommandline);
    // A task option of the command line (-l, -P; `option` is its text): its
    // task starts once the welcome phase is over, at once when that phase
    // is over already.  The load and the run would otherwise ask and
    // report over the start-up screen and the welcome.  One task at a
    // time: an option while a task waits or runs is ignored, and the text
    // log says so.
    void startafterwelcome(uint8_t task, const std::string& file, const std::string& option);
    bool taskwaiting() const { return waitingtask_ != 0; }
    // The welcome phase ends (the welcome closed, or is not shown): the
    // waiting task starts, unless the program is quitting or a task the
    // user started meanwhile runs.
    void endwelcomephase();
    // The closing of the window (Quit, Exit button, close box).
    void requestclose();
    void PopButtClick();
    // Entries whose forms belong to parts of their own (run preferences,
    // magnifier, about window, update check, context help): each is one
    // call here, which does nothing until its form exists.
    void ShowRunPreferences();
    void ToggleMagnifier();
    void ShowAboutForm();
    void ShowUpdateCheck();
    void Contexthelp1Click();
    // "Minimi&ze all application": every window of the program.
    void MinimizeApplication();
    void GrOnOffClick();
    void SecondaryOnOff();
    void OpenAllSecondary();

    // ---- state ----
    wizardfields wizard;
    uint8_t savedtoolstate = 0;
    QString statustext(int32_t panel) const;
    void setstatustext(int32_t panel, const QString& text);
    QProgressBar* initbar() { return ProgressBar1; }
    QAction* action(const char* name) const;
    WizardPanel* wizardpanel() { return wizardpanel_; }
    TTxtLogForm* textlog() { return txtlog_; }
    TProgressWindow* progressmonitor() { return progress_; }
    TEndMsgForm* endmessage() { return endmsg_; }
    TThTaskForm* taskform() { return taskform_; }
    const std::array<std::string, 6>& enginetexts() const { return enginetexts_; }
    // Number of preferences-file writes (closing writes it once).
    int32_t prefswrites() const { return prefswrites_; }
    int32_t cleanups() const { return cleanups_; }
    bool mainwindowfreed() const { return freed_; }

    // Hidden legacy controls (state holders).
    QAction* GoButt;
    QAction* HoldButt;
    QAction* BitBtn1;
    QAction* UserButt;
    QAction* PopButt;
    QAction* GrOnOff;
    QAction* GrResizeBut;

    // Timers.
    QTimer Timer1;
    QTimer IdlerTimer;
    QTimer DragTimer;
    QTimer MouseReTimer;
    // One idle tick (IdlerTimer's body): the engine redraws what changed
    // by itself, such as a footer's run signal.
    void idletick();

    // Mouse auto-repeat (armed by the engine during a press).
    QPointer<Tgraphwin> repeattarget;
    int32_t repeatperiod = 0;
    bool repeatasked = false;
    int32_t repeatcounter = 0;
    bool repeatdelivering = false;
    // The window whose drag the drag timer watches.
    QPointer<Tgraphwin> dragwindow;

    // Secondary windows' on/off bookkeeping.
    bool SecondaryWindowsOpen = false;
    int32_t RestoreSecondaryWindows = 0;
    bool showhideall = false;  // the program itself shows or hides all
    bool windowsshown = false; // the engine's windows-shown mark
    QPointer<QAction> searchentry;
    int32_t registeredtools = 0;
    int32_t registeredhelps = 0;
    std::string file2load;  // named by a tool (host callback)
    // Chosen with "Specify web browser" or read from the preferences; empty:
    // none chosen (the desktop's opener).
    std::string webbrowser;
    // Values of the preferences file kept for forms that read them later
    // (progress monitor, user menu, analysis selection) and written back.
    inibounds monitorbounds;
    int32_t usermenutop = 0, usermenuleft = 0;
    int32_t mainchoicepage = 0;

    // Whether the headless platform answers modal boxes by their default.
    bool headless() const;

    // Exposed for the start-up routine.
    void layoutwizardbar();
    const commandline& cmdline() const { return cmd_; }
    void startuptimerfired();

protected:
    void closeEvent(QCloseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dropEvent(QDropEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void buildmenus();
    void buildstatusbar();
    void connectcommands();
    void openfilecommand();
    void importcommand();
    void explorercommand();
    void clipboardcommand();
    void changeparameterscommand();
    void savedirectcommand();
    void saveascommand();
    void putclipboardcommand();
    void quitcommand();
    void welcomeoption();
    void newrandomcommand();
    void reloadcommand();
    void userfunctioncommand();
    void updateinstancecommand();
    void loadpopulationcommand();
    void savepopulationcommand();
    void statusbarpopup(const QPoint& at);
    void dragtick();
    void repeattick();
    void fallbackstate();
    // The text log's line for a task option that is not started.
    void taskoptionignored(const std::string& option);
    // Hands a data task (reading `file`) to the run thread: the end message
    // goes, the windows take their sizes again, the engine's environment is
    // reset (a failure ends the program); `loading` shows the loading state.
    void startdatatask(uint8_t task, const std::string& file, bool loading);
    // The closing decision, step by step; true when the window may close.
    bool closedecision();
    void orderlyshutdown();
    void setfilecommandsenabled(bool enabled);
    void applywizardview(const wizardview& v);
    // The window's least width by design; the texts of the wizard panel
    // may need more, and the window's layout then gives them more.
    void setleastwidth(int32_t width);
    // The window's height follows the wizard panel when it or its
    // explanation area appears or goes.
    void fitheight();

    // The settings of the running program, as the preferences file holds them.
    inisettings currentsettings();

    commandline cmd_;
    recentfiles recent_;
    // The window-state string read at start-up: written back unchanged when
    // the graphics windows were not shown for the current data.
    std::string statestringread_ = std::string(17, '2');
    QLabel* panels_[3];
    QProgressBar* ProgressBar1;
    WizardPanel* wizardpanel_;
    QSpacerItem* leastwidth_;
    TTxtLogForm* txtlog_;
    TProgressWindow* progress_;
    TEndMsgForm* endmsg_;
    TThTaskForm* taskform_;
    QMenu* WizardPopup;
    QMenu* SavePopup;
    QMenu* StatusBarPopup;
    std::array<std::string, 6> enginetexts_;
    int32_t prefswrites_ = 0;
    int32_t cleanups_ = 0;
    bool freed_ = false;
    bool closing_ = false;  // a close decision is running
    bool mayclose_ = false;
    QString panel0beforehold_;
    bool stopenabledbeforehold_ = false;
    bool savepressedwithctrl_ = false;  // the release of that press does not save again
    // The command line's task waiting for the end of the welcome phase
    // (0: none) and its file.
    uint8_t waitingtask_ = 0;
    std::string waitingfile_;
    std::string waitingoption_;
};

}  // namespace zm
