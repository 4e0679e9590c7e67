// The clustering criterion, the nearest-group records, the gene details of
// the gene lists and the distance helpers every operator uses.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/clustering/chipindi.h"
#include "engine/core/help_board.h"
#include "engine/core/zero_pages.h"
#include "engine/data/chipinstance.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/data_preparation.h"
#include "engine/stats/distance_cache.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/mean_profile.h"
#include "engine/stats/profile_distance.h"
#include "engine/data/run_settings.h"

namespace {

// Without data preparation (tests of the model alone): the used values of
// every gene.  One table serves every individual; it is refilled in place
// at each preparation (same object count: same storage).
std::vector<float*> usedvalues;

}  // namespace

float** chipprofiletable(bool formeans, uint32_t n) {
    // Data preparation's tables when it made them.
    if (float** prepared = formeans ? instwrkdata4mean : instwrkdata) return prepared;
    const uint32_t count = std::min<uint32_t>(n, static_cast<uint32_t>(curmatrix.objdata.size()));
    if (usedvalues.size() != count) usedvalues.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) usedvalues[i] = curmatrix.objdata[i] ? curmatrix.objdata[i]->data : nullptr;
    return usedvalues.empty() ? nullptr : usedvalues.data();
}

// ---- distance helpers ----------------------------------------------------------------

float* chipindi::groupline(uint32_t g) { return cache ? cache->getline(g, this, true) : nullptr; }

float chipindi::groupentry(uint32_t g, uint32_t o) {
    if (cache) {
        if (cache->index && g < cache->nbrobj && cache->index[g]) return cache->index[g][o];
        return cache->objdistance(g, o, this);
    }
    chipinfo* ci = infoof(g);
    if (!ci || !ci->mean.mean || !distprofiles || !distprofiles[o]) return kv_missing;
    float d;
    profiledistance(&d, arcsinevalues && ci->mean.asinmean ? ci->mean.asinmean : ci->mean.mean, distprofiles[o]);
    return d;
}

const float* const* chipindi::collectgrouplines() {
    const uint32_t N = nbrobj, k = groupcount;
    prefetchgrouplines(false);
    // The cache's fallback line serves every group that finds no line of
    // its own and is overwritten by the next, so such a group's entries (and
    // those of a group without any line) are copied out: into lines the
    // cache lends (the memory the groups' own lines take once they have
    // two members), else into the thread's own copies.
    thread_local std::vector<const float*> lines;
    thread_local std::vector<int64_t> copyof;
    thread_local std::vector<float> copies;
    if (cache) cache->returnlent();
    lines.assign(k ? k : 1, nullptr);
    copyof.assign(k ? k : 1, -1);
    uint32_t ncopies = 0;
    for (uint32_t p = 0; p < k; ++p) {
        const uint32_t g = grouporder[p].number;
        const float* line = groupline(g);
        if (line && !(cache && line == cache->defaultline)) {
            lines[p] = line;
            continue;
        }
        if (float* lent = cache ? cache->lendline() : nullptr) {
            if (line)
                std::memcpy(lent, line, sizeof(float) * N);
            else
                for (uint32_t o = 0; o < N; ++o) lent[o] = groupentry(g, o);
            lines[p] = lent;
            continue;
        }
        // Room for every group left at once: no copy is moved again.
        if (ncopies == 0) copies.reserve(size_t(k - p) * N);
        copies.resize(size_t(ncopies + 1) * N);
        float* copy = copies.data() + size_t(ncopies) * N;
        copyof[p] = ncopies++;
        for (uint32_t o = 0; o < N; ++o) copy[o] = line ? line[o] : groupentry(g, o);
    }
    for (uint32_t p = 0; p < k; ++p)
        if (copyof[p] >= 0) lines[p] = copies.data() + size_t(copyof[p]) * N;
    // Copies are wanted mostly at the start, while the groups are single
    // seeds that hold no line: once every group has a line of its own, the
    // thread gives their memory back, which the cache's lines need then.
    if (ncopies == 0 && copies.capacity() != 0) std::vector<float>().swap(copies);
    return lines.data();
}

