#include <QTest>

#include "frontend/command_line.h"

using zm::commandline;
using zm::parsecommandline;
using zm::startstep;
using k = zm::startstep::kind;

Q_DECLARE_METATYPE(std::vector<std::string>)
Q_DECLARE_METATYPE(std::vector<startstep>)

class command_line_test : public QObject {
    Q_OBJECT
private slots:
    void NumericValues_data();
    void NumericValues();
    void Passes_data();
    void Passes();
    void EngineTable_data();
    void EngineTable();
    void CreationOptions();
};

void command_line_test::NumericValues_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "12" << 12;
    QTest::newRow("negative") << "-2" << -2;
    QTest::newRow("plus") << "+3" << 3;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("trailing junk") << "12x" << 0;
    QTest::newRow("too large") << "99999999999" << 0;
}

void command_line_test::NumericValues() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(zm::numericvalue(text.toStdString()), value);
}

void command_line_test::Passes_data() {
    QTest::addColumn<std::vector<std::string>>("args");
    QTest::addColumn<std::vector<startstep>>("pass1");
    QTest::addColumn<std::vector<startstep>>("pass2");
    QTest::addColumn<std::vector<std::string>>("files");

    using v = std::vector<std::string>;
    using s = std::vector<startstep>;
    QTest::newRow("no arguments") << v{"zm"} << s{} << s{} << v{};
    QTest::newRow("-p3 -ldata.csv") << v{"zm", "-p3", "-ldata.csv"} << s{{k::populationsize, 3}}
                                    << s{{k::readdataset, 0, "data.csv"}} << v{};
    QTest::newRow("-l then a separate file") << v{"zm", "-l", "data.csv"} << s{} << s{{k::randominstance}}
                                             << v{"data.csv"};
    QTest::newRow("-y2 is refused") << v{"zm", "-y2"} << s{} << s{{k::badpriority, 2}} << v{};
    QTest::newRow("-y-2 and -y0 are taken") << v{"zm", "-y-2", "-y0"} << s{}
                                            << s{{k::priority, -2}, {k::priority, 0}} << v{};
    QTest::newRow("-r twice toggles twice") << v{"zm", "-r", "-r"} << s{}
                                            << s{{k::togglestartonload}, {k::togglestartonload}} << v{};
    QTest::newRow("-q with and without a path") << v{"zm", "-q", "-q/tmp/out.zmg"} << s{{k::saveandquit}, {k::saveandquit, 0, "/tmp/out.zmg"}}
                                                << s{} << v{};
    QTest::newRow("-s0 sets step 0, -a0 is ignored") << v{"zm", "-s0", "-a0", "-sx", "-a50"} << s{}
                                                     << s{{k::setstep, 0}, {k::setstep, 0}, {k::setmaxage, 50}} << v{};
    QTest::newRow("-s-1 is ignored") << v{"zm", "-s-1"} << s{} << s{} << v{};
    QTest::newRow("-p with text stores 0") << v{"zm", "-pabc"} << s{{k::populationsize, 0}} << s{} << v{};
    QTest::newRow("-t -b -g -c -L") << v{"zm", "-t21", "-b", "-g", "-c5", "-L3"} << s{{k::threadconfig, 21}, {k::hidesplash}}
                                    << s{{k::nograph}, {k::popsavestep, 5}, {k::loop, 3}} << v{};
    QTest::newRow("-P path") << v{"zm", "-P/x/pop.pop"} << s{} << s{{k::loadpopulation, 0, "/x/pop.pop"}} << v{};
    QTest::newRow("unknown letter and bare dash are files") << v{"zm", "-z", "-", "plain"} << s{} << s{}
                                                            << v{"-z", "-", "plain"};
    QTest::newRow("-w and -i are skipped") << v{"zm", "-w/tmp", "-i", "-w"} << s{} << s{} << v{};
    QTest::newRow("options stop at @") << v{"zm", "-r", "@", "-r", "f.csv"} << s{} << s{{k::togglestartonload}} << v{};
    QTest::newRow("@x is no separator") << v{"zm", "@x"} << s{} << s{} << v{"@x"};
    const std::string longpath(600, 'a');
    QTest::newRow("long paths are kept whole") << v{"zm", "-l" + longpath} << s{} << s{{k::readdataset, 0, longpath}} << v{};
}

void command_line_test::Passes() {
    QFETCH(std::vector<std::string>, args);
    QFETCH(std::vector<startstep>, pass1);
    QFETCH(std::vector<startstep>, pass2);
    QFETCH(std::vector<std::string>, files);
    const commandline c = parsecommandline(args);
    QVERIFY(c.pass1 == pass1);
    QVERIFY(c.pass2 == pass2);
    QVERIFY(c.files == files);
}

void command_line_test::EngineTable_data() {
    QTest::addColumn<std::vector<std::string>>("args");
    QTest::addColumn<int>("entries");
    QTest::addColumn<std::vector<std::string>>("params");
    using v = std::vector<std::string>;
    QTest::newRow("no separator") << v{"/bin/zm", "-r"} << 1 << v{"/bin/zm"};
    // The announced size is one more than the texts passed: the last entry stays empty.
    QTest::newRow("-l path @ -s file") << v{"/bin/zm", "-lx.csv", "@", "-s", "f.csv"} << 4
                                       << v{"/bin/zm", "-s", "f.csv"};
    QTest::newRow("separator last") << v{"/bin/zm", "@"} << 2 << v{"/bin/zm"};
    QTest::newRow("second @ is a parameter") << v{"/bin/zm", "@", "@"} << 3 << v{"/bin/zm", "@"};
}

void command_line_test::EngineTable() {
    QFETCH(std::vector<std::string>, args);
    QFETCH(int, entries);
    QFETCH(std::vector<std::string>, params);
    const commandline c = parsecommandline(args);
    QCOMPARE(c.engineslots, entries);
    QVERIFY(c.engineparams == params);
}

void command_line_test::CreationOptions() {
    commandline c = parsecommandline({"zm", "-i", "-w"});
    QVERIFY(c.externaldata);
    QVERIFY(c.workfolder.has_value());
    QCOMPARE(QString::fromStdString(*c.workfolder), QString());

    c = parsecommandline({"zm", "-w/data/here"});
    QVERIFY(!c.externaldata);
    QCOMPARE(QString::fromStdString(*c.workfolder), QString("/data/here"));

    // After the separator nothing is the program's.
    c = parsecommandline({"zm", "@", "-i"});
    QVERIFY(!c.externaldata);
}

QTEST_APPLESS_MAIN(command_line_test)
#include "command_line_test.moc"
