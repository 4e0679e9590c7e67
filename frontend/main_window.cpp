// Creation of the main window, its menus and status bar, and the
// presentation of the wizard state.  Commands are in
// main_window_commands.cpp, closing in main_window_closing.cpp.
#include "frontend/main_window.h"

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "engine/korvexa.h"
#include "frontend/engine_text.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/help_launcher.h"
#include "frontend/host_callbacks.h"
#include "frontend/host_dialogs.h"
#include "frontend/run_forms.h"
#include "frontend/text_log.h"
#include "frontend/wizard_panel.h"

namespace zm {
namespace {

// Set first thing in the constructor and cleared in the destructor, so instance() is null before
// and after the window's life.
TForm1* theinstance = nullptr;
// Keeps a second main window from creating the engine's application again; the destructor resets
// it after deleting the application.
bool applicationcreated = false;

// The commands the file-command lock acts on.
const char* const filecommands[] = {"Getdatafromclipboard1", "NewRandom1", "Open1", "ImportOpt", "ExploreOpt",
                                    "LoadPopulation1", "ReloadCurrent1", "SaveData1", "SaveSolution1", "SaveDirectOpt",
                                    "SavePopulation1", "PrintText1", "LastFileOption1", "LastFileOption2",
                                    "LastFileOption3", "LastFileOption4", "LastFileOption5", "LastFileOption6",
                                    "LastFileOption7", "LastFileOption8", "LastFileOption9", "NewParamsOpt"};

}  // namespace

TForm1* TForm1::instance() { return theinstance; }

// The order of the steps matters: menus and status bar before anything that looks up an action or
// sets a panel, the main graphics window before the engine's application, and the commands
// connected once all actions exist.
TForm1::TForm1(const commandline& cmd) : cmd_(cmd) {
    theinstance = this;
    setObjectName("Form1");
    // 1-2: the GUI thread.
    guiinvoker::install();
    wizard = wizardfields{};

    GoButt = new QAction("Go", this);
    HoldButt = new QAction("Hold", this);
    BitBtn1 = new QAction("&Stop", this);
    UserButt = new QAction("&User", this);
    PopButt = new QAction("&Population", this);
    GrOnOff = new QAction("Main", this);
    GrOnOff->setCheckable(true);
    GrResizeBut = new QAction("Resize", this);
    // The object names are the keys by which action() finds these buttons and the menu entries, so
    // renaming one breaks its lookups.
    GoButt->setObjectName("GoButt");
    HoldButt->setObjectName("HoldButt");
    BitBtn1->setObjectName("BitBtn1");
    UserButt->setObjectName("UserButt");
    PopButt->setObjectName("PopButt");
    GrOnOff->setObjectName("GrOnOff");
    GrResizeBut->setObjectName("GrResizeBut");
    // Disabled until setfilecommandsenabled(true) runs for the first time.
    for (QAction* a : {GoButt, HoldButt, BitBtn1}) a->setEnabled(false);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    wizardpanel_ = new WizardPanel(central);
    layout->addWidget(wizardpanel_);
    ProgressBar1 = new QProgressBar(central);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setToolTip("Initialization Progress");
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    layout->addStretch(1);
    layout->addWidget(ProgressBar1);
    // No explicit minimum on the window itself: that would override the
    // width its layout needs for the wizard's texts.
    leastwidth_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addItem(leastwidth_);
    setCentralWidget(central);
    setleastwidth(334);

    // These four windows are made without a parent here, and the destructor deletes them.
    txtlog_ = new TTxtLogForm();
    progress_ = new TProgressWindow();
    endmsg_ = new TEndMsgForm();
    taskform_ = new TThTaskForm();

    // From here on action() finds the menu entries. Many callers below use its result without a
    // null check, so this call has to come first.
    buildmenus();
    buildstatusbar();

    // 4: first state; the import and project explorer entries.  The
    // wizard's project button shares the Open button's place and stays
    // hidden.
    wizard.current = 0;
    action("ImportOpt")->setVisible(true);
    action("ExploreOpt")->setVisible(true);

    // 5: creation options.
    if (cmd_.workfolder) {
        // A work folder given as an empty text stands for the folder of the program, taken from
        // the first argument; any other text is converted from the engine's encoding and used as
        // it is.
        const QString folder = cmd_.workfolder->empty()
                                   ? QFileInfo(QString::fromLocal8Bit(cmd_.args.empty() ? "" : cmd_.args[0].c_str())).absolutePath()
                                   : pathfromengine(*cmd_.workfolder);
        QDir::setCurrent(folder);
    }
    // With external data the entries that open or create data are disabled and hidden, while the
    // two save entries are only disabled. Hiding matters later: setfilecommandsenabled passes over
    // hidden entries, so an unlock does not bring these back.
    if (cmd_.externaldata) {
        fs.ExternalDataMode = true;
        action("ExploreOpt")->setVisible(false);
        for (const char* n : {"NewRandom1", "Open1", "ImportOpt", "Getdatafromclipboard1", "SaveSolution1",
                              "SaveDirectOpt", "LastFileOption1", "LastFileOption2", "LastFileOption3",
                              "LastFileOption4", "LastFileOption5", "LastFileOption6", "LastFileOption7",
                              "LastFileOption8", "LastFileOption9"})
            action(n)->setEnabled(false);
        for (const char* n : {"NewRandom1", "Open1", "ImportOpt", "Getdatafromclipboard1", "LastFileOption1",
                              "LastFileOption2", "LastFileOption3", "LastFileOption4", "LastFileOption5",
                              "LastFileOption6", "LastFileOption7", "LastFileOption8", "LastFileOption9"})
            action(n)->setVisible(false);
        wizardpanel_->button("MainWizOpenBut")->setContextMenuPolicy(Qt::NoContextMenu);
    }

    // The main graphics window exists before the engine may ask for it.
    auto* main = new Tgraphwin(0, false);
    setgraphwindow(0, main);

    // 6-7: host services, then the application object.
    registerhostcallbacks(reinterpret_cast<intptr_t>(this));
    if (!applicationcreated) {
        applicationcreated = true;
        const std::string path = cmd_.args.empty() ? std::string() : cmd_.args[0];
        if (!createapplication(path.c_str())) showerrorbox("Failed to create the application.");
    }

    // 8-9.
    setcurrentwindowindex(0);
    fs.StepOption = 1000000;
    fs.MaxAgeOption = 1000000;
    fs.TaskCode = 0;
    // With an empty display name Qt adds no program name behind the window titles.
    QApplication::setApplicationDisplayName(QString());
    setWindowTitle("Zelmarinth5 (c) Vornhale");

    // 12: entries hidden from the start.
    for (const char* n : {"CallUserFunction1", "RunParameters1", "AboutSeparator", "MonitorOnOff1", "MonitorOnOff2",
                          "SaveData1", "RequestInterrupt1", "Loop1", "ReloadCurrent1", "NewRandom1", "Statistics1",
                          "StatisticsSeparator", "PrintText1", "PrintSeparator", "Usage1"}) {
        // Hidden as well as disabled, because lock and unlock skip hidden entries; `SaveData1`,
        // `ReloadCurrent1`, `NewRandom1` and `PrintText1` are among the file commands.
        if (QAction* a = action(n)) {
            a->setVisible(false);
            a->setEnabled(false);
        }
    }
    UserButt->setVisible(false);
    action("UpdateInstance1")->setVisible(false);

    // 13.
    setAcceptDrops(true);
    // Needs the menus, as the commands are attached to actions that already exist.
    connectcommands();

    Timer1.setSingleShot(false);
    Timer1.setInterval(4000);
    connect(&Timer1, &QTimer::timeout, this, [this] { startuptimerfired(); });
    IdlerTimer.setInterval(500);
    connect(&IdlerTimer, &QTimer::timeout, this, [this] { idletick(); });
    DragTimer.setInterval(50);
    connect(&DragTimer, &QTimer::timeout, this, [this] { dragtick(); });
    MouseReTimer.setInterval(50);
    connect(&MouseReTimer, &QTimer::timeout, this, [this] { repeattick(); });
    // Of the four timers only this one is started here; the others get their interval and handler
    // and stay stopped.
    MouseReTimer.start();
    resize(422, 216);
}

// Takes things down in the reverse sense of the constructor: the timers first, so that no tick
// reaches a half-destroyed window, then the engine's application, and only then the graphics
// windows it may use.
TForm1::~TForm1() {
    Timer1.stop();
    IdlerTimer.stop();
    DragTimer.stop();
    MouseReTimer.stop();
    freedata4ext(nullptr);
    deleteapplication();
    applicationcreated = false;
    // Slot 0 is the main graphics window, so the loop runs up to and including `kSlotCount`.
    for (int32_t i = 0; i <= kSlotCount; ++i) {
        if (Tgraphwin* w = graphwindow(i)) {
            // The slot is emptied before the window is deleted, so that graphwindow() never hands
            // out a window being destroyed.
            setgraphwindow(i, nullptr);
            delete w;
        }
    }
    delete txtlog_;
    delete progress_;
    delete endmsg_;
    delete taskform_;
    // A newer window may have taken the place of this one; its pointer must stay.
    if (theinstance == this) theinstance = nullptr;
}

// Searches all descendants, so it finds entries in submenus and popups, separators and the menus'
// own actions alike. Names have to be unique within the window; an unknown name gives null.
QAction* TForm1::action(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

namespace {

// A status panel.  The short panels (run status, run mode) are at least
// their set width and grow to show a longer word whole ("Tool running").
// The file panel takes the rest of the bar; a text longer than that (a
// file's path) is shortened in the middle, so that the file's name stays
// readable, with the whole text as its tool tip.
class statuspanel : public QLabel {
public:
    statuspanel(const QString& text, int width, bool stretches, QWidget* parent)
        : QLabel(parent), width_(width), stretches_(stretches) {
        setMinimumWidth(width);
        settext(text);
    }
    // Keeps the whole text in `full_` before anything is shortened, since both fulltext() and the
    // next resize start from it. A short panel widens itself to the text; the stretching panel
    // shortens the text to its present width.
    void settext(const QString& text) {
        full_ = text;
        const int needed = fontMetrics().horizontalAdvance(text);
        if (!stretches_) {
            // The frame plus the label's own inset, at least 2 pixels on each side. With no frame,
            // margin 0 and indent -1 that is 4: at a set width of 87, a text of 60 pixels leaves
            // the panel at 87 and one of 100 widens it to 104.
            const int margins = width() - contentsRect().width() + 2 * std::max(2, margin() + indent());
            setMinimumWidth(std::max(width_, needed + margins));
            setToolTip(QString());
            QLabel::setText(text);
            return;
        }
        // The tool tip appears only when the text does not fit. The lower limit of 1 in the next
        // line keeps the width passed to elidedText positive.
        setToolTip(needed > contentsRect().width() ? text : QString());
        QLabel::setText(fontMetrics().elidedText(text, Qt::ElideMiddle, std::max(1, contentsRect().width())));
    }
    const QString& fulltext() const { return full_; }

protected:
    // How much of the text fits depends on the width, so it is shortened again from `full_`, not
    // from what is shown; a wider bar thus brings back the missing part. For a short panel the
    // repeated call sets the same minimum, so the resizing comes to rest.
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        settext(full_);
    }
    // QLabel would ask for the width of its text. Reporting the set minimum keeps a long file path
    // from widening the main window.
    QSize minimumSizeHint() const override { return QSize(minimumWidth(), QLabel::minimumSizeHint().height()); }

private:
    QString full_;
    int width_;
    bool stretches_;
};

}  // namespace

// Returns the whole text even when the panel shows it shortened, and an empty one for an index
// outside 0 to 2. The cast holds because buildstatusbar fills `panels_` with statuspanel objects
// only.
QString TForm1::statustext(int32_t panel) const {
    if (panel < 0 || panel > 2) return {};
    return static_cast<const statuspanel*>(panels_[panel])->fulltext();
}

void TForm1::setstatustext(int32_t panel, const QString& text) {
    if (panel < 0 || panel > 2) return;
    static_cast<statuspanel*>(panels_[panel])->settext(text);
}

bool TForm1::headless() const { return headlessanswers(); }

// ---- menus ---------------------------------------------------------------------------

namespace {

// Returns the new entry so that the caller can hide or disable it in the same statement. The name
// is copied into a QString, which lets callers pass the data of a temporary.
QAction* addentry(QMenu* menu, const char* name, const QString& text, const QKeySequence& key = {}) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
}

}  // namespace