const float* const* chipindi::groupcentres() {
    thread_local std::vector<const float*> centres;
    centres.assign(groupcount ? groupcount : 1, nullptr);
    for (uint32_t p = 0; p < groupcount; ++p) {
        const chipinfo* ci = infoof(grouporder[p].number);
        if (ci) centres[p] = arcsinevalues ? ci->mean.asinmean : ci->mean.mean;
    }
    return centres.data();
}

linescancontext chipindi::linecontext() const {
    linescancontext context;
    context.profiles = distprofiles;
    context.generation = profileregistrations();
    context.flags = uint32_t(curmatrix.unitnormactive) | uint32_t(arccosmode) << 8 | uint32_t(completedata) << 16 |
                    uint32_t(arcsinevalues) << 24;
    return context;
}

void chipindi::recomputemeans(bool witharcsine, bool stats) {
    for (uint32_t p = 0; p < groupcount; ++p) {
        const group* g = grouporder[p].grp;
        if (cache) cache->dropline(g->number);
        chipinfo* ci = infoat(p);
        if (!ci) continue;
        ci->mean.update(g->run, g->count, !witharcsine, meanprofiles, g->runstamp);
        ci->valid = 0;
        ci->coordsvalid = 0;
        ci->rangevalid = 0;
        if (stats) ci->recompute();
    }
}

namespace {
// A changed group summed again over at least this many values (members
// times experiments) is cut into at most kv_meanpieces pieces.
constexpr uint64_t kv_piecedsum = uint64_t(1) << 15;
constexpr uint32_t kv_meanpieces = 4;
}  // namespace

void chipindi::recomputechangedmeans() {
    const bool arcsine = curmatrix.unitnormactive != 0;
    const uint32_t m = curmatrix.nbrmeasures;
    // A piece is one changed group's mean (its update, `from` == `to` == 0)
    // or, for a group summed again over all its members, the sums of the
    // experiments [from, to).
    struct piece {
        chipinfo* info;
        const group* grp;
        uint32_t from, to;
    };
    thread_local std::vector<piece> threadpieces;
    std::vector<piece>& pieces = threadpieces;
    pieces.clear();
    const bool shared = helpboard::sharing();
    uint64_t work = 0;
    for (uint32_t p = 0; p < groupcount; ++p) {
        chipinfo* ci = infoat(p);
        if (!ci || !ci->changed) continue;
        const group* g = grouporder[p].grp;
        const uint64_t sum = uint64_t(g->count) * m;
        // A large group summed again is cut into pieces of whole vectors of
        // sixteen experiments, so that idle slave threads share even a
        // single group's sums (alone, the thread sums it in one pass).  Its
        // members' rows lie anywhere in the table: a value costs about as
        // much as four multiply-adds.
        if (shared && sum >= kv_piecedsum && ci->mean.sumsagain(g->count, meanprofiles, g->runstamp)) {
            const uint32_t vectors = (m + 15) / 16, parts = std::min<uint32_t>(vectors, kv_meanpieces);
            for (uint32_t q = 0; q < parts; ++q)
                pieces.push_back({ci, g, 16 * (q * vectors / parts), std::min(m, 16 * ((q + 1) * vectors / parts))});
            work += 4 * sum;
        } else {
            pieces.push_back({ci, g, 0, 0});
            work += sum;
        }
    }
    // Each mean is its own group's, each experiment's sum over the group's
    // members in their order: the pieces are shared with idle slave
    // threads, whoever takes which.
    const piece* at = pieces.data();
    forgeneranges(uint32_t(pieces.size()), 1, work, [&](uint32_t from, uint32_t to) {
        for (uint32_t q = from; q < to; ++q) {
            const group* g = at[q].grp;
            if (at[q].to > at[q].from)
                at[q].info->mean.sumrange(g->run, g->count, meanprofiles, at[q].from, at[q].to);
            else
                at[q].info->mean.update(g->run, g->count, !arcsine, meanprofiles, g->runstamp);
        }
    });
    // Once per group: a group summed in pieces is finished at its first.
    for (const piece& q : pieces) {
        const bool pieced = q.to > q.from;
        if (pieced && q.from != 0) continue;
        if (pieced) q.info->mean.finishsums(q.grp->count, !arcsine, meanprofiles, q.grp->runstamp);
        q.info->valid = 0;
        q.info->coordsvalid = 0;
        if (cache) cache->dropline(q.grp->number);
    }
}

