/*
 * Checks the reader that turns a delimited expression file into a matrix of genes, from the raw
 * line to the normalised row. Most tests write a small file or take a stored one, adjust the
 * shared settings, call the reader through the fixture and compare the matrix, the result record
 * and what the recording host caught as console lines, dialogs and menus. The order of work shows
 * in the expectations: header first, then parsing and rejection of lines, then transform and
 * scaling, then reduction to the wanted number of genes. Other tests hand the data to an outside
 * record or read project files.
 */
#include "engine/data/dataset_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/line_readers.h"
#include "engine/core/engine_random.h"
#include "tests/support/model_host.h"

namespace {

using zm_model_test::fixture;
using zm_model_test::recordinghost;
using zm_model_test::tempfolder;

// Rows holding this mark are compared with plain equality further down, which works because the
// mark is an ordinary float that equals itself; a NaN would fail those comparisons.
constexpr float M = kv_missing;

// Matrix, result and settings live for one test and carry over between its reads, so a setting
// changed for one read still holds for the next. Unchanged settings centre a row on its mean,
// scale it to length 1 and accept missing values. Tests that reuse the matrix after a successful
// read into it release it first.
struct DatasetReader : ::testing::Test {
    recordinghost host;
    tempfolder dir;
    genematrix matrix;
    datareadresult result;
    datareadsettings settings;

