/*
 * Runs the help window around one path: Back, Forward, Top, the start timer and loadable requests
 * call navigate(), which hands an address to the web view. The view asks beforenavigate() through
 * helpwebpage, as it does for links clicked in a page, and an accepted main-frame address is kept
 * in accepted_ and navigating_. loadingchanged() matches the finished load against both, then
 * DocumentComplete() updates the history, title and buttons and sends the history reply.
 * pageloaded_ turns true at the first completion and stays so.
 */
#include "helpbrowser/html_form.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "helpbrowser/detached_spawn.h"
#include "helpbrowser/help_channel.h"
#include "helpbrowser/link_filter.h"

namespace mirevant {

// Every navigation of the view goes through the window's link filter.
class helpwebpage : public QWebEnginePage {
public:
    helpwebpage(QWebEngineProfile* profile, THtmlForm* form) : QWebEnginePage(profile, form), form_(form) {}

protected:
    // Returning false cancels the navigation. The navigation type is ignored, so clicked links and
    // the window's own setUrl() calls meet the same filter.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool mainframe) override {
        return form_->beforenavigate(url, mainframe);
    }
    // A page's own new windows (target="_blank", window.open) go through the
    // filter as links of this window.
    QWebEnginePage* createWindow(WebWindowType) override { return this; }

private:
    THtmlForm* form_;
};

namespace {

QPushButton* barbutton(QWidget* parent, const QString& text, const QString& hint, QStyle::StandardPixmap icon,
                       int x, int width) {
    auto* b = new QPushButton(text, parent);
    b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setGeometry(x, 4, width, 25);
    // Without focus on the bar's buttons, a click leaves the keyboard with the page.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QToolButton* popupbutton(QWidget* parent, const QString& hint, int x) {
    auto* b = new QToolButton(parent);
    b->setToolTip(hint);
    b->setArrowType(Qt::DownArrow);
    b->setGeometry(x, 4, 20, 25);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

THtmlForm::THtmlForm(bool showaddress, const QString& toppage)
    : toppage_(toppage), helpfolder_(helpfolderof(toppage)) {
    setWindowTitle("Vornhale Contextual help");
    resize(819, 556);
    move(55, 52);
    setMinimumSize(410, 120);

    Panel1 = new QWidget(this);
    Panel1->installEventFilter(this);
    HtmlBackBut = barbutton(Panel1, "Back", "Previous page (Backspace, Alt-Left)", QStyle::SP_ArrowBack, 4, 81);
    HtmlBackHistBut = popupbutton(Panel1, "Select from previous pages", 85);
    HtmlForwdBut = barbutton(Panel1, "Forward", "Next visited page (Alt-Right)", QStyle::SP_ArrowForward, 115, 81);
    HtmlForwdBut->setLayoutDirection(Qt::RightToLeft);  // the picture right of the caption
    HtmlForwdHistBut = popupbutton(Panel1, "Select from next visited pages", 195);
    HtmlTopBut = barbutton(Panel1, "Top", "Top Help page (Alt-Home)", QStyle::SP_ArrowUp, 229, 52);
    HtmlTopBut->setLayoutDirection(Qt::RightToLeft);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setReadOnly(true);
    Edit1->installEventFilter(this);
    // 763 is the starting width 819 less 56, the distance from the right edge that layoutbar()
    // keeps at other widths.
    BitBtn1 = barbutton(Panel1, QString(), "Show in Web browser", QStyle::SP_DesktopIcon, 763, 41);
    HistPopup = new QMenu(this);

    // An off-the-record profile: the help pages leave no cache or cookies in
    // the user's folders.
    auto* profile = new QWebEngineProfile(this);
    WebBrowser1 = new QWebEngineView(this);
    page_ = new helpwebpage(profile, this);
    WebBrowser1->setPage(page_);

    connect(HtmlBackBut, &QPushButton::clicked, this, [this] { HtmlBackButClick(); });
    connect(HtmlForwdBut, &QPushButton::clicked, this, [this] { HtmlForwdButClick(); });
    connect(HtmlTopBut, &QPushButton::clicked, this, [this] { HtmlTopButClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(HtmlBackHistBut, &QToolButton::clicked, this, [this] { HtmlBackHistButClick(); });
    connect(HtmlForwdHistBut, &QToolButton::clicked, this, [this] { HtmlForwdHistButClick(); });
    connect(page_, &QWebEnginePage::loadingChanged, this, &THtmlForm::loadingchanged);
    // While the view's own forward command changes state the caption says
    // whether an old page or a new one is coming, until the page completes.
    connect(page_->action(QWebEnginePage::Forward), &QAction::changed, this, [this] {
        // changed() also fires for properties other than the enabled state, so the last state is
        // compared and the caption is touched only when it really flips.
        const bool on = page_->action(QWebEnginePage::Forward)->isEnabled();
        if (on == forwardenabled_) return;
        forwardenabled_ = on;
        setWindowTitle(on ? "OLD page" : "New page");
    });

    // The window's keys.
    escapekey_ = new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close(); });
    // These shortcuts stay active while the matching buttons are disabled, so the commands
    // themselves must cope with an empty history.
    new QShortcut(QKeySequence(Qt::Key_Backspace), this, [this] { HtmlBackButClick(); });
    new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this, [this] { HtmlBackButClick(); });
    new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this, [this] { HtmlForwdButClick(); });
    new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Home), this, [this] { HtmlTopButClick(); });

    // openout() calls opener_ without a check, so whatever setopener() puts here later must be
    // callable.
    if (!opener_) opener_ = [](const std::string& a) { helpproto::openoutside(a); };

    Edit1->setVisible(showaddress);
    HtmlTopBut->setVisible(!toppage_.isEmpty());
    updatebuttons();
    layoutbar();

    // The front end gets one second to ask for a page before the start page is loaded in its
    // place.
    FirstPageTimer.setSingleShot(true);
    FirstPageTimer.setInterval(1000);
    connect(&FirstPageTimer, &QTimer::timeout, this, &THtmlForm::FirstPageTimerTimer);
    FirstPageTimer.start();
    SetupSendTimer.setInterval(500);
    connect(&SetupSendTimer, &QTimer::timeout, this, &THtmlForm::SendSetup);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { setsendtimer(); });
    setsendtimer();
}

