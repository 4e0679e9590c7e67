// The help browser's one window (`THtmlForm`): a bar of buttons (Back and
// Forward with their history pop-ups, Top, the address field shown with
// -a, "Show in Web browser") over an embedded web view.
//
// The window keeps the history (help_history.h), decides every navigation
// through the link filter (link_filter.h), applies the requests that come
// over the help channel and sends back its history at every completed
// page and its geometry twice a second while the program is active and at
// every resize.
//
// Threads: GUI thread only.
#pragma once

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <string>

#include "helpbrowser/help_history.h"
#include "helpbrowser/help_protocol.h"

class QWebEngineView;
class QWebEngineLoadingInfo;

namespace helpproto {
class helpconnection;
}

namespace mirevant {

class helpwebpage;

class THtmlForm : public QWidget {
    Q_OBJECT
public:
    // `showaddress`: the -a option; `toppage`: the help start page (empty:
    // none, the Top button is hidden).
    THtmlForm(bool showaddress, const QString& toppage);
    ~THtmlForm() override;

    // Talks to the front end over `channel` (taken as a child).
    void attachchannel(helpproto::helpconnection* channel);
    // Opens addresses outside; the desktop's opener unless a test sets it.
    void setopener(std::function<void(const std::string&)> opener) { opener_ = std::move(opener); }

    // `ReadHelpRequest`: applies a request block.
    void ReadHelpRequest(const std::string& block);
    // `SendSetup`: the geometry reply.
    void SendSetup();

    // Commands (buttons and keys).
    void HtmlBackButClick();
    void HtmlForwdButClick();
    void HtmlTopButClick();
    void BitBtn1Click();
    // The history pop-ups; `choose` picks item j (from 0) without showing
    // the menu (tests), else the user does.
    void HtmlBackHistButClick(int choose = -1);
    void HtmlForwdHistButClick(int choose = -1);

    const helphistory& history() const { return history_; }
    const QString& currentaddress() const { return currentaddress_; }
    const QString& helpfolder() const { return helpfolder_; }
    bool pageloaded() const { return pageloaded_; }
    int32_t completions() const { return completions_; }
    QWebEngineView* view() const { return WebBrowser1; }
    int32_t scrollposition() const;

    // The window's controls (tests read their state).
    QPushButton* HtmlBackBut;
    QToolButton* HtmlBackHistBut;
    QPushButton* HtmlForwdBut;
    QToolButton* HtmlForwdHistBut;
    QPushButton* HtmlTopBut;
    QLineEdit* Edit1;
    QPushButton* BitBtn1;
    QMenu* HistPopup;

    // The link filter (`WebBrowser1BeforeNavigate2`): true when the web
    // view may load the address.
    bool beforenavigate(const QUrl& url, bool mainframe);

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void navigate(const QString& address);
    void loadingchanged(const QWebEngineLoadingInfo& info);
    void DocumentComplete();
    void updatebuttons();
    void layoutbar();
    void FirstPageTimerTimer();
    void openout(const QUrl& url);
    // Runs the pop-up over `items`; the chosen item (from 0) or -1.
    int runpopup(const std::vector<std::string>& items, QWidget* under);
    void setsendtimer();

    helphistory history_;
    QString currentaddress_;
    QUrl accepted_;  // the main-frame address the view was allowed to load
    bool navigating_ = false;
    bool asked_ = false;  // a navigation was asked for (top page timer)
    bool pageloaded_ = false;
    bool popupopen_ = false;
    bool forwardenabled_ = false;
    int32_t completions_ = 0;
    QString toppage_;
    QString helpfolder_;

    QWidget* Panel1;
    QWebEngineView* WebBrowser1;
    helpwebpage* page_;
    QShortcut* escapekey_;
    QTimer FirstPageTimer;
    QTimer SetupSendTimer;
    helpproto::helpconnection* channel_ = nullptr;
    std::function<void(const std::string&)> opener_;
};

}  // namespace mirevant
