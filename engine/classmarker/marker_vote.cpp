// Vote, k-NN, contrast and re-classification (marker_vote.h).
#include "engine/classmarker/marker_vote.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/classmarker/cross_validation.h"
#include "engine/classmarker/zm3instance.h"
#include "engine/core/messages.h"
#include "engine/data/gene_matrix.h"

namespace {

// 0 beyond the group mean m on the side away from the other group's mean o.
double onesided(double x, double m, double o) {
    if ((m > o && x > m) || (m < o && x < m)) return 0.0;
    return x - m;
}

// Log of a normal density, for which `scale` must already be the standard deviation times
// `inst.sqrt2pi`. Working in logs keeps a value far from the mean comparable where the density
// itself would underflow to 0.
double logdensity(double d, double variance, double scale) { return -0.5 * d * d / variance - std::log(scale); }

// Mean, variance and density scale of both groups of a marker, each computed as if the value being
// voted on belonged to that group.
struct primed {
    double meanin, varin, scalein, meanout, varout, scaleout;
};

// Adds x to the stored sums of each group without changing the marker. For a group holding 2 and 4
// (sum 6, squares 20, count 2) and x = 6, the mean becomes 12 / 3 = 4 and the variance 56 / 3 - 16
// = 2.67. The added member also keeps the divisor above 0 for an empty group. Clamping at 0 keeps
// the square root from turning a variance that rounding pushed just below 0 into NaN.
primed withmember(const zm3instance& inst, const markertype& m, double x) {
    primed p;
    p.meanin = (m.sumin + x) / (m.presentin + 1);
    p.varin = (m.sqin + x * x) / (m.presentin + 1) - p.meanin * p.meanin;
    p.scalein = std::sqrt(std::max(p.varin, 0.0)) * inst.sqrt2pi;
    p.meanout = (m.sumout + x) / (m.presentout + 1);
    p.varout = (m.sqout + x * x) / (m.presentout + 1) - p.meanout * p.meanout;
    p.scaleout = std::sqrt(std::max(p.varout, 0.0)) * inst.sqrt2pi;
    return p;
}

// +1 the in side wins, -1 the out side, 0 neither.
int sidematrix(const zm3instance& inst, const markertype& m, double x) {
    // Two rounds. The first compares the groups with x counted in both. The group that leads keeps
    // x, and the other is measured again on its own statistics without x. The second comparison
    // decides, so it can overturn the first.
    const primed p = withmember(inst, m, x);
    double in = logdensity(onesided(x, p.meanin, m.meanout), p.varin, p.scalein);
    double out = logdensity(onesided(x, p.meanout, m.meanin), p.varout, p.scaleout);
    if (in >= out)
        out = logdensity(onesided(x, m.meanout, p.meanin), m.varout, m.scaleout);
    else
        in = logdensity(onesided(x, m.meanin, p.meanout), m.varin, m.scalein);
    return in > out ? 1 : in < out ? -1 : 0;
}

// The same two rounds as sidematrix, with two differences: the first round takes both primed means
// as the opposite mean, and the second measures the plain distance to the mean, so a value beyond
// the losing group's mean still counts as far from it.
int sidegene(const zm3instance& inst, const markertype& m, double x) {
    const primed p = withmember(inst, m, x);
    double f = logdensity(onesided(x, p.meanin, p.meanout), p.varin, p.scalein);
    double e = logdensity(onesided(x, p.meanout, p.meanin), p.varout, p.scaleout);
    if (f >= e)
        e = logdensity(x - m.meanout, m.varout, m.scaleout);
    else
        f = logdensity(x - m.meanin, m.varin, m.scalein);
    return f > e ? 1 : f < e ? -1 : 0;
}

// The vote weights of a marker for x: none for an excluded, negative-score
// or missing case.
bool weights(const zm3instance& inst, const markertype& m, float x, bool matrixform, double& wfor, double& wagainst) {
    // False means the marker is skipped altogether. True with both weights 0 means neither side
    // won, and such a marker still reaches evaluate(). At most one of the two weights is nonzero,
    // and it equals the score.
    wfor = wagainst = 0.0;
    if (m.excluded || m.score < 0.0 || ismissing(x)) return false;
    const int side = matrixform ? sidematrix(inst, m, x) : sidegene(inst, m, x);
    if (side > 0) wfor = m.score;
    if (side < 0) wagainst = m.score;
    return true;
}

// The bookkeeping of one marker in evaluation mode.
void evaluate(markertype& m, double wfor, double wagainst, int32_t sample, int32_t predicted, int32_t trueclass) {
    // A negative sample index pools the weights over calls: the weight on the true class's side
    // goes to rightweight, the weight on the predicted class's side to predictedweight. Either
    // class may be negative to leave its part out.
    if (sample < 0) {
        if (trueclass >= 0) {
            if (m.hasclass(trueclass)) {
                if (wfor > wagainst) ++m.hits;
                m.rightweight += wfor;
            } else {
                if (wfor < wagainst) ++m.hits;
                m.rightweight += wagainst;
            }
        }
        if (predicted >= 0) m.predictedweight += m.hasclass(predicted) ? wfor : wagainst;
        return;
    }
    const bool mine = m.hasclass(trueclass);
    // Per-sample form: weights are stored under the sample's index and `predicted` is not used.
    // Only rightw's size is tested, so wrongw must be at least as long. A sample beyond it still
    // counts as a hit.
    if (size_t(sample) < m.rightw.size()) {
        m.rightw[sample] = float(mine ? wfor : wagainst);
        m.wrongw[sample] = float(mine ? wagainst : wfor);
    }
    if (mine ? wfor > wagainst : wfor < wagainst) ++m.hits;
}

// The first class with the highest total; alternatives are logged.  -1
// when nothing was voted.
int32_t winnerof(const std::vector<double>& t) {
    if (t.empty()) return -1;
    uint32_t w = 0, ties = 0;
    for (uint32_t c = 1; c < t.size(); ++c) {
        // The strict comparison keeps the lowest class among equals, and a new maximum voids the
        // ties counted so far. Totals 2, 5, 5 give class 1 with one tie, logged as 2 alternatives.
        if (t[c] > t[w]) {
            w = c;
            ties = 0;
        } else if (t[c] == t[w]) {
            ++ties;
        }
    }
    // Tested before the ties are logged, so a vote in which nobody scored returns quietly instead
    // of listing every class as an alternative.
    if (t[w] == 0.0) return -1;
    if (ties) {
        txtprintf(0, "%u alternatives:\n", ties + 1);
        for (double v : t) txtprintf(0, " %f", v);
        txtprintf(0, "\n");
    }
    return int32_t(w);
}

}  // namespace

