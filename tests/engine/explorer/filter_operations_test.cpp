/*
 * Runs the dataset filters over small texts and checks which genes stay, what their values become
 * and how many genes a step counts as rejected. A text goes into a temporary file and then through
 * Load, BuildMatrix and Reset, in that order, to become a matrix; steps made from the table of
 * built-in filters are applied to that matrix. The values as read are held beside the working
 * values, so a restore step or a Reset can bring them back. The last tests drive the parameter
 * prompts and the gene list dialog through a host with scripted answers and clipboard.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/data/gene_matrix.h"
#include "engine/explorer/filter_class.h"
#include "engine/explorer/filter_matrix.h"
#include "engine/explorer/filter_view.h"
#include "engine/explorer/filtered_save.h"
#include "engine/explorer/gene_list_dialog.h"
#include "tests/engine/app/engine_dialog_host.h"

using zm_model_test::tempfolder;

namespace {

// The marker has to be an ordinary finite float: the tests compare it with == inside vectors and
// take differences of it in EXPECT_NEAR, and both would fail for a NaN.
constexpr float NA = kv_missing;

// A matrix over the dataset text `body` (below a header of `n` experiments).
struct matrixfile {
    // Declared before the matrix, so it is destroyed after it and the file's folder outlasts the
    // matrix.
    tempfolder dir;
    ExtDatasetInterpreter m;
    // Uses EXPECT rather than ASSERT because a fatal assertion returns from its function in a way
    // a constructor does not allow. A failed load therefore shows up as a test failure, but the
    // test body still runs.
    explicit matrixfile(const std::string& text) {
        const std::string path = dir.write("d.csv", text);
        EXPECT_EQ(m.Load(path.c_str(), 0), 0);
        // The result, which is true when there are no genes, is dropped here; tests that depend on
        // the number of genes check genecount themselves.
        m.BuildMatrix();
        m.Reset();
    }
};

// For n = 2 this gives Name,Description,E1,E2 and a CR LF.
std::string header(int32_t n) {
    std::string h = "Name,Description";
    for (int32_t i = 0; i < n; ++i) h += ",E" + std::to_string(i + 1);
    return h + "\r\n";
}

// One gene per entry of `rows` (values as csv fields), plus, first, a gene
// without any value that every filter must leave alone.
std::string dataset(const std::vector<std::string>& rows, int32_t n) {
    // The n commas after the description make n empty fields, so for n = 3 the line is
    // Empty,none,,, and the gene has no value. Because it comes first, rows[i] ends up as genes[i
    // + 1].
    std::string t = header(n) + "Empty,none" + std::string(static_cast<size_t>(n), ',') + "\r\n";
    for (size_t i = 0; i < rows.size(); ++i) t += "G" + std::to_string(i) + ",d," + rows[i] + "\r\n";
    return t;
}

// Leaving out the text is not the same as passing an empty one: with null SetText is not called,
// and for the gene list filters that means no list at all instead of a list without names.
FilterStep step(int32_t id, float p, const char* text = nullptr) {
    FilterStep s(nullptr);
    makebuiltinfilter(builtinfilterindex(id), *s.content);
    s.content->param0 = p;
    if (text) s.content->SetText(text);
    return s;
}

// The expected values are checked for rejected genes as well, so a case also fixes what a filter
// leaves behind in a gene that it drops.
struct filtercase {
    const char* what;
    int32_t id;
    float p;
    std::string values;          // one gene, three experiments
    std::vector<float> expected; // working values after the step
    bool kept;
};

}  // namespace

// The first letter is the lowest byte: FLOG is 0x46 + 0x4c * 256 + 0x4f * 65536 + 0x47 * 16777216
// = 1196379206. The list is also in the order of the built-in table, so inserting or moving a
// filter there fails this test even if its id is right.
TEST(FilterIds, AreTheLettersAsLittleEndianIntegers) {
    const std::vector<std::pair<int32_t, int32_t>> ids = {
        {FLOG, 1196379206}, {FRNA, 1095651910}, {FRVA, 1096176198}, {FLOW, 1464814662}, {FHIG, 1195984966},
        {RLOW, 1464814674}, {RHIG, 1195984978}, {ADDI, 1229210689}, {MULT, 1414288717}, {REJE, 1162495314},
        {FOLA, 1095520070}, {FOLR, 1380732742}, {AVG0, 809981505},  {NOR1, 827477838},  {SIGN, 1313294675},
        {REST, 1414743378}, {MATC, 1129595213}, {MARE, 1163018573}, {STRI, 1230132307}, {STRO, 1330795603}};
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(ids[i].first, ids[i].second) << i;
        EXPECT_EQ(builtinfilters()[i].id, ids[i].first) << "table order " << i;
    }
    EXPECT_EQ(UNKN, 0x4e4b4e55);
    FilterClass fhig;
    makebuiltinfilter(builtinfilterindex(FHIG), fhig);
    EXPECT_EQ(fhig.name, "High-Pass");
    EXPECT_EQ(fhig.param0, 60000.f);
    EXPECT_EQ(fhig.colour, 0x4000a0u);
    EXPECT_EQ(fhig.listsize, -1);
}

TEST(FilterMatrix, ReadsMissingValuesAndNegativeZero) {
    // The quoted 5 counts as missing, just like NA, an empty field and a word. The line named
    // blank still becomes a gene, rejected at load, while the empty lines at the end add none,
    // which makes three genes.
    matrixfile f(header(7) + "g1,\"d\",NA,,\"5\",word,-0.0000,+0, 0\r\n\"g,2\",x,1.5,2\r\nblank,,,,,,,,\r\n\r\n\r\n");
    ASSERT_EQ(f.m.genecount, 3);
    EXPECT_EQ(f.m.experiments, 7);
    EXPECT_EQ(f.m.genes[0].read, (std::vector<float>{NA, NA, NA, NA, 0.f, 0.f, 0.f}));
    EXPECT_FALSE(std::signbit(f.m.genes[0].read[5]));
    // A short line: the fields it lacks are missing.
    EXPECT_EQ(f.m.genes[1].read, (std::vector<float>{1.5f, 2.f, NA, NA, NA, NA, NA}));
    EXPECT_STREQ(f.m.genes[1].line->key, "g,2");
    EXPECT_EQ(f.m.rejectedatload, 1);
    EXPECT_FALSE(f.m.genes[2].kept);
    // What is no finite float is missing too: it could not be written back.
    matrixfile g(header(5) + "g,d,nan,inf,1e39,-1e39,3e38\r\nh,d,1,1,1,1,1\r\n");
    // 1e39 is beyond the largest float, about 3.4e38, and becomes missing; 3e38 still fits and is
    // kept.
    EXPECT_EQ(g.m.genes[0].read, (std::vector<float>{NA, NA, NA, NA, 3e38f}));
}

// Broken input must still load and take a filter step without a crash. Load returns 0 even for an
// empty file; it is BuildMatrix that tells that no gene was found.
TEST(FilterMatrix, MalformedFilesGiveNoGenesOrMissingValues) {
    tempfolder dir;
    const std::string longline(100000, '7');
    std::string garbage;
    // The bytes run from 1 to 251 and take each of those values, since 37 and 251 share no factor.
    // Commas, quotes and line ends therefore occur in odd places, but a NUL does not.
    for (int i = 1; i < 4000; ++i) garbage += static_cast<char>((i * 37) % 251 + 1);
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"", 0},
        {"only a header\r\n\r\n", 0},
        {"a,b,c\r\n" + longline + "\r\ng," + longline + ",1\r\n", 2},
        {"h,d,e\r\nragged\r\nr,d,1,2,3,4\r\n,,,\r\n", 3},
        {garbage, -1},
    };
    for (const auto& [text, genes] : cases) {
        ExtDatasetInterpreter m;
        const std::string path = dir.write("bad.csv", text);
        ASSERT_EQ(m.Load(path.c_str(), 0), 0);
        const bool failed = m.BuildMatrix();
        // A count of -1 marks the garbage text, for which no number of genes is laid down.
        if (genes >= 0) {
            EXPECT_EQ(m.genecount, genes) << text.substr(0, 40);
        }
        EXPECT_EQ(failed, m.genecount == 0);
        m.Reset();
        // The step is applied even when there are no genes, so an empty matrix is covered too.
        FilterStep s = step(FLOG, 0);
        s.Apply(m);
        EXPECT_GE(s.rejected, 0);
    }
}

TEST(FilterSteps, EachFilterWithItsBounds) {
    // The bounds differ between filters. An absolute fold passes at the limit (3 - 1 = 2 against
    // 2), but a relative fold has to exceed it (8 / 2 = 4 fails 4 and passes 3.9), and passes
    // whatever the limit when the extremes differ in sign or one is 0. RLOW and RHIG reject a
    // value equal to the limit. REJE and SIGN use the integer part, so 2.9 allows two missing
    // values and asks for two sign changes. Norm 1 divides 3 and 4 by 5, and rejects a gene whose
    // norm is 0 without touching its values.
    const std::vector<filtercase> cases = {
        {"log of positives", FLOG, 0, "1,0,NA", {0.f, NA, NA}, true},
        {"log of nothing positive", FLOG, 0, "-1,0,NA", {NA, NA, NA}, false},
        {"NAs replaced", FRNA, 7, "NA,2,", {7, 2, 7}, true},
        {"value to NA", FRVA, 2, "2,3,NA", {NA, 3, NA}, true},
        {"every value to NA", FRVA, 0, "0,0,NA", {NA, NA, NA}, false},
        {"low-pass keeps the bound", FLOW, 2, "1,2,3", {2, 2, 3}, true},
        {"high-pass", FHIG, 2, "1,2,NA", {1, 2, NA}, true},
        {"high-pass clips", FHIG, 2, "3,2,1", {2, 2, 1}, true},
        {"low reject at the bound", RLOW, 2, "2,5,6", {2, 5, 6}, false},
        {"low reject above", RLOW, 2, "3,NA,6", {3, NA, 6}, true},
        {"high reject at the bound", RHIG, 6, "2,5,6", {2, 5, 6}, false},
        {"high reject below", RHIG, 6, "2,NA,5", {2, NA, 5}, true},
        {"add", ADDI, 1, "1,NA,-1", {2, NA, 0}, true},
        {"multiply", MULT, -2, "1,NA,3", {-2, NA, -6}, true},
        {"NAs within the limit", REJE, 2.9f, "NA,NA,1", {NA, NA, 1}, true},
        {"too many NAs", REJE, 0, "NA,1,1", {NA, 1, 1}, false},
        {"absolute fold at the bound", FOLA, 2, "1,3,NA", {1, 3, NA}, true},
        {"absolute fold short", FOLA, 2.5f, "1,3,NA", {1, 3, NA}, false},
        {"one value has fold 0", FOLA, 0, "NA,4,NA", {NA, 4, NA}, true},
        {"one value fails any positive fold", FOLA, 0.1f, "NA,4,NA", {NA, 4, NA}, false},
        {"relative fold at the bound", FOLR, 4, "2,8,NA", {2, 8, NA}, false},
        {"relative fold above", FOLR, 3.9f, "2,8,NA", {2, 8, NA}, true},
        {"relative fold negatives", FOLR, 3, "-8,-2,NA", {-8, -2, NA}, true},
        {"relative fold negatives short", FOLR, 5, "-8,-2,NA", {-8, -2, NA}, false},
        {"relative fold mixed signs", FOLR, 100, "-2,4,NA", {-2, 4, NA}, true},
        {"relative fold zero extreme", FOLR, 100, "0,4,NA", {0, 4, NA}, true},
        {"average to 0", AVG0, 0, "1,NA,3", {-1, NA, 1}, true},
        {"norm 1", NOR1, 0, "3,NA,4", {0.6f, NA, 0.8f}, true},
        {"norm 0", NOR1, 0, "0,NA,0", {0, NA, 0}, false},
        {"zero counts as non-negative", SIGN, 1, "1,0,-1", {1, 0, -1}, true},
        {"zero after a positive is no change", SIGN, 1, "1,0,NA", {1, 0, NA}, false},
        {"zero after a negative is a change", SIGN, 1, "-1,NA,0", {-1, NA, 0}, true},
        {"missing values skipped", SIGN, 1, "1,NA,-1", {1, NA, -1}, true},
        {"two changes needed", SIGN, 2.9f, "1,-1,NA", {1, -1, NA}, false},
        {"single value has no change", SIGN, 1, "NA,5,NA", {NA, 5, NA}, false},
    };
    for (const filtercase& c : cases) {
        matrixfile f(dataset({c.values}, 3));
        FilterStep s = step(c.id, c.p);
        s.Apply(f.m);
        // Index 1, because the gene without values takes index 0.
        const filtergene& g = f.m.genes[1];
        // The tolerance scales with the expected value, so an expected 0 has to be met exactly.
        for (size_t j = 0; j < 3; ++j) EXPECT_NEAR(g.work[j], c.expected[j], 1e-6f * std::fabs(c.expected[j])) << c.what << " " << j;
        EXPECT_EQ(g.kept != 0, c.kept) << c.what;
        EXPECT_EQ(s.rejected, c.kept ? 0 : 1) << c.what << ": only the gene that failed counts";
        // The gene without values was rejected at load: never touched, never counted.
        EXPECT_EQ(f.m.genes[0].work, (std::vector<float>{NA, NA, NA})) << c.what;
        EXPECT_FALSE(f.m.genes[0].kept);
        EXPECT_EQ(g.read.size(), 3u);
    }
}

// The order of the steps matters: FRNA fills the gaps with 0 first, so REJE with limit 0 finds
// nothing missing. The other way round, the gene NA,1,NA would be rejected.
TEST(FilterSteps, ReplacingNAsThenRejectingNAsRejectsNothing) {
    matrixfile f(dataset({"NA,1,NA", "NA,NA,NA", "2,2,2"}, 3));
    FilterStep r = step(FRNA, 0), j = step(REJE, 0);
    r.Apply(f.m);
    j.Apply(f.m);
    EXPECT_EQ(r.rejected + j.rejected, 0);
    // An all-missing gene was rejected at load and FRNA does not bring it back.
    EXPECT_FALSE(f.m.genes[2].kept);
}

TEST(FilterSteps, RestoreBringsValuesBackButNotRejections) {
    // After the gene without values these are genes 1 to 3. The logarithm leaves the second row,
    // gene 2, with no value and rejects it.
    matrixfile f(dataset({"1,2,3", "-5,-6,NA", "4,NA,8"}, 3));
    FilterStep lg = step(FLOG, 0), avg = step(AVG0, 0), rest = step(REST, 0);
    lg.Apply(f.m);
    avg.Apply(f.m);
    EXPECT_EQ(lg.rejected, 1);
    // The restore undoes both the logarithm and the averaging at once, since it goes back to the
    // values as read and not to those before the last step.
    rest.Apply(f.m);
    EXPECT_EQ(rest.rejected, 0);
    EXPECT_EQ(f.m.genes[1].work, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(f.m.genes[3].work, (std::vector<float>{4, NA, 8}));
    EXPECT_FALSE(f.m.genes[2].kept);
    EXPECT_EQ(f.m.genes[2].work[2], NA) << "a rejected gene keeps its last values";
    // Unlike the restore step, Reset also takes back the rejections made by steps. Only the gene
    // rejected at load stays out, hence the total of 1.
    f.m.Reset();
    EXPECT_TRUE(f.m.genes[2].kept);
    EXPECT_EQ(f.m.genes[2].work, (std::vector<float>{-5, -6, NA}));
    EXPECT_EQ(f.m.rejectedtotal, 1);
}

TEST(FilterSteps, GeneListsMatchWholeNamesExactly) {
    // The genes are numbered 0 to 5 in this order, and the numbers in the cases refer to them. The
    // last name is G with a blank after it.
    const std::string data = header(1) + "AB,d,1\r\nab,d,1\r\nCD,d,1\r\n\"E F\",d,1\r\nnocomma\r\nG ,d,1\r\n";
    struct listcase {
        const char* what;
        const char* list;
        std::vector<int> matched;  // kept genes under MATC
        int32_t size;
    };
    // The size counts the names in the list, not the genes found: the list with a trailing blank
    // after AB has size 2 but matches only CD. Empty lines are not counted.
    const std::vector<listcase> cases = {
        {"CR LF", "AB\r\nCD\r\n", {0, 2}, 2},
        {"lone CR", "CD\rE F\r", {2, 3}, 2},
        {"empty lines dropped", "\n\nAB\n\n\nG \n", {0, 5}, 2},
        {"trailing blank is part of the name", "AB \nCD\n", {2}, 2},
        {"case matters", "ab", {1}, 1},
        {"an empty list", "", {}, 0},
    };
    for (const listcase& c : cases) {
        // MARE has to give the exact opposite of MATC for the same list, apart from the gene that
        // was already out at load.
        for (int32_t id : {MATC, MARE}) {
            matrixfile f(data);
            ASSERT_EQ(f.m.genecount, 6);
            FilterStep s = step(id, 0, c.list);
            s.Apply(f.m);
            EXPECT_EQ(s.content->listsize, c.size) << c.what;
            int32_t rejected = 0;
            for (int g = 0; g < 6; ++g) {
                if (g == 4) {
                    EXPECT_FALSE(f.m.genes[4].kept) << "no values at load";
                    continue;
                }
                const bool listed = std::find(c.matched.begin(), c.matched.end(), g) != c.matched.end();
                EXPECT_EQ(f.m.genes[static_cast<size_t>(g)].kept != 0, id == MATC ? listed : !listed) << c.what << " gene " << g;
                rejected += f.m.genes[static_cast<size_t>(g)].kept ? 0 : 1;
            }
            EXPECT_EQ(s.rejected, rejected) << c.what;
        }
    }
    // Without a list the filter does nothing and keeps its size unknown.
    matrixfile f(data);
    // With null there is no list, and the gene list filter rejects nothing. The empty list above
    // is a real list of size 0, under which MATC rejects all the genes that were left.
    FilterStep s = step(MATC, 0);
    s.Apply(f.m);
    EXPECT_EQ(s.rejected, 0);
    EXPECT_EQ(s.content->listsize, -1);
}

TEST(FilterSteps, TextPatternsSearchTheQuotedCopy) {
    const std::string data = header(1) + "a,\"Kinase, X\",1\r\nb,phosphatase,1\r\nc,,1\r\nd\r\ne,Kinase,2\r\n";
    struct patterncase {
        const char* pattern;
        std::vector<bool> stri;  // kept under STRI, genes 0..4 (3 has no values)
    };
    // The search is case-sensitive and takes the pattern literally, so %s%d is no format. The
    // quotes of the file are still in the searched text: a quote followed by Kin finds gene a but
    // not gene e, whose description is unquoted. The text also goes on past the description, as b
    // matches e, only through the comma that follows phosphatase.
    const std::vector<patterncase> cases = {
        {"Kinase", {true, false, false, false, true}},
        {"kinase", {false, false, false, false, false}},
        {",", {true, true, true, false, true}},
        {"\"Kin", {true, false, false, false, false}},
        {"e,", {true, true, false, false, true}},
        {"%s%d", {false, false, false, false, false}},
    };
    for (const patterncase& c : cases) {
        for (int32_t id : {STRI, STRO}) {
            matrixfile f(data);
            FilterStep s = step(id, 0, c.pattern);
            s.Apply(f.m);
            for (size_t g = 0; g < 5; ++g) {
                if (g == 3) continue;
                EXPECT_EQ(f.m.genes[g].kept != 0, id == STRI ? c.stri[g] : !c.stri[g]) << c.pattern << " " << g;
            }
        }
    }
    // For a text pattern null and the empty text mean the same, no filtering, unlike the gene
    // lists, where an empty list is still a list.
    for (const char* none : {static_cast<const char*>(nullptr), ""}) {
        matrixfile f(data);
        FilterStep s = step(STRI, 0, none);
        s.Apply(f.m);
        EXPECT_EQ(s.rejected, 0);
    }
}

// The whole-number parameters of "Reject NAs" and "Sign checker": the
// integer part compared with a count, however far outside the 32-bit range
// the parameter lies.  Genes: REJE 0, 1 and 2 missing values; SIGN 0, 2 and
// 1 sign changes.
TEST(FilterSteps, WholeNumberParametersBeyondThirtyTwoBits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A limit above any possible count keeps all three genes under REJE and none under SIGN; one
    // far below zero does the reverse. Converting such a float straight to a 32-bit integer is
    // undefined in C++, so the comparison must not depend on it. The fraction is cut towards zero,
    // so -0.5 acts as 0 and is shown without a sign. A NaN filters like 0 but is shown as nan.
    const struct {
        float p;
        int32_t keptreje, keptsign;
        const char* shown;
    } cases[] = {
        {0, 1, 3, "0"},
        {1, 2, 2, "1"},
        {2147483647.0f, 3, 0, "2147483648"},  // the float nearest 2^31 - 1 is 2^31
        {2147483648.0f, 3, 0, "2147483648"},
        {3e9f, 3, 0, "3000000000"},
        {1e30f, 3, 0, "1000000015047466219876688855040"},  // the float nearest 1e30
        {-3e9f, 0, 3, "-3000000000"},
        {-0.5f, 1, 3, "0"},
        {nan, 1, 3, "nan"},
    };
    for (const auto& c : cases) {
        for (const int32_t id : {REJE, SIGN}) {
            matrixfile f(id == REJE ? dataset({"1,2,3", "NA,2,3", "NA,NA,3"}, 3)
                                    : dataset({"1,2,3", "1,-1,2", "1,-1,NA"}, 3));
            FilterStep s = step(id, c.p);
            s.Apply(f.m);
            int32_t kept = 0;
            // The sum includes the gene without values, which adds 0, so three genes can be kept
            // at most.
            for (const filtergene& g : f.m.genes) kept += g.kept;
            EXPECT_EQ(kept, id == REJE ? c.keptreje : c.keptsign) << c.shown << (id == REJE ? " REJE" : " SIGN");
            EXPECT_EQ(s.rejected, 3 - kept) << c.shown;
            char caption[64], value[300];
            bool red = false;
            ZMFilterView::ParameterText(*s.content, caption, sizeof caption, value, sizeof value, &red);
            EXPECT_STREQ(value, c.shown) << (id == REJE ? "REJE" : "SIGN");
        }
    }
}

// A header with many more columns than any data row sizes the matrix by the
// rows: the values it holds, the count shown, the columns saved.
TEST(FilterMatrix, ExperimentsAreTheColumnsTheRowsReach) {
    // G2 is the longest row with three values, so there are three experiments and not 200000.
    // Sizing by the header would give each gene two arrays of 200000 floats.
    std::string text = "Name,Description";
    for (int32_t i = 0; i < 200000; ++i) text += ",E" + std::to_string(i);
    text += "\r\nG1,d,1,2\r\nG2,d,3,4,5\r\nG3,d\r\n";
    matrixfile f(text);
    ASSERT_EQ(f.m.genecount, 3);
    EXPECT_EQ(f.m.experiments, 3);
    for (const filtergene& g : f.m.genes) {
        EXPECT_EQ(g.read.size(), 3u);
        EXPECT_EQ(g.work.size(), 3u);
    }
    EXPECT_EQ(f.m.genes[0].read, (std::vector<float>{1, 2, NA}));
    // The saved header is cut to the three columns in use, a gap is written as NA, and G3 is left
    // out because it has no value and was rejected at load.
    EXPECT_EQ(filtereddatasettext(f.m), "Name,Description,E0,E1,E2\nG1,d,1.0000,2.0000,NA\nG2,d,3.0000,4.0000,5.0000\n");
}

TEST(FilterSteps, AnUnknownIdDoesNothing) {
    matrixfile f(dataset({"1,2,3"}, 3));
    FilterStep s(nullptr);
    s.content->id = filterid("XXXX");
    EXPECT_EQ(s.Apply(f.m), 0);
    EXPECT_EQ(s.rejected, 0);
    EXPECT_EQ(f.m.genes[1].work, (std::vector<float>{1, 2, 3}));
}

TEST(FilterParameters, PromptsAndTheirRules) {
    zm_dialog_test::dialoghost ui;
    struct promptcase {
        int32_t id;
        const char* answer;
        const char* prompt;
        float after;
        const char* message;  // or null
    };
    // The parameter starts at 5, so a 5 afterwards means that the answer changed nothing. An empty
    // answer does that silently, and a refused one with a message. Text that is no number becomes
    // 0, and the whole-number filters drop the fraction, so 3.7 becomes 3. Zero is refused for
    // SIGN but allowed for REJE.
    const std::vector<promptcase> cases = {
        {FLOW, "1.25", "Threshold value:", 1.25f, nullptr},
        {FOLA, "7", "Absolute fold value:", 7, nullptr},
        {FOLR, "x", "Fold change value:", 0, nullptr},
        {FRNA, "", "Replace NA's by:", 5, nullptr},
        {SIGN, "3.7", "Minimum changes of signs:", 3, nullptr},
        {SIGN, "0", "Minimum changes of signs:", 5, "Value must be greater than 0"},
        {REJE, "-1", "Maximum number of NAs:", 5, "Value can not be negative"},
        {REJE, "0", "Maximum number of NAs:", 0, nullptr},
    };
    for (const promptcase& c : cases) {
        FilterClass f;
        makebuiltinfilter(builtinfilterindex(c.id), f);
        f.param0 = 5;
        ui.host.prompts.clear();
        ui.host.messages.clear();
        ui.host.answers = {c.answer};
        f.EditParameter();
        ASSERT_EQ(ui.host.prompts.size(), 1u);
        EXPECT_EQ(ui.host.prompts[0], c.prompt);
        EXPECT_EQ(f.param0, c.after) << c.prompt << " " << c.answer;
        EXPECT_EQ(ui.host.messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
    FilterClass s;
    makebuiltinfilter(builtinfilterindex(STRO), s);
    // The percent sign has to survive, which it would not if the answer were used as a format.
    ui.host.answers = {"50%"};
    s.EditParameter();
    EXPECT_STREQ(s.Text(), "50%");
    FilterClass lg;
    makebuiltinfilter(builtinfilterindex(FLOG), lg);
    // The earlier prompt is cleared first, so that the check below sees only what the logarithm
    // asks, which is nothing as it has no parameter.
    ui.host.prompts.clear();
    lg.EditParameter();
    EXPECT_TRUE(ui.host.prompts.empty());
}

// The dialog must change the list only when it is closed with 1 and the paste worked. Starting
// from OLD makes both a cancelled paste and a refused one visible.
TEST(GeneListDialog, PasteApplyAndCancel) {
    zm_dialog_test::dialoghost ui;
    struct run {
        const char* clipboard;
        bool apply;
        const char* after;
        const char* message;
    };
    const std::vector<run> runs = {
        {"G1\r\nG2\r\n", true, "G1\r\nG2\r\n", nullptr},
        {"G1\nG2", false, "OLD", nullptr},
        {"", true, "OLD", "Too many or no data in clipboard"},
    };
    for (const run& r : runs) {
        FilterClass f;
        makebuiltinfilter(builtinfilterindex(MATC), f);
        f.SetText("OLD");
        ui.host.clipboard = r.clipboard;
        ui.host.messages.clear();
        // Runs while EditParameter is showing the dialog and plays the user: paste first, then
        // close. It must close the dialog itself, as no one else answers it.
        ui.onshow = [&](GADialogWindow* w) {
            auto* d = static_cast<EditGeneMatcher*>(w);
            d->KeyDown('v', 8, 0, 0);
            d->Close(r.apply ? 1 : 0);
        };
        f.EditParameter();
        EXPECT_EQ(ui.titles.back(), "Gene List to Match");
        EXPECT_EQ(ui.sizes.back(), (std::pair<int32_t, int32_t>{500, 260}));
        EXPECT_STREQ(f.Text(), r.after);
        EXPECT_EQ(ui.host.messages, r.message ? std::vector<std::string>{r.message} : std::vector<std::string>{});
    }
    // A clipboard of 999,999 bytes is refused.
    KvString list;
    // The dialog is used directly on a list here, without being shown, and the paste reaches that
    // list without a Close.
    EditGeneMatcher d("Gene List to Match", 500, 260, &list);
    ui.host.clipboard.assign(999999, 'a');
    ui.host.messages.clear();
    d.PasteFromClipboard();
    EXPECT_EQ(list.length(), 0);
    EXPECT_EQ(ui.host.messages, std::vector<std::string>{"Too many or no data in clipboard"});
    // One byte less is the largest clipboard accepted. It has no line end and still counts as one
    // line.
    ui.host.clipboard.assign(999998, 'a');
    d.PasteFromClipboard();
    EXPECT_EQ(list.length(), 999998);
    EXPECT_EQ(d.lines, 1);
}
