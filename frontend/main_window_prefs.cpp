// The main window's preferences file ("zm3.ini", "intr.txt") and its
// recent-files list: what the windows take from the file at start-up, what
// they give back at the end, and the nine recent-file entries.
#include <QDate>
#include <QGuiApplication>
#include <QScreen>

#include "engine/korvexa.h"
#include "frontend/engine_text.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/host_dialogs.h"
#include "frontend/main_window.h"
#include "frontend/run_forms.h"
#include "frontend/text_log.h"
#include "frontend/update_check_form.h"
#include "frontend/wizard_panel.h"

namespace zm {
namespace {

const char* const kIniName = "zm3.ini";
const char* const kProxyName = "intr.txt";
// Captions longer than this are shortened in the middle; the entry keeps
// its whole path.
constexpr qsizetype kCaptionLength = 100;

// Bounds on no present screen (a screen that was unplugged) are centred on
// the primary screen.
inibounds onascreen(inibounds b) {
    const QRect r(b.left, b.top, b.width, b.height);
    for (QScreen* s : QGuiApplication::screens())
        if (s->geometry().intersects(r)) return b;
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect a = s->availableGeometry();
        b.left = a.center().x() - b.width / 2;
        b.top = a.center().y() - b.height / 2;
    }
    return b;
}

void place(QWidget* w, const inibounds& b) {
    const inibounds p = onascreen(b);
    w->resize(p.width, p.height);
    w->move(p.left, p.top);
}

// The main window's place on the first run: beside the main graphics
// window, clear of the windows below it.
void placefirstrun(QWidget* w) {
    if (QScreen* s = QGuiApplication::primaryScreen()) w->move(firstrunmainposition(s->availableGeometry()));
}

// A window's normal bounds (a maximised window is set to normal first).
inibounds boundsof(QWidget* w) {
    if (w->isMaximized() || w->isFullScreen()) w->showNormal();
    inibounds b;
    b.height = w->height();
    b.width = w->width();
    b.left = w->pos().x();
    b.top = w->pos().y();
    return b;
}

QString captionfor(int32_t n, const std::string& entry) {
    QString text = pathfromengine(entry);
    if (text.size() > kCaptionLength) text = text.left(30) + "..." + text.right(kCaptionLength - 33);
    // A "&" of the path is shown, not taken as the entry's key.
    text.replace('&', "&&");
    return QString("&%1 ").arg(n) + text;
}

}  // namespace

void TForm1::readinifile() {
    const std::string folder = settingsfolder();
    const std::optional<std::string> content =
        folder.empty() ? std::nullopt : readwholefile(folder + "/" + kIniName);
    if (!content) {
        // Every setting keeps its start value.  The window states too: the
        // main graphics window and the first sixteen slots shown, so that a
        // first run shows its graphics.  The welcome message is on.
        statestringread_ = windowstatestring();
        fs.WelcomeOff = false;
        action("ShowWelcomeOpt")->setChecked(true);
        placefirstrun(this);
        return;
    }
    const inisettings s = parseinifile(*content);

    // The window keeps its designed width.
    if (s.mainwin.saved()) place(this, {s.mainwin.height, width(), s.mainwin.left, s.mainwin.top});
    else placefirstrun(this);
    if (s.webbrowser) {
        webbrowser = *s.webbrowser;
        setwebbrowserexe(webbrowser.c_str());
    }
    if (s.txtlog.saved()) place(txtlog_, s.txtlog);
    if (s.txtlogshown) txtlog_->show();
    setimagedepth(s.grdepth);
    for (int32_t i = 0; i <= kSlotCount; ++i) {
        const inigraphbounds& g = s.grwin[static_cast<size_t>(i)];
        savedgeometry& to = windowgeometry(i);
        to = savedgeometry{};
        if (!g.bounds.saved()) continue;
        const inibounds b = onascreen(g.bounds);
        to.left = b.left;
        to.top = b.top;
        to.width = b.width;
        to.height = b.height;
        to.vscroll = g.vscroll;
        to.hscroll = g.hscroll;
    }
    windowstatestring() = s.statestring;
    statestringread_ = s.statestring;
    RestoreSecondaryWindows = s.restoresecondary;
    SecondaryWindowsOpen = s.restoresecondary != 0;
    monitorbounds = s.monitor.saved() ? onascreen(s.monitor) : inibounds{};
    usermenutop = s.usermenutop;
    usermenuleft = s.usermenuleft;
    fs.WelcomeOff = !s.welcome;
    action("ShowWelcomeOpt")->setChecked(s.welcome);
    mainchoicepage = s.mainchoice;
    if (!s.wizardshown) {
        wizardpanel_->hide();
        action("MainWizDownOption")->setVisible(true);
        action("MainHelpOption")->setVisible(true);
    }
    if (!s.explanationshown) {
        setleastwidth(372);
        wizardpanel_->setexplanationshown(false);
        wizardpanel_->button("MainWizHelpBut")->setChecked(false);
        action("ContextHelpOpt")->setChecked(false);
    }
    if (!s.wizardshown || !s.explanationshown) fitheight();
    // Oldest first, so that the newest ends at the head.
    for (const std::string& f : s.lastfiles) AddRecentFile(f);
}