// Creates each entry under a fixed object name, hidden ones included, since other methods look
// them up by name and often without a null check. No command is attached here; connectcommands
// does that later.
void TForm1::buildmenus() {
    QMenuBar* bar = menuBar();

    QMenu* file = bar->addMenu("&File");
    file->menuAction()->setObjectName("FileMenu");
    addentry(file, "Open1", "&Open...", QKeySequence("Ctrl+O"));
    addentry(file, "ImportOpt", "Import data")->setVisible(false);
    addentry(file, "ExploreOpt", "Project Explorer", QKeySequence("Ctrl+Shift+O"))->setVisible(false);
    addentry(file, "Getdatafromclipboard1", "Get data from clipboard", QKeySequence("Ctrl+Alt+G"));
    addentry(file, "FetchNewData1", "Fetch &New Data")->setVisible(false);
    addentry(file, "NewRandom1", "&New Random");
    addentry(file, "Generate1", "&Generate")->setVisible(false);
    addentry(file, "ReloadCurrent1", "Reload &current");
    QAction* params = addentry(file, "NewParamsOpt", "Change parameters");
    params->setVisible(false);
    params->setEnabled(false);
    file->addSeparator();
    addentry(file, "SaveDirectOpt", "&Save", QKeySequence("Ctrl+S"))->setEnabled(false);
    addentry(file, "SaveSolution1", "Save &As...", QKeySequence("Ctrl+Shift+S"))->setEnabled(false);
    addentry(file, "SaveData1", "Save &data");
    addentry(file, "LoadPopulation1", "&Load population")->setVisible(false);
    addentry(file, "SavePopulation1", "Save &population...")->setVisible(false);
    QAction* printsep = file->addSeparator();
    printsep->setObjectName("PrintSeparator");
    addentry(file, "PrintText1", "Print &text...");
    QAction* recentsep = file->addSeparator();
    recentsep->setObjectName("RecentSeparator");
    recentsep->setVisible(false);
    // Entry i gets the digit i as caption and mnemonic, and the first one F4 in addition. All nine
    // begin hidden.
    for (int32_t i = 1; i <= 9; ++i) {
        QAction* a = addentry(file, QString("LastFileOption%1").arg(i).toLatin1().constData(), QString("&%1").arg(i),
                              i == 1 ? QKeySequence("F4") : QKeySequence());
        a->setVisible(false);
    }
    file->addSeparator();
    addentry(file, "Exit1", "Quit", QKeySequence("Ctrl+Q"));

    QMenu* exec = bar->addMenu("&Execution");
    exec->menuAction()->setObjectName("ExecutionMenu");
    addentry(exec, "RunPrefsOption", "Run Preferences", QKeySequence("Ctrl+R"));
    addentry(exec, "Startstop1", "Execute/optimize", QKeySequence("Ctrl+E"));
    addentry(exec, "StopAlgoOpt", "Stop execution (ESC)")->setEnabled(false);
    addentry(exec, "Hold1", "&Hold", QKeySequence("F9"));
    QAction* onload = addentry(exec, "RunafterLoad1", "Start on Load");
    onload->setCheckable(true);
    QAction* loop = addentry(exec, "Loop1", "&Loop");
    loop->setCheckable(true);
    // Made only to be found by name: each of them starts hidden, but the constructor and other
    // code still ask action() for some of them.
    for (auto [n, t] : {std::pair{"CallUserFunction1", "Call &User Function"}, {"RunParameters1", "Run &Parameters"},
                        {"RequestInterrupt1", "Request &Interrupt"}, {"UpdateInstance1", "Update Instance"},
                        {"ShowPopulation1", "Show &Population"}, {"PopSaveStep1", "Pop save step"},
                        {"ParallelExecution1", "Parallel execution"}, {"Usage1", "Usage"},
                        {"MonitorOnOff1", "Monitor On/Off"}})
        addentry(exec, n, t)->setVisible(false);
    QAction* statsep = exec->addSeparator();
    // Separators that have to disappear together with their entries get a name too, so that they
    // can be hidden in the same loop.
    statsep->setObjectName("StatisticsSeparator");
    addentry(exec, "Statistics1", "S&tatistics");

    QMenu* options = bar->addMenu("&Options");
    options->menuAction()->setObjectName("OptionsMenu");
    // Hides the whole menu through its action. Setting it enabled or disabled with the file
    // commands does not show it.
    options->menuAction()->setVisible(false);
    addentry(options, "StepOption1", "Generational step...");
    addentry(options, "MaxAgeOption1", "Maximum age...");
    addentry(options, "PopSaveStepOption1", "Population save step...");

    QMenu* window = bar->addMenu("Window");
    window->menuAction()->setObjectName("WindowMenu");
    addentry(window, "GraphOnOff2", "Graph On/Off", QKeySequence("Ctrl+G"));
    addentry(window, "N2ndarygraphOnOff1", "2ndary graph On/Off", QKeySequence("Ctrl+D"));
    addentry(window, "OpenAll2ndrygraphs1", "Open All 2ndry graphs", QKeySequence("Ctrl+W"));
    addentry(window, "MagnifierOnOff1", "Magnifier On/Off", QKeySequence("F7"));
    addentry(window, "MonitorOnOff2", "Monitor On/Off");
    addentry(window, "Application1", "Minimi&ze all application", QKeySequence("F11"));
    QAction* welcome = addentry(window, "ShowWelcomeOpt", "Show welcome message");
    welcome->setCheckable(true);
    // The check mark is the reverse of the stored flag, which says that the welcome is off.
    welcome->setChecked(!fs.WelcomeOff.load());
    QMenu* depth = window->addMenu("Graphic image &depth");
    for (auto [n, t] : {std::pair{"GrDepth15Opt", "15 bit"}, {"GrDepth16Opt", "16 bit"}, {"GrDepth24Opt", "24 bit"},
                        {"GrDepth32Opt", "32 bit"}}) {
        QAction* a = addentry(depth, n, t);
        a->setCheckable(true);
    }
    // The 16 and 24 bit entries stay hidden but must exist, since setgrimagedepth unchecks all
    // four by name. The check mark on 32 bit is the starting choice.
    action("GrDepth16Opt")->setVisible(false);
    action("GrDepth24Opt")->setVisible(false);
    action("GrDepth32Opt")->setChecked(true);
    addentry(window, "Maintextwindow1", "Text Log window", QKeySequence("Ctrl+0"));
    QAction* maingraph = addentry(window, "Maingraph1", "Main graph", QKeySequence("Ctrl+1"));
    maingraph->setCheckable(true);
    const char* const ordinals[] = {"2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th"};
    // The numbers are one apart: `SecWin1Front` is the "2nd graph" with Ctrl+2, and `SecWin8Front`
    // the "9th graph" with Ctrl+9.
    for (int32_t i = 1; i <= 8; ++i) {
        QAction* a = addentry(window, QString("SecWin%1Front").arg(i).toLatin1().constData(),
                              QString("%1 graph").arg(ordinals[i - 1]), QKeySequence(QString("Ctrl+%1").arg(i + 1)));
        a->setCheckable(true);
        a->setVisible(false);
    }
    // Two old ways to the wizard panel, without effect and never shown.
    addentry(window, "WindowWizard1", "Wizard")->setVisible(false);

    QMenu* tools = bar->addMenu("Tools");
    tools->menuAction()->setObjectName("ToolsMenu");
    tools->menuAction()->setVisible(false);
    // Sixteen entries without caption, `Tool0Opt` to `Tool15Opt`, counted from 0 unlike the recent
    // files and help entries, which begin at 1.
    for (int32_t i = 0; i < 16; ++i) addentry(tools, QString("Tool%1Opt").arg(i).toLatin1().constData(), QString())->setVisible(false);
    QAction* netsep = tools->addSeparator();
    netsep->setObjectName("NetVerSeparator");
    netsep->setVisible(false);
    addentry(tools, "NetVerOption", "Check for &Update")->setVisible(false);
    addentry(tools, "WebBrowserOption", "Specify web browser");

    QMenu* help = bar->addMenu("Help");
    help->menuAction()->setObjectName("HelpMenu");
    addentry(help, "Contexthelp1", "Help", QKeySequence("F1"));
    QAction* wizhelp = addentry(help, "ContextHelpOpt", "Wizard", QKeySequence("Shift+F1"));
    wizhelp->setCheckable(true);
    wizhelp->setChecked(true);
    QAction* helpsep = help->addSeparator();
    helpsep->setObjectName("HelpSeparator");
    helpsep->setVisible(false);
    for (int32_t i = 1; i <= 5; ++i) addentry(help, QString("HelpOpt%1").arg(i).toLatin1().constData(), QString())->setVisible(false);
    QAction* aboutsep = help->addSeparator();
    aboutsep->setObjectName("AboutSeparator");
    addentry(help, "AboutOption", "About");
    addentry(help, "CallUpWizard1", "Call up the Wizard")->setVisible(false);

    // This entry and the "?" after it stand directly on the menu bar. ToggleWizardPanel shows them
    // exactly while the wizard panel is hidden, so there remains a way to bring it back.
    QAction* down = bar->addAction("F10");
    down->setObjectName("MainWizDownOption");
    down->setShortcut(QKeySequence("F10"));
    down->setVisible(false);
    QAction* mainhelp = bar->addAction("?");
    mainhelp->setObjectName("MainHelpOption");
    mainhelp->setVisible(false);

    // The popups are children of the window, which puts their entries within reach of action() as
    // well.
    WizardPopup = new QMenu(this);
    WizardPopup->setObjectName("WizardPopup");
    addentry(WizardPopup, "Getdatafromclipboard2", "Get data from clipboard");
    // The recent files' twins: same captions, visibility and commands as the
    // File menu's entries.
    for (int32_t i = 1; i <= kRecentCount; ++i)
        addentry(WizardPopup, QString("WizPopupOpt%1").arg(i).toLatin1().constData(), QString("&%1").arg(i))->setVisible(false);
    SavePopup = new QMenu(this);
    SavePopup->setObjectName("SavePopup");
    addentry(SavePopup, "SaveFileOpt", "Save result as a regular file");
    addentry(SavePopup, "PutCipboardOpt", "Put result into the Clipboard");
    StatusBarPopup = new QMenu(this);
    StatusBarPopup->setObjectName("StatusBarPopup");
    addentry(StatusBarPopup, "PathCopyOpt", "Copy file path to Clipboard");
    addentry(StatusBarPopup, "FileCopyOpt", "Copy full file name to Clipboard");
    addentry(StatusBarPopup, "DataFolderOpt", "Open file folder");
}