    bool read(const std::string& path, int32_t kind = datasetfile, extdatatype** ext = nullptr) {
        return readexprdata(path.c_str(), kind, settings, matrix, result, ext);
    }
    // The count is a parameter because a reduced table still holds genes behind objcount, which
    // some tests want to see too. An empty slot gives a placeholder instead of a null dereference.
    std::vector<std::string> names(uint32_t n) const {
        std::vector<std::string> r;
        for (uint32_t i = 0; i < n; ++i) r.emplace_back(matrix.objdata[i] ? matrix.objdata[i]->name : "<null>");
        return r;
    }
    std::vector<std::string> keptnames() const { return names(result.objcount); }
    // The pointer must lead to nbrmeasures values, so the arrays that stay null in class marker
    // mode must not be passed in.
    std::vector<float> row(const float* v) const { return std::vector<float>(v, v + matrix.nbrmeasures); }
};

// The length comes from the expected row, so the actual array must be at least that long. Missing
// cells are matched by the missing test alone, the others within 1e-6, since the expected numbers
// are rounded decimals.
void expectvalues(const float* actual, const std::vector<float>& expected) {
    for (size_t j = 0; j < expected.size(); ++j) {
        SCOPED_TRACE(j);
        if (ismissing(expected[j])) {
            EXPECT_TRUE(ismissing(actual[j]));
        } else {
            EXPECT_NEAR(actual[j], expected[j], 1e-6);
        }
    }
}

// ---- line ends, layout of the matrix -----------------------------------------

TEST_F(DatasetReader, EveryLineEndStyleGivesTheSameMatrix) {
    for (const char* name : {"lineend_lf.csv", "lineend_crlf.csv", "lineend_cr.csv"}) {
        SCOPED_TRACE(name);
        // The same matrix serves the three files, so it must be emptied before the next read; the
        // console is cleared so that a line printed in an earlier round can't satisfy the checks
        // below.
        matrix.release();
        host.console.clear();
        const std::string path = fixture(name);
        ASSERT_TRUE(read(path));
        EXPECT_EQ(result.objcount, 3u);
        EXPECT_EQ(result.kept, 3u);
        EXPECT_EQ(result.rejected, 0u);
        EXPECT_EQ(result.datafilename, name);
        EXPECT_EQ(result.datafolder, std::string(ZM_TEST_DATA));
        EXPECT_EQ(keptnames(), (std::vector<std::string>{"G1", "G2", "G3"}));
        EXPECT_STREQ(matrix.objdata[2]->description, "third, quoted");
        // The slot behind the last gene is null, which lets a walk over the table find its end.
        EXPECT_EQ(matrix.objdata[3], nullptr);
        EXPECT_EQ(matrix.nbrmeasures, 4u);
        EXPECT_EQ(matrix.unitnormactive, 1);
        EXPECT_EQ(matrix.expnames, (std::vector<std::string>{"T0|ctrl", "T1|heat", "T2|heat", "T3|cold"}));
        EXPECT_EQ(matrix.attrnames, (std::vector<std::string>{"ORF", "Type"}));
        EXPECT_EQ(matrix.attrvalues[1], (std::vector<std::string>{"ctrl", "heat", "heat", "cold"}));
        // Two attributes exist, so two of the first three flags are set.
        EXPECT_EQ(matrix.attrshown[0] + matrix.attrshown[1] + matrix.attrshown[2], 2);
        EXPECT_EQ(matrix.attrunits, (std::vector<std::string>{"", ""}));

        const objdatatype& g3 = *matrix.objdata[2];
        EXPECT_EQ(row(g3.origdata), (std::vector<float>{0.5f, M, 1.5f, 2.5f}));
        // The present values 0.5, 1.5 and 2.5 have mean 1.5 and become -1, 0 and 1; their length
        // is the root of 2, which gives -0.7071, 0 and 0.7071. The missing cell takes part in
        // neither the mean nor the length.
        expectvalues(g3.data, {-0.707106781f, M, 0.0f, 0.707106781f});
        // A missing cell counts 0 and has square 0, so sums over the row need no special case for
        // it. The control values, by contrast, are 1 even where the cell is missing.
        EXPECT_EQ(std::vector<int32_t>(g3.count, g3.count + 4), (std::vector<int32_t>{1, 0, 1, 1}));
        EXPECT_EQ(g3.squares[1], 0.0f);
        EXPECT_NEAR(g3.squares[3], 0.5f, 1e-6);
        EXPECT_EQ(row(g3.control), (std::vector<float>{1, 1, 1, 1}));
        ASSERT_NE(g3.pcadata, nullptr);
        EXPECT_EQ(g3.gaussdata, nullptr);
        EXPECT_EQ(g3.markerdata, nullptr);

        EXPECT_TRUE(host.printed("Reading up to 200000 items from " + path + "...\n", 0x7F00));
        EXPECT_TRUE(host.printed("6 columns in file, assuming 4 expression data per item.\n", 0x7F7F00));
        EXPECT_TRUE(host.printed("3 gene expression data read in.\n", 0x7F7F00));
        EXPECT_TRUE(host.messages.empty());
    }
}

// Expected values computed independently (a short script over the same
// numbers: ln, mean, sum, Euclidean norm in double precision).
TEST_F(DatasetReader, NormalisationFollowsTheSettings) {
    struct normcase {
        const char* what;
        bool zeromean, unitnorm, log, sage;
        std::vector<float> g1, g2, g3;
    };
    // The numbers fix the order of the steps: logarithm first, then centring or division by the
    // sum, then scaling to length 1. Count data divides by the row sum, so 1, 2, 3, 4 with sum 10
    // becomes 0.1 to 0.4. With unit norm behind it that division cancels out. In the last case 2,
    // 4, 8, 16 have logarithms in the ratio 1 to 4 and so land on the same row as 1, 2, 3, 4
    // scaled without a logarithm.
    const std::vector<normcase> cases = {
        {"zero mean, unit norm",
         true,
         true,
         false,
         false,
         {-0.670820393f, -0.223606798f, 0.223606798f, 0.670820393f},
         {-0.512877645f, -0.326376683f, 0.0466252404f, 0.792629087f},
         {-0.707106781f, M, 0.0f, 0.707106781f}},
        {"unit norm",
         false,
         true,
         false,
         false,
         {0.182574186f, 0.365148372f, 0.547722558f, 0.730296743f},
         {0.108465229f, 0.216930458f, 0.433860916f, 0.867721831f},
         {0.169030851f, M, 0.507092553f, 0.845154255f}},
        {"zero mean",
         true,
         false,
         false,
         false,
         {-1.5f, -0.5f, 0.5f, 1.5f},
         {-5.5f, -3.5f, 0.5f, 8.5f},
         {-1.0f, M, 0.0f, 1.0f}},
        {"as read", false, false, false, false, {1, 2, 3, 4}, {2, 4, 8, 16}, {0.5f, M, 1.5f, 2.5f}},
        {"log, zero mean, unit norm",
         true,
         true,
         true,
         false,
         {-0.763036048f, -0.0973502999f, 0.2920509f, 0.568335448f},
         {-0.670820393f, -0.223606798f, 0.223606798f, 0.670820393f},
         {-0.776122572f, M, 0.168458656f, 0.607663916f}},
        {"count data",
         false,
         false,
         false,
         true,
         {0.1f, 0.2f, 0.3f, 0.4f},
         {0.0666666667f, 0.133333333f, 0.266666667f, 0.533333333f},
         {0.111111111f, M, 0.333333333f, 0.555555556f}},
        {"log, count data, unit norm",
         false,
         true,
         true,
         true,
         {0.0f, 0.364854026f, 0.578279949f, 0.729708051f},
         {0.182574186f, 0.365148372f, 0.547722558f, 0.730296743f},
         {-0.568910042f, M, 0.332791041f, 0.752058168f}},
    };
    for (const normcase& c : cases) {
        SCOPED_TRACE(c.what);
        matrix.release();
        settings.zeromean = c.zeromean;
        settings.unitnorm = c.unitnorm;
        settings.logtransform = c.log;
        settings.sagemode = c.sage;
        ASSERT_TRUE(read(fixture("lineend_lf.csv")));
        ASSERT_EQ(result.objcount, 3u);
        expectvalues(matrix.objdata[0]->data, c.g1);
        expectvalues(matrix.objdata[1]->data, c.g2);
        expectvalues(matrix.objdata[2]->data, c.g3);
        // The transform works on data and leaves origdata alone, also when the logarithm is on.
        EXPECT_EQ(row(matrix.objdata[1]->origdata), (std::vector<float>{2, 4, 8, 16})) << "values as read stay";
        for (uint32_t j = 0; j < 4; ++j)
            if (ispresent(matrix.objdata[0]->data[j])) {
                EXPECT_FLOAT_EQ(matrix.objdata[0]->squares[j], matrix.objdata[0]->data[j] * matrix.objdata[0]->data[j]);
            }
        // The stored sum is taken after the logarithm: ln 1 + ln 2 + ln 3 + ln 4 is ln 24, while
        // the untransformed row sums to 10.
        if (c.sage && !c.zeromean) {
            EXPECT_NEAR(matrix.objdata[0]->ratiosum, c.log ? std::log(24.0) : 10.0, 1e-9);
        }
    }
}

// ---- rejections ------------------------------------------------------------------

TEST_F(DatasetReader, EachRejectionCodeHasItsFixture) {
    struct rejectcase {
        const char* file;
        bool acceptmissing, log, zeromean;
        std::vector<std::string> kept;
        std::vector<std::string> rejections;  // console lines, in order
    };
    // Some files appear twice with one setting changed, to show that the verdict depends on it.
    // With centring, a constant row turns into zeros and has no direction left; without it the
    // rows same and samegap are kept, and zeros is still rejected because its length is 0 either
    // way.
    const std::vector<rejectcase> cases = {
        {"reject1_empty_value.csv",
         false,
         false,
         true,
         {"keep", "extra"},
         {"Rejected: gap Missing value(s).\n", "Rejected: trail Missing value(s).\n"}},
        {"reject1_empty_value.csv", true, false, true, {"keep", "gap", "trail", "extra"}, {}},
        {"reject2_log_nonpositive.csv",
         true,
         true,
         true,
         {"keep", "na"},
         {"Rejected: zero Can't get log of value(s)<=0.\n", "Rejected: neg Can't get log of value(s)<=0.\n"}},
        {"reject3_flat_profile.csv",
         true,
         false,
         true,
         {"keep"},
         {"Rejected: same Flat profile.\n", "Rejected: samegap Flat profile.\n", "Rejected: zeros Flat profile.\n"}},
        {"reject3_flat_profile.csv",
         true,
         false,
         false,
         {"keep", "same", "samegap"},
         {"Rejected: zeros Flat profile.\n"}},
        {"reject5_no_description.csv",
         true,
         false,
         true,
         {"keep"},
         {"Rejected: lonely Bad data format.\n", "Rejected: quoted only Bad data format.\n"}},
        {"reject6_incomplete.csv",
         true,
         false,
         true,
         {"keep"},
         {"Rejected: short Incomplete data.\n", "Rejected: nameonly Incomplete data.\n"}},
        {"reject7_too_many_nas.csv",
         true,
         false,
         true,
         {"half"},
         {"Rejected: more Too many NAs.\n", "Rejected: all Too many NAs.\n"}},
    };
    for (const rejectcase& c : cases) {
        SCOPED_TRACE(c.file);
        matrix.release();
        host.console.clear();
        // Both logs start empty for a case, as the checks below compare the whole list of
        // rejections and the exact number of dialogs.
        host.messages.clear();
        settings.acceptmissing = c.acceptmissing;
        settings.logtransform = c.log;
        settings.zeromean = c.zeromean;
        ASSERT_TRUE(read(fixture(c.file)));
        EXPECT_EQ(keptnames(), c.kept);
        EXPECT_EQ(host.linesstarting("Rejected: "), c.rejections);
        for (const auto& l : host.console)
            if (l.text.rfind("Rejected: ", 0) == 0) {
                EXPECT_EQ(l.colour, 0xFFu);
            }
        const uint32_t n = static_cast<uint32_t>(c.rejections.size());
        EXPECT_EQ(result.rejected, n);
        // Without a rejection no dialog may appear, and the warning checks below don't apply.
        if (n == 0) {
            EXPECT_TRUE(host.messages.empty());
            continue;
        }
        EXPECT_TRUE(host.printed("Warning: " + std::to_string(n) + " genes were rejected.\n", 0x10000FF));
        ASSERT_EQ(host.messages.size(), 1u);
        // The total in the dialog is rejected plus kept genes, so with 2 rejected and 2 kept it
        // speaks of 4 ORFs.
        EXPECT_EQ(host.messages[0], "Warning: of the " + std::to_string(n + c.kept.size()) + " ORFs received,\n" +
                                        std::to_string(n) +
                                        " were rejected because of\nincompatible data.\nSee Log Window for details.");
    }
}

TEST_F(DatasetReader, CommasInsideAQuotedDescriptionAreNoEmptyValues) {
    // Refusing missing values makes this test bite: a search for two commas in a row over the raw
    // line would take those inside the quotes for an empty value and reject both genes. The third
    // gene shows that a real gap is still found.
    settings.acceptmissing = false;
    ASSERT_TRUE(read(fixture("crlf_quoted_comma.csv")));
    EXPECT_EQ(keptnames(), (std::vector<std::string>{"YAL001C", "YAL002W"}));
    EXPECT_STREQ(matrix.objdata[0]->description, "kinase, putative, (ATP,,binding)");
    EXPECT_STREQ(matrix.objdata[1]->description, ",,");
    EXPECT_EQ(row(matrix.objdata[0]->origdata), (std::vector<float>{1, 2, 4}));
    EXPECT_EQ(host.linesstarting("Rejected: "), (std::vector<std::string>{"Rejected: YAL003W Missing value(s).\n"}));
}

TEST_F(DatasetReader, ImportedClassificationRejectsUnknownGenesAndRecordsRows) {
    // The tables must exist before the classification records can be filled in, and the read that
    // follows must keep them.
    ASSERT_TRUE(matrix.allocate());
    const char* classified[] = {"known2", "known", "absent"};
    for (uint32_t i = 0; i < 3; ++i) {
        matrix.gsclassif[i].genename = copytext(classified[i]);
        // 999 is a row that this small file can't produce, so a record left untouched by the read
        // can be told from one that was set.
        matrix.gsclassif[i].row = 999;
    }
    matrix.nbrgsclassif = 3;
    ASSERT_TRUE(read(fixture("reject4_unclassified.csv")));
    EXPECT_EQ(keptnames(), (std::vector<std::string>{"known", "known2"}));
    EXPECT_EQ(host.linesstarting("Rejected: "), (std::vector<std::string>{"Rejected: stranger Unclassified item.\n"}));
    // The row is the gene's position among the kept genes, not the order of the records: known2 is
    // the first record but the second gene kept, hence 1.
    EXPECT_EQ(matrix.gsclassif[0].row, 1u);
    EXPECT_EQ(matrix.gsclassif[1].row, 0u);
    EXPECT_EQ(matrix.gsclassif[2].row, 999u) << "a record whose gene never came keeps its row";
}

TEST_F(DatasetReader, EarlierChecksWinOverLaterOnes) {
    // Missing value before the log check; log check before incompleteness.
    settings.acceptmissing = false;
    settings.logtransform = true;
    // Both bad lines break two rules at once. The line zerogap holds a 0 and an empty cell, and
    // negshort holds -1 and has two values for three experiments, so the printed reason tells
    // which check came first.
    const std::string path =
        dir.write("order.csv", "ORF,Description,A,B,C\nkeep,d,1,2,3\nzerogap,d,0,,3\nnegshort,d,-1,2\n");
    ASSERT_TRUE(read(path));
    EXPECT_EQ(host.linesstarting("Rejected: "),
              (std::vector<std::string>{"Rejected: zerogap Missing value(s).\n",
                                        "Rejected: negshort Can't get log of value(s)<=0.\n"}));
}

TEST_F(DatasetReader, LogWithUnitNormNeedsTwoPresentValues) {
    settings.logtransform = true;
    settings.zeromean = false;
    // Alone, ln 5 would scale to exactly 1 whatever the value was, so a row with one present value
    // carries no information after the transform.
    const std::string path = dir.write("two.csv", "ORF,Description,A,B\nkeep,d,1,2\nsingle,d,5,NA\n");
    ASSERT_TRUE(read(path));
    EXPECT_EQ(keptnames(), (std::vector<std::string>{"keep"}));
    EXPECT_EQ(host.linesstarting("Rejected: "), (std::vector<std::string>{"Rejected: single Incomplete data.\n"}));
}

// A profile that only becomes flat through the transform has no direction
// to scale to: it is rejected as flat instead of turning into NaN.
TEST_F(DatasetReader, ProfilesFlatAfterTheTransformAreRejected) {
    // The logarithm turns 1, 1, 1 into zeros, whose length is 0, and count mode would divide 1,
    // -1, 0 by their sum of 0. Both divisions must be caught before they are made.
    const std::string path =
        dir.write("ones.csv", "ORF,Description,A,B,C\nkeep,d,1,2,3\nones,d,1,1,1\nsumzero,d,1,-1,0\n");
    settings.zeromean = false;
    settings.logtransform = true;
    ASSERT_TRUE(read(path));
    EXPECT_EQ(keptnames(), (std::vector<std::string>{"keep"}));
    // The search is narrowed to this gene because sumzero is absent from the kept names as well:
    // its -1 and 0 have no logarithm.
    EXPECT_EQ(host.linesstarting("Rejected: ones"), (std::vector<std::string>{"Rejected: ones Flat profile.\n"}));

    matrix.release();
    host.console.clear();
    settings.logtransform = false;
    settings.sagemode = true;
    // Scaling to length 1 is switched off so that the division by the sum is tested alone. The
    // ones row has sum 3 and is kept with 1/3 in its cells, although the logarithm made it flat
    // before.
    settings.unitnorm = false;
    ASSERT_TRUE(read(path));
    EXPECT_EQ(keptnames(), (std::vector<std::string>{"keep", "ones"}));
    EXPECT_EQ(host.linesstarting("Rejected: "), (std::vector<std::string>{"Rejected: sumzero Flat profile.\n"}));
    for (uint32_t i = 0; i < result.objcount; ++i)
        for (uint32_t j = 0; j < 3; ++j) EXPECT_TRUE(std::isfinite(matrix.objdata[i]->data[j]));
}

TEST_F(DatasetReader, MoreThanTwentyRejectionsAreCountedNotListed) {
    std::string text = "ORF,Description,A,B,C\ngood,d,1,2,3\n";
    // One value for three experiments makes these lines incomplete. Twenty are listed, bad0 to
    // bad19; the remaining three only raise the count, which is why both warnings are expected.
    for (int i = 0; i < 23; ++i) text += "bad" + std::to_string(i) + ",d,1\n";
    ASSERT_TRUE(read(dir.write("many.csv", text)));
    EXPECT_EQ(host.linesstarting("Rejected: ").size(), 20u);
    EXPECT_EQ(host.linesstarting("Rejected: ").back(), "Rejected: bad19 Incomplete data.\n");
    EXPECT_TRUE(host.printed("Warning: more than 20 genes were rejected.\n", 0x10000FF));
    EXPECT_TRUE(host.printed("Warning: 23 genes were rejected.\n", 0x10000FF));
    EXPECT_EQ(result.rejected, 23u);
}

// ---- values and fields ---------------------------------------------------------------

TEST_F(DatasetReader, ValueFieldsThatAreNoNumbersAreMissing) {
    // Centring and scaling are off so that the lines are judged on their cells alone. In g just
    // 1.5x and +2 give numbers: signs or a point without digits, an overflow such as 1e999, an
    // infinity and a leading blank are missing. In h the underflow 1e-999 is the value 0, not a
    // missing one.
    settings.zeromean = false;
    settings.unitnorm = false;
    const std::string path = dir.write("cells.csv",
                                       "ORF,Description,A,B,C,D,E,F,G,H,I,J\n"
                                       "g,d,NA,abc,-,+,.,1.5x,+2,1e999,-inf, 3\n"
                                       "h,d,1,-2.5,.5,-.25,1e3,2E-2,+.5,0,1e-999,7\n");
    ASSERT_TRUE(read(path));
    ASSERT_EQ(keptnames(), (std::vector<std::string>{"h"})) << "g has 8 of 10 values missing";
    EXPECT_EQ(host.linesstarting("Rejected: "), (std::vector<std::string>{"Rejected: g Too many NAs.\n"}));
    EXPECT_EQ(row(matrix.objdata[0]->origdata),
              (std::vector<float>{1, -2.5f, 0.5f, -0.25f, 1000, 0.02f, 0.5f, 0, 0, 7}));

    matrix.release();
    const std::string second = dir.write("cells2.csv",
                                         "ORF,Description,A,B,C,D,E\n"
                                         "g,d,1.5x,+2,abc, 3,4\n");
    // Two of five cells are missing here, few enough to keep the gene, so the parsed values can be
    // looked at directly.
    ASSERT_TRUE(read(second));
    EXPECT_EQ(row(matrix.objdata[0]->origdata), (std::vector<float>{1.5f, 2, M, M, 4}))
        << "a leading part counts; a leading blank does not start a number";
}

TEST_F(DatasetReader, QuotedFieldsDropTheirQuotesAndWhatFollowsThem) {
    settings.zeromean = false;
    // Text between a closing quote and the next separator is dropped, so the first name is g,1
    // without the x. In the last line the name swallows the commas up to the line end, which
    // leaves no description; the line indexer in the other test stops such a key at its first
    // comma.
    const std::string path =
        dir.write("quotes.csv", "\"ORF\",\"Desc, title\",\"E|1\",\"E|2\",E|3\n\"g,1\"x,\"d\",1,2,3\n\"open,d,1,2,3\n");
    ASSERT_TRUE(read(path));
    EXPECT_EQ(matrix.expnames, (std::vector<std::string>{"E|1", "E|2", "E|3"}));
    EXPECT_EQ(keptnames(), (std::vector<std::string>{"g,1"}));
    EXPECT_STREQ(matrix.objdata[0]->description, "d");
    EXPECT_EQ(host.linesstarting("Rejected: "), (std::vector<std::string>{"Rejected: open,d,1,2,3 Bad data format.\n"}))
        << "an unclosed quote takes the rest of the line";
}

TEST_F(DatasetReader, ADoubledQuoteInsideAQuotedFieldIsOneQuote) {
    settings.zeromean = false;
    // The first two genes spell the same name and description, once quoted with doubled quotes and
    // once bare, and must come out equal. Four quotes in a row are an opening one, one doubled
    // quote and a closing one, hence a name of a single quote.
    const std::string path = dir.write("inner.csv",
                                       "ORF,Description,\"E \"\"1\"\"\",E2\n"
                                       "\"ab\"\"c\",\"TFIIIC \"\"tau\"\" subunit\",1,2\n"
                                       "ab\"c,TFIIIC \"tau\" subunit,3,4\n"
                                       "\"\"\"\",\"x\"\"\",5,6\n");
    ASSERT_TRUE(read(path));
    EXPECT_EQ(matrix.expnames, (std::vector<std::string>{"E \"1\"", "E2"}));
    EXPECT_EQ(keptnames(), (std::vector<std::string>{"ab\"c", "ab\"c", "\""}))
        << "an unquoted field is taken whole, quotes and all";
    EXPECT_STREQ(matrix.objdata[0]->description, "TFIIIC \"tau\" subunit");
    EXPECT_STREQ(matrix.objdata[1]->description, "TFIIIC \"tau\" subunit");
    EXPECT_STREQ(matrix.objdata[2]->description, "x\"");
    EXPECT_EQ(row(matrix.objdata[0]->origdata), (std::vector<float>{1, 2}));
    EXPECT_EQ(result.rejected, 0u);
}

// A NUL inside a line is damage: the line is rejected as any other damaged
// line, however far from its end the NUL lies, and never spliced.
TEST_F(DatasetReader, ALineHoldingANulIsRejectedNotSpliced) {
    // Cut at the NUL the line would hold one value and be called incomplete, and spliced it would
    // hold three. The expected reason shows that the NUL is judged before the values are counted.
    // The name can still be reported, as it lies in front of the damage.
    std::string damaged = std::string("G1,d,1") + '\0' + std::string(5000, 'P') + ",5,6\n";
    ASSERT_TRUE(read(dir.write("nul.csv", "ORF,Description,A,B,C\n" + damaged + "G2,d,1,2,4\n")));
    EXPECT_EQ(keptnames(), (std::vector<std::string>{"G2"}));
    EXPECT_EQ(result.rejected, 1u);
    EXPECT_EQ(host.linesstarting("Rejected: "), (std::vector<std::string>{"Rejected: G1 Bad data format.\n"}));
}

// A file of several megabytes is parsed in batches on several threads:
// the genes kept, their values and the rejections (listed in file order,
// the first twenty) are those of the same lines read one at a time, also
// at the borders of the batches.
TEST_F(DatasetReader, ALargeFileReadsAsItsLinesOneByOne) {
    // The line count is chosen to pass index 8192, so that there are two full stretches of 4096
    // lines and a shorter rest; the indices probed at the end lie around those borders.
    const uint32_t lines = 9000, nbrm = 60;
    // The fixed seed keeps the file the same from run to run.
    std::mt19937 gen(77u);
    std::uniform_real_distribution<float> value(0.5f, 9.5f);
    const std::string header = [&] {
        std::string h = "ORF,Description";
        for (uint32_t e = 0; e < nbrm; ++e) h += ",E" + std::to_string(e);
        return h + "\n";
    }();
    std::string text = header;
    std::vector<std::string> linetexts, kept, rejections;
    for (uint32_t i = 0; i < lines; ++i) {
        const std::string name = "G" + std::to_string(i);
        std::string l = name + ",\"gene " + std::to_string(i) + ", a, b\"";
        // The loop writes the file and the expected outcome together. Rejections are appended in
        // line order, the order in which the reader must list them even when a later batch is
        // finished first.
        if (i % 250 == 7) {
            for (uint32_t e = 0; e < nbrm; ++e) l += ",0";
            rejections.push_back("Rejected: " + name + " Flat profile.\n");
        } else if (i % 377 == 11) {
            l += ",1,2";
            rejections.push_back("Rejected: " + name + " Incomplete data.\n");
        } else if (i == 5003) {
            l += ",1" + std::string(1, '\0') + ",2";
            rejections.push_back("Rejected: " + name + " Bad data format.\n");
        } else {
            for (uint32_t e = 0; e < nbrm; ++e) {
                char v[32];
                std::snprintf(v, sizeof v, ",%.3f", double(value(gen)));
                // Every fifth line has four empty cells out of 60, at 3, 20, 37 and 54, which is
                // few enough for the gene to be kept. The random value is drawn before the cell is
                // left empty, so the sequence of numbers doesn't depend on the gaps.
                l += (e % 17 == 3 && i % 5 == 0) ? std::string(",") : std::string(v);
            }
            kept.push_back(name);
        }
        // Comment lines go into the file but not into the list of lines, so a line's position in
        // the file and its gene index drift apart. The mixed line ends below add a second thing
        // that a batch border may fall on.
        if (i % 1000 == 500) text += ";a comment line\n";
        linetexts.push_back(l);
        text += l + (i % 3 ? "\r\n" : "\n");
    }
    // Guards the purpose of the test: a smaller file might not be split into batches at all.
    ASSERT_GT(text.size(), size_t(3) << 20);
    ASSERT_TRUE(read(dir.write("large.csv", text)));
    EXPECT_EQ(keptnames(), kept);
    EXPECT_EQ(result.rejected, uint32_t(rejections.size()));
    // The list is cut after its full length was compared with the rejected count, because the
    // console shows the first twenty only.
    rejections.resize(20);
    EXPECT_EQ(host.linesstarting("Rejected: "), rejections);

    // Lines around the batch borders, each read alone, give the same record.
    for (uint32_t i : {0u, 1u, 4095u, 4096u, 4097u, 4369u, 8191u, 8192u, 8999u}) {
        SCOPED_TRACE(i);
        // Rejected lines take no slot in the table, so the gene index can't be used to find the
        // record; its place in the list of kept names can. The probed indices must therefore be
        // lines that were kept.
        const auto at = std::find(kept.begin(), kept.end(), "G" + std::to_string(i));
        ASSERT_NE(at, kept.end());
        const objdatatype* big = matrix.objdata[size_t(at - kept.begin())];
        // A second matrix and result are needed, because the large matrix is still being compared.
        genematrix single;
        datareadresult r;
        ASSERT_TRUE(readexprdata(dir.write("one.csv", header + linetexts[i] + "\n").c_str(), datasetfile, settings,
                                 single, r));
        EXPECT_STREQ(big->name, single.objdata[0]->name);
        EXPECT_STREQ(big->description, single.objdata[0]->description);
        // Exact equality is intended: the same text must give the same floats whether it was
        // parsed in a batch or alone.
        EXPECT_EQ(row(big->origdata), row(single.objdata[0]->origdata));
        EXPECT_EQ(row(big->data), row(single.objdata[0]->data));
        single.release();
    }
}

TEST_F(DatasetReader, RefusedFilesLeaveTheirReasonForTheDialog) {
    // The lengths are given because a string built from the bare literal would end at its first
    // zero byte, which here is the second character.
    const std::string utf16bom = std::string("\xFF\xFE") + std::string("O\0R\0F\0,\0D\0,\0A\0\n\0", 14);
    const std::string utf16 = std::string("O\0R\0F\0,\0D\0,\0A\0,\0B\0\n\0g\0", 20);
    struct refusal {
        std::string path, reason;
    };
    // These inputs must be refused before they are parsed. The device never ends, so it has to be
    // recognised by its type, and the scheme file is tab separated and would otherwise pass for a
    // dataset. The long line is one character over the limit and has no line end.
    const std::vector<refusal> cases = {
        {dir.path(), dir.path() + " is a folder, not a dataset file."},
        {dir.write("bom.csv", utf16bom), "The file holds UTF-16 text: save it as 8-bit text (UTF-8)."},
        {dir.write("nobom.csv", utf16), "The header line holds a NUL character: the file is no 8-bit text (UTF-16?)."},
        {"/dev/zero", "/dev/zero is not a regular file, not a dataset file."},
        {dir.write("longline.csv", std::string(kv_maxlinelength + 1, 'x')),
         "Reading " + dir.path() + "/longline.csv stopped: a line is longer than 64 MB."},
        // The program's own coloring scheme: its group numbers are no values.
        {dir.write("scheme.zmc", "G1\t0\t1.0\t0\tup\nG2\t1\t1.0\t0\tdown\n"),
         dir.path() + "/scheme.zmc is a coloring scheme (.zmc) that Zelmarinth saved, not a dataset. Open it with "
                      "\"Open Scheme\" in the classification comparison window."},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.path);
        matrix.release();
        host.messages.clear();
        EXPECT_FALSE(read(c.path));
        EXPECT_EQ(result.reason, c.reason);
        // A false flag tells the caller that the reason has not been shown yet. If the reader
        // opened a dialog as well, the user would see the same refusal twice.
        EXPECT_FALSE(result.reported);
        EXPECT_TRUE(host.messages.empty()) << "the caller shows the one dialog";
    }
}

