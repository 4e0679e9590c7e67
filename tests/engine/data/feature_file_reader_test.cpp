/*
 * Builds small binary feature files in memory, loads them and checks the matrix, the result counts
 * and the texts sent to the user. featurefile makes the bytes, the fixture's read stores them in a
 * temporary folder and calls readfeaturefile, and the recording host keeps console lines, messages
 * and menus for comparison. The matrix is shared by the reads within one test, so a test that has
 * loaded data and reads again releases it first. The last test comes in through readexprdata
 * instead, to show that the general dataset reader passes such files on.
 */
#include "engine/data/feature_file_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine_random.h"
#include "tests/support/model_host.h"

namespace {

using zm_model_test::recordinghost;
using zm_model_test::tempfolder;

// A feature file: text header claiming `offset`, then the frames big-endian
// at byte 512.
std::string featurefile(const std::vector<std::vector<float>>& frames, uint32_t dim,
                        const std::string& extraheader = "", bool endhead = true, long long framecount = -1,
                        long long offset = 512) {
    std::string h = "STRUT_1A\r\n; written by the test\r\n";
    h += "utterance_start_offset    7\r\nutterance_count    1\r\n";
    h += "data_offset    " + std::to_string(offset) + "\r\n";
    // The size follows from the frames really present, not from framecount, so a header can claim
    // 3 frames while data_size still says 16 bytes for two frames of dimension 2.
    h += "data_size    " + std::to_string(frames.size() * dim * 4) + "\r\n";
    h += "frame_count    " + std::to_string(framecount == -1 ? static_cast<long long>(frames.size()) : framecount) +
         "\r\n";
    h += "feature_dimension    " + std::to_string(dim) + "\r\n" + extraheader;
    if (endhead) h += "end_head\r\n";
    std::string bytes = h;
    // Blanks fill the header up to byte 512, and the frames start there even when the header
    // claims another offset. The header text must stay within 512 bytes, or resize would cut it.
    bytes.resize(512, ' ');
    for (const auto& f : frames)
        for (float v : f) {
            uint32_t u;
            std::memcpy(&u, &v, 4);
            // Writes the highest byte first whatever the byte order of the machine: 1.0f has the
            // bits 3F800000 and is stored as 3F 80 00 00.
            for (int s = 24; s >= 0; s -= 8) bytes.push_back(static_cast<char>((u >> s) & 0xFF));
        }
    return bytes;
}

struct FeatureFile : ::testing::Test {
    recordinghost host;
    tempfolder dir;
    genematrix matrix;
    datareadresult result;
    datareadsettings settings;