int32_t votematrix(zm3instance& inst, cmdtatype* matrix, markertype* markers, uint32_t count, int32_t coupleclass,
                   int32_t couplefirst, const int32_t* classes, int32_t sample, int32_t predicted, int32_t trueclass,
                   double* totals, int32_t nbrclasses, const float* values) {
    if (!matrix)
        return votegene(inst, markers, count, classes, sample, predicted, trueclass, totals, nbrclasses, values);
    const uint32_t n = nbrclasses < 0 ? inst.nbrclasses : uint32_t(nbrclasses);
    if (n > kv_maxvoteclasses) {
        txtprintf(0xFF, "Too many classes in vote (%u>%u).\n", n, kv_maxvoteclasses);
        return -1;
    }
    // A class in `coupleclass` turns the call into a sub-vote between `couplefirst` and that
    // class, in which only couple markers of exactly this ordered pair take part. Otherwise couple
    // markers are left out.
    const bool subvote = coupleclass >= 0;
    const bool evaluation = predicted >= 0 || trueclass >= 0;
    auto considered = [&](const markertype& m) {
        if (!subvote) return m.couple == 0;
        return m.couple != 0 && m.cls == couplefirst && m.cls2 == coupleclass;
    };
    // 3. Multi-class refinement: couple sub-votes decide two-class markers,
    // and each couple's markers share one weight.
    std::vector<uint32_t> couplecount;
    std::vector<int32_t> subresult;
    // Requiring `!subvote` ends the recursion after one level, since the calls made below are
    // sub-votes.
    const bool refine = inst.cmparams.multiclass && n >= 3 && !subvote;
    if (refine) {
        couplecount.assign(size_t(n) * n, 0);
        subresult.assign(size_t(n) * n, -2);
        for (uint32_t k = 0; k < count; ++k) {
            const markertype& m = markers[k];
            if (m.couple || m.cls < 0 || uint32_t(m.cls) >= n) continue;
            // One-class markers are counted on the diagonal, two-class markers at their pair. With
            // n = 3, a marker of class 1 alone uses slot 4 and one of classes 0 and 2 uses slot 2.
            const int32_t d = m.cls2 >= 0 ? m.cls2 : m.cls;
            if (uint32_t(d) < n) ++couplecount[size_t(m.cls) * n + d];
        }
        for (uint32_t k = 0; k < count; ++k) {
            const markertype& m = markers[k];
            if (m.couple || m.cls2 < 0 || uint32_t(m.cls) >= n || uint32_t(m.cls2) >= n) continue;
            int32_t& r = subresult[size_t(m.cls) * n + m.cls2];
            // -2 marks a pair not voted on yet, so each pair is settled once however many markers
            // share it. The sub-vote itself returns one of the two classes, or -1 if undecided.
            // Passing -1 for both predicted and true class keeps it out of evaluation mode, so it
            // leaves the markers' statistics alone.
            if (r == -2)
                r = votematrix(inst, matrix, markers, count, m.cls2, m.cls, classes, -1, -1, -1, nullptr,
                               int32_t(n), values);
        }
    }
    // 4.
    std::vector<uint8_t> takespart(n, 0);
    // Marks the classes that are the first class of some considered marker. Only these can receive
    // out-group weight below; a class that occurs solely as a second class gets none.
    for (uint32_t k = 0; k < count; ++k)
        if (considered(markers[k]) && markers[k].cls >= 0 && uint32_t(markers[k].cls) < n) takespart[markers[k].cls] = 1;
    // 5.
    std::vector<double> t(n, 0.0);
    for (uint32_t k = 0; k < count; ++k) {
        markertype& m = markers[k];
        if (!considered(m) || m.cls < 0 || uint32_t(m.cls) >= n || (m.cls2 >= 0 && uint32_t(m.cls2) >= n)) continue;
        double wfor, wagainst;
        // Values are indexed by marker position here, matching the reduced matrix, whereas
        // votegene indexes them by gene.
        if (!weights(inst, m, values[k], true, wfor, wagainst)) continue;
        // Three markers of one pair, each with score 1.5, contribute 0.5 apiece, so a pair with
        // many markers does not outweigh one with few. The division precedes evaluation, which
        // therefore records the shared weights.
        if (refine) {
            const uint32_t c = couplecount[size_t(m.cls) * n + (m.cls2 >= 0 ? m.cls2 : m.cls)];
            if (c) {
                wfor /= c;
                wagainst /= c;
            }
        }
        if (evaluation) {
            evaluate(m, wfor, wagainst, sample, predicted, trueclass);
            continue;
        }
        // A couple marker separates just two classes, so its out-group weight goes to the second
        // class alone.
        if (m.couple) {
            t[m.cls] += wfor;
            t[m.cls2] += wagainst;
        } else if (m.cls2 < 0) {
            t[m.cls] += wfor;
            for (uint32_t c = 0; c < n; ++c)
                if (takespart[c] && int32_t(c) != m.cls) t[c] += wagainst;
        } else if (wfor > wagainst) {
            // An in-group win says only that the sample is in one of two classes. A decided
            // sub-vote gives the whole weight to its winner; without one, both classes receive it
            // in full.
            const int32_t r = refine ? subresult[size_t(m.cls) * n + m.cls2] : -1;
            if (r >= 0) {
                t[r] += wfor;
            } else {
                t[m.cls] += wfor;
                t[m.cls2] += wfor;
            }
        } else if (wagainst > wfor) {
            for (uint32_t c = 0; c < n; ++c)
                if (takespart[c] && int32_t(c) != m.cls && int32_t(c) != m.cls2) t[c] += wagainst;
        }
    }
    // In evaluation mode the result is the updated markers: -1 is no failed vote, and `totals`
    // stays unwritten.
    if (evaluation) return -1;
    if (totals) std::copy(t.begin(), t.end(), totals);
    // A tie, including one without any votes, yields -1, which sends the caller back to crediting
    // both classes.
    if (subvote) {
        const double a = t[couplefirst], b = t[coupleclass];
        return a > b ? couplefirst : a < b ? coupleclass : -1;
    }
    return winnerof(t);
}