TEST_F(DatasetReader, ValuesBeyondTheHeaderAndCutTextsAreSaidOnceWithCounts) {
    const std::string longname(300, 'n'), longdesc(260, 'd');
    // The lines with extra values are g1, with five for three experiments, and the third gene,
    // with four. The long name occurs twice and the long description once, which gives the counts
    // 2 and 1. Both genes with the same cut name are kept, so duplicates are no reason for
    // rejection.
    ASSERT_TRUE(read(dir.write("changed.csv", "ORF,Description,A,B,C\n"
                                              "g1,d,1,2,3,4,5\n"
                                              "g2,d,1,2,4,\n" +
                                                  longname + "," + longdesc + ",1,2,5,6\n" + longname + ",d,3,2,1\n")));
    EXPECT_EQ(result.objcount, 4u);
    EXPECT_EQ(host.linesstarting("Warning: "),
              (std::vector<std::string>{
                  "Warning: 2 lines hold more values than the header has experiments; the extra values were ignored.\n",
                  "Warning: 2 gene names and 1 descriptions were cut to 250 characters.\n"}))
        << "a comma behind the last value is no value";
}

TEST_F(DatasetReader, CommentsEmptyLinesAndLeadingSeparatorsAreSkipped) {
    ASSERT_TRUE(read(fixture("comment_lines.csv")));
    EXPECT_EQ(keptnames(), (std::vector<std::string>{"g1", "g3"}));
    // Skipped lines are not rejected ones, so they must not raise the count or cause a warning.
    EXPECT_EQ(result.rejected, 0u);
}