THtmlForm::~THtmlForm() {
    // The page goes before its profile.
    WebBrowser1->setPage(nullptr);
    // The page and the profile are both children of the window. The profile was created first and
    // child cleanup would take it first, while the page still uses it, so the page is deleted by
    // hand.
    delete page_;
}

void THtmlForm::attachchannel(helpproto::helpconnection* channel) {
    channel_ = channel;
    channel_->setParent(this);
    connect(channel_, &helpproto::helpconnection::received, this,
            [this](helpproto::framekind kind, const std::string& text) {
                // Other kinds are ignored here. The quit call is queued so that the event loop
                // ends after this handler has returned, not in the middle of it.
                if (kind == helpproto::framekind::request) ReadHelpRequest(text);
                // The front end ends the browser (its quit message).
                if (kind == helpproto::framekind::quit) QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection);
            });
}

// Must be called after each change of popupopen_ as well as on activation changes. Calling it
// while the timer runs starts the 500 ms anew.
void THtmlForm::setsendtimer() {
    if (QGuiApplication::applicationState() == Qt::ApplicationActive && !popupopen_) SetupSendTimer.start();
    else SetupSendTimer.stop();
}

int32_t THtmlForm::scrollposition() const {
    return pageloaded_ ? static_cast<int32_t>(page_->scrollPosition().y()) : 0;
}

void THtmlForm::layoutbar() {
    const int w = width();
    Panel1->setGeometry(0, 0, w, 35);
    WebBrowser1->setGeometry(0, 35, w, std::max(0, height() - 35));
    BitBtn1->move(w - 56, 4);
    // The address field stretches with the window up to the button.
    const int x = HtmlTopBut->isVisible() ? 432 : 368;
    // At width 819 with the Top button visible the field is 819 - 56 - 10 - 432 = 321 wide. In a
    // narrow window the difference turns negative and the width stays at 20.
    Edit1->setGeometry(x, 6, std::max(20, w - 56 - 10 - x), 21);
}