// Panels 0 and 1 hold short texts at 87 and 70 pixels or more; panel 2 has stretch 1 and takes the
// remaining width. setstatustext addresses them by these indexes.
void TForm1::buildstatusbar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar");
    bar->setSizeGripEnabled(false);
    const int widths[3] = {87, 70, 100};
    const char* const initial[3] = {"Ready for data", "", "No data"};
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new statuspanel(initial[i], widths[i], i == 2, bar);
        // Plain text, so that a file name containing markup characters is shown literally.
        panels_[i]->setTextFormat(Qt::PlainText);
        if (i < 2) panels_[i]->setAlignment(Qt::AlignCenter);
        bar->addWidget(panels_[i], i == 2 ? 1 : 0);
    }
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bar, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { statusbarpopup(at); });
}

// ---- wizard state ---------------------------------------------------------------------

void TForm1::ShowWizardState(uint8_t state) {
    // Gathers the shared flags into one plain structure, so that presentwizardstate works on a
    // single set of values and the view it returns is the only thing applied to the widgets.
    wizardinputs in;
    in.DataLoaded = fs.DataLoaded.load();
    in.EngineOwnsToolbar = fs.EngineOwnsToolbar.load();
    in.ToolRunning = fs.ToolRunning.load();
    in.WelcomeOff = fs.WelcomeOff.load();
    in.WelcomeShown = fs.WelcomeShown.load();
    in.ExternalDataMode = fs.ExternalDataMode.load();
    in.OptimisedOnce = fs.OptimisedOnce.load();
    in.PopulationSize = fs.PopulationSize.load();
    // A null name becomes an empty one, as a std::string must not be built from a null pointer.
    const char* name = softwarename();
    in.name = name ? name : "";
    in.enginetexts = enginetexts_;
    in.parametersshown = fs.HostDialogUp.load();
    // Initialisation counts as unfinished only while fewer are done than planned; 0 of 0 is
    // finished.
    in.popinitunfinished = fs.PopInitDone.load() < fs.PopInitTotal.load();
    applywizardview(presentwizardstate(wizard, state, in));
}

