/*
 * Asks for the newest build from a small dialog and compares it with the program's own. A click on
 * Check stores the proxy fields in one process-wide settings object, then a detached thread makes
 * the engine call with copies of them. The answer returns to the GUI thread as a queued call,
 * which fills the labels and enables the button again. The settings load on the first updateproxy
 * call, and changedupdateproxy hands them out only once a check has marked them changed.
 */
#include "frontend/update_check_form.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <charconv>
#include <cstring>
#include <thread>

#include "engine/korvexa.h"
#include "frontend/about_forms.h"
#include "frontend/engine_text.h"
#include "frontend/front_state.h"
#include "frontend/gui_invoker.h"
#include "frontend/main_window.h"

namespace zm {
namespace {

void colour(QLabel* l, const QColor& c, bool bold) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(bold);
    // The product's texts fit the window's 321 pixels.
    f.setPixelSize(12);
    l->setFont(f);
}

const QColor navy(0, 0, 128);

// Its leading decimal number, 0 when it has none (or it does not fit).
int32_t leadingnumber(const char* text) {
    if (!text) return 0;
    int32_t v = 0;
    // Parsing stops at the first character that is not a digit, so "1234 beta" gives 1234. "v12"
    // and " 12" give 0, since from_chars skips no leading letters or spaces, and 3000000000 gives
    // 0 because it exceeds int32_t.
    const auto [at, ec] = std::from_chars(text, text + std::strlen(text), v);
    return ec == std::errc() && at != text ? v : 0;
}

}  // namespace

namespace {
// Null until updateproxy has run, so changedupdateproxy can answer without loading the settings
// itself; afterwards it points to updateproxy's static object.
updateproxysettings* loadedproxy = nullptr;
}  // namespace

const updateproxysettings* changedupdateproxy() { return loadedproxy && loadedproxy->changed ? loadedproxy : nullptr; }

updateproxysettings& updateproxy() {
    static updateproxysettings settings = [] {
        updateproxysettings s;
        const std::string folder = settingsfolder();
        // An empty folder would turn the path into "/intr.txt" at the root, so the defaults stay
        // instead. The cast assigns the base part alone; the system proxy and the changed flag are
        // not touched.
        if (!folder.empty())
            if (const std::optional<std::string> text = readwholefile(folder + "/intr.txt"))
                static_cast<proxysettings&>(s) = parseproxyfile(*text);
        const proxyaddress sys = systemproxy();
        s.systemhost = sys.host;
        s.systemport = sys.port;
        return s;
    }();
    loadedproxy = &settings;
    return settings;
}

TNetVerForm::TNetVerForm(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setWindowTitle("Check for Update");
    DirectRadio = new QRadioButton("Direct connection", this);
    DirectRadio->setGeometry(16, 12, 200, 20);
    DirectRadio->setChecked(true);
    ProxyRadio = new QRadioButton("Use a Proxy server", this);
    ProxyRadio->setGeometry(16, 34, 200, 20);
    IPLabel = new QLabel("Proxy IP address:", this);
    IPLabel->setGeometry(36, 62, 110, 18);
    IPEdit = new QLineEdit("192.168.0.1", this);
    IPEdit->setGeometry(150, 60, 150, 22);
    PortLabel = new QLabel("Proxy Port:", this);
    PortLabel->setGeometry(36, 90, 110, 18);
    PortEdit = new QLineEdit("8080", this);
    PortEdit->setGeometry(150, 88, 60, 22);
    auto caption = [this](const char* text, int y) {
        auto* l = new QLabel(text, this);
        l->setGeometry(12, y, 96, 18);
    };
    caption("Your version:", 124);
    caption("Latest version:", 148);
    caption("Update status:", 172);
    ProdNameLabel = new QLabel("Unknown", this);
    ProdNameLabel->setGeometry(108, 124, 211, 18);
    colour(ProdNameLabel, navy, true);
    NetVerText = new QLabel("Not checked", this);
    NetVerText->setGeometry(108, 148, 211, 18);
    colour(NetVerText, Qt::black, true);
    NetVerStatus = new QLabel("Unknown", this);
    NetVerStatus->setGeometry(108, 172, 211, 18);
    colour(NetVerStatus, navy, true);
    // The answer's texts come from outside the program; plain text shows markup literally instead
    // of letting QLabel detect and render it.
    for (QLabel* l : {ProdNameLabel, NetVerText, NetVerStatus}) l->setTextFormat(Qt::PlainText);
    CheckBut = new QPushButton("Check", this);
    CheckBut->setDefault(true);
    CheckBut->setGeometry(76, 200, 75, 25);
    CancelBut = new QPushButton("Cancel", this);
    CancelBut->setGeometry(170, 200, 75, 25);
    setFixedSize(321, 233);
    // The two radio buttons share a parent and so exclude each other: any switch toggles
    // DirectRadio too, and one connection covers both.
    connect(DirectRadio, &QRadioButton::toggled, this, [this] { applyradio(); });
    connect(CheckBut, &QPushButton::clicked, this, [this] { startcheck(); });
    connect(CancelBut, &QPushButton::clicked, this, [this] { close(); });
}