inisettings TForm1::currentsettings() {
    inisettings s;
    if (!webbrowser.empty()) s.webbrowser = webbrowser;
    s.mainwin = boundsof(this);
    s.txtlogshown = txtlog_->isVisible();
    s.txtlog = boundsof(txtlog_);
    s.usermenutop = usermenutop;
    s.usermenuleft = usermenuleft;
    s.grdepth = imagedepth();
    for (int32_t i = 0; i <= kSlotCount; ++i) {
        Tgraphwin* w = graphwindow(i);
        if (!w) continue;
        s.slotused[static_cast<size_t>(i)] = true;
        inigraphbounds& g = s.grwin[static_cast<size_t>(i)];
        g.bounds = boundsof(w);
        const savedgeometry& read = windowgeometry(i);
        const bool scrolling = w->scrollh || w->scrollv;
        g.vscroll = scrolling ? w->scrolly() : read.vscroll;
        g.hscroll = scrolling ? w->scrollx() : read.hscroll;
    }
    if (windowsshown) {
        std::string state(kSlotCount + 1, '0');
        Tgraphwin* main = graphwindow(0);
        state[0] = !GrOnOff->isChecked() ? '0' : main && main->isMinimized() ? '1' : '2';
        for (int32_t i = 1; i <= kSlotCount; ++i) {
            Tgraphwin* w = graphwindow(i);
            state[static_cast<size_t>(i)] = !w || w->searchwindow ? '0' : w->savedstate;
        }
        s.statestring = state;
        s.restoresecondary = SecondaryWindowsOpen ? 1 : 0;
    } else {
        s.statestring = statestringread_;
        s.restoresecondary = 1;
    }
    s.welcome = !fs.WelcomeOff.load();
    s.mainchoice = mainchoicepage;
    s.wizardshown = !wizardpanel_->isHidden();
    s.explanationshown = wizardpanel_->explanationshown();
    // Ninth to first: read back oldest first.
    for (int32_t i = recent_.inuse(); i >= 1; --i) s.lastfiles.push_back(recent_.entry(i));
    return s;
}

void TForm1::writeinifile() {
    ++prefswrites_;
    const std::string folder = settingsfolder();
    const auto failed = [this](const std::string& file, const std::string& why) {
        const std::string line = "The preferences could not be saved to " + file + (why.empty() ? "" : ": " + why) + ".\r";
        txtlog_->TxtLogWrite(0xFF, line.c_str());
    };
    if (folder.empty()) {
        failed(kIniName, "no settings folder");
        return;
    }
    const QDate today = QDate::currentDate();
    const std::string content = formatinifile(currentsettings(), verchktext(today.year(), today.month(), today.day()));
    std::string why;
    const std::string ini = folder + "/" + kIniName;
    if (!savefilewhole(ini, content, why)) {
        failed(ini, why);
        return;
    }
    // The update check's proxy: what a check stored, else the values the
    // file holds now, else the defaults.
    const std::string proxy = folder + "/" + kProxyName;
    const std::optional<std::string> old = readwholefile(proxy);
    const proxysettings values = changedupdateproxy() ? static_cast<const proxysettings&>(*changedupdateproxy())
                                 : old                ? parseproxyfile(*old)
                                                      : proxysettings{};
    if (!savefilewhole(proxy, formatproxyfile(values), why, true)) failed(proxy, why);
}

void TForm1::AddRecentFile(const std::string& entry) {
    if (fs.ExternalDataMode.load() || entry.empty()) return;
    action("RecentSeparator")->setVisible(true);
    recent_.add(entry);
    for (int32_t i = 1; i <= kRecentCount; ++i) {
        const bool used = i <= recent_.inuse();
        const QString caption = used ? captionfor(i, recent_.entry(i)) : QString("&%1").arg(i);
        for (const char* kind : {"LastFileOption", "WizPopupOpt"}) {
            QAction* a = action(QString("%1%2").arg(kind).arg(i).toLatin1().constData());
            a->setText(caption);
            a->setVisible(used);
        }
    }
}

void TForm1::HandleLastFile(const std::string& entry) {
    if (entry.empty() || fs.RunThreadBusy.load()) return;
    const recentopen o = recentopenfor(entry);
    intptr_t file = reinterpret_cast<intptr_t>(o.file.c_str());
    if (!ga_canclose(o.reason, file)) return;
    const std::string keep = entry;  // the list may hold the only copy
    AddRecentFile(keep);
    startdatatask(o.task, o.file, o.loadingstate);
}

}  // namespace zm