TEST_F(DatasetReader, NamesAndDescriptionsAreCutTo250Characters) {
    const std::string longname(300, 'n'), longdesc(260, 'd');
    ASSERT_TRUE(read(dir.write("long.csv", "ORF,Description,A,B,C\n" + longname + "," + longdesc + ",1,2,3\n")));
    EXPECT_EQ(std::string(matrix.objdata[0]->name), longname.substr(0, 250));
    EXPECT_EQ(std::string(matrix.objdata[0]->description), longdesc.substr(0, 250));
}

// A line longer than any line buffer is read whole: its values are all
// there, and no second gene is made of its tail.
TEST_F(DatasetReader, LinesBeyondTenThousandCharactersAreReadWhole) {
    // The description alone exceeds 10240 characters and stands before the values, so a reader
    // that stopped there would lose the whole row.
    const std::string desc(10241, 'x');
    std::string header = "ORF,Description";
    std::string values;
    for (int j = 0; j < 300; ++j) {
        header += ",Experiment number " + std::to_string(j) + " of a long series";
        values += "," + std::to_string(j % 7 + 1) + ".125";
    }
    ASSERT_GT(header.size(), 10240u);
    ASSERT_TRUE(read(dir.write("wide.csv", header + "\ng1," + desc + values + "\ng2,short" + values + "\n")));
    EXPECT_EQ(matrix.nbrmeasures, 300u);
    EXPECT_EQ(keptnames(), (std::vector<std::string>{"g1", "g2"}));
    // 299 leaves 5 when divided by 7, so the last cell is 6.125, which a float holds exactly and
    // plain equality can test.
    EXPECT_EQ(matrix.objdata[0]->origdata[299], 299 % 7 + 1.125f);
    EXPECT_EQ(result.rejected, 0u);
}

