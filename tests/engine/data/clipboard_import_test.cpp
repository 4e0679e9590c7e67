/*
 * Checks how pasted table text is turned into a comma-separated dataset file. KvOpenFile does its
 * work in the constructor: it splits the text into lines and fields, picks the separators, drops
 * columns without enough numbers and builds the output, after which a test asks failed() and then
 * reads the members or outputtext(). clipboardtodataset() goes from the host's clipboard to a file
 * and returns its path, or an empty string on failure. Those files are read back with
 * readexprdata, so the tests cover the whole way from the clipboard to the matrix.
 */
#include "engine/data/clipboard_import.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/dataset_reader.h"
#include "tests/support/model_host.h"

namespace {

using zm_model_test::fixture;
using zm_model_test::readwhole;
using zm_model_test::recordinghost;
using zm_model_test::tempfolder;

// Points XDG_DATA_HOME at a temporary folder for each test, so that imported files land there and
// not in the user's own data folder.
struct ClipboardImport : ::testing::Test {
    recordinghost host;
    tempfolder dir;
    std::string oldxdg;
    // Tells an unset variable from one set to an empty string, since the two are restored
    // differently.
    bool hadxdg = false;
    void SetUp() override {
        // The value is copied into a string because the pointer from getenv may become invalid
        // once setenv changes the variable. The comma joins both assignments under the if.
        if (const char* v = std::getenv("XDG_DATA_HOME")) hadxdg = true, oldxdg = v;
        setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    }
    void TearDown() override {
        if (hadxdg)
            setenv("XDG_DATA_HOME", oldxdg.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
};

TEST_F(ClipboardImport, NumberTests) {
    struct numcase {
        const char* text;
        bool lenient, strict;
    };
    // The two modes differ only for empty text, which counts as a number when lenient and not when
    // strict. Blanks and apostrophes are accepted as grouping in both; a number that starts with
    // its decimal point, such as -.5, is refused in both.
    const std::vector<numcase> cases = {
        {"1.5", true, true},  {"-2", true, true},     {"1 234,5", true, true}, {"1'000", true, true},
        {"2E-3", true, true}, {"", true, false},      {"-.5", false, false},   {"\"1\"", false, false},
        {"NA", false, false}, {"1.5x", false, false}, {"+", false, false},
    };
    for (const numcase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isnumbertext(c.text, true), c.lenient);
        EXPECT_EQ(isnumbertext(c.text, false), c.strict);
    }
    // A null pointer is treated like empty text.
    EXPECT_TRUE(isnumbertext(nullptr, true));
    EXPECT_FALSE(isnumbertext(nullptr, false));
}

TEST_F(ClipboardImport, CleanedNumbersLoseGroupingAndTakeADecimalPoint) {
    // The second argument says which character is the decimal separator. It becomes a point and
    // grouping characters vanish: with a comma given, 1.234.567,25 loses its two points and ends
    // as 1234567.25.
    EXPECT_EQ(cleannumbertext("1 234,5", ','), "1234.5");
    EXPECT_EQ(cleannumbertext("1.234.567,25", ','), "1234567.25");
    EXPECT_EQ(cleannumbertext("1,234,567.25", '.'), "1234567.25");
    EXPECT_EQ(cleannumbertext("'12'", '.'), "12");
    // Text of more than 1000 characters gives an empty result and is not cut short; exactly 1000
    // still passes.
    EXPECT_EQ(cleannumbertext(std::string(1001, '1').c_str(), '.'), "");
    EXPECT_EQ(cleannumbertext(std::string(1000, '1').c_str(), '.'), std::string(1000, '1'));
}

TEST_F(ClipboardImport, TextWithoutTwoLinesIsNoTable) {
    // Blank lines do not count, so a header followed only by line ends is still a single line and
    // fails.
    for (const char* text : {"", "ORF,Desc,A", "ORF,Desc,A\r\n\r\n", "\n\n\n"}) {
        SCOPED_TRACE(text);
        KvOpenFile t(text, nullptr);
        EXPECT_TRUE(t.failed());
    }
}

TEST_F(ClipboardImport, NumericSecondColumnGetsADescriptionColumn) {
    // The second column is numeric, so the names have no description and one is made up from the
    // number of the data line. V1 stays although line c holds foo, since three of its four values
    // are numbers, and foo is passed on as it is.
    KvOpenFile t("Name\tV1\tV2\tV3\na\t1\t2\t3\nb\t4\t5\t6\nc\tfoo\t7\t8\nd\t9\t10\t11\n", nullptr);
    ASSERT_FALSE(t.failed());
    EXPECT_EQ(t.separator, '\t');
    EXPECT_EQ(t.insertdescription, 1);
    EXPECT_EQ(std::string(t.outputtext()),
              "\"Name\",\"Description\",\"V1\",\"V2\",\"V3\"\n"
              "\"a\",\"Description1\",1,2,3\n"
              "\"b\",\"Description2\",4,5,6\n"
              "\"c\",\"Description3\",foo,7,8\n"
              "\"d\",\"Description4\",9,10,11");
    // Whole numbers give no hint about the decimal separator, so the point is assumed and the
    // console says so.
    EXPECT_TRUE(host.printed("Unable to guess decimal separator assuming '.'\n", 0x10000FF));
    // One digit per value column, 1 for kept and 0 for dropped; all three are kept here.
    EXPECT_TRUE(host.printed("111\n", 0x7F00));
}

TEST_F(ClipboardImport, ColumnsWithNumbersInUnderAQuarterOfTheLinesAreDropped) {
    // Notes has one number in five data lines, the 7, which is 20 percent and under the quarter
    // needed. The empty field on the last line must not count as a number, or the share would be
    // 40 percent and the column would stay.
    KvOpenFile t(
        "ORF,Desc,A,Notes,B\r\ng1,x,1.5,hello,2\r\ng2,y,2.5,7,3\r\ng3,z,3.5,world,4\r\n"
        "g4,w,4.5,again,5\r\ng5,v,5.5,,6\r\n",
        nullptr);
    ASSERT_FALSE(t.failed());
    EXPECT_EQ(t.lineend, '\r');
    // The six line ends are counted as seven, one more than the text has, while linecount holds
    // just the six lines with content.
    EXPECT_EQ(t.lineendcount, 7);
    EXPECT_EQ(t.linecount, 6);
    EXPECT_EQ(t.separator, ',');
    EXPECT_EQ(t.insertdescription, 0);
    EXPECT_EQ(std::string(t.outputtext()),
              "\"ORF\",\"Desc\",\"A\",\"B\"\n\"g1\",\"x\",1.5,2\n\"g2\",\"y\",2.5,3\n\"g3\",\"z\",3.5,4\n"
              "\"g4\",\"w\",4.5,5\n\"g5\",\"v\",5.5,6");
    EXPECT_TRUE(host.printed("Decimal separator .\n", 0x100007F));
    EXPECT_TRUE(host.printed("101\n", 0x7F00));
}

TEST_F(ClipboardImport, TheFirstDecidingFieldChoosesTheDecimalSeparator) {
    struct sepcase {
        const char* value;
        char separator;
        const char* cleaned;
    };
    // A comma after a point is decimal, as in 1.234,5, and a repeated comma is grouping, as in
    // 1,234,567. One comma followed by three digits could be either, so 1,234 decides nothing; the
    // point is then assumed and the comma removed as grouping. In 0,25 only two digits follow, so
    // the comma must be decimal.
    const std::vector<sepcase> cases = {
        {"1.234,5", ',', "1234.5"}, {"1,234", '.', "1234"}, {"1,234,567", '.', "1234567"}, {"1 234,5", ',', "1234.5"},
        {"0,25", ',', "0.25"},      {"12.5", '.', "12.5"},  {"1.2345", '.', "1.2345"},
    };
    for (const sepcase& c : cases) {
        SCOPED_TRACE(c.value);
        host.console.clear();
        // Tabs separate the fields, so commas inside the value cannot split it. The other values
        // are whole numbers and leave the choice to the field under test.
        const std::string text = std::string("ORF\tD\tA\tB\ng\tx\t") + c.value + "\t7\nh\ty\t8\t9\n";
        KvOpenFile t(text.c_str(), nullptr);
        ASSERT_FALSE(t.failed());
        EXPECT_EQ(t.decimalseparator, c.separator);
        EXPECT_EQ(std::string(t.outputtext()),
                  std::string("\"ORF\",\"D\",\"A\",\"B\"\n\"g\",\"x\",") + c.cleaned + ",7\n\"h\",\"y\",8,9");
        // Only the ambiguous value leaves the separator undecided, and then this console line must
        // be missing.
        const bool decided = std::string(c.value) != "1,234";
        EXPECT_EQ(host.printed(std::string("Decimal separator ") + c.separator + "\n", 0x100007F), decided);
    }
}

TEST_F(ClipboardImport, FieldsKeepTheirQuotesAndATrailingSeparatorAddsAField) {
    // The comma within quotes does not split the first field. In the second, the closing quote is
    // followed by y and not by a separator, so the field runs to the end of the line and the count
    // is 2.
    KvOpenFile t("\"a,b\",\"x\"y,1,\nc,d,2,3\n", nullptr);
    ASSERT_FALSE(t.failed());
    ASSERT_EQ(t.lines[0].fieldcount, 2);
    EXPECT_STREQ(t.lines[0].fields[0], "\"a,b\"");
    EXPECT_STREQ(t.lines[0].fields[1], "\"x\"y,1,") << "no closing quote before a separator: the rest";
    EXPECT_EQ(t.lines[1].fieldcount, 4);
    // A separator at the end of a line opens one more field, which is empty: three values and four
    // fields.
    KvOpenFile u("n,d,1,\nm,e,2,\n", nullptr);
    ASSERT_FALSE(u.failed());
    EXPECT_EQ(u.lines[0].fieldcount, 4);
    EXPECT_STREQ(u.lines[0].fields[3], "");
}

TEST_F(ClipboardImport, OutputFileIsWrittenOrTheFailureTold) {
    const std::string path = dir.path() + "/out.csv";
    KvOpenFile t("ORF,D,A\ng,x,1\n", path.c_str());
    ASSERT_FALSE(t.failed());
    // The last line has no line end after it, in the file as in outputtext().
    EXPECT_EQ(readwhole(path), "\"ORF\",\"D\",\"A\"\n\"g\",\"x\",1");
    EXPECT_EQ(std::filesystem::directory_iterator(dir.path())->path(), path) << "no temporary file stays";

    // The parent folder does not exist, so the file cannot be opened. The table itself is good,
    // which shows that failed() covers writing as well as parsing.
    const std::string nowhere = dir.path() + "/missing/out.csv";
    KvOpenFile u("ORF,D,A\ng,x,1\n", nowhere.c_str());
    EXPECT_TRUE(u.failed());
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Can't open " + nowhere + " for writing."}));
}

// A table pasted from a spreadsheet (TAB-separated, unquoted) and the comma
// file itself, both through the clipboard, read like the comma file.
TEST_F(ClipboardImport, ClipboardTablesReadLikeTheDatasetFile) {
    datareadsettings settings;
    genematrix expected;
    datareadresult r;
    // The file read directly is the yardstick; both clipboard imports below must give the same
    // matrix.
    ASSERT_TRUE(readexprdata(fixture("lineend_lf.csv").c_str(), datasetfile, settings, expected, r));

    // The first text has an unquoted comma in a description and an empty value in G3, both of
    // which must survive the change from tabs to commas.
    const std::vector<std::string> texts = {
        "ORF|Type\tDescription\tT0|ctrl\tT1|heat\tT2|heat\tT3|cold\r\nG1\tfirst\t1\t2\t3\t4\r\n"
        "G2\tsecond\t2\t4\t8\t16\r\nG3\tthird, quoted\t0.5\t\t1.5\t2.5\r\n",
        readwhole(fixture("lineend_lf.csv")),
    };
    std::string previous;
    for (const std::string& text : texts) {
        host.clipboard = text;
        host.console.clear();
        const std::string path = clipboardtodataset();
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(dir.path()) / "zelmarinth");
        EXPECT_EQ(std::filesystem::path(path).filename().string().substr(0, 8), "TmpClipb");
        EXPECT_EQ(std::filesystem::path(path).extension(), ".csv");
        EXPECT_TRUE(host.printed("Reading " + std::to_string(text.size()) + " bytes from clipboard...\n", 0));
        // Each import deletes the file of the one before, so a path from clipboardtodataset() is
        // good only until the next import. The first round has nothing to compare with.
        if (!previous.empty()) {
            EXPECT_FALSE(std::filesystem::exists(previous)) << "the last import's file goes";
        }
        previous = path;

        genematrix m;
        ASSERT_TRUE(readexprdata(path.c_str(), datasetfile, settings, m, r));
        ASSERT_EQ(r.objcount, 3u);
        EXPECT_EQ(m.expnames, expected.expnames);
        EXPECT_EQ(m.attrnames, expected.attrnames);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_STREQ(m.objdata[i]->name, expected.objdata[i]->name);
            EXPECT_STREQ(m.objdata[i]->description, expected.objdata[i]->description);
            for (uint32_t j = 0; j < 4; ++j) {
                EXPECT_EQ(m.objdata[i]->origdata[j], expected.objdata[i]->origdata[j]);
                EXPECT_EQ(m.objdata[i]->data[j], expected.objdata[i]->data[j]);
            }
        }
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ClipboardImport, QuotesInsideUnquotedNamesReachTheDatasetWhole) {
    // Quotes in the middle of a field are ordinary characters and must come back from the written
    // file unchanged. The last name holds a semicolon and a comma, which must neither be taken for
    // the separator nor split the field.
    host.clipboard = "ORF\tDescription\tA\tB\r\nab\"c\tTFIIIC \"tau\" subunit\t1\t2\r\nx;y,z\td\t3\t5\r\n";
    const std::string path = clipboardtodataset();
    ASSERT_FALSE(path.empty());
    datareadsettings settings;
    genematrix m;
    datareadresult r;
    ASSERT_TRUE(readexprdata(path.c_str(), datasetfile, settings, m, r));
    ASSERT_EQ(r.objcount, 2u);
    EXPECT_STREQ(m.objdata[0]->name, "ab\"c");
    EXPECT_STREQ(m.objdata[0]->description, "TFIIIC \"tau\" subunit");
    EXPECT_STREQ(m.objdata[1]->name, "x;y,z");
}

TEST_F(ClipboardImport, ClipboardBufferGrowsByTheMegabyteUpToTen) {
    std::string text = "ORF,D,A,B\n";
    while (text.size() < 1500000) text += "gene" + std::to_string(text.size()) + ",d,1.5,2\n";
    host.clipboard = text;
    EXPECT_FALSE(clipboardtodataset().empty());
    // 1,500,000 bytes do not fit the first megabyte (1,048,576) but fit two, so the clipboard is
    // read twice.
    EXPECT_EQ(host.clipboardreads, 2);

    host.clipboardreads = 0;
    // Exactly 10 MB is already too much: ten reads, each with a buffer one megabyte larger, fail
    // to hold it, and the import gives up with a message.
    host.clipboard.assign(10 << 20, 'x');
    EXPECT_TRUE(clipboardtodataset().empty());
    EXPECT_EQ(host.clipboardreads, 10);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Data exceeds max size of 10MB."}));
}

TEST_F(ClipboardImport, UndecodableClipboardSaysSo) {
    for (const char* text : {"", "just one line", "one line\r\n"}) {
        SCOPED_TRACE(text);
        // Each text must give exactly one message of its own, so those of the previous round are
        // cleared.
        host.messages.clear();
        host.clipboard = text;
        EXPECT_TRUE(clipboardtodataset().empty());
        EXPECT_EQ(host.messages,
                  (std::vector<std::string>{"Unable to decode data in clipboard. You may try the data importer."}));
    }
    // is_empty throws for a path that does not exist, so this also needs the folder to have been
    // created although every import failed.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() + "/zelmarinth")) << "no file is left behind";
}

}  // namespace
