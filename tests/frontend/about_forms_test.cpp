#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdlib>

#include "engine/korvexa.h"
#include "frontend/about_forms.h"
#include "frontend/front_state.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_callbacks.h"
#include "frontend/host_dialogs.h"
#include "frontend/main_choice_form.h"
#include "frontend/message_forms.h"

using namespace zm;

namespace {

struct handedover {
    std::string host, port, syshost, sysport;
    int mode = 0;
    int calls = 0;
} handed;

const char* recordhandover(const char** version, const char* host, const char* port, const char* syshost,
                           const char* sysport, int8_t mode) {
    if (version) *version = nullptr;
    handed = {host, port, syshost, sysport, mode, handed.calls + 1};
    return nullptr;
}

void shot(QWidget& w, const char* name) {
    QDir().mkpath("form_shots");
    w.grab().save(QString("form_shots/") + name + ".png");
}

}  // namespace

class about_forms_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        guiinvoker::install();
        setheadlessanswers(true);
        QVERIFY(createapplication("/opt/zelmarinth/bin/zelmarinth"));
    }
    void cleanupTestCase() { deleteapplication(); }
    void init() {
        fs.reset();
        TMainChoiceForm::rememberedpage() = 0;
    }
    void ProductTexts();
    void AboutWindowShowsTheProduct();
    void SystemProxyFromTheEnvironment_data();
    void SystemProxyFromTheEnvironment();
    void ProxyFileHandsOverItsMode();
    void WelcomeDemoAndGenespring();
    void WelcomeAbortAndSwitch();
    void AnalysisSelectionResults();
    void AnalysisSelectionShowsEveryTextWhole();
    void AnalysisSelectionButtonsAndKeys();
    void MainChoiceCallbackAfterTheWelcome();
};

void about_forms_test::ProductTexts() {
    QCOMPARE(productlabel("Zelmarinth", "5.3.4", "163"), QString("Zelmarinth  5.3.4   (Build 163)"));
    QCOMPARE(productlabel("Zelmarinth", "5.3.4", nullptr), QString("Zelmarinth  5.3.4"));
    QCOMPARE(productlabel("Zelmarinth", "5.3.4", ""), QString("Zelmarinth  5.3.4"));
    QCOMPARE(fullproductid(nullptr, nullptr), QString("Unknown"));
    QCOMPARE(fullproductid("Zelmarinth", "4.1/2.13/1.9"), QString("Zelmarinth  4.1/2.13/1.9/PC15.5.1"));
}