void THtmlForm::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutbar();
    SendSetup();
}

void THtmlForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The page takes the keys (scrolling) from the start.
    WebBrowser1->setFocus();
}

// The release in the address field selects the text and still reaches the field. The double-click
// on the bar is consumed, and its caption lasts until something sets the title again, such as the
// next completed page.
bool THtmlForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::MouseButtonRelease) {
        Edit1->selectAll();
    } else if (watched == Panel1 && event->type() == QEvent::MouseButtonDblClick) {
        setWindowTitle("Vornhale Help 3.2.1");
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void THtmlForm::updatebuttons() {
    HtmlBackBut->setEnabled(history_.canback());
    HtmlBackHistBut->setEnabled(history_.canback());
    HtmlForwdBut->setEnabled(history_.canforward());
    HtmlForwdHistBut->setEnabled(history_.canforward());
}

void THtmlForm::navigate(const QString& address) {
    // Set even if the filter then turns the address away, so the start timer does not load the top
    // page over a choice already made.
    asked_ = true;
    WebBrowser1->setUrl(pageurl(address));
}

void THtmlForm::openout(const QUrl& url) { opener_(url.toString().toStdString()); }

bool THtmlForm::beforenavigate(const QUrl& url, bool mainframe) {
    switch (filterlink(url, helpfolder_)) {
        case linkaction::outside:
            // A frame of a page never opens the desktop's browser by itself.
            if (mainframe) openout(url);
            return false;
        case linkaction::refuse:
            return false;
        case linkaction::load:
            break;
    }
    // A frame inside a page loads without touching the address, the history or the state that
    // loadingchanged() checks.
    if (!mainframe) return true;
    currentaddress_ = url.toString();
    // The old page is still shown at this point, so its scroll position has to be read now; by
    // completion the view holds the new page.
    if (history_.position() > 0 && pageloaded_) history_.storescroll(scrollposition());
    accepted_ = url;
    navigating_ = true;
    return true;
}

void THtmlForm::loadingchanged(const QWebEngineLoadingInfo& info) {
    // A stopped load (replaced by the next one) completes nothing; a failed
    // one shows the view's error page and counts as completed.
    if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus &&
        info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
        return;
    // If B is accepted while A is still loading, accepted_ is B and a late signal for A is
    // dropped. Clearing navigating_ lets one accepted navigation complete only once.
    if (!navigating_ || info.url() != accepted_) return;
    navigating_ = false;
    DocumentComplete();
}

void THtmlForm::DocumentComplete() {
    pageloaded_ = true;
    ++completions_;
    // Ends the wait cursor that ReadHelpRequest() leaves on while a page loads.
    unsetCursor();
    if (Edit1->isVisible()) Edit1->setText(currentaddress_);
    const QString title = page_->title();
    setWindowTitle(title);
    // The page's own URL is passed beside the accepted address, since the two can differ after a
    // redirection. This runs before the reply is built, so that the front end receives the updated
    // history.
    const std::optional<int32_t> restore = history_.completed(
        currentaddress_.toStdString(), title.toStdString(), page_->url().toString().toStdString());
    // A stored 0 runs no script and leaves the page where the view put it, for example at a
    // fragment.
    if (restore && *restore > 0) page_->runJavaScript(QString("window.scrollTo(0,%1);").arg(*restore));
    if (channel_)
        channel_->send(helpproto::framekind::history,
                       helpproto::formathistoryreply(history_.position(), history_.entries()));
    updatebuttons();
}

void THtmlForm::SendSetup() {
    if (!channel_) return;
    // x() and y() include the window frame while width() and height() do not, which matches move()
    // and resize() in ReadHelpRequest(), so a reply sent back as a request fits the same window.
    channel_->send(helpproto::framekind::geometry,
                   helpproto::formatgeometryreply({x(), y(), width(), height()}, scrollposition()));
}

// Applies geometry, then history, then the page, so a request with an empty page can still move
// the window or replace the history. Every early return must restore the cursor.
void THtmlForm::ReadHelpRequest(const std::string& block) {
    setCursor(Qt::WaitCursor);
    const helpproto::helprequest r = helpproto::parserequest(block);
    if (r.hasgeometry) {
        const helpproto::windowbounds& b = r.bounds;
        // With left -1 and top 80 the window keeps its x and moves to y 80.
        move(b.left != -1 ? b.left : x(), b.top != -1 ? b.top : y());
        resize(b.width != -1 ? b.width : width(), b.height != -1 ? b.height : height());
    }
    if (r.hashistory) {
        history_.replace(r.position, r.entries);
        updatebuttons();
    }
    if (r.page.empty()) {
        unsetCursor();
        return;
    }
    const QString page = QString::fromStdString(r.page);
    // A "file:///" page and a web site go to the desktop's browser (an
    // address the filter refuses goes nowhere); this window keeps its page
    // and history and is not brought to the front.
    const QUrl u = pageurl(page);
    const linkaction a = filterlink(u, helpfolder_, page.startsWith("file:///"));
    if (a != linkaction::load) {
        unsetCursor();
        if (a == linkaction::outside) openout(u);
        return;
    }
    // Reached only for a page that loads here, so one sent outside or refused does not set the
    // request mark.
    history_.setrequest(true);
    show();
    raise();
    activateWindow();
    navigate(page);
}

void THtmlForm::FirstPageTimerTimer() {
    if (!pageloaded_ && !asked_ && !toppage_.isEmpty()) navigate(toppage_);
}

void THtmlForm::HtmlBackButClick() {
    if (std::optional<std::string> to = history_.back()) navigate(QString::fromStdString(*to));
}

void THtmlForm::HtmlForwdButClick() {
    if (std::optional<std::string> to = history_.forward()) navigate(QString::fromStdString(*to));
}

void THtmlForm::HtmlTopButClick() {
    if (!toppage_.isEmpty()) navigate(toppage_);
}

void THtmlForm::BitBtn1Click() {
    // currentaddress_ is assigned only after the filter has said load, so no second check is made.
    // It may name a page that is still loading.
    if (!currentaddress_.isEmpty()) openout(pageurl(currentaddress_));
}

int THtmlForm::runpopup(const std::vector<std::string>& items, QWidget* under) {
    HistPopup->clear();
    int chosen = -1;
    for (size_t j = 0; j < items.size(); ++j) {
        QAction* a = HistPopup->addAction(QString::fromStdString(items[j]));
        // The handlers refer to the local variable chosen and stay connected until the next
        // clear(), so HistPopup must not be run outside this method.
        connect(a, &QAction::triggered, this, [&chosen, j] { chosen = static_cast<int>(j); });
    }
    // While the menu is open Esc closes the menu only, and no geometry goes
    // out.
    popupopen_ = true;
    setsendtimer();
    escapekey_->setEnabled(false);
    HistPopup->exec(under->isVisible() ? QCursor::pos() : mapToGlobal(QPoint(0, 0)));
    // Events still waiting are handled while the Esc shortcut is off, so a leftover Esc cannot
    // close the window.
    QCoreApplication::processEvents();
    escapekey_->setEnabled(true);
    popupopen_ = false;
    setsendtimer();
    return chosen;
}

void THtmlForm::HtmlBackHistButClick(int choose) {
    const std::vector<std::string> items = history_.backitems();
    const int j = choose >= 0 ? choose : runpopup(items, HtmlBackHistBut);
    // Covers both -1 from a menu closed without a choice and a choose value past the end.
    if (j < 0 || j >= static_cast<int>(items.size())) return;
    // Item 0 is one step back, so item 2 calls back(3).
    if (std::optional<std::string> to = history_.back(j + 1)) navigate(QString::fromStdString(*to));
}

void THtmlForm::HtmlForwdHistButClick(int choose) {
    const std::vector<std::string> items = history_.forwarditems();
    const int j = choose >= 0 ? choose : runpopup(items, HtmlForwdHistBut);
    if (j < 0 || j >= static_cast<int>(items.size())) return;
    // The same offset applies forward: item 0 is the next page, one step away.
    if (std::optional<std::string> to = history_.forward(j + 1)) navigate(QString::fromStdString(*to));
}

}  // namespace mirevant
