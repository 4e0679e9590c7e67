/*
 * Checks how pasted or loaded text becomes a dataset. SetIntake takes the text and guesses the
 * delimiter, SplitCells cuts the lines into cells, a block of numbers is guessed or set by hand,
 * BuildExperimentList names its columns, and WriteDataset writes the result. Each stage works on
 * what the one before left in the model, so the order matters. Messages and console lines are
 * caught by a recording host, and the last test reads a written file back through the dataset
 * reader.
 */
#include "engine/explorer/import_model.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "engine/data/dataset_reader.h"
#include "engine/data/gene_matrix.h"
#include "tests/support/model_host.h"

using namespace zm_model_test;

namespace {

// Cell takes the column first and then the row, both from 0. The length is that of the row itself,
// so short rows are not padded to the widest one.
std::vector<std::string> cells(const DataImportModel& m, int32_t row) {
    std::vector<std::string> r;
    for (int32_t c = 0; c < m.rows[row].cells(); ++c) r.emplace_back(m.Cell(c, row));
    return r;
}

// A model over `text` cut with its guessed delimiter and the double quote.
DataImportModel decoded(const std::string& text, int32_t textdelimiter = '"') {
    DataImportModel m;
    // The guess comes back from SetIntake, which has to run first because SplitCells cuts the
    // lines it stored.
    const char d = m.SetIntake(text);
    m.SplitCells(d, textdelimiter);
    return m;
}

}  // namespace

TEST(ImportDecoding, DelimiterGuessAndLines) {
    struct guesscase {
        const char* text;
        char guessed;
        int32_t lines;
    };
    // The more frequent character wins: the first text has one tab but two commas per line. Blanks
    // are no candidates, and without a tab or comma the guess falls back to the tab. A lone CR
    // ends a line as well.
    const guesscase cases[] = {
        {"a\tb,c,d\n1\t2,3,4\n", ',', 2},
        {"a b c\n1 2 3", '\t', 2},
        {"a\tb\r\n\r\n1\t2\r\n", '\t', 2},  // CR LF and an empty line leave no line
        {"a,b\rc,d\r", ',', 2},
        {"", '\t', 0},
        {"\n\r\n\r", '\t', 0},
    };
    for (const guesscase& c : cases) {
        SCOPED_TRACE(c.text);
        DataImportModel m;
        EXPECT_EQ(m.SetIntake(c.text), c.guessed);
        EXPECT_EQ(m.LineCount(), c.lines);
    }
}

