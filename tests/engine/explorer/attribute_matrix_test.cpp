/*
 * Loads literal CSV texts through a temporary file, edits the cells of the header matrix and
 * compares the result as cells, as a header line or as a whole rewritten text. Only the header is
 * edited here; the data lines come from the interpreter that loaded the file.
 */
#include "engine/explorer/attribute_matrix.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/data/dataset_interpreter.h"
#include "tests/support/model_host.h"

using namespace zm_model_test;

namespace {

// The folder is declared first, so it is destroyed last, after the interpreter that loaded a file
// from it.
struct loaded {
    tempfolder dir;
    DatasetInterpreter data;
    attributematrix matrix;
    explicit loaded(const std::string& text) {
        EXPECT_EQ(data.Load(dir.write("d.csv", text).c_str(), 0), 0);
        matrix.read(data);
    }
};

// A null pointer means a position outside the matrix and an empty value a missing cell; each gets
// its own marker, so that neither can pass for an empty text.
std::string at(const attributematrix& m, int32_t c, int32_t r) {
    const auto* cell = m.cell(c, r);
    if (!cell) return "<outside>";
    return *cell ? **cell : std::string("N/A");
}

}  // namespace

TEST(AttributeMatrix, ReadsPartsAndLeavesMissingCellsNone) {
    recordinghost host;
    loaded l("\"Name|Time|Dose\",\"Description\",\"s1|0h\",\"s2|\"\r\ng,d,1,2\r\n");
    ASSERT_EQ(l.matrix.columns(), 3);
    ASSERT_EQ(l.matrix.lines(), 3);
    EXPECT_EQ(at(l.matrix, 0, 2), "Dose");
    EXPECT_EQ(at(l.matrix, 1, 1), "0h");
    EXPECT_EQ(at(l.matrix, 1, 2), "N/A");
    EXPECT_EQ(at(l.matrix, 2, 1), "");  // an empty last part is an empty text
    EXPECT_EQ(at(l.matrix, 3, 0), "<outside>");
}

TEST(AttributeMatrix, EditedCellsNeverBreakTheHeader) {
    recordinghost host;
    loaded l("\"A\",\"Description\",\"x\",\"y\"\ng,d,1,2\n");
    // Bar, quote, tab, CR and LF become one blank each, so the CR LF pair leaves two blanks before
    // the e.
    l.matrix.set(1, 0, "a|b\"c\td\r\ne");
    EXPECT_EQ(at(l.matrix, 1, 0), "a b c d  e");
    l.matrix.set(2, 0, "");
    EXPECT_EQ(at(l.matrix, 2, 0), "N/A");
    l.matrix.addline();
    l.matrix.set(0, 1, "Dose");
    EXPECT_EQ(l.matrix.headerline(','), "\"A|Dose\",Description,\"a b c d  e|\",\"|\"\n");
    l.matrix.deleteline(0);
    l.matrix.deleteline(0);
    EXPECT_EQ(l.matrix.lines(), 0);
    EXPECT_EQ(l.matrix.headerline(','), "Exp,Description,Exp 1,Exp 2\n");
    EXPECT_EQ(l.matrix.headerline('\t'), "Exp\tDescription\tExp 1\tExp 2\n");
}

TEST(AttributeMatrix, RewriteKeepsDataLinesByteForByte) {
    recordinghost host;
    const std::string body = "\"G \"\"1\"\"\",\"a,b\",1.50,NA\r\nG2,,  3,\r\n";
    loaded l("\"A\",\"Description\",\"x\",\"y\"\r\n" + body);
    l.matrix.set(1, 0, "new");
    std::string file;
    ASSERT_TRUE(rewritedataset(l.data, l.matrix, false, file));
    EXPECT_EQ(file, "\"A\",Description,\"new\",\"y\"\n\"G \"\"1\"\"\",\"a,b\",1.50,NA\nG2,,  3,\n");
    std::string clip;
    ASSERT_TRUE(rewritedataset(l.data, l.matrix, true, clip));
    // In the tab form the first field loses its quoting, while "a,b" keeps its quotes.
    EXPECT_EQ(clip, "\"A\"\tDescription\t\"new\"\t\"y\"\nG \"1\"\t\"a,b\"\t1.50\tNA\nG2\t\t  3\t\n");
}
