// Gene score and marker search (marker_search.h).
#include "engine/classmarker/marker_search.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/classmarker/zm3instance.h"
#include "engine/core/messages.h"
#include "engine/data/gene_matrix.h"

namespace {

constexpr double failscore = -1e30;

// `n` counts all samples of the group and is raised by the caller, while `present` counts those
// with a value. scorefromsums compares the two to decide whether the group is usable.
struct groupsums {
    uint32_t n = 0, present = 0;
    double sum = 0.0, squares = 0.0;
    void add(float v) {
        if (ismissing(v)) return;
        sum += v;
        squares += double(v) * v;
        ++present;
    }
};

// The statistics a candidate's score fills: the fields of a marker that
// scoring writes, without its per-sample arrays (the candidate stage scores
// hundreds of thousands of partitions).
struct scorefields {
    uint32_t presentin = 0, presentout = 0;
    double sumin = 0.0, sumout = 0.0, sqin = 0.0, sqout = 0.0;
    double meanin = 0.0, meanout = 0.0, varin = 0.0, varout = 0.0, scalein = 0.0, scaleout = 0.0;
    uint8_t negative = 0;
};

// The score from the two groups' sums, with the held-out value x (missing
// for none); `T` a marker or `scorefields`.
template <class T>
double scorefromsums(zm3instance& inst, const groupsums& in, const groupsums& out, float x, double fail, T* m) {
    T local;
    if (!m) m = &local;
    auto zero = [&] {
        m->presentin = m->presentout = 0;
        m->sumin = m->sumout = m->sqin = m->sqout = 0.0;
        m->meanin = m->meanout = m->varin = m->varout = m->scalein = m->scaleout = 0.0;
        m->negative = 0;
        return fail;
    };
    // At least half of each group must have a value: 3 of 5 pass since 6 is not below 5, 2 of 5
    // fail since 4 is. The test for none is needed as well, because an empty group would pass the
    // other one and lead to a division by zero.
    if (in.present == 0 || 2 * in.present < in.n || out.present == 0 || 2 * out.present < out.n) return zero();
    m->presentin = in.present;
    m->presentout = out.present;
    m->sumin = in.sum;
    m->sumout = out.sum;
    m->sqin = in.squares;
    m->sqout = out.squares;
    m->meanin = in.sum / in.present;
    m->meanout = out.sum / out.present;
    m->varin = in.squares / in.present - m->meanin * m->meanin;
    m->varout = out.squares / out.present - m->meanout * m->meanout;
    m->negative = 0;
    if (m->varin < 1e-20 || m->varout < 1e-20) return fail;
    const double sdin = std::sqrt(m->varin), sdout = std::sqrt(m->varout);
    m->scalein = sdin * inst.sqrt2pi;
    m->scaleout = sdout * inst.sqrt2pi;
    double score;
    if (!inst.heldoutscoring || ismissing(x)) {
        score = (m->meanin - m->meanout) / (sdin + sdout);
    } else {
        // The held-out value is tried on both sides: w1 counts it inside, w2 outside, and the
        // larger wins, by magnitude when negative scores are allowed. With 4, 6 inside, 0, 2
        // outside and x = 8, the inside mean becomes 6 and w1 is 5 / (1.633 + 1), about 1.90; the
        // outside mean becomes 3.33 and w2 is about 0.38, so the score is 1.90.
        const double xd = x;
        const double mi = (in.sum + xd) / (in.present + 1);
        const double vi = (in.squares + xd * xd) / (in.present + 1) - mi * mi;
        // For a tight group the variance is a difference of nearly equal numbers, and rounding can
        // push it just below zero, where sqrt would give NaN.
        const double w1 = (mi - m->meanout) / (std::sqrt(std::max(vi, 0.0)) + sdout);
        const double mo = (out.sum + xd) / (out.present + 1);
        const double vo = (out.squares + xd * xd) / (out.present + 1) - mo * mo;
        const double w2 = (m->meanin - mo) / (sdin + std::sqrt(std::max(vo, 0.0)));
        if (inst.cmparams.allownegs)
            score = std::fabs(w2) > std::fabs(w1) ? w2 : w1;
        else
            score = w2 > w1 ? w2 : w1;
    }
    // With negatives allowed, a gene that is lower inside counts as much as one that is higher:
    // the magnitude is returned and the direction goes to `negative`. Otherwise the score stays
    // below zero and the candidate stage drops it.
    if (score < 0.0 && inst.cmparams.allownegs) {
        m->negative = 1;
        return -score;
    }
    return score;
}

// With kind 0, `cls` stands against all other classes, joined by `cls2` unless that is -1; with
// kind 1, `cls` stands against `cls2` alone. Sixteen bits suffice for a class because markersearch
// refuses more than 511.
struct candidate {
    double score;
    uint32_t gene;
    int16_t cls, cls2;
    uint16_t kind;
    uint8_t negative;
};

// Best score first; equal scores by gene, class, second class, kind, so
// that a marker set never depends on the sort.
bool candidatefirst(const candidate& a, const candidate& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.gene != b.gene) return a.gene < b.gene;
    if (a.cls != b.cls) return a.cls < b.cls;
    if (a.cls2 != b.cls2) return a.cls2 < b.cls2;
    return a.kind < b.kind;
}

}  // namespace