void about_forms_test::AboutWindowShowsTheProduct() {
    TCopyRightForm a;
    a.prepare();
    QCOMPARE(a.ProductLabel->text(), QString("Zelmarinth  5.3.4   (Build 163)"));
    QVERIFY(a.ProductPanel->isVisibleTo(&a));
    QCOMPARE(a.height(), 187 + 28);
    QCOMPARE(a.windowTitle(), QString("Zelmarinth5 "));
    QCOMPARE(a.palette().color(QPalette::Window), QColor(219, 219, 219));
    shot(a, "about");
    TFullProdIdForm f;
    f.prepare();
    QCOMPARE(f.FullIdEdit->text(), QString("Zelmarinth  4.1/2.13/1.9/PC15.5.1"));
    shot(f, "full_product_id");
    // Outside the start-up screen Escape, a click or Close closes it; a
    // click on the product label is kept for its double click.
    a.showabout();
    QVERIFY(a.CloseBut->isVisible());
    QTest::keyClick(&a, Qt::Key_Escape);
    QVERIFY(!a.isVisible());
    a.showabout();
    QTest::mouseClick(&a, Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(!a.isVisible());
    a.showabout();
    QTest::mouseClick(a.ProductLabel, Qt::LeftButton);
    QVERIFY(a.isVisible());
    a.CloseBut->click();
    QVERIFY(!a.isVisible());
}

void about_forms_test::SystemProxyFromTheEnvironment_data() {
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::newRow("scheme stripped") << "http://proxy.example:3128/" << "" << "proxy.example" << "3128";
    QTest::newRow("user part") << "http://me:secret@gate:8080" << "" << "gate" << "8080";
    QTest::newRow("upper case fallback") << "" << "10.0.0.9:81" << "10.0.0.9" << "81";
    QTest::newRow("no port") << "proxyhost" << "" << "proxyhost" << "";
    QTest::newRow("none") << "" << "" << "" << "";
}

void about_forms_test::SystemProxyFromTheEnvironment() {
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    QFETCH(QString, host);
    QFETCH(QString, port);
    auto setenvironment = [](const char* name, const QString& v) {
        if (v.isEmpty())
            unsetenv(name);
        else
            setenv(name, v.toLatin1().constData(), 1);
    };
    setenvironment("http_proxy", lower);
    setenvironment("HTTP_PROXY", upper);
    const proxyaddress p = systemproxy();
    unsetenv("http_proxy");
    unsetenv("HTTP_PROXY");
    QCOMPARE(QString::fromStdString(p.host), host);
    QCOMPARE(QString::fromStdString(p.port), port);
}

void about_forms_test::ProxyFileHandsOverItsMode() {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    handed = {};
    QVERIFY(!handoverproxy(folder, &recordhandover));
    QCOMPARE(handed.calls, 0);
    struct filecase {
        const char* content;
        int mode;
        const char* host;
        const char* port;
    };
    const filecase cases[] = {{"10.1.1.1\r\n3128\r\nyes\r\n", -2, "10.1.1.1", "3128"},
                              {"10.1.1.1\n3128\nno\n", -1, "10.1.1.1", "3128"},
                              {"10.1.1.1\n", -1, "10.1.1.1", "8080"},
                              {"", -1, "192.168.0.1", "8080"}};
    setenv("http_proxy", "http://sys.example:8000", 1);
    for (const filecase& c : cases) {
        QFile f(dir.filePath("intr.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        QVERIFY(handoverproxy(folder, &recordhandover));
        QCOMPARE(handed.mode, c.mode);
        QCOMPARE(handed.host, std::string(c.host));
        QCOMPARE(handed.port, std::string(c.port));
        QCOMPARE(handed.syshost, std::string("sys.example"));
        QCOMPARE(handed.sysport, std::string("8000"));
    }
    unsetenv("http_proxy");
}

void about_forms_test::WelcomeDemoAndGenespring() {
    QVERIFY(startedbygenespring({"zelmarinth", "@", "GSPRINGV"}));
    QVERIFY(!startedbygenespring({"zelmarinth", "-r"}));
    TWelcomeForm w;
    QVERIFY(w.CMDemoBut->isEnabled());
    shot(w, "welcome");
    w.genespring = true;
    w.open();
    w.democlick(false);
    QVERIFY(w.isVisible());
    QVERIFY(w.demoproject().empty());
    w.genespring = false;
    w.democlick(false);
    QCOMPARE(w.result(), int(mrYes));
    QVERIFY(QString::fromStdString(w.demoproject()).endsWith("/demo.csv"));
    QVERIFY(QFile::exists(QString::fromStdString(w.demoproject())));
    QVERIFY(fs.WelcomeDone.load());
    // The class-marker demo is its shipped project.
    TWelcomeForm c;
    c.democlick(true);
    QCOMPARE(c.result(), int(mrYes));
    QVERIFY(QString::fromStdString(c.demoproject()).endsWith("/demo_classes.zmp"));
    QVERIFY(QFile::exists(QString::fromStdString(c.demoproject())));
}

void about_forms_test::WelcomeAbortAndSwitch() {
    fs.PendingFile = "/tmp/waiting.csv";
    TWelcomeForm w;
    w.open();
    QVERIFY(fs.WelcomeShown.load());
    w.NoWellcomeCheckBox->setChecked(true);
    QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(w.result(), int(mrAbort));
    QVERIFY(fs.WelcomeAborted.load());
    QVERIFY(fs.QuitNow.load());
    QVERIFY(fs.PendingFile.empty());
    QVERIFY(fs.WelcomeOff.load());
    // Start (also Escape) leaves the switch as the box says.
    fs.reset();
    TWelcomeForm v;
    v.open();
    QTest::keyClick(&v, Qt::Key_Escape);
    QCOMPARE(v.result(), int(mrOk));
    QVERIFY(!fs.WelcomeOff.load());
    QVERIFY(!fs.WelcomeAborted.load());
}

void about_forms_test::AnalysisSelectionResults() {
    for (int page = 0; page < 4; ++page) {
        TMainChoiceForm d;
        d.prepare(true);
        d.PageControl->setCurrentIndex(page);
        QTimer::singleShot(0, &d, [&d] { d.StartBut->click(); });
        QCOMPARE(d.RunModal(true), page);
        QCOMPARE(TMainChoiceForm::rememberedpage(), page);
    }
    TMainChoiceForm d;
    QTimer::singleShot(0, &d, [&d] { QTest::keyClick(&d, Qt::Key_Escape); });
    QCOMPARE(d.RunModal(true), -1);
    QTimer::singleShot(0, &d, [&d] { QTest::keyClick(&d, Qt::Key_Q, Qt::ControlModifier); });
    QCOMPARE(d.RunModal(false), -2);
    fs.ShutdownUnderway = true;
    QCOMPARE(d.RunModal(true), -2);
}

void about_forms_test::AnalysisSelectionButtonsAndKeys() {
    TMainChoiceForm d;
    d.prepare(true);
    QVERIFY(d.CancelBut->isVisibleTo(&d));
    QCOMPARE(d.AbortBut->x(), 323);
    QCOMPARE(d.windowTitle(), QString("Analysis Selection"));
    shot(d, "analysis_selection");
    d.prepare(false);
    QVERIFY(!d.CancelBut->isVisibleTo(&d));
    QCOMPARE(d.AbortBut->x(), 267);
    d.open();
    QTest::keyClick(&d, Qt::Key_Escape);  // no Cancel: nothing
    QVERIFY(d.isVisible());
    QTest::keyClick(&d, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(d.PageControl->currentIndex(), 1);
    QTest::keyClick(&d, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&d, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(d.PageControl->currentIndex(), 3);
    d.close();
}

void about_forms_test::MainChoiceCallbackAfterTheWelcome() {
    fs.WelcomeDone = true;
    TMainChoiceForm::rememberedpage() = 2;
    // Without a user the answer is the analysis the engine offers (its
    // parameter file's), never the page remembered from a session.
    QCOMPARE(int(EngineGetMainChoice(1)), 1);
    QCOMPARE(int(EngineGetMainChoice(2)), 2);
    QCOMPARE(TMainChoiceForm::rememberedpage(), 2);
    fs.WelcomeAborted = true;
    QCOMPARE(int(EngineGetMainChoice(1)), 254);
    // A welcome phase that never ends but for a quit.
    fs.reset();
    fs.QuitAfterRun = true;
    QCOMPARE(int(EngineGetMainChoice(0)), 254);
}

void about_forms_test::AnalysisSelectionShowsEveryTextWhole() {
    TMainChoiceForm d;
    d.show();
    for (int page = 0; page < d.PageControl->count(); ++page) {
        d.PageControl->setCurrentIndex(page);
        QWidget* p = d.PageControl->widget(page);
        const QList<QLabel*> labels = p->findChildren<QLabel*>();
        QVERIFY(labels.size() >= 5);
        for (QLabel* l : labels) {
            if (l->text().isEmpty()) continue;  // the picture
            const QString what = QString("page %1: %2").arg(page).arg(l->text());
            const QByteArray w = what.toUtf8();
            // Tall enough for its wrapped lines, and inside the page.
            if (l->wordWrap()) QVERIFY2(l->height() >= l->heightForWidth(l->width()), w.constData());
            else QVERIFY2(l->width() >= l->sizeHint().width(), w.constData());
            const QRect r(l->mapTo(p, QPoint(0, 0)), l->size());
            QVERIFY2(p->rect().contains(r), w.constData());
        }
    }
    // The buttons sit below the pages.
    QVERIFY(d.StartBut->y() >= d.PageControl->geometry().bottom());
    d.PageControl->setCurrentIndex(2);
    shot(d, "analysis_selection_classmarker");
}

QTEST_MAIN(about_forms_test)
#include "about_forms_test.moc"