TEST(ImportDecoding, QuotedCellsAndTextDelimiter) {
    DataImportModel m;
    m.SetIntake("a,\"b,c\",d\n\"open,x\n,,\n");
    m.SplitCells(',', '"');
    EXPECT_EQ(cells(m, 0), (std::vector<std::string>{"a", "b,c", "d"}));
    // Without a closing quote the cell runs to the line end.
    EXPECT_EQ(cells(m, 1), (std::vector<std::string>{"open,x"}));
    EXPECT_EQ(cells(m, 2), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(m.widest, 3);
    // The same intake can be cut again with other settings. Now the quotes are plain characters,
    // the comma inside them separates, and the first line has four cells instead of three.
    m.SplitCells(',', DataImportModel::notextdelimiter);
    EXPECT_EQ(cells(m, 0), (std::vector<std::string>{"a", "\"b", "c\"", "d"}));
    EXPECT_EQ(m.widest, 4);
    EXPECT_FALSE(m.HasCell(4, 0));
    // A cell outside the table reads as empty text, so callers can ask for any position in a
    // ragged table.
    EXPECT_TRUE(m.Cell(9, 9).empty());
}

TEST(ImportDecoding, NulEndsTheIntake) {
    std::string text = "a\tb\n1\t2\n";
    // The string keeps the NUL and what follows it, so it is the model that has to stop there;
    // otherwise a third line would be counted.
    text += '\0';
    text += "garbage\t\t\n";
    DataImportModel m = decoded(text);
    EXPECT_EQ(m.LineCount(), 2);
}

TEST(ImportDecoding, AutoGuessBlockFindsTheNumbers) {
    std::string text = "My title\nName\tDesc\tE1\tE2\tE3\n";
    for (int i = 0; i < 20; ++i) text += "G" + std::to_string(i) + "\tgene\t1.5\t-2\t3\n";
    DataImportModel m = decoded(text);
    ASSERT_TRUE(m.AutoGuessBlock(false));
    // Rows of the block count from 0 but columns from 1: the numbers begin on the third line, row
    // 2, and in the third column, column 3. Mixing the two up shifts the block by one column.
    EXPECT_EQ(m.firstrow, 2);
    EXPECT_EQ(m.lastrow, 21);
    EXPECT_EQ(m.firstcol, 3);
    EXPECT_EQ(m.lastcol, 5);
}

TEST(ImportDecoding, AutoGuessBlockFailureIsReported) {
    recordinghost host;
    DataImportModel m = decoded("a\tb\tc\nd\te\tf\ng\th\ti\n");
    // Called without an argument, the guess reports its failure to the user; with false, as in the
    // other tests, it is asked to stay quiet. A failure leaves the block unchosen.
    EXPECT_FALSE(m.AutoGuessBlock());
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Unable to locate numerical part"}));
    EXPECT_FALSE(m.BlockChosen());
    EXPECT_EQ(m.firstrow, DataImportModel::notchosen);
}

TEST(ImportDecoding, SingleRunIsTrimmedLikeAnyOther) {
    DataImportModel m = decoded("n\t1\t2\nm\t3\t4\nk\t5\t6\n");
    ASSERT_TRUE(m.AutoGuessBlock(false));
    // The text in the first column is cut off even though the whole table is a single run of lines
    // with numbers.
    EXPECT_EQ(m.firstcol, 2);
    EXPECT_EQ(m.lastcol, 3);
    EXPECT_EQ(m.firstrow, 0);
    EXPECT_EQ(m.lastrow, 2);
}

TEST(ImportDecoding, AutoGuessKeepsAColumnWithMoreThanAQuarterOfNumbers) {
    // Nine lines, so a quarter is (8 - 0) >> 2 = 2 numbers, counted over
    // the lines before the last.  The second column holds numbers on the
    // listed lines only.
    struct tc {
        std::vector<int> numericlines;
        int32_t firstcol;
    };
    const tc cases[] = {{{0, 1}, 3}, {{0, 1, 2}, 2}, {{6, 7, 8}, 3}, {{0, 7, 8}, 3}, {{0, 6, 7}, 2}};
    for (const tc& c : cases) {
        std::string text;
        for (int r = 0; r < 9; ++r) {
            const bool numeric = std::find(c.numericlines.begin(), c.numericlines.end(), r) != c.numericlines.end();
            text += "g" + std::to_string(r) + "\t" + (numeric ? "1" : "x") + "\t2\t3\n";
        }
        SCOPED_TRACE(text);
        DataImportModel m = decoded(text);
        ASSERT_TRUE(m.AutoGuessBlock(false));
        EXPECT_EQ(m.firstcol, c.firstcol);
        EXPECT_EQ(m.lastcol, 4);
        EXPECT_EQ(m.firstrow, 0);
        EXPECT_EQ(m.lastrow, 8);
    }
}

TEST(ImportDecoding, DecimalSeparatorTable) {
    struct sepcase {
        const char* text;
        char sep;
    };
    // When both characters occur, the last one is the decimal separator. One that occurs twice
    // must group thousands, which makes the other the decimal separator. A single one before
    // exactly three digits, as in 1,234, could be either and gives 0, but two or four digits
    // settle it. Text that is no number gives 0 even with a dot in it.
    const sepcase cases[] = {
        {"1.234,5", ','}, {"1,234.5", '.'}, {"1,234,567", '.'}, {"1.234.567", ','}, {"1,234", 0},
        {"1.234", 0},     {"1,5", ','},     {"0.25", '.'},      {"12,3456", ','},   {"12", 0},
        {"NA", 0},        {"", 0},          {"abc.5", 0},
    };
    for (const sepcase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DataImportModel::DecimalSeparatorOf(c.text), c.sep);
    }
}

TEST(ImportDecoding, ExperimentListNamesAndNumbers) {
    DataImportModel m = decoded("id\tt1\tt2\tt3\nx\tA\tB\tC\ng1\t1\tNA\t\ng2\t2\tNA\t5\n");
    m.firstcol = 2;
    m.lastcol = 4;
    m.firstrow = 2;
    m.lastrow = 3;
    m.rows[0].header = true;
    m.rows[1].header = true;
    EXPECT_TRUE(m.BuildExperimentList());
    ASSERT_EQ(m.experiments.size(), 3u);
    // The cells of the header rows are joined from top to bottom with a bar.
    EXPECT_EQ(m.experiments[0].name, "t1|A");
    EXPECT_EQ(m.experiments[0].count, 2);
    EXPECT_FALSE(m.experiments[1].hasnumbers);  // only NA cells
    // A column without a single number starts out excluded. With the third column excluded below
    // as well, only the first is left, so KeptCount is 1.
    EXPECT_FALSE(m.experiments[1].kept);
    EXPECT_EQ(m.experiments[2].count, 1);
    m.experiments[2].kept = false;
    EXPECT_EQ(m.KeptCount(), 1);
    // Exclusions are forgotten when the list is built again.
    EXPECT_TRUE(m.BuildExperimentList());
}

// ---- the writer ------------------------------------------------------------------

