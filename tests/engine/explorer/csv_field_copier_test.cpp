#include "engine/explorer/csv_field_copier.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string copied(const char* line, int32_t first, int32_t end, const char* suffix = nullptr) {
    std::string out;
    copycsvfields(line, first, end, out, suffix);
    return out;
}

}  // namespace

TEST(CsvFieldCopier, Table) {
    struct copycase {
        const char* line;
        int32_t first, end;
        const char* suffix;
        const char* expected;
    };
    const copycase cases[] = {
        {"\"a\",b,\"c\"\n", 0, 3, nullptr, "\"a\",b,\"c\","},
        {"\"a\",b,\"c\"\n", 1, 3, "|Experiment", "\"b|Experiment\",\"c|Experiment\","},
        // A ragged line: missing fields are empty, the next line is never read.
        {"x,y\nnext,line,here\n", 0, 4, nullptr, "x,y,,,"},
        {"x,y\r\nnext,line\n", 1, 3, "|f", "\"y|f\",\"|f\","},
        // A quoted last field at the very end of the text.
        {"a,\"last\"", 0, 2, nullptr, "a,\"last\","},
        {"a,\"no close", 1, 2, nullptr, "\"no close\","},
        // Doubled quotes stay doubled, a comma inside quotes stays inside.
        {"\"say \"\"hi\"\"\",\"1,2\",3\n", 0, 3, nullptr, "\"say \"\"hi\"\"\",\"1,2\",3,"},
        {"\",x\n", 0, 2, nullptr, "\"\",x,"},
        {"", 0, 2, nullptr, ",,"},
        // A suffix is a text: its quotes are doubled, a tab made a blank.
        {"e\n", 0, 1, "|we\"ird\tname.csv", "\"e|we\"\"ird name.csv\","},
    };
    for (const copycase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(copied(c.line, c.first, c.end, c.suffix), c.expected);
    }
}

TEST(CsvFieldCopier, FieldTextAndCount) {
    EXPECT_EQ(csvfieldtext("\"a,b\",c,,d\n", 0), "a,b");
    EXPECT_EQ(csvfieldtext("\"a,b\",c,,d\n", 2), "");
    EXPECT_EQ(csvfieldtext("\"a,b\",c,,d\n", 3), "d");
    EXPECT_EQ(csvfieldtext("\"a,b\",c,,d\nz", 4), "");
    EXPECT_EQ(csvfieldtext("a", -1), "");
    EXPECT_EQ(csvfieldcount("\"a,b\",c,,d\r\nx,y"), 4);
    EXPECT_EQ(csvfieldcount("\n"), 0);
    EXPECT_EQ(csvfieldcount("one"), 1);
}