// Gives one mark per class: 1 inside, 0 outside, 255 ignored. For four classes, a marker of class
// 2 gives 0, 0, 1, 0, while a couple of 2 against 0 gives 0, 255, 1, 255. `marks` must have room
// for nbrclasses entries.
void markermarks(const markertype& m, uint32_t nbrclasses, uint8_t* marks) {
    if (m.couple) {
        std::memset(marks, 255, nbrclasses);
        if (m.cls >= 0 && uint32_t(m.cls) < nbrclasses) marks[m.cls] = 1;
        if (m.cls2 >= 0 && uint32_t(m.cls2) < nbrclasses) marks[m.cls2] = 0;
        return;
    }
    for (uint32_t c = 0; c < nbrclasses; ++c) marks[c] = m.hasclass(int32_t(c)) ? 1 : 0;
}

// Sums the inside and outside groups and hands them to scorefromsums. With a matrix it reads the
// gene's working column sample by sample; without one it uses the stored class statistics where
// they still apply. `heldout` is indexed by column in the first case and by gene in the second.
double scoregene(zm3instance& inst, cmdtatype* matrix, uint32_t gene, const float* heldout, const uint8_t* mask,
                 const int32_t* classes, uint32_t nbrclasses, const uint8_t* marks, int32_t position,
                 markertype* out) {
    if (!classes) {
        classes = inst.sampleclass.data();
        nbrclasses = inst.nbrclasses;
    }
    const uint32_t m = curmatrix.nbrmeasures;
    groupsums in, outg;
    float x = kv_missing;
    if (matrix) {
        if (position < 0) {
            if (matrix->modified) txtprintf(0xFF, "Obj search in modified data.\n");
        } else if (uint32_t(position) >= matrix->nbrcols || uint32_t(matrix->cols[position]) != gene) {
            txtprintf(0xFF, "Bad index lookup in data.\n");
            position = -1;
        }
        if (position < 0) position = matrix->findcolumn(gene);
        const float* col = position >= 0 ? matrix->column(gene, position) : nullptr;
        if (!col) return failscore;
        for (uint32_t s = 0; s < matrix->nbrsamples; ++s) {
            const int32_t c = classes[s];
            if (c < 0 || uint32_t(c) >= nbrclasses || (mask && !mask[s])) continue;
            if (marks[c] == 1) {
                ++in.n;
                in.add(col[s]);
            } else if (marks[c] == 0) {
                ++outg.n;
                outg.add(col[s]);
            }
        }
        if (heldout) x = heldout[position];
        return scorefromsums(inst, in, outg, x, failscore, out);
    }
    // Statistics form: whole classes from their statistics records.
    const objdatatype* o = gene < curmatrix.objdata.size() ? curmatrix.objdata[gene] : nullptr;
    if (!o || !o->markerdata) return -1.0;
    // A class may use its stored statistics only if its members here are exactly the instance's
    // and none is masked. Leaving out a sample of class 2 clears whole[2], so that class is summed
    // from its samples below while the others keep their stored sums. A sample moved from class 1
    // to class 3 clears both.
    std::vector<uint8_t> whole(nbrclasses, 1);
    const bool ownclasses = classes == inst.sampleclass.data() && nbrclasses == inst.nbrclasses;
    for (uint32_t s = 0; s < m; ++s) {
        const int32_t mine = s < inst.sampleclass.size() ? inst.sampleclass[s] : -1;
        const int32_t given = classes[s];
        const bool masked = mask && !mask[s];
        if (mine >= 0 && uint32_t(mine) < nbrclasses && (masked || (!ownclasses && given != mine))) whole[mine] = 0;
        if (given >= 0 && uint32_t(given) < nbrclasses && given != mine) whole[given] = 0;
    }
    for (uint32_t c = 0; c < nbrclasses; ++c) {
        if (!whole[c] || c >= inst.nbrclasses || (marks[c] != 0 && marks[c] != 1)) continue;
        const classstat& st = inst.stat(gene, c);
        groupsums& g = marks[c] == 1 ? in : outg;
        g.n += st.samples;
        g.present += st.present;
        g.sum += st.sum;
        g.squares += st.squares;
    }
    // Whole classes are skipped here, as they would otherwise be counted twice.
    for (uint32_t s = 0; s < m; ++s) {
        const int32_t c = classes[s];
        if (c < 0 || uint32_t(c) >= nbrclasses || whole[c] || (mask && !mask[s])) continue;
        if (marks[c] == 1) {
            ++in.n;
            in.add(o->markerdata[s]);
        } else if (marks[c] == 0) {
            ++outg.n;
            outg.add(o->markerdata[s]);
        }
    }
    if (heldout) x = heldout[gene];
    return scorefromsums(inst, in, outg, x, -1.0, out);
}