// Votes on full gene rows, without couples or refinement. Each class of the marker gets the whole
// in-group weight, and each class outside its set the whole out-group weight. With n = 4, a marker
// for classes 0 and 2 and score 1.5 adds 1.5 to 0 and 2 if the in side wins, and 1.5 to 1 and 3 if
// the out side wins.
int32_t votegene(zm3instance& inst, markertype* markers, uint32_t count, const int32_t*, int32_t sample,
                 int32_t predicted, int32_t trueclass, double* totals, int32_t nbrclasses, const float* values) {
    const uint32_t n = nbrclasses < 0 ? inst.nbrclasses : uint32_t(nbrclasses);
    if (n > kv_maxvoteclasses) {
        txtprintf(0xFF, "Too many classes (%u>%u) in vote.\n", n, kv_maxvoteclasses);
        return -1;
    }
    const bool evaluation = predicted >= 0 || trueclass >= 0;
    std::vector<double> t(n, 0.0);
    for (uint32_t k = 0; k < count; ++k) {
        markertype& m = markers[k];
        if (m.cls < 0 || uint32_t(m.cls) >= n) continue;
        double wfor, wagainst;
        if (!weights(inst, m, values[m.gene], false, wfor, wagainst)) continue;
        if (evaluation) {
            evaluate(m, wfor, wagainst, sample, predicted, trueclass);
            continue;
        }
        for (int32_t c : {m.cls, m.cls2, m.cls3, m.cls4})
            if (c >= 0 && uint32_t(c) < n) t[c] += wfor;
        if (wagainst != 0.0) {
            for (uint32_t c = 0; c < n; ++c)
                if (!m.hasclass(int32_t(c))) t[c] += wagainst;
        }
    }
    if (evaluation) return -1;
    if (totals) std::copy(t.begin(), t.end(), totals);
    return winnerof(t);
}