namespace {

// Columns count from 1 and rows from 0, as in the model, while the excluded positions count from 0
// within the block.
struct writecase {
    const char* name;
    const char* source;
    int32_t textdelimiter;
    int32_t firstcol, lastcol, firstrow, lastrow, genecolumn, desccolumn;
    std::vector<int32_t> headerrows;
    std::vector<int32_t> excluded;  // positions in the block
    bool pearsonify;
    const char* expected;
};

// Sets the block by hand instead of guessing it, so a case can cover tables too small for a guess.
// The delimiter argument is the one written; the one for reading is still guessed from the source.
std::string written(const writecase& c, char delimiter = ',') {
    DataImportModel m;
    const char d = m.SetIntake(c.source);
    m.SplitCells(d, c.textdelimiter);
    m.firstcol = c.firstcol;
    m.lastcol = c.lastcol;
    m.firstrow = c.firstrow;
    m.lastrow = c.lastrow;
    m.genecolumn = c.genecolumn;
    m.desccolumn = c.desccolumn;
    // The header flags live in the rows, so they can be set only after SplitCells, and must be set
    // before the list is built, which takes the names from them.
    for (int32_t r : c.headerrows) m.rows[r].header = true;
    m.BuildExperimentList();
    // Must follow BuildExperimentList, which makes the entries and decides anew which of them are
    // kept.
    for (int32_t k : c.excluded) m.experiments[k].kept = false;
    std::string out;
    m.WriteDataset(out, delimiter, c.pearsonify);
    return out;
}

// Without a gene column the writer makes up the names Gene 1, Gene 2 and so on under the heading
// Attribute 1; without a description column it numbers descriptions in the same way.
constexpr int32_t none = DataImportModel::nocolumn;

}  // namespace

TEST(DatasetWriter, EdgeCasesAsExactTexts) {
    recordinghost host;
    // Untitled columns are numbered among the untitled ones of the whole block, excluded ones
    // included: dropping the middle of three leaves 1 and 3, but a blank header after a titled,
    // excluded column is number 1. With two header rows, empty cells still give a bar and so count
    // as a name. Pearsonify centres a row and divides by its norm: 1, 2, 3 becomes -1, 0, 1 over
    // 1.414, or -0.707, 0, 0.707. A constant row has norm 0 and gets empty cells, as does an NA,
    // which is otherwise copied unchanged.
    const writecase cases[] = {
        {"plain", "1.5\t2\n", '"', 1, 2, 0, 0, none, none, {}, {}, false,
         "\"Attribute 1\",\"Description\",\"Untitled experiment 1\",\"Untitled experiment 2\"\n"
         "\"Gene 1\",\"Description 1\",1.5,2\n"},
        {"comma decimal with thousands", "g\t1.234,5\t0,5\n", '"', 2, 3, 0, 0, 1, none, {}, {}, false,
         "\"Attribute 1\",\"Description\",\"Untitled experiment 1\",\"Untitled experiment 2\"\n"
         "\"g\",\"Description 1\",1234.5,0.5\n"},
        {"dot decimal with thousands", "g\t1,234.5\t2\n", '"', 2, 3, 0, 0, 1, none, {}, {}, false,
         "\"Attribute 1\",\"Description\",\"Untitled experiment 1\",\"Untitled experiment 2\"\n"
         "\"g\",\"Description 1\",1234.5,2\n"},
        {"quoted comma decimal", "g,\"1,5\",\"2,25\"\n", '"', 2, 3, 0, 0, 1, none, {}, {}, false,
         "\"Attribute 1\",\"Description\",\"Untitled experiment 1\",\"Untitled experiment 2\"\n"
         "\"g\",\"Description 1\",1.5,2.25\n"},
        {"excluded keeps block positions", "1\t2\t3\n", '"', 1, 3, 0, 0, none, none, {}, {1}, false,
         "\"Attribute 1\",\"Description\",\"Untitled experiment 1\",\"Untitled experiment 3\"\n"
         "\"Gene 1\",\"Description 1\",1,3\n"},
        {"headers, names, missing cell", "Name\tDesc\tA\t\tC\ng1\td1\t1\t5\t2\n", '"', 3, 5, 1, 1, 1, 2, {0}, {0},
         false, "\"Name\",\"Description\",\"Untitled experiment 1\",\"C\"\n\"g1\",\"d1\",5,2\n"},
        {"empty cells of two header rows still name", "Name\tDesc\tA\t\nx\ty\t\t\ng1\td1\t1\t2\n", '"', 3, 4, 2, 2, 1,
         2, {0, 1}, {}, false, "\"Name|x\",\"Description\",\"A|\",\"|\"\n\"g1\",\"d1\",1,2\n"},
        {"header row without gene cell", "\tA\tB\nN\t1\t2\n", '"', 2, 3, 1, 1, none, none, {0}, {}, false,
         "\"Attribute 1\",\"Description\",\"A\",\"B\"\n\"Gene 1\",\"Description 1\",1,2\n"},
        {"two header rows, short one", "h1\tA\tB\nh2\nN\t1\t2\n", '"', 2, 3, 2, 2, 1, none, {0, 1}, {}, false,
         "\"h1|h2\",\"Description\",\"A|\",\"B|\"\n\"N\",\"Description 1\",1,2\n"},
        {"pearsonify", "a\t1\t2\t3\nb\t4\t4\t4\nc\t1\tNA\t3\n", '"', 2, 4, 0, 2, 1, none, {}, {}, true,
         "\"Attribute 1\",\"Description\",\"Untitled experiment 1\",\"Untitled experiment 2\",\"Untitled "
         "experiment 3\"\n"
         "\"a\",\"Description 1\",-0.707,0.000,0.707\n\"b\",\"Description 2\",,,\n\"c\",\"Description 3\",-0.707,,0.707\n"},
        {"NA written as is", "g\t1\tNA\nh\t2\t3\n", '"', 2, 3, 0, 1, 1, none, {}, {}, false,
         "\"Attribute 1\",\"Description\",\"Untitled experiment 1\",\"Untitled experiment 2\"\n"
         "\"g\",\"Description 1\",1,NA\n\"h\",\"Description 2\",2,3\n"},
    };
    for (const writecase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written(c), c.expected);
    }
}