// Carries out a computed view. Optional fields without a value leave what they concern as it is,
// and a deferred view changes nothing but the outlines.
void TForm1::applywizardview(const wizardview& v) {
    WizardPanel* p = wizardpanel_;
    if (!v.deferred) {
        p->setlook("MainWizOpenBut", v.open);
        p->setlook("MainWizProjBut", v.project);
        p->setlook("MainWizExitBut", v.exit);
        p->setlook("MainWizRunBut", v.run);
        p->setlook("MainWizStopBut", v.stop);
        p->setlook("MainWizSaveBut", v.save);
        p->setlook("MainWizHoldBut", v.hold);
        p->setlook("MainWizViewBut", v.view);
        // With external data the popup of this button was switched off by the constructor and is
        // not switched on again here.
        if (v.openpopup && !fs.ExternalDataMode.load())
            p->button("MainWizOpenBut")->setContextMenuPolicy(*v.openpopup ? Qt::CustomContextMenu : Qt::NoContextMenu);
        for (const char* n : {"MainWizViewBestBut", "MainWizViewPrevBut", "MainWizViewNextBut"})
            p->button(n)->setVisible(v.viewnavigation);
        if (v.searchentry && searchentry) searchentry->setEnabled(*v.searchentry);
        // Must come before the unlock below: setfilecommandsenabled reads `DataLoaded` to decide
        // whether reloading and changing parameters are possible.
        if (v.dataloaded) fs.DataLoaded = *v.dataloaded;
        // The sign is the order: above 0 locks the file commands, below 0 unlocks them, 0 leaves
        // them alone.
        if (v.filecommands > 0) LockFileCommands();
        if (v.filecommands < 0) UnlockFileCommands();
        if (v.texts) p->settexts(*v.texts);
        ProgressBar1->setVisible(v.progressbar);
        // Comes after lock and unlock because both menu entries are file commands too; the look of
        // the save button has the last word. Looks other than on, held and off leave them as they
        // are.
        if (v.save == buttonlook::on || v.save == buttonlook::held) {
            action("SaveSolution1")->setEnabled(true);
            action("SaveDirectOpt")->setEnabled(true);
        } else if (v.save == buttonlook::off) {
            action("SaveSolution1")->setEnabled(false);
            action("SaveDirectOpt")->setEnabled(false);
        }
    }
    p->updateoutlines();
}

