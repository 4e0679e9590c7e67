#include "engine/clustering/nearest_line_scan.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/core/help_board.h"

namespace {

const float unreached = std::numeric_limits<float>::infinity();
constexpr int32_t none = -1;     // no further line has an entry below +infinity
constexpr int32_t unknown = -2;  // the second line is not known
// Genes per block of the incremental merge.
constexpr uint32_t kv_scanblock = 256;

// Four entries side by side: the width every x86-64 processor has.
typedef float four __attribute__((vector_size(4 * sizeof(float))));
typedef int32_t fourint __attribute__((vector_size(4 * sizeof(int32_t))));

// Whether entry (d, p) comes before entry (v, q): smaller, or equal and
// earlier in group order.  Only entries below +infinity are ranked; the
// slot (+infinity, none) comes after all of them.
inline bool before(float d, int32_t p, float v, int32_t q) { return d < v || (d == v && p < q); }

// Entry d of line p joins the two first lines r of a gene, as the next line
// in group order: a strict "smaller" keeps the first of equal entries in
// front, for both ranks.
inline void takeinorder(nearestlinescan::ranked& r, float d, int32_t p) {
    if (d < r.best) {
        r.second = r.best;
        r.secondat = r.at;
        r.best = d;
        r.at = p;
    } else if (d < r.second) {
        r.second = d;
        r.secondat = p;
    }
}

}  // namespace

template <bool withsecond>
void nearestlinescan::fullscan(const float* const* lines, uint32_t k, uint32_t n) {
    // Each gene's answers are its own: chunks of genes are shared with idle
    // slave threads.
    forgeneranges(n, 256, 8 * uint64_t(n) * k,
                  [&](uint32_t from, uint32_t to) { fullscanrange<withsecond>(lines, k, from, to); });
}

template <bool withsecond>
void nearestlinescan::fullscanrange(const float* const* lines, uint32_t k, uint32_t from, uint32_t to) {
    // Eight genes at a time, in two vectors of four, without a branch per
    // entry.  A strict "smaller" keeps the first line of equal entries in
    // front, for both ranks.
    uint32_t o0 = from;
    for (; o0 + 8 <= to; o0 += 8) {
        four b[2], s[2];
        fourint at[2], sat[2];
        for (int h = 0; h < 2; ++h) {
            b[h] = s[h] = four{} + unreached;
            at[h] = sat[h] = fourint{} + none;
        }
        for (uint32_t p = 0; p < k; ++p) {
            const fourint here = fourint{} + int32_t(p);
            for (int h = 0; h < 2; ++h) {
                four d;
                std::memcpy(&d, lines[p] + o0 + 4 * h, sizeof d);
                const fourint first = d < b[h];
                if (withsecond) {
                    const fourint second = d < s[h];
                    s[h] = first ? b[h] : (second ? d : s[h]);
                    sat[h] = first ? at[h] : (second ? here : sat[h]);
                }
                b[h] = first ? d : b[h];
                at[h] = first ? here : at[h];
            }
        }
        for (int h = 0; h < 2; ++h) {
            std::memcpy(&firstvalue[o0 + 4 * h], &b[h], sizeof b[h]);
            std::memcpy(&firstat[o0 + 4 * h], &at[h], sizeof at[h]);
            if (!withsecond) continue;
            std::memcpy(&secondvalue[o0 + 4 * h], &s[h], sizeof s[h]);
            std::memcpy(&secondat[o0 + 4 * h], &sat[h], sizeof sat[h]);
        }
    }
    for (uint32_t o = o0; o < to; ++o) {
        ranked r = {unreached, none, unreached, none};
        for (uint32_t p = 0; p < k; ++p) takeinorder(r, lines[p][o], int32_t(p));
        if (withsecond) {
            store(o, r);
        } else {
            firstvalue[o] = r.best;
            firstat[o] = r.at;
        }
    }
}