void chipindi::clearbulkmarks() {
    if (!grouporder) return;
    const bool verified = infosverified();
    for (uint32_t p = 0; p < groupcount; ++p)
        if (chipinfo* ci = verified ? static_cast<chipinfo*>(grouporder[p].info) : infoat(p)) ci->changed = 0;
    if (chipinfo* ci = infoat(groupcapacity)) ci->changed = 0;
}

chipindi* chipindi::opscratch() {
    return dynamic_cast<chipindi*>(getscratch(groupoide::scratchcount() - individual::scratchcount()));
}

uint32_t chipindi::targetk() const {
    // More groups than genes cannot be made: the seed draws would run out
    // of objects.
    uint32_t k = runsettings.nbrclusters;
    k = std::min(k, groupcapacity);
    k = std::min(k, nbrobj);
    return k;
}

void chipindi::prefetchgrouplines(bool invalidonly) {
    if (!cache || !grouporder || cache->memberentries) return;
    thread_local std::vector<uint32_t> numbers;
    numbers.resize(groupcount);
    uint32_t k = 0;
    for (uint32_t p = 0; p < groupcount; ++p) {
        const chipinfo* ci = invalidonly ? infoat(p) : nullptr;
        if (!invalidonly || (ci && !ci->valid)) numbers[k++] = grouporder[p].number;
    }
    cache->prefetchlines(numbers.data(), k, this);
}

// ---- the criterion ------------------------------------------------------------------------

FITTYPE* chipindi::evaluate() {
    clearzeroes(objworth, nbrobj);
    prefetchgrouplines(true);
    double sum = 0.0;
    for (uint32_t p = 0; grouporder && p < groupcount; ++p) {
        const uint32_t n = grouporder[p].grp->count;
        if (n < 2) continue;
        chipinfo* ci = infoat(p);
        if (!ci) continue;
        if (!ci->valid) ci->recompute();
        sum += double(n - 1) * double(ci->variance);
    }
    if (auto* d = dynamic_cast<Dfitness*>(criterion)) d->value = sum;
    markinjectable();
    return criterion;
}

void chipindi::markinjectable() {
    for (uint32_t p = 0; grouporder && p <= groupcapacity; ++p) {
        chipinfo* ci = infoat(p);
        const uint8_t mark = p < groupcount && grouporder[p].grp->count >= 2 ? 1 : 0;
        if (ci && ci->injectable != mark) ci->injectable = mark;
    }
}

void chipindi::evaluateprobe() {
    const uint8_t kept = forcing;
    forcing = 1;
    evaluate();
    forcing = kept;
    setfitnessvalue(0.0);
}

// ---- nearest other groups -----------------------------------------------------------------

int32_t chipindi::nearestother(uint32_t o, double* distance) {
    const uint32_t own = groupof[o];
    double best = kv_missing;
    int32_t bestgroup = -1;
    for (uint32_t p = 0; p < groupcount; ++p) {
        const group* g = grouporder[p].grp;
        if (g->number == own || g->count < 2) continue;
        // Strictly smaller replaces: the first in group order wins ties.
        const double d = groupentry(g->number, o);
        if (d < best) {
            best = d;
            bestgroup = int32_t(g->number);
        }
    }
    *distance = best;
    return bestgroup;
}