    bool read(const std::string& bytes) {
        return readfeaturefile(dir.write("f.strut", bytes).c_str(), settings, matrix, result);
    }
};

TEST_F(FeatureFile, FramesBecomeGenesScaledByTheRootMeanSquare) {
    // Dimension 0: 3, 4 -> rms sqrt(12.5); dimension 1: 0, 0 -> unscaled;
    // dimension 2: -1, 1 -> rms 1.
    ASSERT_TRUE(read(featurefile({{3, 0, -1}, {4, 0, 1}}, 3, "unknown_field    99\r\n")));
    EXPECT_EQ(result.objcount, 2u);
    EXPECT_EQ(matrix.nbrmeasures, 3u);
    EXPECT_EQ(matrix.expnames, (std::vector<std::string>{"Dim0", "Dim1", "Dim2"}));
    EXPECT_TRUE(matrix.attrnames.empty());
    const objdatatype& f1 = *matrix.objdata[1];
    EXPECT_STREQ(f1.name, "      1");
    EXPECT_STREQ(f1.description, "      1");
    EXPECT_EQ(std::vector<float>(f1.origdata, f1.origdata + 3), (std::vector<float>{4, 0, 1}));
    EXPECT_NEAR(f1.data[0], 4 / std::sqrt(12.5), 1e-6);
    // The root mean square of this column is 0, so dividing by it would give no number; the zeros
    // must come through as they are.
    EXPECT_EQ(f1.data[1], 0.0f);
    EXPECT_EQ(f1.data[2], 1.0f);
    EXPECT_NEAR(f1.squares[0], 16 / 12.5, 1e-6);
    EXPECT_EQ(f1.control, nullptr);
    ASSERT_NE(f1.pcadata, nullptr);
    EXPECT_EQ(f1.count[0] + f1.count[1] + f1.count[2], 3);
    EXPECT_TRUE(host.printed("24 data bytes, 2 frames, dimension 3. 1 utterances.\n", 0x17F007F));
    EXPECT_TRUE(host.printed("Utterance offset 7. Data offset 512, length 24 bytes.\n", 0));
}

TEST_F(FeatureFile, HeaderWithoutEndMarkIsReadToTheEnd) {
    ASSERT_TRUE(read(featurefile({{1, 2}, {3, 4}}, 2, "", false)));
    EXPECT_EQ(result.objcount, 2u);
    EXPECT_EQ(matrix.objdata[1]->origdata[1], 4.0f);
}

TEST_F(FeatureFile, BadHeadersAreRefusedWithAMessage) {
    struct badcase {
        std::string bytes;
        std::string message;
    };
    // The frame of 512 values is stored in full, so only its width is at fault. Three claimed
    // frames of dimension 2 need 512 + 24 = 536 bytes, but the file has 528. The count 4000000000
    // lies beyond a signed 32-bit integer and stands for 32000000000 data bytes, so the length
    // check must calculate in a wider type.
    const std::vector<badcase> cases = {
        {featurefile({}, 3), "No data in file."},
        {featurefile({{1}}, 0, "", true, 1), "No data in file."},
        {featurefile({{1, 2}}, 2, "", true, -5), "No data in file."},
        {featurefile(std::vector<std::vector<float>>(1, std::vector<float>(512, 1.0f)), 512),
         "Feature dimension 512 exceeds the maximum of 511."},
        {featurefile({{1, 2}, {3, 4}}, 2, "", true, 3), " is too short for 3 frames of dimension 2 from offset 512."},
        {featurefile({{1, 2}}, 2, "", true, 4000000000LL),
         " is too short for 4000000000 frames of dimension 2 from offset 512."},
        {featurefile({{1, 2}}, 2, "", true, 1, 100000),
         " is too short for 1 frames of dimension 2 from offset 100000."},
    };
    for (const badcase& c : cases) {
        SCOPED_TRACE(c.message);
        host.messages.clear();
        EXPECT_FALSE(read(c.bytes));
        ASSERT_EQ(host.messages.size(), 1u);
        // A leading blank marks a message that the reader begins with the path.
        const std::string expected = c.message[0] == ' ' ? dir.path() + "/f.strut" + c.message : c.message;
        EXPECT_EQ(host.messages[0], expected);
        EXPECT_EQ(matrix.objdata.empty() ? nullptr : matrix.objdata[0], nullptr);
    }
    host.messages.clear();
    EXPECT_FALSE(readfeaturefile((dir.path() + "/none").c_str(), settings, matrix, result));
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Can't open " + dir.path() + "/none for reading."}));
}

TEST_F(FeatureFile, ValuesThatAreNoNumbersAreMissing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(read(featurefile({{nan, 2}, {inf, 2}, {3, kv_missing}, {4, 2}}, 2)));
    ASSERT_EQ(result.objcount, 4u);
    EXPECT_TRUE(ismissing(matrix.objdata[0]->data[0]));
    EXPECT_EQ(matrix.objdata[0]->count[0], 0);
    EXPECT_EQ(matrix.objdata[0]->squares[0], 0.0f);
    EXPECT_TRUE(ismissing(matrix.objdata[2]->origdata[1]));
    // rms over the present values: dimension 0 sqrt((9 + 16) / 2), dimension 1 2.
    EXPECT_NEAR(matrix.objdata[3]->data[0], 4 / std::sqrt(12.5), 1e-6);
    // The three present values are 2, so the scale is sqrt(12 / 3) = 2. Dividing by all 4 frames
    // would give a scale of 1.73 and a result of 1.15.
    EXPECT_EQ(matrix.objdata[3]->data[1], 1.0f);
}

TEST_F(FeatureFile, MoreFramesThanTheMaximumAskForASubset) {
    std::vector<std::vector<float>> frames;
    for (int i = 0; i < 30; ++i) frames.push_back({static_cast<float>(i + 1), 1.0f});
    const std::string bytes = featurefile(frames, 2);
    settings.maxprof = 30;
    ASSERT_TRUE(read(bytes));
    EXPECT_TRUE(host.menus.empty()) << "exactly the maximum asks nothing";
    EXPECT_EQ(result.objcount, 30u);

    settings.maxprof = 10;
    matrix.release();
    // Answers are places in the list of choices, counted behind the title and the heading: 0 is
    // the random sample, 1 the first data, 2 cancel.
    host.menuanswers = {1};
    ASSERT_TRUE(read(bytes));
    ASSERT_EQ(host.menus.size(), 1u);
    EXPECT_EQ(host.menus[0], (std::vector<std::string>{"Zelmarinth", "Data Subset Selection", "Random sample",
                                                       "First data in file", "Cancel"}));
    ASSERT_EQ(result.objcount, 10u);
    EXPECT_STREQ(matrix.objdata[9]->name, "      9");
    // The scale comes from all 30 frames: dimension 0 rms sqrt(sum i^2 / 30).
    EXPECT_NEAR(matrix.objdata[0]->data[0], 1 / std::sqrt(9455.0 / 30), 1e-6);

    matrix.release();
    host.menuanswers = {0};
    setrandseed(99);
    ASSERT_TRUE(read(bytes));
    ASSERT_EQ(result.objcount, 10u);
    std::set<std::string> names;
    int last = -1;
    for (uint32_t i = 0; i < 10; ++i) {
        names.insert(matrix.objdata[i]->name);
        const int n = std::stoi(matrix.objdata[i]->name);
        EXPECT_GT(n, last) << "a sample keeps the file order";
        last = n;
    }
    EXPECT_EQ(names.size(), 10u);
    // Ten rising numbers from 0 on can end in 9 only if they are 0 to 9, so another last number
    // shows a real choice.
    EXPECT_NE(last, 9) << "seed 99 draws more than the first ten";

    // Cancel and -1, which is no place in the list, both end the load with nothing kept.
    for (int32_t answer : {2, -1}) {
        matrix.release();
        host.menuanswers = {answer};
        EXPECT_FALSE(read(bytes));
        EXPECT_EQ(matrix.objdata.empty() ? nullptr : matrix.objdata[0], nullptr);
    }
}

TEST_F(FeatureFile, TheDatasetReaderHandsStrutFilesOver) {
    // The name ends in .dat and the call asks for a dataset, so the content has to show that it is
    // a feature file.
    const std::string path = dir.write("s.dat", featurefile({{1, 2, 3}, {3, 2, 1}}, 3));
    ASSERT_TRUE(readexprdata(path.c_str(), datasetfile, settings, matrix, result));
    EXPECT_EQ(result.objcount, 2u);
    EXPECT_EQ(matrix.unitnormactive, 1);

    matrix.release();
    const std::string two = dir.write("t.dat", featurefile({{1, 2}, {3, 2}}, 2));
    ASSERT_TRUE(readexprdata(two.c_str(), datasetfile, settings, matrix, result));
    EXPECT_EQ(matrix.unitnormactive, 0) << "fewer than 3 dimensions";
}

}  // namespace