void TForm1::ApplyToolbarState(const uint8_t* flags, const std::array<std::string, 6>& texts) {
    // A null pointer means that the engine gives the toolbar back. The program then shows the
    // state held in `wizard.deferred`.
    if (!flags) {
        fs.EngineOwnsToolbar = false;
        ShowWizardState(wizard.deferred);
        return;
    }
    // The flag and the texts are stored before ShowWizardState is called, since it reads both into
    // its inputs.
    fs.EngineOwnsToolbar = true;
    enginetexts_ = texts;
    const std::string s = toolbarflagstring(flags);
    // A result of 0 means that this combination of flags belongs to no known state; any other
    // value is shown like a state of the program's own.
    if (const uint8_t state = toolbarstatefor(s)) {
        ShowWizardState(state);
        return;
    }
    showerrorbox(QString::fromStdString("Entering Unknown State " + s));
    // An unknown combination is reported and then applied button by button. The six flags stand,
    // in order, for open, run, stop, save, info and exit, and the six texts follow the same
    // indexes.
    WizardPanel* p = wizardpanel_;
    const auto look = [](uint8_t f) { return f ? buttonlook::on : buttonlook::off; };
    p->setlook("MainWizOpenBut", look(flags[0]));
    p->button("MainWizOpenBut")->setContextMenuPolicy(flags[0] ? Qt::CustomContextMenu : Qt::NoContextMenu);
    p->setlook("MainWizRunBut", look(flags[1]));
    p->setlook("MainWizStopBut", look(flags[2]));
    p->setlook("MainWizSaveBut", look(flags[3]));
    action("SaveSolution1")->setEnabled(flags[3] != 0);
    action("SaveDirectOpt")->setEnabled(flags[3] != 0);
    p->setlook("MainWizInfoBut", look(flags[4]));
    p->setlook("MainWizExitBut", look(flags[5]));
    explaintexts t;
    for (size_t i = 0; i < 6; ++i) t[i] = texts[i];
    p->settexts(t);
}

