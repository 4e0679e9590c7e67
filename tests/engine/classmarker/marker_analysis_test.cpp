/*
 * Checks the engine's marker scoring, marker search, votes, k-NN, leave-one-out and parameter text
 * on small matrices held in memory. Scores are compared with the brute-force reference over random
 * data, while votes and neighbours use hand-made values whose result can be worked out on paper.
 * Tests that touch the engine first make a cmworld, which sets up the global matrix and the
 * instance; with random data prepareclassmarker must then succeed before instcmdta or the sample
 * classes are read. Several output arrays start at values no result can take, so an entry left
 * unwritten shows.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "engine/classmarker/cross_validation.h"
#include "engine/classmarker/marker_search.h"
#include "engine/classmarker/marker_vote.h"
#include "tests/engine/classmarker/cm_oracle.h"
#include "tests/engine/classmarker/cm_testkit.h"

namespace {

using zm_cm_test::cmworld;

// The score written out independently (cm_oracle.h), as a magnitude with
// negatives allowed.
double oraclescore(const std::vector<float>& v, const std::vector<int32_t>& cls, const std::vector<uint8_t>& marks,
                   double x, bool allownegs) {
    // The values become a table of one column, and the empty mask lets every sample in. `fail`
    // keeps its sign, so it can still be told from a real score.
    zm_cm_oracle::table rows(v.size(), std::vector<float>(1));
    for (size_t k = 0; k < v.size(); ++k) rows[k][0] = v[k];
    const double r = zm_cm_oracle::score(rows, 0, cls, marks, {}, x, allownegs);
    return allownegs && r < 0 && r != zm_cm_oracle::fail ? -r : r;
}

// Two classes are scored as one against the other; with four, one class is left out as well. About
// 15 percent of the readings are missing, so presence counts differ between genes.
TEST(MarkerScore, EqualsIndependentSignalToNoise) {
    for (uint32_t classes : {2u, 4u}) {
        for (bool negs : {false, true}) {
            cmworld w;
            w.inst->cmparams.allownegs = negs;
            std::vector<uint32_t> sizes(classes, 5);
            w.setrandom(300, sizes, 20, 11 + classes, 0.15);
            ASSERT_TRUE(w.inst->prepareclassmarker(nullptr));
            cmdtatype& m = *w.inst->instcmdta;
            const uint32_t samples = m.nbrsamples;
            std::vector<float> held(m.nbrcols);
            // Every seventh gene has no held-out value; the others run from -2 to 2, gene 8 for
            // example getting 8 % 5 - 2 = 1.
            for (uint32_t g = 0; g < m.nbrcols; ++g) held[g] = g % 7 == 0 ? kv_missing : float(g % 5) - 2.0f;
            for (uint32_t g = 0; g < 300; ++g) {
                if (curmatrix.objdata[g]->filterstatus) continue;
                std::vector<float> v(samples);
                for (uint32_t s = 0; s < samples; ++s) v[s] = curmatrix.objdata[g]->markerdata[s];
                for (uint32_t c = 0; c < classes; ++c) {
                    std::vector<uint8_t> marks(classes, 0);
                    marks[c] = 1;
                    // 255 keeps the next class out of both groups: for c = 3, class 0 sits out and
                    // classes 1 and 2 form the out group.
                    if (classes == 4) marks[(c + 1) % 4] = 255;
                    for (bool useheld : {false, true}) {
                        markertype out;
                        const double got = scoregene(*w.inst, &m, g, useheld ? held.data() : nullptr, nullptr,
                                                     nullptr, 0, marks.data(), -1, &out);
                        const double want =
                            oraclescore(v, w.inst->sampleclass, marks, useheld ? held[g] : kv_missing, negs);
                        ASSERT_NEAR(got, want, 1e-9 * std::max(1.0, std::fabs(want)))
                            << "gene " << g << " class " << c << " classes " << classes;
                        // Without a matrix the call has to agree to 1e-6 and to give -1 where the
                        // reference returns its refusal value of -1e30; the matrix call above has
                        // to give that value itself.
                        const double stats = scoregene(*w.inst, nullptr, g, useheld ? held.data() : nullptr,
                                                       nullptr, nullptr, 0, marks.data(), -1, nullptr);
                        ASSERT_NEAR(stats, want <= -1e29 ? -1.0 : want, 1e-6 * std::max(1.0, std::fabs(want)));
                    }
                }
            }
        }
    }
}

TEST(MarkerSearch, QuotasOneKindZeroPerGeneAndReducedMatrix) {
    for (uint32_t classes : {2u, 3u, 5u}) {
        cmworld w;
        w.inst->cmparams.marksperclass = 4;
        std::vector<uint32_t> sizes(classes, 4);
        w.setrandom(200, sizes, 10, 5 + classes);
        ASSERT_TRUE(w.inst->prepareclassmarker(nullptr));
        // The search cuts its matrix down to the marker columns, as the check of nbrcols below
        // shows, so it is given an assigned copy and not the instance's own matrix.
        cmdtatype m;
        ASSERT_TRUE(m.assign(*w.inst->instcmdta));
        std::vector<markertype> mk;
        const uint32_t n = markersearch(*w.inst, m, nullptr, nullptr, w.inst->sampleclass.data(), classes, mk);
        ASSERT_GT(n, 0u);
        ASSERT_EQ(m.nbrcols, n);
        std::vector<uint32_t> perclass(classes, 0);
        std::map<uint32_t, int> kindzero;
        for (uint32_t k = 0; k < n; ++k) {
            EXPECT_EQ(uint32_t(m.cols[k]), mk[k].gene);
            if (k) {
                EXPECT_FALSE(markerless(mk[k], mk[k - 1]));
            }
            if (mk[k].couple) {
                EXPECT_GT(classes, 3u) << "couples only above three classes";
                continue;
            }
            // Couples were passed over above, so the bound of 4 per class covers the other
            // markers.
            ++perclass[mk[k].cls];
            EXPECT_GE(mk[k].score, 0.0);
        }
        for (uint32_t c = 0; c < classes; ++c) EXPECT_LE(perclass[c], 4u);
        // Up to three classes the reference search makes no two-class markers, so a gene can't
        // appear twice. Above that, one pair may give its gene to both classes.
        if (classes <= 3) {
            for (uint32_t k = 1; k < n; ++k) EXPECT_NE(mk[k].gene, mk[k - 1].gene);
        }
    }
}

// Class 0 is the winner throughout and class 1 the runner-up. 3 against 1 gives 2 / 4 and -1
// against -3 gives -2 / -4, both 0.5; a winner at 0 facing a positive total gives 0.
TEST(Vote, ContrastCases) {
    struct row {
        double a, b, want;
    } rows[] = {{3, 1, 0.5}, {3, 0, 1.0}, {3, -2, 1.0}, {0, 2, 0.0}, {-1, -3, 0.5}};
    for (const row& r : rows) {
        const double t[2] = {r.a, r.b};
        int32_t runner = -2;
        EXPECT_DOUBLE_EQ(votecontrast(t, 2, 0, &runner), r.want) << r.a << " " << r.b;
        EXPECT_EQ(runner, 1);
    }
}

TEST(Vote, SideDecisionsAndAlternatives) {
    cmworld w;
    w.setdata({{1, 2}}, {"A|a", "B|b"});
    w.inst->nbrclasses = 2;
    // A marker of class 0 whose in group sits at 10 and out group at 0.
    markertype m;
    m.gene = 0;
    m.cls = 0;
    m.score = 2.0;
    m.presentin = m.presentout = 4;
    m.sumin = 40;
    // Has to fit the sum and mean: 404 / 4 - 10 * 10 = 1. In the reference the sample is added to
    // these raw sums, so the means alone would not do.
    m.sqin = 4 * 101;  // variance 1
    m.sumout = 0;
    m.sqout = 4;  // variance 1
    m.meanin = 10;
    m.meanout = 0;
    m.varin = m.varout = 1;
    m.scalein = m.scaleout = std::sqrt(2 * M_PI);
    double t[2];
    // Far beyond the in mean: distance 0, the in side wins.
    float x = 1000.0f;
    // Joined to the in group, 1000 moves its mean to 1040 / 5 = 208 and still lies beyond it.
    EXPECT_EQ(votegene(*w.inst, &m, 1, nullptr, -1, -1, -1, t, 2, &x), 0);
    EXPECT_EQ(t[0], 2.0);
    // Joined to the out group, -3 moves its mean to -0.6 and lies beyond it, so the distance is 0.
    // The in side is then measured from its plain mean, 13 deviations away, and loses.
    x = -3.0f;
    EXPECT_EQ(votegene(*w.inst, &m, 1, nullptr, -1, -1, -1, t, 2, &x), 1);
    EXPECT_EQ(t[1], 2.0);
    // A missing value gives no vote: undecided.
    x = kv_missing;
    EXPECT_EQ(votegene(*w.inst, &m, 1, nullptr, -1, -1, -1, t, 2, &x), -1);
    // Two markers of two classes both for: equal totals, class 0 wins and
    // the alternatives are logged.
    markertype m2 = m;
    // The same statistics for class 1, so both markers vote for their own class with 2.
    m2.cls = 1;
    markertype both[2] = {m, m2};
    x = 1000.0f;
    EXPECT_EQ(votegene(*w.inst, both, 2, nullptr, -1, -1, -1, t, 2, &x), 0);
    EXPECT_TRUE(w.host.printed("2 alternatives:\n"));
}

TEST(Vote, ATieOfThePrimedSidesKeepsTheInSide) {
    // In group at 5, out group at -5, both of variance 1 and 4 members:
    // a sample at 0 gives both primed sides the same density.  The in side
    // keeps its primed density and the out side falls back to its plain
    // one, 5 deviations away: the in side wins, in both forms of the vote.
    cmworld w;
    w.setdata({{1, 2}}, {"A|a", "B|b"});
    w.inst->nbrclasses = 2;
    markertype m;
    m.gene = 0;
    m.cls = 0;
    m.score = 2.0;
    m.presentin = m.presentout = 4;
    m.sumin = 20;
    m.sumout = -20;
    // 104 / 4 - 25 = 1 for both groups. With the sample at 0 joined, the means become 4 and -4 and
    // both variances 104 / 5 - 16 = 4.8, hence the tie.
    m.sqin = m.sqout = 4 * 26;
    m.meanin = 5;
    m.meanout = -5;
    m.varin = m.varout = 1;
    m.scalein = m.scaleout = std::sqrt(2 * M_PI);
    // The matrix form only asks that a reduced matrix be there; the value
    // is the sample's at the marker's column.
    cmdtatype reduced;
    for (const bool matrixform : {false, true}) {
        SCOPED_TRACE(matrixform ? "matrix form" : "gene form");
        // Starts at -1, so the 0 expected for class 1 shows that the vote clears its totals.
        double t[2] = {-1, -1};
        float x = 0.0f;
        const int32_t won = matrixform ? votematrix(*w.inst, &reduced, &m, 1, -1, -1, nullptr, -1, -1, -1, t, 2, &x)
                                       : votegene(*w.inst, &m, 1, nullptr, -1, -1, -1, t, 2, &x);
        EXPECT_EQ(won, 0);
        EXPECT_EQ(t[0], 2.0);
        EXPECT_EQ(t[1], 0.0);
    }
}

TEST(Knn, ExactNeighbourAndMismatch) {
    // Samples 0 and 1 point the same way (distance 0), sample 2 is at a
    // right angle.
    cmworld w2;
    cmdtatype m;
    w2.setdata({{1, 1, -1}, {0, 0, 0}}, {"A|a", "A|b", "B|c"});
    // setdata fills just the original readings, while loaddata reads markerdata, so that is
    // allocated and filled by hand.
    for (uint32_t g = 0; g < 2; ++g) curmatrix.objdata[g]->markerdata = allocvalues(3);
    curmatrix.objdata[0]->markerdata[0] = 1;
    curmatrix.objdata[1]->markerdata[0] = 1;
    curmatrix.objdata[0]->markerdata[1] = 2;  // same direction as sample 0
    curmatrix.objdata[1]->markerdata[1] = 2;
    curmatrix.objdata[0]->markerdata[2] = -1;
    curmatrix.objdata[1]->markerdata[2] = 1;
    ASSERT_TRUE(m.loaddata(2, 3));
    const int32_t classes[] = {0, 0, 1};
    double wts[2];
    // Both classes get one vote, so the weight decides: 1e10 for the neighbour at distance 0
    // against 1 / 1.41 for sample 2.
    EXPECT_EQ(knnclassify(*w2.inst, m, wts, nullptr, classes, 2, 0, 2), 0);
    EXPECT_EQ(wts[0], 1e10);
    EXPECT_NEAR(wts[1], 1.0 / std::sqrt(2.0), 1e-12);
    // The last argument is 3 while the matrix has 2 columns: the mismatch is logged and no class
    // comes back.
    EXPECT_EQ(knnclassify(*w2.inst, m, wts, nullptr, classes, 2, 0, 3), -1);
    EXPECT_TRUE(w2.host.printed("Data size mismatch: 3 -> 2\n", 0xFF));
}

TEST(CrossValidation, EdgeCasesAndSeparatedClasses) {
    cmworld w;
    w.setrandom(120, {6, 6}, 30, 3);
    ASSERT_TRUE(w.inst->prepareclassmarker(nullptr));
    std::vector<uint8_t> one(12, 0);
    one[0] = 1;
    EXPECT_EQ(crossvalidation(*w.inst, 0, nullptr, 0, nullptr, nullptr, nullptr, false, one.data(), false, nullptr,
                              nullptr, 0),
              0.0);
    EXPECT_EQ(w.host.messages.back(), "Can't cross-validate on less than 2 samples.");
    std::vector<int32_t> single(12, 0);
    EXPECT_EQ(crossvalidation(*w.inst, 0, nullptr, 0, nullptr, nullptr, nullptr, false, nullptr, false, nullptr,
                              single.data(), 1),
              0.0);
    EXPECT_EQ(w.host.messages.back(), "Can't cross-validate on a single class.");

    for (bool knn : {false, true}) {
        w.inst->cmparams.knn = knn;
        std::vector<int32_t> predicted(12, -5);
        std::vector<double> conf(12, -1);
        std::vector<uint8_t> right(12, 9);
        const double precision = crossvalidation(*w.inst, 1, nullptr, 0, nullptr, predicted.data(), conf.data(),
                                                 false, nullptr, false, right.data(), nullptr, 0);
        // Thirty strongly shifted genes per class: every sample right.
        double sum = 0.0;
        for (uint32_t s = 0; s < 12; ++s) {
            EXPECT_EQ(predicted[s], w.inst->sampleclass[s]) << "sample " << s << " knn " << knn;
            EXPECT_EQ(right[s], 1);
            sum += conf[s];
        }
        if (!knn) {
            // With no wrong sample, the precision is the mean confidence plus the count of 12.
            EXPECT_NEAR(precision, sum / 12 + 12, 1e-12);
        } else {
            EXPECT_EQ(precision, 12.0);
        }
    }
}

// A sample the mask leaves out: with the markers made anew for every
// sample it is not classified at all and counts as right; otherwise it is
// classified like the others and the log says so.
TEST(CrossValidation, AMaskedSampleCountsAsRightOnlyWhenMarkersAreRecreated) {
    for (const uint8_t recreate : {1, 0}) {
        SCOPED_TRACE(recreate ? "markers recreated" : "markers kept");
        cmworld w;
        w.setrandom(120, {6, 6}, 30, 3);
        ASSERT_TRUE(w.inst->prepareclassmarker(nullptr));
        w.inst->cmparams.recreatemarkers = recreate;
        std::vector<uint8_t> mask(12, 1);
        mask[3] = 0;
        std::vector<int32_t> predicted(12, -5);
        std::vector<uint8_t> right(12, 9);
        crossvalidation(*w.inst, 0, nullptr, 0, nullptr, predicted.data(), nullptr, false, mask.data(), false,
                        right.data(), nullptr, 0);
        for (uint32_t s = 0; s < 12; ++s) {
            if (s == 3) continue;
            EXPECT_EQ(predicted[s], w.inst->sampleclass[s]) << "sample " << s;
            EXPECT_EQ(right[s], 1) << "sample " << s;
        }
        const std::string masked = "Masked " + curmatrix.expnames[3] + " classified as 0.\n";
        if (recreate) {
            // Still the start value: the sample was never classified, yet its entry in `right` is
            // set.
            EXPECT_EQ(predicted[3], -5);
            EXPECT_EQ(right[3], 1);
            EXPECT_FALSE(w.host.printed(masked));
        } else {
            EXPECT_EQ(predicted[3], 0);
            EXPECT_EQ(right[3], 1);
            EXPECT_TRUE(w.host.printed(masked, 0x7F007F));
        }
    }
}

TEST(Zm3Params, EntryMessagesAndFileRows) {
    cmworld w;
    // A null `want` means the entry is accepted. The first two rows differ in `unchecked` alone,
    // which lets a value below the minimum through.
    struct row {
        uint32_t code;
        const char* text;
        bool unchecked;
        const char* want;
    } rows[] = {
        {30, "0", false, "Minimum is 1."},      {30, "0", true, nullptr},
        {30, "200001", false, "Maximum is 200000."}, {31, "200001", false, "Maximum is 200000."},
        {32, "5", false, nullptr},              {33, "true", false, "Must start with Y,y,N or n."},
        {35, "yes", false, nullptr},            {37, "101", false, "Must be between 0 and 100."},
        {37, "50", false, nullptr},             {25, "abc", false, nullptr},
    };
    for (const row& r : rows) {
        const char* got = w.inst->cmentryinput(r.code, r.text, r.unchecked);
        if (r.want)
            EXPECT_STREQ(got, r.want) << r.code << " " << r.text;
        else
            EXPECT_EQ(got, nullptr) << r.code << " " << r.text;
    }
    EXPECT_EQ(w.inst->cmparams.multiclass, 1);
    w.inst->cmparams.logtransform = 1;
    // A floor of 0 is expected to come out as 1e-05 in the text below.
    w.inst->cmparams.valfloor = 0.0f;
    char buffer[8192];
    char* cursor = buffer;
    ASSERT_TRUE(w.inst->paramstotext(&cursor, buffer + sizeof buffer));
    // paramstotext moves the cursor to the end of what it wrote, which bounds the string.
    const std::string text(buffer, cursor);
    // rfind from position 0 can match there and nowhere else, so this tests how the text starts.
    EXPECT_EQ(text.rfind(";Type of data analysis\nPARanalysistype ClassMarker\n", 0), 0u);
    EXPECT_NE(text.find(";Reading floor\nPARvalfloor 1e-05\n"), std::string::npos);
    EXPECT_NE(text.find(";Log CM values\nPARlogfirstZM3 Yes\n"), std::string::npos);
    EXPECT_NE(text.find(";Max markers per class\nPARzm3marksperclass 0\n"), std::string::npos);
    EXPECT_NE(text.find(";k-NN classification\nPARzm3dokNNclassif No\n"), std::string::npos);
}

}  // namespace