TEST(DatasetWriter, DecimalSeparatorIsLogged) {
    recordinghost host;
    // One cell speaks for the comma and one for the dot, and the comma wins.
    writecase c{"", "g\t0,5\t1.5\n", '"', 2, 3, 0, 0, 1, none, {}, {}, false, nullptr};
    written(c);
    EXPECT_TRUE(host.printed("Decimal separator ,\n", 0x100007f));
    // Cleared so that the second check cannot be met by a line from the first run.
    host.console.clear();
    // Whole numbers give no hint about the separator, so the writer falls back to the dot and says
    // so.
    writecase n{"", "g\t1\t2\n", '"', 2, 3, 0, 0, 1, none, {}, {}, false, nullptr};
    written(n);
    EXPECT_TRUE(host.printed("Unable to guess decimal separator assuming '.'\n", 0x10000ff));
}

TEST(DatasetWriter, ClipboardTextUsesTabs) {
    recordinghost host;
    writecase c{"", "g\td\t1\t2\n", '"', 3, 4, 0, 0, 1, 2, {}, {}, false, nullptr};
    // Only the separator changes; names and descriptions keep their quotes.
    EXPECT_EQ(written(c, '\t'),
              "\"Attribute 1\"\t\"Description\"\t\"Untitled experiment 1\"\t\"Untitled experiment 2\"\n\"g\"\t\"d\"\t1\t2\n");
}

TEST(DatasetWriter, RoundTripThroughTheReader) {
    recordinghost host;
    tempfolder dir;
    // Names and descriptions with quotes, commas, a tab inside quotes.
    DataImportModel m;
    // A quote in the middle of a cell, as in E"1, is an ordinary character; only one at the start
    // opens a quoted cell. The commas inside the cells test the quoting of the writer, whose own
    // delimiter is the comma.
    m.SetIntake("Name;Desc;E\"1;E,2\nG \"one\" x;\"a,b\tc\";1.5;2\nG2;plain;3;-4\n");
    // The semicolon is given outright, so the result of the guess is not used here.
    m.SplitCells(';', '"');
    m.firstcol = 3;
    m.lastcol = 4;
    m.firstrow = 1;
    m.lastrow = 2;
    m.genecolumn = 1;
    m.desccolumn = 2;
    m.rows[0].header = true;
    ASSERT_TRUE(m.BuildExperimentList());
    std::string text;
    m.WriteDataset(text, ',', false);
    const std::string path = dir.write("rt.csv", text);
    genematrix matrix;
    datareadresult result;
    datareadsettings settings;
    // Both normalisations are switched off, since they would change the values that are compared
    // below.
    settings.zeromean = settings.unitnorm = false;
    ASSERT_TRUE(readexprdata(path.c_str(), datasetfile, settings, matrix, result));
    ASSERT_EQ(result.objcount, 2u);
    ASSERT_EQ(matrix.nbrmeasures, 2u);
    EXPECT_STREQ(matrix.objdata[0]->name, "G \"one\" x");
    // The tab inside the description comes back from the round trip as a blank, so this one
    // character is not preserved.
    EXPECT_STREQ(matrix.objdata[0]->description, "a,b c");
    EXPECT_EQ(matrix.objdata[0]->origdata[0], 1.5f);
    EXPECT_EQ(matrix.objdata[1]->origdata[1], -4.0f);
    EXPECT_EQ(matrix.expnames, (std::vector<std::string>{"E\"1", "E,2"}));
    matrix.release();
}