TEST_F(DatasetReader, TabSeparatedFileGivesTheSameMatrixAsTheCommaFile) {
    ASSERT_TRUE(read(fixture("lineend_lf.csv")));
    // Mind the names: the fixture's matrix holds the comma file, and this local one receives the
    // tab separated file.
    genematrix comma;
    datareadresult r2;
    ASSERT_TRUE(readexprdata(fixture("tab_separated.txt").c_str(), datasetfile, settings, comma, r2));
    ASSERT_EQ(r2.objcount, result.objcount);
    EXPECT_EQ(comma.expnames, matrix.expnames);
    EXPECT_EQ(comma.attrnames, matrix.attrnames);
    for (uint32_t i = 0; i < result.objcount; ++i) {
        EXPECT_STREQ(comma.objdata[i]->name, matrix.objdata[i]->name);
        EXPECT_STREQ(comma.objdata[i]->description, matrix.objdata[i]->description);
        EXPECT_EQ(row(comma.objdata[i]->origdata), row(matrix.objdata[i]->origdata));
        EXPECT_EQ(row(comma.objdata[i]->data), row(matrix.objdata[i]->data));
    }
}

// ---- header ----------------------------------------------------------------------------

TEST_F(DatasetReader, HeaderOfTwoFieldsFailsSilentlyThreeGiveOneExperiment) {
    // The failure is silent, as the reader leaves it to its caller to say that the format is
    // invalid.
    EXPECT_FALSE(read(dir.write("two.csv", "ORF,Description\ng,d\n")));
    EXPECT_TRUE(host.messages.empty());

    // Centring would turn a single value into 0 and make the row flat. Scaling leaves just the
    // sign, so -3 becomes -1, and unitnormactive is 0 even though the setting is on.
    settings.zeromean = false;
    ASSERT_TRUE(read(dir.write("three.csv", "ORF,Description,A\ng,d,2\nh,d,-3\n")));
    EXPECT_EQ(matrix.nbrmeasures, 1u);
    EXPECT_EQ(matrix.unitnormactive, 0);
    EXPECT_EQ(keptnames(), (std::vector<std::string>{"g", "h"}));
    EXPECT_FLOAT_EQ(matrix.objdata[1]->data[0], -1.0f);
}

