// The setup wizard headless: the disclaimer, the four steps, the checks of
// the GeneSpring folder, Skip, the scan dialog with a fixture tree, and the
// report page.  The disclaimer and the finished wizard are saved as
// setup_disclaimer.png and setup_report.png beside the test program.
#include <QTest>

#include "setup/scan_forms.h"
#include "setup/setup_forms.h"
#include "setup_testkit.h"

using namespace pellisto;
using namespace setuptest;

class setup_forms_qtest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        userfolders(t.str());
        QVERIFY(makemedium(t.str() + "/medium"));
    }
    void StepsChecksAndSkip();
    void TheScanFillsTheGenespringFolder();
    void AScanWithoutCopiesWarns();

private:
    tempfolder t;
};

void setup_forms_qtest::StepsChecksAndSkip() {
    TMForm w(t.str() + "/medium");
    w.modalmessages = false;
    w.settingsfolder = t.str() + "/home/config/zelmarinth";
    TDisclaim d(&w);
    d.show();
    QVERIFY(d.grab().save(QString(ZM_TEST_OUTPUT) + "/setup_disclaimer.png"));
    QTest::mouseClick(d.ButtonAgree, Qt::LeftButton);
    QVERIFY(!d.isVisible());
    QVERIFY(w.isVisible());
    QCOMPARE(w.VersionText->text(), QString("v 1.3"));
    QCOMPARE(w.KvPathEdit->text(), QString::fromStdString(t.str() + "/home/data/Vornhale/Zelmarinth"));
    QVERIFY(w.GSPathEdit->text().isEmpty());
    QVERIFY(!w.MainCtrl->isTabVisible(1));

    QTest::mouseClick(w.NextStep1, Qt::LeftButton);
    QCOMPARE(w.MainCtrl->currentWidget(), w.Step2);
    QVERIFY(w.MainCtrl->isTabVisible(1));
    w.picker = [](const QString& title) { return title == "Select Zelmarinth's Programs folder" ? QString("/x") : QString(); };
    QTest::mouseClick(w.Step2Browse, Qt::LeftButton);
    QCOMPARE(w.KvPathEdit->text(), QString("/x"));
    w.KvPathEdit->setText(QString::fromStdString(t.str() + "/home/my zm"));
    QTest::mouseClick(w.NextStep2, Qt::LeftButton);
    QCOMPARE(w.MainCtrl->currentWidget(), w.Step3);
    QTest::mouseClick(w.BackStep3, Qt::LeftButton);
    QCOMPARE(w.MainCtrl->currentWidget(), w.Step2);
    QTest::mouseClick(w.NextStep2, Qt::LeftButton);

    // A folder that is not there, then one with a trailing separator.
    QTest::mouseClick(w.NextStep3, Qt::LeftButton);
    QCOMPARE(w.messages.size(), size_t(1));
    QCOMPARE(w.messages[0].second, QString("The GeneSpring path is not valid. \r\nTry AutoScan if you don't find it "
                                           "manually.\r\nOr click on skip if you don't have GeneSpring"));
    const std::string gs = t.str() + "/GeneSpring/data/Programs";
    fs::create_directories(gs);
    w.GSPathEdit->setText(QString::fromStdString(gs + "/"));
    QTest::mouseClick(w.NextStep3, Qt::LeftButton);
    QCOMPARE(w.messages.size(), size_t(2));
    QCOMPARE(w.messages[1].second, QString("The GeneSpring path is not valid. \r\nTry AutoScan if you don't find it manually."));
    QCOMPARE(w.MainCtrl->currentWidget(), w.Step3);

    // Skip installs without GeneSpring.
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QVERIFY(w.GSPathEdit->text().isEmpty());
    QCOMPARE(w.messages.size(), size_t(3));
    QCOMPARE(w.messages[2].first, QString("Success"));
    QCOMPARE(w.MainCtrl->currentWidget(), w.Step4);
    for (int i = 0; i < 3; ++i) QVERIFY(!w.MainCtrl->isTabVisible(i));
    QVERIFY(w.MemoLog->toPlainText().contains("- Check GeneSpring Folder [Skipped]\n"));
    QVERIFY(w.MemoLog->toPlainText().contains("- Start Menu Icon [Ok]\n"));
    QVERIFY(fs::is_regular_file(t.str() + "/home/my zm/bin/zelmarinth"));
    QVERIFY(w.grab().save(QString(ZM_TEST_OUTPUT) + "/setup_report.png"));
}

void setup_forms_qtest::TheScanFillsTheGenespringFolder() {
    const std::string root = t.str() + "/disk";
    fs::create_directories(root + "/apps/GeneSpring/data/Programs");
    std::ofstream(root + "/apps/GeneSpring/data/GeneSpring.exe") << "x";
    fs::create_directories(root + "/later/GeneSpring/data/Programs");
    std::ofstream(root + "/later/GeneSpring/data/GeneSpring.exe") << "x";
    TMForm w(t.str() + "/medium");
    w.modalmessages = false;
    TAutoScan& s = *w.autoscan;
    std::vector<QString> offered;
    s.answer = [&](const QString& p) {
        offered.push_back(p);
        return 2;  // Yes
    };
    s.FillDrives({{"Fixture disk", root}});
    QCOMPARE(s.ComboDriveKv->currentText(), QString("Fixture disk"));
    s.show();
    QTest::mouseClick(s.AutoScanBut, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!s.scanning(), 60000);
    // Yes on the first copy stops the scan and closes the dialog.
    QCOMPARE(offered, std::vector<QString>{QString::fromStdString(root + "/apps/GeneSpring/data/Programs")});
    QCOMPARE(w.GSPathEdit->text(), offered[0]);
    QCOMPARE(s.result(), int(QDialog::Accepted));
    QVERIFY(!s.isVisible());
    QVERIFY(w.messages.empty());

    // No to every copy: the walk goes through, the dialog stays open.
    offered.clear();
    s.answer = [&](const QString& p) {
        offered.push_back(p);
        return 1;
    };
    s.show();
    QTest::mouseClick(s.AutoScanBut, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!s.scanning(), 60000);
    QCOMPARE(offered.size(), size_t(2));
    QVERIFY(s.isVisible());
    QVERIFY(s.AutoScanBut->isEnabled());
    QCOMPARE(s.DirCount->text(), QString("8"));
    QVERIFY(w.messages.empty());
    QTest::mouseClick(s.BitBtn4, Qt::LeftButton);
    QVERIFY(!s.isVisible());
}

void setup_forms_qtest::AScanWithoutCopiesWarns() {
    const std::string root = t.str() + "/empty disk";
    fs::create_directories(root + "/a/b");
    TMForm w(t.str() + "/medium");
    w.modalmessages = false;
    TAutoScan& s = *w.autoscan;
    s.FillDrives({{"Empty", root}, {"Gone", root + "/missing"}});
    s.show();
    QTest::mouseClick(s.AutoScanBut, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!s.scanning(), 60000);
    QCOMPARE(w.messages.size(), size_t(1));
    QCOMPARE(w.messages[0].second, QString("No elligible files were found on this hard drive \r\nTry another drive"));
    s.ComboDriveKv->setCurrentIndex(1);
    QTest::mouseClick(s.AutoScanBut, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!s.scanning(), 60000);
    QCOMPARE(w.messages.size(), size_t(2));
    QCOMPARE(w.messages[1].second, QString("Error I/O on this drive"));
}

QTEST_MAIN(setup_forms_qtest)
#include "setup_forms_qtest.moc"
