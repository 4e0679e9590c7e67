// Brute-force reference computations of the class-marker analysis, written
// apart from the engine: the signal-to-noise score, the marker search (score
// everything, sort, walk the quotas), the marker vote, k-NN, the contrast
// and a whole leave-one-out.  Doubles and plain loops throughout; the tests
// compare the engine against these.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/data/gene_matrix.h"

namespace zm_cm_oracle {

// Returned by score when a column can't be judged. Being negative, it fails the candidate test in
// search. It is compared exactly before a sign is turned, or it would become the top score of
// 1e30.
constexpr double fail = -1e30;
const double root2pi = std::sqrt(2.0 * M_PI);

// Values as sample x gene (or sample x column) rows.
using table = std::vector<std::vector<float>>;

// Present counts, sums, sums of squares, means and variances of the in and out groups. score fills
// this by position, so the field order has to match its brace list. The raw sums are kept beside
// the means because side adds a value to them.
struct groupstats {
    uint32_t pin = 0, pout = 0;
    double sin = 0, sout = 0, qin = 0, qout = 0;
    double min = 0, mout = 0, vin = 0, vout = 0;
};

// The signed score of one column for a partition (marks per class: 1 in,
// 0 out, else left out), with the held-out value x (missing: none).  With
// negatives allowed the value keeps its sign: the caller takes the
// magnitude.  `st` receives the group statistics.
inline double score(const table& rows, uint32_t col, const std::vector<int32_t>& cls,
                    const std::vector<uint8_t>& marks, const std::vector<uint8_t>& mask, double x, bool allownegs,
                    groupstats* st = nullptr) {
    double s[2] = {0, 0}, q[2] = {0, 0};
    uint32_t n[2] = {0, 0}, p[2] = {0, 0};
    for (size_t k = 0; k < rows.size(); ++k) {
        if (cls[k] < 0 || (!mask.empty() && !mask[k])) continue;
        const uint8_t g = marks[size_t(cls[k])];
        if (g > 1) continue;
        const int side = g == 1 ? 0 : 1;
        ++n[side];
        const float v = rows[k][col];
        if (v == kv_missing) continue;
        s[side] += v;
        q[side] += double(v) * v;
        ++p[side];
    }
    // At least half of each group must have a value: with 5 members, 2 present fail (4 < 5) and 3
    // pass. An empty group fails too, before its mean would divide by zero. `st` is left as it was
    // on this return.
    if (!p[0] || !p[1] || 2 * p[0] < n[0] || 2 * p[1] < n[1]) return fail;
    const double mi = s[0] / p[0], mo = s[1] / p[1];
    const double vi = q[0] / p[0] - mi * mi, vo = q[1] / p[1] - mo * mo;
    if (st) *st = {p[0], p[1], s[0], s[1], q[0], q[1], mi, mo, vi, vo};
    // Comes after `st` is written, so a flat group still hands back its statistics. The floor
    // keeps the divisors below above zero.
    if (vi < 1e-20 || vo < 1e-20) return fail;
    if (x == kv_missing) return (mi - mo) / (std::sqrt(vi) + std::sqrt(vo));
    // The held-out value is tried in both groups: w1 has it joined to the in group, w2 to the out
    // group, each against the other group without it. Values 1 and 3 joined by 2 give mean 6 / 3 =
    // 2 and variance 14 / 3 - 4 = 0.67.
    const double mi2 = (s[0] + x) / (p[0] + 1), vi2 = (q[0] + x * x) / (p[0] + 1) - mi2 * mi2;
    const double mo2 = (s[1] + x) / (p[1] + 1), vo2 = (q[1] + x * x) / (p[1] + 1) - mo2 * mo2;
    const double w1 = (mi2 - mo) / (std::sqrt(vi2) + std::sqrt(vo));
    const double w2 = (mi - mo2) / (std::sqrt(vi) + std::sqrt(vo2));
    if (allownegs) return std::fabs(w2) > std::fabs(w1) ? w2 : w1;
    return w2 > w1 ? w2 : w1;
}

// perclass and percouple are quotas of search; min2ord is the cut on two-class markers, off at 0.
// multiclass acts in search above three classes, in vote from three.
struct settings {
    uint32_t perclass = 20, percouple = 1, min2ord = 0;
    bool allownegs = false, multiclass = true;
};

// Three shapes share this type. With cls2 at -1 the in group is cls alone; with cls2 set and
// couple false it is both classes together; with couple true cls stands against cls2 and other
// classes take no part. search stores the score as a magnitude and notes a turned sign in
// `negative`.
struct marker {
    uint32_t gene = 0;
    int32_t cls = -1, cls2 = -1;
    bool couple = false, negative = false;
    double score = 0;
    groupstats st;
    bool hasclass(int32_t c) const { return c == cls || (!couple && c == cls2); }
};

// Rebuilds the partition a marker was scored with. For n = 4, cls 1 and cls2 3 a couple gives
// {255, 1, 255, 0} and a two-class marker {0, 1, 0, 1}.
inline std::vector<uint8_t> marksof(const marker& m, uint32_t n) {
    std::vector<uint8_t> marks(n, m.couple ? 255 : 0);
    marks[size_t(m.cls)] = 1;
    if (m.cls2 >= 0) marks[size_t(m.cls2)] = m.couple ? 0 : 1;
    return marks;
}

// The marker search over the full matrix (column = gene): every candidate
// scored, sorted by score then gene, class, second class, kind, the quotas
// walked; the markers in gene order with their statistics recomputed.
inline std::vector<marker> search(const table& rows, const std::vector<uint8_t>& valid,
                                  const std::vector<int32_t>& cls, uint32_t n, const std::vector<uint8_t>& mask,
                                  const std::vector<float>& held, const settings& p) {
    struct cand {
        double s;
        uint32_t g;
        int32_t c, d, kind;
        bool neg;
    };
    const bool multi = n > 3 && p.multiclass;
    std::vector<bool> present(n, false);
    for (int32_t c : cls)
        if (c >= 0) present[size_t(c)] = true;
    std::vector<cand> all;
    auto add = [&](uint32_t g, int32_t c, int32_t d, int32_t kind, std::vector<uint8_t> marks, bool strict) {
        const double x = held.empty() ? kv_missing : held[g];
        double s = score(rows, g, cls, marks, mask, x, p.allownegs);
        bool neg = false;
        if (s != fail && s < 0 && p.allownegs) {
            neg = true;
            s = -s;
        }
        if (strict ? s > 0 : s >= 0) all.push_back({s, g, c, d, kind, neg});
    };
    for (uint32_t g = 0; g < valid.size(); ++g) {
        if (!valid[g]) continue;
        for (uint32_t c = 0; c < n; ++c) {
            if (!present[c]) continue;
            std::vector<uint8_t> marks(n, 0);
            marks[c] = 1;
            add(g, int32_t(c), -1, 0, marks, false);
            if (!multi) continue;
            for (uint32_t d = c + 1; d < n; ++d) {
                if (!present[d]) continue;
                marks.assign(n, 0);
                marks[c] = marks[d] = 1;
                add(g, int32_t(c), int32_t(d), 0, marks, true);
            }
        }
        if (!multi) continue;
        // A couple is scored once, with the lower class as the in side; the couple walk further
        // down derives the opposite direction from the same candidate.
        for (uint32_t c = 0; c < n; ++c)
            for (uint32_t d = c + 1; d < n; ++d) {
                if (!present[c] || !present[d]) continue;
                std::vector<uint8_t> marks(n, 255);
                marks[c] = 1;
                marks[d] = 0;
                add(g, int32_t(c), int32_t(d), 1, marks, true);
            }
    }
    // The keys after the score give ties a fixed order, so the quota walk has one possible
    // outcome. With d = -1 a single class comes before its pairs.
    std::stable_sort(all.begin(), all.end(), [](const cand& a, const cand& b) {
        if (a.s != b.s) return a.s > b.s;
        if (a.g != b.g) return a.g < b.g;
        if (a.c != b.c) return a.c < b.c;
        if (a.d != b.d) return a.d < b.d;
        return a.kind < b.kind;
    });
    std::vector<marker> out;
    std::vector<uint32_t> quota(n, p.perclass);
    // `used` lets a gene through once in this walk; `owner` marks genes that became single-class
    // markers, which the couple walk passes over.
    std::vector<bool> used(valid.size(), false), owner(valid.size(), false);
    auto open = [&] { return std::any_of(quota.begin(), quota.end(), [](uint32_t q) { return q > 0; }); };
    for (const cand& k : all) {
        if (!open()) break;
        if (k.kind != 0 || used[k.g]) continue;
        // A pair serves both of its classes. With quota left for both it gives two markers with
        // cls and cls2 swapped; with quota left for d alone, just the one led by d.
        const bool first = quota[size_t(k.c)] > 0, second = k.d >= 0 && quota[size_t(k.d)] > 0;
        if (!first && !second) continue;
        used[k.g] = true;
        if (first) {
            out.push_back({k.g, k.c, k.d, false, k.neg, k.s, {}});
            if (k.d < 0) owner[k.g] = true;
            --quota[size_t(k.c)];
        }
        if (second) {
            out.push_back({k.g, k.d, k.c, false, k.neg, k.s, {}});
            --quota[size_t(k.d)];
        }
    }
    // Drops two-class markers whose ordered pair (cls, cls2) occurs fewer than min2ord times. The
    // counts come from the uncut list and include the marker itself, so 1 drops nothing. Quotas
    // freed here are not filled again.
    if (p.min2ord) {
        std::vector<marker> kept;
        for (const marker& m : out) {
            uint32_t same = 0;
            for (const marker& o : out) same += o.cls2 >= 0 && o.cls == m.cls && o.cls2 == m.cls2;
            if (m.cls2 < 0 || same >= p.min2ord) kept.push_back(m);
        }
        out = kept;
    }
    if (multi) {
        // Indexed by ordered pair: with n = 4, class 1 against 3 is entry 7 and 3 against 1 is
        // entry 13. A pair gets a quota if it still has a two-class marker, so this must follow
        // the cut above.
        std::vector<uint32_t> cq(size_t(n) * n, 0);
        for (const marker& m : out)
            if (m.cls2 >= 0) cq[size_t(m.cls) * n + size_t(m.cls2)] = p.percouple;
        for (const cand& k : all) {
            if (std::all_of(cq.begin(), cq.end(), [](uint32_t q) { return q == 0; })) break;
            if (k.kind != 1 || owner[k.g]) continue;
            if (cq[size_t(k.c) * n + size_t(k.d)]) {
                out.push_back({k.g, k.c, k.d, true, k.neg, k.s, {}});
                --cq[size_t(k.c) * n + size_t(k.d)];
            }
            if (cq[size_t(k.d) * n + size_t(k.c)]) {
                out.push_back({k.g, k.d, k.c, true, !k.neg, k.s, {}});
                --cq[size_t(k.d) * n + size_t(k.c)];
            }
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const marker& a, const marker& b) {
        if (a.gene != b.gene) return a.gene < b.gene;
        if (a.cls != b.cls) return a.cls < b.cls;
        if (a.cls2 != b.cls2) return a.cls2 < b.cls2;
        return a.couple < b.couple;
    });
    for (marker& m : out) {
        const double x = held.empty() ? kv_missing : held[m.gene];
        double s = score(rows, m.gene, cls, marksof(m, n), mask, x, p.allownegs, &m.st);
        m.negative = false;
        if (s != fail && s < 0 && p.allownegs) {
            m.negative = true;
            s = -s;
        }
        // A swapped couple can score below zero even when negatives aren't allowed, and vote skips
        // negative scores, so the sign is turned here. Without allownegs a held-out value can also
        // change the size: trials of 3 and 2 give 3, the swapped ones are -2 and -3, of which -2
        // is higher, so the swapped marker ends at 2.
        if (m.couple && s < 0) {
            m.negative = true;
            s = -s;
        }
        m.score = s;
    }
    return out;
}

// The log Gaussian density of x in a group of mean m, variance v, with the
// one-sided distance toward the other group's mean o.
inline double logdensity(double x, double m, double o, double v, bool onesided) {
    // A value beyond m on the side away from o counts as lying on m: with m = 10 and o = 0, x =
    // 1000 has distance 0. At variance 1, distance 0 gives -0.92 and distance 5 gives -13.42. The
    // variance must be above zero.
    double d = x - m;
    if (onesided && ((m > o && x > m) || (m < o && x < m))) d = 0;
    return -0.5 * d * d / v - std::log(std::sqrt(v) * root2pi);
}

// +1 the marker's in side wins for x, -1 the out side, 0 neither.
inline int side(const marker& m, double x, bool matrixform) {
    const groupstats& g = m.st;
    const double mi2 = (g.sin + x) / (g.pin + 1), vi2 = (g.qin + x * x) / (g.pin + 1) - mi2 * mi2;
    const double mo2 = (g.sout + x) / (g.pout + 1), vo2 = (g.qout + x * x) / (g.pout + 1) - mo2 * mo2;
    double in, out;
    if (matrixform) {
        in = logdensity(x, mi2, g.mout, vi2, true);
        out = logdensity(x, mo2, g.min, vo2, true);
        // The side with the higher density, the in side on a tie, keeps the value computed with x
        // joined to its group. The other side is computed again from its statistics without x.
        if (in >= out)
            out = logdensity(x, g.mout, mi2, g.vout, true);
        else
            in = logdensity(x, g.min, mo2, g.vin, true);
    } else {
        in = logdensity(x, mi2, mo2, vi2, true);
        // The gene form measures toward the other group's mean with x joined, and its fallback is
        // two-sided, so the 0 passed as the other mean has no effect.
        out = logdensity(x, mo2, mi2, vo2, true);
        if (in >= out)
            out = logdensity(x, g.mout, 0, g.vout, false);
        else
            in = logdensity(x, g.min, 0, g.vin, false);
    }
    return in > out ? 1 : in < out ? -1 : 0;
}

// The first class with the highest total, -1 when that total is 0.
inline int32_t winner(const std::vector<double>& t) {
    int32_t w = 0;
    for (size_t c = 1; c < t.size(); ++c)
        if (t[c] > t[size_t(w)]) w = int32_t(c);
    return t[size_t(w)] == 0 ? -1 : w;
}

// The matrix-form vote with `x[k]` the sample's value for marker k; a
// couple sub-vote of c against d when d >= 0.  Weights (for, against) per
// marker go to `wf`, `wa` when given (after the multi-class division).
inline int32_t vote(const std::vector<marker>& mk, const std::vector<float>& x, uint32_t n, bool multiclass,
                    std::vector<double>& t, int32_t c = -1, int32_t d = -1, std::vector<double>* wf = nullptr,
                    std::vector<double>* wa = nullptr) {
    const bool sub = d >= 0;
    auto considered = [&](const marker& m) { return sub ? m.couple && m.cls == c && m.cls2 == d : !m.couple; };
    // False in a sub-vote, so the recursion ends after one level.
    const bool refine = multiclass && n >= 3 && !sub;
    std::vector<double> divide(mk.size(), 1.0);
    std::vector<int32_t> subwin(mk.size(), -1);
    if (refine)
        for (size_t k = 0; k < mk.size(); ++k) {
            if (mk[k].couple) continue;
            // A single-class marker stands in as (cls, cls), a pair no two-class marker has, so it
            // is grouped with the single ones of its class. The count includes the marker itself
            // and is never zero: three markers of one pair with score 6 weigh 2 each.
            const int32_t second = mk[k].cls2 >= 0 ? mk[k].cls2 : mk[k].cls;
            double same = 0;
            for (const marker& o : mk) same += !o.couple && o.cls == mk[k].cls && (o.cls2 >= 0 ? o.cls2 : o.cls) == second;
            divide[k] = same;
            if (mk[k].cls2 >= 0) {
                std::vector<double> st(n, 0.0);
                // The couples of cls against cls2 settle which class of the pair gets this
                // marker's vote. The result stays -1 on a tie or without such couples.
                subwin[k] = vote(mk, x, n, multiclass, st, mk[k].cls, mk[k].cls2);
            }
        }
    // Classes that lead at least one considered marker. Outside couples, votes against a marker go
    // to these classes and no others.
    std::vector<bool> part(n, false);
    for (const marker& m : mk)
        if (considered(m)) part[size_t(m.cls)] = true;
    t.assign(n, 0.0);
    if (wf) wf->assign(mk.size(), 0.0);
    if (wa) wa->assign(mk.size(), 0.0);
    for (size_t k = 0; k < mk.size(); ++k) {
        const marker& m = mk[k];
        if (!considered(m) || m.score < 0 || x[k] == kv_missing) continue;
        const int sd = side(m, x[k], true);
        const double f = (sd > 0 ? m.score : 0) / divide[k], a = (sd < 0 ? m.score : 0) / divide[k];
        if (wf) (*wf)[k] = f;
        if (wa) (*wa)[k] = a;
        if (m.couple) {
            t[size_t(m.cls)] += f;
            t[size_t(m.cls2)] += a;
        } else if (m.cls2 < 0) {
            for (uint32_t e = 0; e < n; ++e) t[e] += int32_t(e) == m.cls ? f : part[e] ? a : 0;
        } else if (f > a) {
            if (subwin[k] >= 0) {
                t[size_t(subwin[k])] += f;
            } else {
                t[size_t(m.cls)] += f;
                t[size_t(m.cls2)] += f;
            }
        } else if (a > f) {
            for (uint32_t e = 0; e < n; ++e)
                if (part[e] && int32_t(e) != m.cls && int32_t(e) != m.cls2) t[e] += a;
        }
    }
    if (sub) return t[size_t(c)] > t[size_t(d)] ? c : t[size_t(c)] < t[size_t(d)] ? d : -1;
    return winner(t);
}

// The gene-form vote with `x[g]` the sample's value for gene g.
inline int32_t votegenes(const std::vector<marker>& mk, const std::vector<float>& x, uint32_t n,
                         std::vector<double>& t) {
    // Unlike vote this has no division by group size, no sub-votes and no test that a class has
    // markers: a vote against goes to every class outside the marker. A cls2 of -1 matches no
    // class.
    t.assign(n, 0.0);
    for (const marker& m : mk) {
        const float v = x[m.gene];
        if (m.score < 0 || v == kv_missing) continue;
        const int sd = side(m, v, false);
        for (uint32_t e = 0; e < n; ++e) {
            const bool mine = int32_t(e) == m.cls || int32_t(e) == m.cls2;
            if (mine && sd > 0) t[e] += m.score;
            if (!mine && sd < 0) t[e] += m.score;
        }
    }
    return winner(t);
}

// Five nearest neighbours of row s among the rows that pass the mask and
// have a class: both rows scaled to length 1 over their common present
// columns; weights 1/d (1e10 below 1e-10).
inline int32_t knn(const table& rows, uint32_t s, const std::vector<uint8_t>& mask, const std::vector<int32_t>& cls,
                   uint32_t n, std::vector<double>& w) {
    std::vector<std::pair<double, uint32_t>> near;
    for (uint32_t o = 0; o < rows.size(); ++o) {
        if (o == s || !mask[o] || cls[o] < 0) continue;
        double la = 0, lb = 0;
        std::vector<size_t> common;
        for (size_t c = 0; c < rows[s].size(); ++c)
            if (rows[s][c] != kv_missing && rows[o][c] != kv_missing) {
                common.push_back(c);
                la += double(rows[s][c]) * rows[s][c];
                lb += double(rows[o][c]) * rows[o][c];
            }
        // Rows that share no column with s, or have length 0 there, have no direction to compare.
        if (common.empty() || la == 0 || lb == 0) continue;
        double d = 0;
        for (size_t c : common) d += std::pow(rows[s][c] / std::sqrt(la) - rows[o][c] / std::sqrt(lb), 2);
        near.push_back({std::sqrt(d), o});
    }
    // `w` is left as it was on this return, so the caller must test the result before reading it.
    if (near.empty()) return -1;
    std::stable_sort(near.begin(), near.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<uint32_t> votes(n, 0);
    w.assign(n, 0.0);
    for (size_t k = 0; k < near.size() && k < 5; ++k) {
        const size_t c = size_t(cls[near[k].second]);
        ++votes[c];
        w[c] += near[k].first < 1e-10 ? 1e10 : 1.0 / near[k].first;
    }
    // Votes count first, weight breaks equal votes, and the lower class stays on a full tie. Votes
    // 2, 2, 1 with weights 3, 5, 9 give class 1.
    uint32_t best = 0;
    for (uint32_t c = 1; c < n; ++c)
        if (votes[c] > votes[best] || (votes[c] == votes[best] && w[c] > w[best])) best = c;
    return int32_t(best);
}

// w must be a class index, since t[w] is read without a test. The rival is the highest total among
// the other classes: 3 against 1 gives 2 / 4 = 0.5.
inline double contrast(const std::vector<double>& t, int32_t w) {
    double b = -3.4028234663852886e38;
    bool any = false;
    for (size_t c = 0; c < t.size(); ++c)
        if (int32_t(c) != w && (!any || t[c] > b)) {
            b = t[c];
            any = true;
        }
    const double a = t[size_t(w)];
    if (a > 0 && b > 0) return (a - b) / (a + b);
    if (a > 0) return 1;
    if (b >= 0) return 0;
    // Reached with a at zero or less and b below zero: -1 against -3 gives -2 / -4 = 0.5.
    return (b - a) / (b + a);
}

// An undecided sample keeps predicted -1, confidence 0 and right 0. wf and wa stay empty with
// k-NN.
struct loo {
    std::vector<int32_t> predicted;
    std::vector<double> confidence;
    std::vector<uint8_t> right;
    double precision = 0;
    std::vector<std::vector<marker>> markers;  // per left-out sample
    std::vector<std::vector<double>> wf, wa;   // vote weights per marker
};

// A whole leave-one-out with markers made anew for every sample (mode 0):
// rows sample x gene of analysis values.
inline loo leaveoneout(const table& rows, const std::vector<uint8_t>& valid, const std::vector<int32_t>& cls,
                       uint32_t n, const settings& p, bool useknn) {
    const uint32_t m = uint32_t(rows.size());
    loo r;
    r.predicted.assign(m, -1);
    r.confidence.assign(m, 0);
    r.right.assign(m, 0);
    r.markers.resize(m);
    r.wf.resize(m);
    r.wa.resize(m);
    uint32_t ok = 0;
    double rightsum = 0, wrongsum = 0;
    for (uint32_t s = 0; s < m; ++s) {
        std::vector<uint8_t> mask(m, 1);
        mask[s] = 0;
        // knn gets the classes with s blanked, while search gets the full list, leaves s out
        // through the mask and takes its row as the held-out values.
        std::vector<int32_t> lo = cls;
        lo[s] = -1;
        const std::vector<marker> mk = search(rows, valid, cls, n, mask, rows[s], p);
        r.markers[s] = mk;
        std::vector<double> t;
        int32_t w;
        if (useknn) {
            table reduced(m, std::vector<float>(mk.size()));
            for (uint32_t o = 0; o < m; ++o)
                for (size_t k = 0; k < mk.size(); ++k) reduced[o][k] = rows[o][mk[k].gene];
            w = knn(reduced, s, mask, lo, n, t);
        } else {
            std::vector<float> x(mk.size());
            for (size_t k = 0; k < mk.size(); ++k) x[k] = rows[s][mk[k].gene];
            w = vote(mk, x, n, p.multiclass, t, -1, -1, &r.wf[s], &r.wa[s]);
        }
        r.predicted[s] = w;
        if (w < 0) continue;
        const double conf = contrast(t, w);
        r.confidence[s] = conf;
        r.right[s] = w == cls[s];
        ok += r.right[s];
        if (!useknn) (r.right[s] ? rightsum : wrongsum) += conf;
    }
    // The count of right samples plus their mean confidence, less that of the rest. With 12
    // samples, 10 right summing to 8 and 2 wrong summing to 0.6, this gives 0.8 + 10 - 0.3 = 10.5.
    // Undecided samples add no confidence but do count in m - ok. With none right the precision
    // stays 0.
    if (ok) r.precision = rightsum / ok + ok - (ok < m ? wrongsum / (m - ok) : 0.0);
    return r;
}

}  // namespace zm_cm_oracle