TEST_F(DatasetReader, FiveHundredElevenExperimentsAreAcceptedFiveHundredTwelveNot) {
    for (uint32_t n : {511u, 512u}) {
        SCOPED_TRACE(n);
        matrix.release();
        host.console.clear();
        std::string text = "ORF,Description";
        for (uint32_t j = 0; j < n; ++j) text += ",E" + std::to_string(j);
        text += "\ng,d";
        for (uint32_t j = 0; j < n; ++j) text += "," + std::to_string(j);
        const bool ok = read(dir.write("wide.csv", text + "\n"));
        EXPECT_EQ(ok, n == 511);
        EXPECT_EQ(host.printed("There are more measures than the maximum of 511.\n", 0xFF), n == 512);
        // The column count is printed before the limit is checked, so the line is expected for the
        // refused file too: 514 columns, 512 experiments.
        EXPECT_TRUE(host.printed(std::to_string(n + 2) + " columns in file, assuming " + std::to_string(n) +
                                 " expression data per item.\n"));
        if (ok) {
            EXPECT_EQ(matrix.nbrmeasures, 511u);
        }
    }
}

TEST_F(DatasetReader, MalformedFilesFailWithTheirMessageOrReadWhatIsUsable) {
    EXPECT_FALSE(read(dir.path() + "/absent.csv"));
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Can't open " + dir.path() + "/absent.csv on reading."}));

    // The message list must be emptied here; the next two reads are judged by its exact content,
    // and the silent failure adds nothing in between.
    host.messages.clear();
    EXPECT_FALSE(read(dir.write("empty.csv", "")));
    EXPECT_TRUE(host.messages.empty()) << "the caller says \"Invalid data format.\"";

    EXPECT_FALSE(read(dir.write("header_only.csv", "ORF,Description,A,B\n")));
    EXPECT_EQ(host.messages, (std::vector<std::string>{"No valid data found in the file."}));

    // Binary garbage: whatever it reads, it neither crashes nor keeps a gene
    // without a present value.
    std::mt19937 gen(20240611u);
    for (int round = 0; round < 20; ++round) {
        matrix.release();
        std::string bytes(20000, '\0');
        for (char& c : bytes) {
            // A quarter of the bytes are digits and a quarter are separators, line ends and
            // quotes, so the noise often forms lines with usable values and reaches the code
            // behind the first format checks. The other half are arbitrary bytes, zero bytes among
            // them.
            const uint32_t r = gen() % 16;
            c = r == 0   ? ','
                : r == 1 ? '\n'
                : r == 2 ? '\r'
                : r == 3 ? '"'
                : r < 8  ? static_cast<char>('0' + gen() % 10)
                         : static_cast<char>(gen());
        }
        const bool ok = read(dir.write("garbage.bin", bytes));
        // A refusal is as good as a successful read for such input; the promises below concern
        // genes that were kept.
        if (!ok) continue;
        for (uint32_t i = 0; i < result.objcount; ++i) {
            ASSERT_NE(matrix.objdata[i], nullptr);
            EXPECT_TRUE(anypresent(matrix.objdata[i]->data, matrix.nbrmeasures));
            for (uint32_t j = 0; j < matrix.nbrmeasures; ++j) EXPECT_FALSE(std::isnan(matrix.objdata[i]->data[j]));
        }
    }
}

