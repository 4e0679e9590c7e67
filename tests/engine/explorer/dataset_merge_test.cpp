/*
 * Checks how several expression datasets are joined into one CSV text, gene by gene. Each test
 * writes small files to a temporary folder, loads them through merge() and compares the whole
 * output, so row order, quoting and empty fields all count. The last test feeds the merged text
 * back to the dataset reader to show that it parses again.
 */
#include "engine/explorer/dataset_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/dataset_interpreter.h"
#include "engine/data/dataset_reader.h"
#include "engine/data/gene_matrix.h"
#include "tests/support/model_host.h"

using namespace zm_model_test;

namespace {

struct merged {
    std::string text;
    std::string log;
    // Starts at -1, so a 0 can only come from mergedatasets.
    int32_t result = -1;
};

merged merge(const tempfolder& dir, const std::vector<std::pair<std::string, std::string>>& files) {
    // The sources hold raw pointers into these objects. Holding them by unique_ptr keeps the
    // addresses fixed while the vector grows, and they must live until mergedatasets returns.
    std::vector<std::unique_ptr<DatasetInterpreter>> data;
    std::vector<mergesource> sources;
    for (const auto& [name, text] : files) {
        data.push_back(std::make_unique<DatasetInterpreter>());
        EXPECT_EQ(data.back()->Load(dir.write(name, text).c_str(), 0), 0);
        sources.push_back({data.back().get(), name});
    }
    merged m;
    m.result = mergedatasets(sources, m.text, &m.log);
    return m;
}

}  // namespace

TEST(DatasetMerge, MissingGenesGetEmptyValues) {
    recordinghost host;
    tempfolder dir;
    // G2 is in both files, so its row joins 3,4 with 5 and keeps the first description. G3 is only
    // in b.csv and gets two empty fields before its 7. Rows come out sorted by name, not in file
    // order.
    const merged m = merge(dir, {{"a.csv", "\"Sample\",\"Description\",\"E1\",\"E2\"\r\n\"G2\",\"d2\",3,4\r\n\"G1\",\"d1\",1,2\r\n"},
                                 {"b.csv", "\"Sample\",\"Description\",\"F1\"\n\"G3\",\"e3\",7\n\"G2\",\"e2\",5"}});
    EXPECT_EQ(m.result, 0);
    EXPECT_EQ(m.text,
              "\"Sample|Experiment\",\"Description\",\"E1|a.csv\",\"E2|a.csv\",\"F1|b.csv\"\n"
              "G1,\"d1\",1,2,\n"
              "G2,\"d2\",3,4,5\n"
              "G3,\"e3\",,,7\n");
    EXPECT_NE(m.log.find("#255#***** GENERATING OUTPUT *****\n"), std::string::npos);
    EXPECT_NE(m.log.find("#32512# cols  4\n"), std::string::npos);
}

TEST(DatasetMerge, DuplicatedKeysPairInOrderAndCaseMatters) {
    recordinghost host;
    tempfolder dir;
    // The first g of a.csv takes the only g of b.csv and its 10; the second g finds no partner and
    // ends in an empty field. G is a different key and sorts before g.
    const merged m = merge(dir, {{"a.csv", "A,Description,X\ng,first,1\nG,upper,2\ng,second,3\n"},
                                 {"b.csv", "A,Description,Y\ng,,10\n"}});
    EXPECT_EQ(m.text,
              "\"A|Experiment\",Description,\"X|a.csv\",\"Y|b.csv\"\n"
              "G,upper,2,\n"
              "g,first,1,10\n"
              "g,second,3,\n");
}

TEST(DatasetMerge, DescriptionFromTheFirstSourceThatHasOne) {
    recordinghost host;
    tempfolder dir;
    // Both an empty quoted field and an empty plain one count as no description, so b.csv supplies
    // both texts. For k2 the later "from c" is then ignored.
    const merged m = merge(dir, {{"a.csv", "A,D,X\n\"k,1\",\"\",1\nk2,,2\n"},
                                 {"b.csv", "A,D,Y\n\"k,1\",\"from b\",3\nk2,also b,4\n"},
                                 {"c.csv", "A,D,Z\nk2,from c,5\n"}});
    EXPECT_EQ(m.text,
              "\"A|Experiment\",D,\"X|a.csv\",\"Y|b.csv\",\"Z|c.csv\"\n"
              "\"k,1\",\"from b\",1,3,\n"
              "k2,also b,2,4,5\n");
}

TEST(DatasetMerge, MergedTextLoadsInTheReader) {
    recordinghost host;
    tempfolder dir;
    const merged m = merge(dir, {{"a b.csv", "\"S\",\"Description\",\"E\"\"1\",\"E2\"\n\"G \"\"q\"\"\",\"x,y\",1,2\nH,h,4,5\n"},
                                 {"c.csv", "\"S\",\"Description\",\"F\"\n\"G \"\"q\"\"\",\"\",3\n"}});
    const std::string path = dir.write("m.csv", m.text);
    genematrix matrix;
    datareadresult result;
    datareadsettings settings;
    settings.zeromean = settings.unitnorm = false;
    ASSERT_TRUE(readexprdata(path.c_str(), datasetfile, settings, matrix, result));
    ASSERT_EQ(matrix.nbrmeasures, 3u);
    ASSERT_EQ(result.objcount, 2u);
    EXPECT_STREQ(matrix.objdata[0]->name, "G \"q\"");
    EXPECT_STREQ(matrix.objdata[0]->description, "x,y");
    EXPECT_EQ(matrix.objdata[0]->origdata[2], 3.0f);
    EXPECT_STREQ(matrix.objdata[1]->name, "H");
    // H is not in c.csv, so its third field was written empty and must come back as missing, not
    // as 0.
    EXPECT_TRUE(ismissing(matrix.objdata[1]->origdata[2]));
    EXPECT_EQ(matrix.expnames, (std::vector<std::string>{"E\"1|a b.csv", "E2|a b.csv", "F|c.csv"}));
    matrix.release();
}