// Switches everything that must not be used while files are locked: the listed entries, the
// project button, the popup of the open button, three whole menus and the six tool actions.
// `Exit1` is not in the list and the File menu itself is untouched, so quitting stays possible.
void TForm1::setfilecommandsenabled(bool enabled) {
    for (const char* n : filecommands) {
        QAction* a = action(n);
        // Hidden entries keep their state, which leaves those switched off by the constructor
        // disabled through every unlock.
        if (!a || !a->isVisible()) continue;
        bool on = enabled;
        // These two need data to work on: an unlock without loaded data leaves them disabled.
        if (enabled && (std::string(n) == "ReloadCurrent1" || std::string(n) == "NewParamsOpt")) on = fs.DataLoaded.load();
        a->setEnabled(on);
    }
    // isHidden() asks whether the button itself was hidden. isVisible() would also be false while
    // the main window is not yet on the screen.
    if (QToolButton* b = wizardpanel_->button("MainWizProjBut"); b && !b->isHidden()) {
        b->setEnabled(enabled);
        b->setAutoRaise(!enabled);
    }
    if (!fs.ExternalDataMode.load())
        wizardpanel_->button("MainWizOpenBut")->setContextMenuPolicy(enabled ? Qt::CustomContextMenu : Qt::NoContextMenu);
    for (const char* n : {"OptionsMenu", "ExecutionMenu", "ToolsMenu"})
        if (QAction* a = action(n)) a->setEnabled(enabled);
    // These are switched without regard to their visibility, so a hidden one may be enabled.
    for (QAction* a : {GoButt, HoldButt, BitBtn1, UserButt, PopButt, GrOnOff}) a->setEnabled(enabled);
}