TEST_F(DatasetReader, ProjectsKeepTheirDatasetBehindRawData) {
    ASSERT_TRUE(read(fixture("project_rawdata.zmg"), datasetproject2));
    EXPECT_EQ(keptnames(), (std::vector<std::string>{"p1", "p2"}));

    host.messages.clear();
    // A plain dataset read as a project must fail, because the reader looks for the section mark
    // first and doesn't fall back to the start of the file.
    EXPECT_FALSE(read(fixture("lineend_lf.csv"), datasetproject));
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Can't find data in the project.\n" + fixture("lineend_lf.csv") +
                                                       " has no <RawData> section."}));
}

TEST_F(DatasetReader, AttributeTablesArePaddedToOneCount) {
    ASSERT_TRUE(read(fixture("attributes_padded.csv")));
    // An experiment with fewer parts than the widest one gets made-up values, numbered from 1 by
    // attribute and then by experiment: heat|1h lacks the third part and is the second experiment,
    // hence Att3_Val2. The experiment name is extended in the same way, so names and tables agree.
    EXPECT_EQ(matrix.attrnames, (std::vector<std::string>{"Name", "Time", "Dose"}));
    EXPECT_EQ(matrix.expnames,
              (std::vector<std::string>{"ctrl|0h|low", "heat|1h|Att3_Val2", "cold|Att2_Val3|Att3_Val3"}));
    EXPECT_EQ(matrix.attrvalues[0], (std::vector<std::string>{"ctrl", "heat", "cold"}));
    EXPECT_EQ(matrix.attrvalues[2], (std::vector<std::string>{"low", "Att3_Val2", "Att3_Val3"}));
    EXPECT_EQ(matrix.attrshown[2], 1);
    EXPECT_EQ(matrix.attrshown[3], 0);

    matrix.release();
    ASSERT_TRUE(read(fixture("attributes_named_generic.csv")));
    EXPECT_EQ(matrix.attrnames, (std::vector<std::string>{"Attrib1", "Attrib2"}));

    // More parts than the tables hold: the rest stays with the last one.
    matrix.release();
    std::string header = "ORF,Description";
    std::string cell;
    // The cell has 34 parts, v0 to v33, for 32 tables, so the last table takes the three that are
    // left, separators included. The name of the experiment still equals the full cell.
    for (int a = 0; a < 34; ++a) cell += (a ? "|" : "") + std::string("v") + std::to_string(a);
    ASSERT_TRUE(read(dir.write("attrs.csv", header + "," + cell + ",x,y\ng,d,1,2,3\n")));
    ASSERT_EQ(matrix.nbrattributes(), 32u);
    EXPECT_EQ(matrix.attrvalues[31][0], "v31|v32|v33");
    EXPECT_EQ(matrix.attrvalues[1][1], "Att2_Val2");
    EXPECT_EQ(matrix.expnames[0], cell);
}

TEST_F(DatasetReader, ClusterCountAndUnitNormFollowTheData) {
    settings.nbrclusters = 5;
    ASSERT_TRUE(read(fixture("lineend_lf.csv")));
    // Five clusters were asked for, but three genes can't fill them, so the number comes back as
    // 3.
    EXPECT_EQ(result.nbrclusters, 3u);

    matrix.release();
    // This setting wins over unit norm, which is still on from the defaults.
    settings.forceeuclid = true;
    ASSERT_TRUE(read(fixture("lineend_lf.csv")));
    EXPECT_EQ(matrix.unitnormactive, 0);
}

TEST_F(DatasetReader, ClassMarkerModeKeepsOnlyTheValuesAsRead) {
    settings.classmarkermode = true;
    settings.logtransform = true;
    // A maximum below the three genes in the file would normally open the reduction menu; here the
    // three genes are kept without a question. The logarithm is switched on to show that this mode
    // ignores it.
    settings.maxprof = 2;
    ASSERT_TRUE(read(fixture("lineend_lf.csv")));
    EXPECT_TRUE(host.menus.empty()) << "no reduction: the maximum becomes the capacity";
    ASSERT_EQ(result.objcount, 3u);
    const objdatatype& g = *matrix.objdata[1];
    EXPECT_EQ(row(g.origdata), (std::vector<float>{2, 4, 8, 16}));
    // The working arrays are not made in this mode, so code that may receive such a matrix must
    // test these pointers before it uses them.
    EXPECT_EQ(g.data, nullptr);
    EXPECT_EQ(g.control, nullptr);
    EXPECT_EQ(g.count, nullptr);
    EXPECT_EQ(g.pcadata, nullptr);
}

// ---- reduction and capacity -------------------------------------------------------------

struct ReductionCase {
    // The position of the chosen line in the menu, counted from 0 behind the window title and the
    // heading.
    int32_t answer;
    // The names of the kept genes in table order: largest key first, or file order where no key is
    // used.
    std::vector<std::string> first;
    const char* message;
};

TEST_F(DatasetReader, TooManyGenesAreReducedByTheChosenKey) {
    // Spread around the mean / max-min: a 2/2, b 200/20, x 72/12, y 80.67/11,
    // c 2/2, e 364.5/27.
    const std::string path = dir.write("six.csv",
                                       "ORF,Description,A,B,C\na,d,1,2,3\nb,d,0,10,20\nx,d,0,6,12\n"
                                       "y,d,0,0,11\nc,d,5,6,4\ne,d,3,,30\n");
    // The spread is the sum of squared deviations of the values as read, without a division by
    // their number: b is 100 + 0 + 100. Genes x and y change places between the first two cases,
    // because y has the larger spread but the smaller range, so the two keys can't be confused
    // unnoticed.
    const std::vector<ReductionCase> cases = {
        {0, {"e", "b", "y", "x"}, "4 highest spread around mean data selected among 6 items.\n"},
        {1, {"e", "b", "x", "y"}, "4 largest max-min data selected among 6 items.\n"},
        {2, {"a", "b", "x", "y"}, "First 4 data in the file selected among 6 items.\n"},
    };
    settings.maxprof = 4;
    for (const ReductionCase& c : cases) {
        SCOPED_TRACE(c.answer);
        matrix.release();
        host.menus.clear();
        host.menuanswers = {c.answer};
        ASSERT_TRUE(read(path));
        ASSERT_EQ(host.menus.size(), 1u);
        EXPECT_EQ(host.menus[0],
                  (std::vector<std::string>{"Zelmarinth", "Too many data reduction", "Highest variance around mean",
                                            "Largest max-min", "First data in file", "Random sample"}));
        EXPECT_EQ(result.objcount, 4u);
        // Two counts describe the result: kept is what passed the checks, objcount what remains in
        // use after the reduction.
        EXPECT_EQ(result.kept, 6u);
        EXPECT_EQ(keptnames(), c.first);
        EXPECT_TRUE(host.printed(c.message, 0xFF));
        std::set<std::string> all;
        for (const std::string& n : names(6)) all.insert(n);
        EXPECT_EQ(all.size(), 6u) << "the genes behind the count stay in the table";
        EXPECT_TRUE(host.printed("4 gene expression data read in.\n"));
    }
    // The matrix still holds the last case of the loop. The read that follows takes the spread
    // choice, which puts e in front with its two values 3 and 30: twice 13.5 squared is 364.5.
    EXPECT_FLOAT_EQ(matrix.objdata[0]->spread, 0.0f) << "the first-in-file choice computes no spread";
    matrix.release();
    host.menuanswers = {0};
    ASSERT_TRUE(read(path));
    EXPECT_FLOAT_EQ(matrix.objdata[0]->spread, 364.5f);
}