void chipindi::nearestgroups() {
    if (!outgid || !grouporder) return;
    const uint32_t G = groupcapacity;
    // Lines a tried move left uncomputed are computed in one pass rather
    // than entry by entry below.
    prefetchgrouplines(false);
    // With every candidate's line in the cache, its entries are read from
    // the lines directly, as `groupentry` reads them.
    thread_local std::vector<const float*> lines;
    thread_local std::vector<int32_t> numbers;
    lines.clear();
    numbers.clear();
    bool direct = cache && cache->index && !cache->memberentries;
    for (uint32_t p = 0; direct && p < groupcount; ++p) {
        const group* g = grouporder[p].grp;
        if (g->count < 2) continue;
        const float* line = g->number < cache->nbrobj ? cache->index[g->number] : nullptr;
        direct = line != nullptr;
        lines.push_back(line);
        numbers.push_back(int32_t(g->number));
    }
    if (direct) {
        // Each gene's record is its own, and the lines are only read: chunks
        // of genes are shared with idle slaves.
        const size_t candidates = lines.size();
        const float* const* line = lines.data();
        const int32_t* number = numbers.data();
        outgidtype* const records = outgid;
        const uint32_t* const of = groupof.get();
        const group* const table = groups.get();
        forgeneranges(nbrobj, 1024, uint64_t(nbrobj) * (candidates + 2), [=](uint32_t from, uint32_t to) {
            for (uint32_t o = from; o < to; ++o) {
                if (records[o].group != -1) continue;
                const uint32_t own = of[o];
                if (own == G || table[own].count < 2) continue;
                // Strictly smaller replaces: the first in group order wins ties.
                double best = kv_missing;
                int32_t bestgroup = -1;
                for (size_t q = 0; q < candidates; ++q) {
                    const double d = line[q][o];
                    if (d < best && number[q] != int32_t(own)) {
                        best = d;
                        bestgroup = number[q];
                    }
                }
                if (bestgroup >= 0) {
                    records[o].distance = best;
                    records[o].group = bestgroup;
                }
            }
        });
        return;
    }
    for (uint32_t o = 0; o < nbrobj; ++o) {
        if (outgid[o].group != -1) continue;
        const uint32_t own = groupof[o];
        if (own == G || groups[own].count < 2) continue;
        double best = kv_missing;
        const int32_t bestgroup = nearestother(o, &best);
        if (bestgroup >= 0) {
            outgid[o].distance = best;
            outgid[o].group = bestgroup;
        }
    }
}

void chipindi::refreshobjectstats() {
    claimthreaddata();
    getfitness();
    nearestgroups();
}

// ---- gene details ---------------------------------------------------------------------------

void chipindi::getobjectinfo(chipobjectinfo* out, uint32_t i) {
    if (!out) return;
    *out = chipobjectinfo();
    if (i >= nbrobj || i >= curmatrix.objdata.size() || !curmatrix.objdata[i]) return;
    const objdatatype* gene = curmatrix.objdata[i];
    out->name = gene->name;
    out->description = gene->description;
    const uint32_t own = groupof[i];
    const chipinfo* oi = own == groupcapacity ? nullptr : infoof(own);
    const float* owncentre = oi ? oi->mean.mean : globalmean.mean;
    float in = kv_missing;
    if (owncentre && gene->data) profiledistance(&in, gene->data, owncentre);
    float out_ = kv_missing;
    int32_t nearest = -1;
    for (uint32_t p = 0; p < groupcount; ++p) {
        const group* g = grouporder[p].grp;
        if (g->number == own) continue;
        const chipinfo* ci = infoat(p);
        if (!ci || !ci->mean.mean || !gene->data) continue;
        float d;
        profiledistance(&d, gene->data, ci->mean.mean);
        if (nearest < 0 || d < out_) {
            out_ = d;
            nearest = int32_t(g->number);
        }
    }
    out->in = in;
    out->out = out_;
    out->nearest = nearest;
    const float sum = out_ + in;
    out->fit = sum != 0.0f ? (out_ - in) / sum : 0.0f;
}
