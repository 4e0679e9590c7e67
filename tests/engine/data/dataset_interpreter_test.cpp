/*
 * Checks the dataset indexer on small files written to a temporary folder: one load call splits a
 * text into lines, finds the key at the start of a line and counts columns and line breaks, and
 * the tests read the outcome straight from the object's fields. The fixture turns keys and lines
 * into strings so that they compare easily. Two comparators are run through the engine's
 * quicksort, one on line records and one on pointers to them, and a last test without a file
 * covers the search for a present value.
 */
#include "engine/data/dataset_interpreter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/quicksort.h"
#include "engine/data/gene_matrix.h"
#include "tests/support/model_host.h"

namespace {

using zm_model_test::recordinghost;
using zm_model_test::tempfolder;

struct Interpreter : ::testing::Test {
    recordinghost host;
    tempfolder dir;
    DatasetInterpreter di;

    // The loop stops at linecount, not at the size of lines, because lines holds one more entry
    // behind the last line, with null pointers.
    std::vector<std::string> keys() const {
        std::vector<std::string> k;
        for (int32_t i = 0; i < di.linecount; ++i) k.emplace_back(di.lines[i].key ? di.lines[i].key : "<none>");
        return k;
    }
    // Line i up to its line end.
    std::string line(int32_t i) const {
        const char* s = di.lines[i].start;
        return std::string(s, std::strcspn(s, "\r\n"));
    }
};

TEST_F(Interpreter, EveryLineEndStyleIndexesAlike) {
    struct endcase {
        const char* end;
        int32_t lf, cr;
    };
    // Three breaks are counted per file. A CR LF pair counts once, as a line feed, so crcount
    // stays 0 unless the CR stands alone.
    for (const endcase& c : {endcase{"\n", 3, 0}, endcase{"\r\n", 3, 0}, endcase{"\r", 0, 3}}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.end)));
        const std::string e = c.end;
        const std::string path = dir.write("d.csv", "ORF,Desc,A,B" + e + "g1,x,1,2" + e + "g2,y,3,4" + e);
        ASSERT_EQ(di.Load(path.c_str(), 17), 0);
        EXPECT_EQ(di.loaded, 1);
        EXPECT_EQ(di.callervalue, 17);
        EXPECT_EQ(di.columncount, 4);
        EXPECT_EQ(di.linecount, 4) << "a final line break gives an empty last line";
        EXPECT_EQ(di.lfcount, c.lf);
        EXPECT_EQ(di.crcount, c.cr);
        EXPECT_EQ(keys(), (std::vector<std::string>{"ORF", "g1", "g2", "<none>"}));
        EXPECT_EQ(line(2), "g2,y,3,4");
        EXPECT_EQ(di.lines[4].start, nullptr);
        EXPECT_EQ(di.lines[4].key, nullptr);
    }
}

TEST_F(Interpreter, QuotedKeysMayHoldCommas) {
    // An unclosed quote ends at the comma, so the fourth line gives open. A line without a comma
    // has no key unless the key is quoted: nocomma gives none, the last "a,b" gives a,b.
    const std::string path = dir.write("q.csv",
                                       "\"Gene, name\",\"Desc\",A\n\"a,b\",x,1\n\"plain\",y,2\n\"open,z,3\nnocomma\n"
                                       "\"a,b\"\n");
    ASSERT_EQ(di.Load(path.c_str(), 0), 0);
    EXPECT_EQ(di.columncount, 3);
    EXPECT_EQ(keys(), (std::vector<std::string>{"Gene, name", "a,b", "plain", "open", "<none>", "a,b", "<none>"}));
}

TEST_F(Interpreter, DoubledQuotesInQuotedKeysAreOneQuote) {
    const std::string path =
        dir.write("dq.csv", "A,D,X\n\"TFIIIC \"\"tau\"\"\",d,1\n\"x\"\",y\",d,2\n\"\"\"\",d,3\n");
    ASSERT_EQ(di.Load(path.c_str(), 0), 0);
    EXPECT_EQ(keys(), (std::vector<std::string>{"A", "TFIIIC \"tau\"", "x\",y", "\"", "<none>"}));
}

TEST_F(Interpreter, TextEndsAtTheFirstZeroByte) {
    const std::string bytes = std::string("ORF,D,A\ng1,x,1\n") + '\0' + "g2,y,2\n";
    ASSERT_EQ(di.Load(dir.write("z.csv", bytes).c_str(), 0), 0);
    EXPECT_EQ(di.linecount, 3);
    EXPECT_EQ(di.text.length(), 15);
}

TEST_F(Interpreter, MissingFileIsReportedAndALoadStartsAfresh) {
    ASSERT_EQ(di.Load(dir.write("a.csv", "a,1\nb,2").c_str(), 0), 0);
    const std::string none = dir.path() + "/none.csv";
    EXPECT_EQ(di.Load(none.c_str(), 3), 1);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Could not open " + none + " for reading"}));
    EXPECT_EQ(di.loaded, 0);
    EXPECT_EQ(di.linecount, 0);
    EXPECT_TRUE(di.lines.empty());
}

TEST_F(Interpreter, ComparatorsSortLinesByKeyAsUnsignedBytes) {
    // As a signed char E9 is negative and would sort before the letters. The two missing keys come
    // from the line without a comma and the empty last line.
    const std::string path = dir.write("s.csv", "\xE9t\xE9,1\nbeta,2\nAlpha,3\nnone\nalpha,4\n");
    ASSERT_EQ(di.Load(path.c_str(), 0), 0);
    std::vector<datasetline> sorted(di.lines.begin(), di.lines.begin() + di.linecount);
    quicksort(sorted.data(), sorted.size(), sizeof(datasetline), DatasetInterpreter::comparekeys);
    std::vector<std::string> order;
    for (const datasetline& l : sorted) order.emplace_back(l.key ? l.key : "<none>");
    EXPECT_EQ(order, (std::vector<std::string>{"<none>", "<none>", "Alpha", "alpha", "beta", "\xE9t\xE9"}));

    std::vector<const datasetline*> refs;
    for (int32_t i = 0; i < di.linecount; ++i) refs.push_back(&di.lines[i]);
    quicksort(refs.data(), refs.size(), sizeof(refs[0]), DatasetInterpreter::comparekeyrefs);
    EXPECT_STREQ(refs.back()->key, "\xE9t\xE9");
    EXPECT_EQ(DatasetInterpreter::comparekeys(nullptr, &di.lines[0]), 0);
    const datasetline* nothing = nullptr;
    EXPECT_EQ(DatasetInterpreter::comparekeyrefs(&nothing, &refs[0]), 0);
}

TEST_F(Interpreter, ValidValueMeansOneValueIsNotMissing) {
    const float none[] = {kv_missing, kv_missing};
    // Zero is a present value. With a count of 1 the search stops before it.
    const float one[] = {kv_missing, 0.0f};
    EXPECT_FALSE(DatasetInterpreter::hasvalidvalue(none, 2));
    EXPECT_TRUE(DatasetInterpreter::hasvalidvalue(one, 2));
    EXPECT_FALSE(DatasetInterpreter::hasvalidvalue(one, 1));
    EXPECT_FALSE(DatasetInterpreter::hasvalidvalue(one, 0));
}

}  // namespace