TEST_F(DatasetReader, RandomSampleIsAPermutationDrawnFromTheEngineGenerator) {
    std::string text = "ORF,Description,A,B,C\n";
    // The third value rises with the gene number and no row is constant, so all fifty pass the
    // checks and the sample is drawn from the full set.
    for (int i = 0; i < 50; ++i) text += "g" + std::to_string(i) + ",d,1,2," + std::to_string(i + 3) + "\n";
    const std::string path = dir.write("fifty.csv", text);
    settings.maxprof = 10;
    std::vector<std::string> first;
    for (int32_t answer : {3, -1}) {  // "Random sample", and an aborted menu
        matrix.release();
        host.menuanswers = {answer};
        // The generator is shared by the engine and moves on with use, so it must be seeded anew
        // before each read for the two samples to agree.
        setrandseed(4242);
        ASSERT_TRUE(read(path));
        EXPECT_EQ(result.objcount, 10u);
        EXPECT_TRUE(host.printed("Random sample of 10 selected among 50 items.\n", 0xFF));
        std::set<std::string> all;
        for (const std::string& n : names(50)) all.insert(n);
        // Fifty different names in fifty slots mean that the shuffle swaps genes and neither loses
        // nor doubles one.
        EXPECT_EQ(all.size(), 50u);
        if (first.empty()) {
            first = keptnames();
        } else {
            EXPECT_EQ(keptnames(), first) << "same seed, same sample";
        }
    }
    const std::vector<std::string> fileorder = {"g0", "g1", "g2", "g3", "g4", "g5", "g6", "g7", "g8", "g9"};
    EXPECT_NE(first, fileorder);
}

TEST_F(DatasetReader, TheGeneTableNeverOverflows) {
    std::string text = "ORF,Description,A,B\n";
    text.reserve(kv_maxgenes * 16u);
    // The loop runs up to and including the capacity, which makes one line more than the table can
    // hold. The empty description is accepted, so these lines are not lost to a rejection.
    for (uint32_t i = 0; i <= kv_maxgenes; ++i) text += "g" + std::to_string(i) + ",,1,2\n";
    const std::string path = dir.write("capacity.csv", text);
    // The wish exceeds the capacity and is lowered to it, as the first message shows. No menu
    // opens then, because the number read doesn't exceed the lowered maximum.
    settings.maxprof = 999999;
    ASSERT_TRUE(read(path));
    EXPECT_TRUE(host.printed("Reading up to 200000 items from " + path + "...\n"));
    EXPECT_TRUE(host.printed("Data beyond 200000-th item ignored.\n", 0xFF));
    EXPECT_EQ(result.objcount, kv_maxgenes);
    EXPECT_TRUE(host.menus.empty());
    EXPECT_STREQ(matrix.objdata[kv_maxgenes - 1]->name, "g199999");
}

// ---- outside caller, feature files, names ---------------------------------------------------

TEST_F(DatasetReader, OutsideRecordGetsTheValuesAsReadAndItsOwnMissingMark) {
    // The reader allocates the record and stores it through this pointer; the test owns it
    // afterwards and gives it back with freeextdata before the pointer is used again.
    extdatatype* ext = nullptr;
    settings.logtransform = true;
    settings.maxprof = 2;
    ASSERT_TRUE(read(fixture("lineend_lf.csv"), datasetfile, &ext));
    ASSERT_NE(ext, nullptr);
    // The genes go to the outside record and not to the matrix, which still receives the
    // attributes from the header. Here the maximum stops the reading after two genes instead of
    // opening the menu.
    EXPECT_EQ(result.objcount, 0u);
    EXPECT_EQ(ext->nbrobj, 2u);
    EXPECT_EQ(ext->nbrmeasures, 4u);
    EXPECT_EQ(ext->capacity, 2u);
    EXPECT_STREQ(ext->names[1], "G2");
    EXPECT_STREQ(ext->descriptions[0], "first");
    // The logarithm is applied to these values, but no centring or scaling: ln 16 arrives as it
    // is.
    EXPECT_NEAR(ext->values[1][3], std::log(16.0), 1e-6);
    EXPECT_TRUE(host.printed("Data beyond 2-th item ignored.\n", 0xFF));
    EXPECT_TRUE(host.menus.empty());
    EXPECT_EQ(matrix.objdata[0], nullptr);
    EXPECT_EQ(matrix.nbrattributes(), 2u);
    freeextdata(ext);

    settings.logtransform = false;
    // A maximum of 0 doesn't limit the read, so the third gene, the one with the gap, is there to
    // be looked at.
    settings.maxprof = 0;
    ASSERT_TRUE(read(fixture("lineend_lf.csv"), datasetfile, &ext));
    // Outside callers get FLT_MAX for a missing value, so they need not know the engine's own
    // mark.
    EXPECT_EQ(ext->values[2][1], FLT_MAX);
    EXPECT_EQ(ext->values[2][0], 0.5f);
    freeextdata(ext);
}

TEST_F(DatasetReader, FileNameTestsLookAtTheLastFourCharacters) {
    EXPECT_TRUE(haszmgext("a.zmg"));
    EXPECT_TRUE(haszmgext("/x/PROJECT.ZmG"));
    // A bare extension is refused: at least one character must stand before it. Case doesn't
    // matter, and a null name is answered with false.
    EXPECT_FALSE(haszmgext(".zmg"));
    EXPECT_FALSE(haszmgext("a.zmgx"));
    EXPECT_TRUE(haszmsext("set.ZMS"));
    EXPECT_TRUE(haszmpext("p.zmp"));
    EXPECT_FALSE(haszmpext(nullptr));
}

}  // namespace