void TNetVerForm::applyradio() {
    const bool proxy = ProxyRadio->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{IPLabel, IPEdit, PortLabel, PortEdit}) w->setEnabled(proxy);
}

void TNetVerForm::showEvent(QShowEvent* e) {
    // The fields are filled on the first show alone, so reopening the window keeps what the user
    // typed, even without a check.
    if (!shown_) {
        shown_ = true;
        const updateproxysettings& p = updateproxy();
        IPEdit->setText(fromengine(p.address));
        PortEdit->setText(fromengine(p.port));
        ProxyRadio->setChecked(p.useproxy);
        // Unchecking the checked button of an exclusive pair has no effect, so the direct case
        // needs this explicit check.
        DirectRadio->setChecked(!p.useproxy);
    }
    const char* software = softwarename();
    const char* global = globalreleasename();
    if (software || global) {
        QString t = fromengine(software) + "  " + fromengine(global);
        if (const char* b = buildnumber(); b && *b) t += QString("   (Build ") + b + ")";
        ProdNameLabel->setText(t);
    }
    CancelBut->setText("Cancel");
    applyradio();
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(e);
}

void TNetVerForm::startcheck() {
    // Stays disabled until showanswer, so the button cannot start a second check while one is
    // running.
    CheckBut->setEnabled(false);
    NetVerText->setText("Checking...");
    NetVerStatus->setText("This may take a while...");
    updateproxysettings& p = updateproxy();
    p.address = toengine(IPEdit->text());
    p.port = toengine(PortEdit->text());
    p.useproxy = ProxyRadio->isChecked();
    p.changed = true;
    const int8_t mode = p.useproxy ? 1 : 0;
    // Becomes null if the window is destroyed during the check. The thread just carries it; it is
    // tested and used inside the queued call, on the GUI thread.
    QPointer<TNetVerForm> self(this);
    // The thread holds copies only; the engine's check holds no object of
    // the program either, so closing the program never waits for it.
    std::thread([self, address = p.address, port = p.port, syshost = p.systemhost, sysport = p.systemport, mode] {
        const char* version = nullptr;
        const char* build = netversion(&version, address.c_str(), port.c_str(), syshost.c_str(), sysport.c_str(), mode);
        // Kept apart from the text because a null build (no answer) and an empty one both turn
        // into an empty string below.
        const bool hasbuild = build != nullptr;
        const std::string b = build ? build : "", v = version ? version : "";
        if (fs.ShutdownUnderway.load()) return;
        QObject* context = guiinvoker::context();
        if (!context) return;
        QMetaObject::invokeMethod(
            context,
            [self, hasbuild, b, v] {
                // Tested again, since shutdown or the window's destruction may come between
                // posting this call and running it.
                if (!self || fs.ShutdownUnderway.load()) return;
                self->showanswer(hasbuild ? &b : nullptr, v);
            },
            Qt::QueuedConnection);
    }).detach();
}

void TNetVerForm::showanswer(const std::string* build, const std::string& version) {
    if (build) {
        NetVerText->setText(version.empty() ? QString("Build ") + fromengine(*build)
                                            : fromengine(version) + "   (Build " + fromengine(*build) + ")");
        colour(NetVerText, navy, true);
        const char* own = buildnumber();
        // Compared as numbers: 999 is less than 1000, though as text it would sort after it. An
        // equal or higher own build counts as up to date, and an own build without a leading
        // number counts as 0.
        if (leadingnumber(own) < leadingnumber(build->c_str())) {
            NetVerStatus->setText("You should update");
            colour(NetVerStatus, Qt::red, true);
        } else {
            NetVerStatus->setText(QString("Your ") + "Zelmarinth5" + " is up to date");
            colour(NetVerStatus, QColor(0, 128, 0), true);
        }
    } else {
        NetVerText->setText("Version Unreachable");
        NetVerStatus->setText("Unknown");
    }
    CheckBut->setEnabled(true);
    CancelBut->setText("Close");
    CancelBut->setFocus();
    raise();
}

TNetVerForm* updatecheckform() {
    // Turns null when the main window deletes its child, so the next call builds a new one.
    // Callers must expect a null result while no main window exists.
    static QPointer<TNetVerForm> form;
    if (!form) {
        TForm1* m = TForm1::instance();
        if (!m) return nullptr;
        form = new TNetVerForm(m);
    }
    return form;
}

}  // namespace zm