// Gene o of the incremental merge: the changed lines' entries into what the
// unchanged ones kept.  False when nothing is known of the unchanged lines'
// order there: the gene then needs every line.
bool nearestlinescan::mergegene(const float* const* lines, uint32_t o) {
    const uint32_t* cp = changed.data();
    const uint32_t nchanged = uint32_t(changed.size());
    const uint8_t* moved = ischanged.data();
    const ranked r = load(o);
    // The kept entries on unchanged lines are the first ones of those
    // lines, in order; a `none` after them says there are no more.
    float u[2];
    int32_t uat[2];
    int kn = 0;
    bool complete = false;
    if (r.at == none) {
        complete = true;
    } else {
        if (!moved[r.at]) {
            u[kn] = r.best;
            uat[kn++] = r.at;
        }
        if (r.secondat == none) {
            complete = true;
        } else if (r.secondat != unknown && !moved[r.secondat]) {
            u[kn] = r.second;
            uat[kn++] = r.secondat;
        }
    }
    if (kn == 0 && !complete) return false;
    ranked t = {unreached, none, unreached, none};
    if (kn > 0) t.best = u[0], t.at = uat[0];
    if (kn > 1) t.second = u[1], t.secondat = uat[1];
    for (uint32_t j = 0; j < nchanged; ++j) {
        const int32_t p = int32_t(cp[j]);
        const float d = lines[p][o];
        if (!(d < unreached)) continue;
        if (before(d, p, t.best, t.at)) {
            t.second = t.best;
            t.secondat = t.at;
            t.best = d;
            t.at = p;
        } else if (before(d, p, t.second, t.secondat)) {
            t.second = d;
            t.secondat = p;
        }
    }
    // An unchanged line not kept comes after the last kept one: the second
    // is certain only when it is not after that one.
    if (!complete && kn == 1 && t.secondat != uat[0]) t.secondat = unknown;
    store(o, t);
    return true;
}

// Genes [from, to) of the incremental merge; the genes that need every line
// go to `pending`.  The entries compared.
uint64_t nearestlinescan::mergerange(const float* const* lines, uint32_t from, uint32_t to,
                                     std::vector<uint32_t>& pending) {
    const uint32_t* cp = changed.data();
    const uint32_t nchanged = uint32_t(changed.size());
    const uint8_t* moved = ischanged.data();
    pending.clear();
    uint64_t work = 0;
    // Four genes at a time, without a branch per entry, as `mergegene`
    // takes them one by one (the same comparisons, so the same answers
    // bit for bit).  A lane's answer is stored whatever it is; a gene that
    // needs every line is scanned again after the merge, which overwrites
    // it.
    const four unreachedfour = four{} + unreached;
    const fourint nonefour = fourint{} + none;
    uint32_t o0 = from;
    for (; o0 + 4 <= to; o0 += 4) {
        four rb, rs;
        fourint ra, rsa;
        std::memcpy(&rb, &firstvalue[o0], sizeof rb);
        std::memcpy(&ra, &firstat[o0], sizeof ra);
        std::memcpy(&rs, &secondvalue[o0], sizeof rs);
        std::memcpy(&rsa, &secondat[o0], sizeof rsa);
        // Whether each kept position's line is unchanged (a lane without a
        // line there reads as changed).
        fourint keepfirst, secondstays;
        for (int i = 0; i < 4; ++i) {
            keepfirst[i] = ra[i] >= 0 && !moved[ra[i]] ? -1 : 0;
            secondstays[i] = rsa[i] >= 0 && !moved[rsa[i]] ? -1 : 0;
        }
        const fourint firstnone = ra == none;
        const fourint keepsecond = ~firstnone & secondstays;
        const fourint complete = firstnone | (rsa == none);
        // The kept entries, the first kept one in front.
        four tb = keepfirst ? rb : (keepsecond ? rs : unreachedfour);
        fourint ta = keepfirst ? ra : (keepsecond ? rsa : nonefour);
        const fourint both = keepfirst & keepsecond;
        four ts = both ? rs : unreachedfour;
        fourint tsa = both ? rsa : nonefour;
        const fourint firstkept = ta;
        for (uint32_t j = 0; j < nchanged; ++j) {
            const int32_t p = int32_t(cp[j]);
            const fourint here = fourint{} + p;
            four d;
            std::memcpy(&d, lines[p] + o0, sizeof d);
            const fourint valid = d < unreachedfour;
            const fourint first = valid & ((d < tb) | ((d == tb) & (here < ta)));
            const fourint second = valid & ~first & ((d < ts) | ((d == ts) & (here < tsa)));
            ts = first ? tb : (second ? d : ts);
            tsa = first ? ta : (second ? here : tsa);
            tb = first ? d : tb;
            ta = first ? here : ta;
        }
        const fourint one = (keepfirst | keepsecond) & ~both;
        tsa = (~complete & one & (tsa != firstkept)) ? fourint{} + unknown : tsa;
        std::memcpy(&firstvalue[o0], &tb, sizeof tb);
        std::memcpy(&firstat[o0], &ta, sizeof ta);
        std::memcpy(&secondvalue[o0], &ts, sizeof ts);
        std::memcpy(&secondat[o0], &tsa, sizeof tsa);
        const fourint needsall = ~(keepfirst | keepsecond | complete);
        if (!(needsall[0] | needsall[1] | needsall[2] | needsall[3])) {
            work += 4 * uint64_t(nchanged);
            continue;
        }
        for (int i = 0; i < 4; ++i) {
            if (needsall[i]) {
                pending.push_back(o0 + uint32_t(i));
            } else {
                work += nchanged;
            }
        }
    }
    for (uint32_t o = o0; o < to; ++o) {
        if (mergegene(lines, o)) {
            work += nchanged;
        } else {
            pending.push_back(o);
        }
    }
    return work;
}