// Classifies a sample by its five nearest neighbours. Distances are Euclidean between rows scaled
// to length 1 over the columns present in both, so only the direction of a row matters: (1, 2) and
// (2, 4) are at distance 0, (1, 0) and (0, 2) at 1.41.
int32_t knnclassify(zm3instance&, cmdtatype& matrix, double* weights, const uint8_t* mask, const int32_t* classes,
                    uint32_t nbrclasses, int32_t sample, uint32_t markercount) {
    if (markercount != matrix.nbrcols) {
        txtprintf(0xFF, "Data size mismatch: %u -> %u\n", markercount, matrix.nbrcols);
        return -1;
    }
    if (sample < 0 || uint32_t(sample) >= matrix.nbrsamples) return -1;
    const float* a = matrix.rows[sample];
    const uint32_t cols = matrix.nbrcols;
    struct neighbour {
        double d;
        uint32_t s;
    };
    std::vector<neighbour> near;
    for (uint32_t s = 0; s < matrix.nbrsamples; ++s) {
        // The sample must not be its own neighbour, as its distance of 0 would dominate the vote.
        // The class test on the next line keeps the indexing of `votes` and `w` in range.
        if (int32_t(s) == sample || (mask && !mask[s])) continue;
        if (classes[s] < 0 || uint32_t(classes[s]) >= nbrclasses) continue;
        const float* b = matrix.rows[s];
        double la = 0.0, lb = 0.0;
        uint32_t common = 0;
        // The lengths are taken anew for each pair, because the set of common columns changes with
        // the neighbour's missing values.
        for (uint32_t c = 0; c < cols; ++c)
            if (ispresent(a[c]) && ispresent(b[c])) {
                la += double(a[c]) * a[c];
                lb += double(b[c]) * b[c];
                ++common;
            }
        // Without a common column, or with a row of length 0 over them,
        // the two samples cannot be compared.
        if (!common || la <= 0.0 || lb <= 0.0) continue;
        la = std::sqrt(la);
        lb = std::sqrt(lb);
        double d = 0.0;
        for (uint32_t c = 0; c < cols; ++c)
            if (ispresent(a[c]) && ispresent(b[c])) {
                const double e = a[c] / la - b[c] / lb;
                d += e * e;
            }
        near.push_back({std::sqrt(d), s});
    }
    if (near.empty()) return -1;
    // Ordering equal distances by sample index makes the choice of the five repeatable, which
    // std::sort alone does not promise.
    std::sort(near.begin(), near.end(),
              [](const neighbour& x, const neighbour& y) { return x.d != y.d ? x.d < y.d : x.s < y.s; });
    std::vector<uint32_t> votes(nbrclasses, 0);
    std::vector<double> w(nbrclasses, 0.0);
    for (size_t k = 0; k < near.size() && k < 5; ++k) {
        const int32_t c = classes[near[k].s];
        ++votes[c];
        // Closer neighbours weigh more, 2 at distance 0.5; the fixed weight for nearly identical
        // rows avoids dividing by 0.
        w[c] += near[k].d < 1e-10 ? 1e10 : 1.0 / near[k].d;
    }
    // The neighbour count decides and the weight only breaks ties, then the lower class. Three
    // neighbours at 0.5 (weight 6) beat two at 0.1 (weight 20), so the class returned need not
    // have the largest entry in `weights`.
    uint32_t best = 0;
    for (uint32_t c = 1; c < nbrclasses; ++c)
        if (votes[c] > votes[best] || (votes[c] == votes[best] && w[c] > w[best])) best = c;
    if (weights) std::copy(w.begin(), w.end(), weights);
    return int32_t(best);
}