uint32_t getmarkers(zm3instance&, cmdtatype&, const float*, const uint8_t*, const int32_t*, uint32_t,
                    std::vector<markertype>&) {
    showmsg(-1, "Obsolete GetMarkers.");
    return 0;
}

uint32_t markersearch(zm3instance& inst, cmdtatype& matrix, const float* heldout, const uint8_t* mask,
                      const int32_t* classes, uint32_t nbrclasses, std::vector<markertype>& out) {
    return markersearch(inst, matrix, matrix, heldout, mask, classes, nbrclasses, out);
}

// Scores the genes on the class partitions, picks the best under the quotas, sorts the markers,
// cuts the matrix to their columns and scores each marker again. When the selection leaves no
// marker it returns 0 before `matrix` is touched.
uint32_t markersearch(zm3instance& inst, const cmdtatype& source, cmdtatype& matrix, const float* heldout,
                      const uint8_t* mask, const int32_t* classes, uint32_t nbrclasses, std::vector<markertype>& out) {
    out.clear();
    const cmsettings& p = inst.cmparams;
    // With three classes, a pair against the rest is the remaining class seen from the other side,
    // so pairs bring new partitions only from four classes on.
    const bool multi = nbrclasses > 3 && p.multiclass;
    const uint32_t n = nbrclasses;
    if (n == 0 || n > kv_maxsearchclasses) return 0;
    // 2.
    std::vector<uint8_t> present(n, 0);
    for (uint32_t s = 0; s < source.nbrsamples; ++s)
        if (classes[s] >= 0 && uint32_t(classes[s]) < n) present[classes[s]] = 1;
    // 3. Candidates, gene by gene.
    std::vector<candidate> cands;
    std::vector<uint8_t> marks(n);
    const uint32_t genes = std::min<uint32_t>(inst.nbrobj, uint32_t(curmatrix.objdata.size()));
    // Every partition of a gene is a union of whole classes: the column is
    // summed once per class and each score combines the class sums.
    // Genes go in blocks, summed sample by sample so that each row is read
    // in order.
    constexpr uint32_t block = 256;
    // The record of a gene and class is at (g - g0) * n + class: with 5 classes, gene 258 in the
    // block from 256 and class 3 use entry 13.
    std::vector<groupsums> blocksums(size_t(block) * n);
    std::vector<int32_t> blockpos(block);
    const groupsums* perclass = nullptr;
    float x = kv_missing;
    auto score = [&](uint32_t, int32_t) {
        groupsums in, outg;
        for (uint32_t c = 0; c < n; ++c) {
            groupsums* g = marks[c] == 1 ? &in : marks[c] == 0 ? &outg : nullptr;
            if (!g) continue;
            g->n += perclass[c].n;
            g->present += perclass[c].present;
            g->sum += perclass[c].sum;
            g->squares += perclass[c].squares;
        }
        scorefields m;
        const double s = scorefromsums(inst, in, outg, x, failscore, &m);
        return std::make_pair(s, m.negative);
    };
    for (uint32_t g0 = 0; g0 < genes; g0 += block) {
        const uint32_t g1 = std::min(genes, g0 + block);
        for (uint32_t g = g0; g < g1; ++g) {
            const objdatatype* o = curmatrix.objdata[g];
            blockpos[g - g0] = o && o->filterstatus == 0 ? source.findcolumn(g) : -1;
        }
        std::fill(blocksums.begin(), blocksums.end(), groupsums{});
        for (uint32_t s = 0; s < source.nbrsamples; ++s) {
            const int32_t c = classes[s];
            if (c < 0 || uint32_t(c) >= n || (mask && !mask[s])) continue;
            const float* row = source.rows[s];
            for (uint32_t g = g0; g < g1; ++g) {
                const int32_t pos = blockpos[g - g0];
                if (pos < 0) continue;
                groupsums& gs = blocksums[size_t(g - g0) * n + c];
                ++gs.n;
                gs.add(row[pos]);
            }
        }
        for (uint32_t g = g0; g < g1; ++g) {
            const int32_t pos = blockpos[g - g0];
            if (pos < 0) continue;
            perclass = &blocksums[size_t(g - g0) * n];
            x = heldout ? heldout[pos] : kv_missing;
            for (uint32_t c = 0; c < n; ++c) {
                if (!present[c]) continue;
                std::fill(marks.begin(), marks.end(), 0);
                marks[c] = 1;
                auto [s, neg] = score(g, pos);
                if (s >= 0.0) cands.push_back({s, g, int16_t(c), -1, 0, neg});
                if (!multi) continue;
                for (uint32_t d = c + 1; d < n; ++d) {
                    if (!present[d]) continue;
                    std::fill(marks.begin(), marks.end(), 0);
                    marks[c] = marks[d] = 1;
                    auto [s2, neg2] = score(g, pos);
                    if (s2 > 0.0) cands.push_back({s2, g, int16_t(c), int16_t(d), 0, neg2});
                }
            }
            if (!multi) continue;
            for (uint32_t c = 0; c < n; ++c) {
                if (!present[c]) continue;
                // Only c < d is scored; the couple selection derives the opposite direction from
                // the same candidate.
                for (uint32_t d = c + 1; d < n; ++d) {
                    if (!present[d]) continue;
                    std::fill(marks.begin(), marks.end(), 255);
                    marks[c] = 1;
                    marks[d] = 0;
                    auto [s, neg] = score(g, pos);
                    if (s > 0.0) cands.push_back({s, g, int16_t(c), int16_t(d), 1, neg});
                }
            }
        }
    }
    // 4. The walks below read the candidates from the best on and mostly
    // stop early: the order is made as far as they read, in growing steps
    // (the order is total, so this is the full sort's order).
    auto cmp = [](const candidate& a, const candidate& b) { return candidatefirst(a, b); };
    size_t sorted = 0;
    // Makes the order valid up to index i: the first call sorts 256 candidates, index 256 extends
    // that to 514 and index 514 to 1030, as far as there are so many. nth_element brings the best
    // of the remainder to the front, so sorting that stretch is enough. The sorted part is not
    // moved again, and the couple walk reuses it.
    auto upto = [&](size_t i) {
        if (i < sorted) return;
        const size_t want = std::min(cands.size(), std::max<size_t>(2 * (i + 1), 256));
        if (want < cands.size()) std::nth_element(cands.begin() + sorted, cands.begin() + want, cands.end(), cmp);
        std::sort(cands.begin() + sorted, cands.begin() + want, cmp);
        sorted = want;
    };
    // 5. First selection under the class quotas.
    std::vector<uint32_t> quota(n, p.marksperclass);
    std::vector<uint8_t> used(genes, 0);
    std::vector<int16_t> singleton(genes, -1);
    uint32_t open = n;
    auto addmarker = [&](uint32_t gene, double s, int32_t c, int32_t c2, uint16_t couple, uint8_t neg) {
        markertype m;
        m.gene = gene;
        m.score = s;
        m.cls = c;
        m.cls2 = c2;
        m.couple = couple;
        m.negative = neg;
        out.push_back(std::move(m));
    };
    auto take = [&](int32_t c) {
        if (--quota[c] == 0) --open;
    };
    for (size_t i = 0; i < cands.size(); ++i) {
        upto(i);
        const candidate& k = cands[i];
        if (open == 0 || k.score < 0.0) break;
        if (k.kind != 0 || used[k.gene]) continue;
        const bool first = quota[k.cls] > 0;
        const bool second = k.cls2 >= 0 && quota[k.cls2] > 0;
        // A candidate turned away by full quotas leaves its gene unmarked, so a later candidate of
        // the same gene can still be taken for another class.
        if (!first && !second) continue;
        used[k.gene] = 1;
        if (first) {
            addmarker(k.gene, k.score, k.cls, k.cls2, 0, k.negative);
            if (k.cls2 < 0) singleton[k.gene] = k.cls;
            take(k.cls);
        }
        // A pair candidate can serve both its classes: this marker has them swapped and is charged
        // to the other quota. If only one class has room, only that class's marker is made.
        if (second) {
            addmarker(k.gene, k.score, k.cls2, k.cls, 0, k.negative);
            take(k.cls2);
        }
    }
    // 6. Couples of two-class markers below the minimum go.
    std::vector<uint32_t> couplecount(size_t(n) * n, 0);
    for (const markertype& m : out)
        if (m.cls2 >= 0) ++couplecount[size_t(m.cls) * n + m.cls2];
    if (p.min2ord) {
        std::erase_if(out, [&](const markertype& m) {
            return m.cls2 >= 0 && couplecount[size_t(m.cls) * n + m.cls2] < p.min2ord;
        });
    }
    // 7. Couple markers.
    if (multi) {
        // Couple markers are made only for ordered pairs that still have a two-class marker after
        // the minimum was applied. `left` is the sum of the open quotas and ends the walk at 0.
        std::vector<uint32_t> cq(size_t(n) * n, 0);
        uint64_t left = 0;
        for (const markertype& m : out)
            if (m.cls2 >= 0 && cq[size_t(m.cls) * n + m.cls2] == 0 && p.markspercouple) {
                cq[size_t(m.cls) * n + m.cls2] = p.markspercouple;
                left += p.markspercouple;
            }
        for (size_t i = 0; i < cands.size(); ++i) {
            upto(i);
            const candidate& k = cands[i];
            if (left == 0 || k.score < 0.0) break;
            if (k.kind != 1 || singleton[k.gene] >= 0) continue;
            uint32_t& q1 = cq[size_t(k.cls) * n + k.cls2];
            if (q1) {
                addmarker(k.gene, k.score, k.cls, k.cls2, 1, k.negative);
                --q1;
                --left;
            }
            uint32_t& q2 = cq[size_t(k.cls2) * n + k.cls];
            if (q2) {
                // Swapping the classes turns the difference of the means round, so the flag flips:
                // a gene higher in class 1 than in class 3 is positive for 1 against 3 and
                // negative for 3 against 1.
                addmarker(k.gene, k.score, k.cls2, k.cls, 1, k.negative ? 0 : 1);
                --q2;
                --left;
            }
        }
    }
    if (out.empty()) return 0;
    // 8. Marker order and the reduced matrix (marker k at column k).
    std::sort(out.begin(), out.end(), markerless);
    std::vector<uint32_t> genelist(out.size());
    std::vector<float> reducedheld;
    for (size_t k = 0; k < out.size(); ++k) genelist[k] = out[k].gene;
    // Copied before the matrix is cut down: in the in-place form `source` loses its columns there,
    // and a `heldout` pointing into its rows would dangle.
    if (heldout) {
        reducedheld.resize(out.size());
        for (size_t k = 0; k < out.size(); ++k) {
            const int32_t pos = source.findcolumn(out[k].gene);
            reducedheld[k] = pos >= 0 ? heldout[pos] : kv_missing;
        }
    }
    // A gene with several markers is repeated in the sorted list and gets a column for each, which
    // ties marker k to column k for the steps below.
    if (!matrix.keepcolumnsof(source, genelist.data(), uint32_t(genelist.size()))) {
        out.clear();
        return 0;
    }
    // 9. Votes on normalised data: rows over the markers, then over each
    // couple's markers.
    if (p.normvote) {
        // Since each marker has its own column, one gene can be scaled differently for its couple
        // markers and its other markers. The masks do not overlap, so each pass leaves the earlier
        // results in place.
        std::vector<uint8_t> cmask(out.size(), 0);
        for (size_t k = 0; k < out.size(); ++k) cmask[k] = out[k].couple ? 0 : 1;
        matrix.normalize(cmask.data());
        std::vector<uint8_t> done(size_t(n) * n, 0);
        for (size_t k = 0; k < out.size(); ++k) {
            if (!out[k].couple) continue;
            const size_t key = size_t(out[k].cls) * n + out[k].cls2;
            if (done[key]) continue;
            done[key] = 1;
            for (size_t j = 0; j < out.size(); ++j)
                cmask[j] = out[j].couple && out[j].cls == out[k].cls && out[j].cls2 == out[k].cls2;
            matrix.normalize(cmask.data());
        }
    }
    // 10. Every marker scored on its own partition at its own column.
    for (size_t k = 0; k < out.size(); ++k) {
        markertype& m = out[k];
        markermarks(m, n, marks.data());
        // Passing k selects the marker's own column; a search by gene would find the first of
        // several, which may be scaled differently. This replaces the candidate score and fills
        // the statistics fields, which addmarker left at their defaults.
        m.score = scoregene(inst, &matrix, m.gene, heldout ? reducedheld.data() : nullptr, mask, classes, n,
                            marks.data(), int32_t(k), &m);
        if (m.couple && m.score < 0.0) {
            m.negative = 1;
            m.score = -m.score;
        }
    }
    return uint32_t(out.size());
}