void nearestlinescan::rescan(const float* const* lines, uint32_t k, const uint32_t* genes, uint32_t count) {
    // Line by line over the genes (at most a block's), so that each line is
    // read as one ascending stream.
    ranked found[kv_scanblock];
    for (uint32_t g = 0; g < count; ++g) found[g] = {unreached, none, unreached, none};
    for (uint32_t p = 0; p < k; ++p) {
        const float* line = lines[p];
        for (uint32_t g = 0; g < count; ++g) takeinorder(found[g], line[genes[g]], int32_t(p));
    }
    for (uint32_t g = 0; g < count; ++g) store(genes[g], found[g]);
}

void nearestlinescan::scan(const float* const* lines, const float* const* centreof, uint32_t k, uint32_t n,
                           uint32_t m, const linescancontext& context) {
    firstvalue.resize(n ? n : 1);
    firstat.resize(n ? n : 1);
    if (!centreof || size_t(k) * n * sizeof(float) < keepfrom) {
        // Lines that no centre fixes, or lines small enough to stay in the
        // processor's cache, where one branchless pass over all of them
        // costs less than keeping the answers.
        fullscan<false>(lines, k, n);
        compared = uint64_t(n) * k;
        kept = false;
        return;
    }
    secondvalue.resize(n ? n : 1);
    secondat.resize(n ? n : 1);
    ischanged.assign(k ? k : 1, 1);
    changed.clear();
    const bool comparable = kept && centreof && keptk == k && keptn == n && keptm == m && keptcontext == context;
    for (uint32_t p = 0; p < k; ++p) {
        const float* c = centreof ? centreof[p] : nullptr;
        const bool same = comparable && c && centreknown[p] &&
                          std::memcmp(c, centres.data() + size_t(p) * m, sizeof(float) * m) == 0;
        if (same) {
            ischanged[p] = 0;
        } else {
            changed.push_back(p);
        }
    }

    // A scan over every line streams them once; when most lines changed
    // that is cheaper than the gene-by-gene merge.
    const uint32_t nchanged = uint32_t(changed.size());
    if (!comparable || 2 * nchanged > k) {
        fullscan<true>(lines, k, n);
        compared = uint64_t(n) * k;
    } else if (nchanged > 0) {
        // Each gene's answers are its own: blocks of genes are shared with
        // idle slave threads, each block merging its genes and then scanning
        // its pending ones over every line.
        const uint32_t blocks = (n + kv_scanblock - 1) / kv_scanblock;
        if (pendingof.size() < blocks) pendingof.resize(blocks);
        workof.assign(blocks, 0);
        // A gene's merge branches on every changed line and its pending
        // genes are read again across all lines: several times a
        // multiply-add per entry.
        forgeneranges(n, kv_scanblock, 16 * uint64_t(n) * nchanged, [&](uint32_t from, uint32_t to) {
            for (uint32_t b0 = from; b0 < to; b0 += kv_scanblock) {
                const uint32_t b = b0 / kv_scanblock;
                std::vector<uint32_t>& pending = pendingof[b];
                workof[b] = mergerange(lines, b0, std::min(to, b0 + kv_scanblock), pending);
                rescan(lines, k, pending.data(), uint32_t(pending.size()));
                workof[b] += uint64_t(pending.size()) * k;
            }
        });
        uint64_t work = 0;
        for (uint32_t b = 0; b < blocks; ++b) work += workof[b];
        compared = work;
    } else {
        compared = 0;
    }

    // The centres the answers now rest on.
    kept = true;
    keptk = k;
    keptn = n;
    keptm = m;
    keptcontext = context;
    centres.resize(size_t(k ? k : 1) * (m ? m : 1));
    centreknown.resize(k ? k : 1);
    for (uint32_t p : changed) {
        const float* c = centreof[p];
        centreknown[p] = c != nullptr;
        if (c) std::memcpy(centres.data() + size_t(p) * m, c, sizeof(float) * m);
    }
}