// Relative lead of the winner over the best other class: totals 6 and 2 give 4 / 8 = 0.5. `winner`
// must be a valid class, so a vote result of -1 has to be caught before the call. The runner-up is
// -1 if there is no other class.
double votecontrast(const double* totals, uint32_t nbrclasses, int32_t winner, int32_t* runnerup) {
    int32_t r = -1;
    for (uint32_t c = 0; c < nbrclasses; ++c)
        if (int32_t(c) != winner && (r < 0 || totals[c] > totals[r])) r = int32_t(c);
    if (runnerup) *runnerup = r;
    const double a = totals[winner];
    const double b = r >= 0 ? totals[r] : -double(FLT_MAX);
    if (a > 0.0 && b > 0.0) return (a - b) / (a + b);
    if (a > 0.0) return 1.0;
    if (b >= 0.0) return 0.0;
    // Reached with a at most 0 and b below 0. The swapped difference over a negative sum stays
    // positive for a leading winner: -1 against -3 gives -2 / -4 = 0.5.
    return (b - a) / (b + a);
}

double reclassify(zm3instance& inst, markertype* markers, uint32_t count, bool crossvalidate, bool verbose,
                  uint8_t* results, const int32_t* classes) {
    // With null markers the passed count is ignored and replaced by the instance's own.
    if (!markers) {
        markers = inst.markers.data();
        count = uint32_t(inst.markers.size());
    }
    if (!classes) classes = inst.sampleclass.data();
    const uint32_t m = curmatrix.nbrmeasures;
    // The class count follows from the highest class in use, so samples with a negative class do
    // not raise it, and without any classified sample it is 0.
    int32_t top = -1;
    for (uint32_t s = 0; s < m; ++s) top = std::max(top, classes[s]);
    const uint32_t n = uint32_t(top + 1);
    if (crossvalidate)
        return crossvalidation(inst, 2, markers, count, nullptr, nullptr, nullptr, false, nullptr, verbose, results,
                               classes, n);
    if (verbose) txtprintf(0, "ClassMarker (re-)classification:\n");
    if (!inst.instcmdta) return 0.0;
    uint32_t correct = 0;
    double shares = 0.0;
    std::vector<double> t(n, 0.0);
    auto classname = [&](int32_t c) {
        return c >= 0 && uint32_t(c) < inst.classlist.size() ? inst.classlist[c].name.c_str() : "?";
    };
    for (uint32_t s = 0; s < m; ++s) {
        const char* name = s < curmatrix.expnames.size() ? curmatrix.expnames[s].c_str() : "";
        // Both classes are passed as -1 to get a real vote rather than evaluation, and the
        // sample's whole gene row is given because votegene looks values up by gene.
        const int32_t w = votegene(inst, markers, count, classes, -1, -1, -1, t.data(), int32_t(n),
                                   inst.instcmdta->rows[s]);
        if (w < 0) {
            txtprintf(0xFF, "%s: cannot classify.\n", name);
            if (results) results[s] = 0;
            continue;
        }
        if (w == classes[s]) {
            ++correct;
            if (results) results[s] = 1;
            // Adds the sum of squared vote shares, a measure of how one-sided the vote was: totals
            // 3 and 1 give 0.5625 + 0.0625 = 0.625, a unanimous vote gives 1.
            double sum = 0.0;
            for (double v : t) sum += v;
            if (sum > 1e-10)
                for (double v : t) shares += (v / sum) * (v / sum);
            if (verbose) txtprintf(0x007F00, "%s: %s -> %s\n", name, classname(classes[s]), classname(w));
        } else {
            if (results) results[s] = 0;
            if (verbose) txtprintf(0x7F007F, "%s: %s -> %s\n", name, classname(classes[s]), classname(w));
        }
    }
    // The whole part counts correct samples, and the fraction ranks results with equal counts.
    // Eight of ten correct at 0.625 each give 8 + 5 / 10 = 8.5. Every correct sample adds at most
    // 1 / m, so the fraction cannot outweigh one more correct sample.
    const double result = correct + (m ? shares / m : 0.0);
    if (verbose) txtprintf(0, "Re-classification accuracy: %u/%u (%g).\n", correct, m, result);
    return result;
}
