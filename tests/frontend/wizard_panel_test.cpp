// The wizard panel of the main window: every explanation text and heading
// is shown whole, in every phase's texts and at a small and a large
// application font, and the explanation area opens and closes with the
// window's height following.
#include <QApplication>
#include <QLabel>
#include <QSet>
#include <QTest>

#include "frontend/front_state.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/startup.h"
#include "frontend/wizard_panel.h"
#include "frontend/wizard_state.h"

using namespace zm;

namespace {

// Every set of six texts the phases show, for a long product name.
std::vector<explaintexts> allphasetexts() {
    std::vector<explaintexts> out;
    QSet<QString> seen;
    for (int state = 0; state <= 17; ++state)
        for (int variant = 0; variant < 16; ++variant) {
            wizardinputs in;
            in.name = "Zelmarinth";
            in.WelcomeOff = true;
            in.ExternalDataMode = variant & 1;
            in.OptimisedOnce = variant & 2;
            in.PopulationSize = variant & 4 ? 1 : 16;
            in.parametersshown = variant & 8;
            in.enginetexts = {"Choose the experiments to compare, then", "press Save.", "", "Engine", "", ""};
            wizardfields fields;
            const wizardview v = presentwizardstate(fields, static_cast<uint8_t>(state), in);
            if (!v.texts) continue;
            QString key;
            for (const std::string& t : *v.texts) key += QString::fromStdString(t) + '|';
            if (seen.contains(key)) continue;
            seen.insert(key);
            out.push_back(*v.texts);
        }
    return out;
}

// Layout requests and the window's resize travel as posted events, a few
// rounds of them from a label up to the window.
void settle() {
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

}  // namespace

class wizard_panel_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        inputstate::install();
        setheadlessanswers(true);
        basefont = QApplication::font();
        m = new TForm1(parsecommandline({"zelmarinth", "-p8"}));
        QVERIFY(runstartup(*m));
        m->show();
        QVERIFY(QTest::qWaitForWindowExposed(m));
    }
    void cleanupTestCase() {
        QApplication::setFont(basefont);
        fs.QuitNow = true;
        m->requestclose();
        delete m;
    }
    void TextsAreWhole_data();
    void TextsAreWhole();
    void ExplanationAreaClosesAndOpens();

private:
    // Fails with the label's name when a text or heading is cut or covered.
    void checkwhole(const QString& what);

    TForm1* m = nullptr;
    QFont basefont;
};

void wizard_panel_test::checkwhole(const QString& what) {
    const QRect client = m->centralWidget()->rect();
    QLabel* headings[2] = {m->findChild<QLabel*>("ExplainLabel1"), m->findChild<QLabel*>("ExplainLabel2")};
    std::vector<QLabel*> labels;
    for (int i = 1; i <= 6; ++i) labels.push_back(m->findChild<QLabel*>(QString("ExplainText%1").arg(i)));
    int bottom = 0;  // lines follow each other without overlapping
    for (int i = 0; i < 6; ++i) {
        std::vector<QLabel*> row = {labels[size_t(i)]};
        if (i % 3 == 0) row.push_back(headings[i / 3]);
        int rowbottom = bottom;
        for (QLabel* l : row) {
            QVERIFY(l && l->isVisible());
            const QSize need = l->sizeHint();
            const QRect at(l->mapTo(m->centralWidget(), QPoint(0, 0)), l->size());
            const QString where = QString("%1: %2 \"%3\" needs %4x%5, has %6x%7 at %8,%9 in %10x%11")
                                      .arg(what, l->objectName(), l->text())
                                      .arg(need.width()).arg(need.height())
                                      .arg(at.width()).arg(at.height()).arg(at.x()).arg(at.y())
                                      .arg(client.width()).arg(client.height());
            if (at.width() < need.width() || at.height() < need.height() || !client.contains(at) ||
                at.top() < bottom)
                QFAIL(qPrintable(where));
            rowbottom = std::max(rowbottom, at.bottom() + 1);
        }
        if (row.size() == 2) {
            const QRect text(row[0]->pos(), row[0]->size());
            const QRect heading(row[1]->pos(), row[1]->size());
            // The heading's own text ends before the line beside it begins.
            if (heading.x() + row[1]->sizeHint().width() > text.x() || heading.intersects(text))
                QFAIL(qPrintable(QString("%1: %2 runs into %3").arg(what, row[1]->objectName(), row[0]->objectName())));
        }
        bottom = rowbottom;
    }
}

void wizard_panel_test::TextsAreWhole_data() {
    QTest::addColumn<qreal>("points");
    QTest::newRow("9 points") << 9.0;
    QTest::newRow("16 points") << 16.0;
}

void wizard_panel_test::TextsAreWhole() {
    QFETCH(qreal, points);
    QFont f = basefont;
    f.setPointSizeF(points);
    QApplication::setFont(f);
    settle();
    WizardPanel* p = m->wizardpanel();
    const std::vector<explaintexts> phases = allphasetexts();
    QVERIFY(phases.size() > 10);
    for (const explaintexts& t : phases) {
        p->settexts(t);
        settle();
        checkwhole(QString("%1 pt, first line \"%2\"").arg(points).arg(QString::fromStdString(t[0])));
        if (QTest::currentTestFailed()) return;
    }
    // The grabbed window shows the heading in its navy colour, so the
    // headings are drawn where the check found them.
    const QImage shot = m->grab().toImage();
    QLabel* h = m->findChild<QLabel*>("ExplainLabel1");
    const QRect r(h->mapTo(m, QPoint(0, 0)) * shot.devicePixelRatio(), h->size() * shot.devicePixelRatio());
    bool navy = false;
    for (int y = r.top(); y <= r.bottom() && !navy; ++y)
        for (int x = r.left(); x <= r.right() && !navy; ++x) navy = shot.pixelColor(x, y) == QColor(0, 0, 128);
    QVERIFY(navy);
}

void wizard_panel_test::ExplanationAreaClosesAndOpens() {
    QApplication::setFont(basefont);
    settle();
    WizardPanel* p = m->wizardpanel();
    m->ShowWizardState(0);
    settle();
    const int open = m->height();
    QVERIFY(p->explanationshown());
    m->ContextHelpOptClick();
    settle();
    QVERIFY(!p->explanationshown());
    QCOMPARE(p->height(), 50);
    const int closed = m->height();
    QVERIFY(closed < open);
    m->ContextHelpOptClick();
    settle();
    QVERIFY(p->explanationshown());
    QVERIFY(m->height() > closed);
    checkwhole("reopened");
}

QTEST_MAIN(wizard_panel_test)
#include "wizard_panel_test.moc"