void TForm1::LockFileCommands() {
    // The lock is recorded in `wizard`, and the matching unlock asks there whether the commands
    // may come back.
    lockfilecommands(wizard);
    setfilecommandsenabled(false);
}

// The commands are enabled only when unlockfilecommands reports true; otherwise they stay as they
// are.
void TForm1::UnlockFileCommands() {
    if (unlockfilecommands(wizard)) setfilecommandsenabled(true);
}

// The least width is held by a spacer in the layout, so wider texts can still ask for more. Qt
// takes notice of a spacer changed after it was added only when the layout is invalidated.
void TForm1::setleastwidth(int32_t width) {
    leastwidth_->changeSize(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    centralWidget()->layout()->invalidate();
}

// Sets the window to the least height its contents need and keeps the width. Call it after showing
// or hiding parts; without the activations the size hint could still be that of the old contents.
void TForm1::fitheight() {
    // Inner layouts first: each one's size feeds the one around it.
    wizardpanel_->layout()->activate();
    centralWidget()->layout()->activate();
    layout()->activate();
    resize(width(), minimumSizeHint().height());
}

// Shows or hides the panel, with the two menu bar entries in opposite step. On showing, the
// current state is applied again, so that the buttons match what happened meanwhile.
void TForm1::ToggleWizardPanel() {
    const bool show = wizardpanel_->isHidden();
    wizardpanel_->setVisible(show);
    action("MainWizDownOption")->setVisible(!show);
    action("MainHelpOption")->setVisible(!show);
    if (show) {
        setleastwidth(372);
        ShowWizardState(wizard.current);
    }
    fitheight();
}

void TForm1::ContextHelpOptClick() {
    raise();
    // From a hidden panel the click always ends with the explanation shown; with the panel visible
    // it switches the explanation on or off.
    if (wizardpanel_->isHidden()) {
        ToggleWizardPanel();
        if (!wizardpanel_->explanationshown()) wizardpanel_->setexplanationshown(true);
    } else {
        wizardpanel_->setexplanationshown(!wizardpanel_->explanationshown());
    }
    // Read back after the change and given to both check marks. The click may already have flipped
    // the mark of the checkable entry, which need not agree with the panel.
    const bool shown = wizardpanel_->explanationshown();
    wizardpanel_->button("MainWizHelpBut")->setChecked(shown);
    action("ContextHelpOpt")->setChecked(shown);
    setleastwidth(372);
    fitheight();
}

// Moves the buttons by 56 pixels, to the left with external data, otherwise to the right, and
// adapts the least width: 372 - 56 = 316 or 372 + 56 = 428. The shifts are relative, so a second
// call would move the buttons again.
void TForm1::layoutwizardbar() {
    WizardPanel* p = wizardpanel_;
    resize(431, height());
    if (fs.ExternalDataMode.load()) {
        p->shiftbuttons({"MainWizRunBut", "MainWizHoldBut", "MainWizStopBut", "MainWizSaveBut", "MainWizExitBut",
                         "MainWizViewBut", "MainWizViewBestBut", "MainWizViewPrevBut", "MainWizViewNextBut"},
                        -56);
        setleastwidth(316);
    } else {
        setleastwidth(372);
        p->button("MainWizOpenBut")->show();
        p->shiftbuttons({"MainWizOpenBut", "MainWizProjBut", "MainWizRunBut", "MainWizHoldBut", "MainWizStopBut",
                         "MainWizSaveBut", "MainWizExitBut", "MainWizInfoBut", "MainWizViewBut", "MainWizViewBestBut",
                         "MainWizViewPrevBut", "MainWizViewNextBut"},
                        56);
        // The window grows by the same 56 pixels as the buttons moved, from 431 to 487.
        resize(width() + 56, height());
        setleastwidth(372 + 56);
    }
    p->updateoutlines();
}

// Looping takes precedence over starting on load. Count 3 with limit 10 gives "L 3/10", count 3
// without a limit "L 3", neither "L"; start on load alone gives "R", and with both off the panel
// is empty.
void TForm1::refreshRLpanel() {
    QString t;
    if (fs.LoopChecked.load()) {
        const int32_t n = fs.LoopCount.load();
        const int32_t limit = fs.LoopLimit.load();
        if (limit > 0) {
            t = QString("L %1/%2").arg(n).arg(limit);
        } else if (n > 0) {
            t = QString("L %1").arg(n);
        } else {
            t = "L";
        }
    } else if (fs.StartOnLoad.load()) {
        t = "R";
    }
    setstatustext(1, t);
}

void TForm1::SetMainTitle(const QString& title) {
    QApplication::setApplicationDisplayName(QString());
    setWindowTitle(title);
    for (int32_t i = 0; i <= kSlotCount; ++i) {
        Tgraphwin* w = graphwindow(i);
        // Empty slots and dialog windows are passed over; dialogs keep their own titles. The
        // others get the main title, three spaces and their own caption, or the general one when
        // they have none.
        if (!w || w->dialog) continue;
        const QString own = w->keptcaption.empty() ? QString("Pyxa Graphic Window") : fromengine(w->keptcaption);
        w->setWindowTitle(title + "   " + own);
    }
}

bool TForm1::setgrimagedepth(int32_t depth) {
    // A 24-bit depth is never offered: it is taken as 32.
    const int32_t d = depth == 15 || depth == 16 ? depth : 32;
    // Any other depth changes nothing, and the answer is still true.
    if (depth != 15 && depth != 16 && depth != 24 && depth != 32) return true;
    for (int32_t i = 0; i <= kSlotCount; ++i)
        if (Tgraphwin* w = graphwindow(i); w && w->backbitmap()) w->setdepth(d);
    // The entries are not in an exclusive group, so all four are cleared before the one in force
    // is checked. A request for 24 therefore ends with 32 bit checked.
    for (const char* n : {"GrDepth15Opt", "GrDepth16Opt", "GrDepth24Opt", "GrDepth32Opt"}) action(n)->setChecked(false);
    action(d == 15 ? "GrDepth15Opt" : d == 16 ? "GrDepth16Opt" : "GrDepth32Opt")->setChecked(true);
    setimagedepth(d);
    // Here 32 bit is expressed as 0, while 15 and 16 are passed as they are.
    setgrdepth16(static_cast<uint8_t>(d == 32 ? 0 : d));
    return true;
}

void TForm1::ShowHelpPage(const std::string& page) { helplauncher::instance().showhelppage(page); }

void TForm1::CloseHelpBrowser() { helplauncher::instance().closehelpbrowser(); }

}  // namespace zm
