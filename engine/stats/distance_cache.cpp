#include "engine/stats/distance_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/groupoide.h"
#include "engine/core/messages.h"
#include "engine/stats/chipindi_data.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/cluster_thread_work.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/profile_distance.h"
#include "engine/data/run_settings.h"

g2omodeltable g2omodel;

namespace {

// The instance makes every thread's cache through its work makers: they are
// in place before any population is built, in every program that uses the
// cache.
const struct cachemakersinstaller {
    cachemakersinstaller() { installclusterthreadwork(); }
} installer;

template <typename T>
T* allocarray(uint32_t n) {
    // calloc of 0 entries may answer null; one entry keeps "null" meaning
    // "out of memory".
    return static_cast<T*>(std::calloc(std::max<uint32_t>(n, 1), sizeof(T)));
}

template <typename T>
void freearray(T*& p) {
    std::free(p);
    p = nullptr;
}

// The statistics of group g of the individual, or null.
chipinfo* infoof(chipindidata* indi, uint32_t g) {
    groupoide* gd = indi ? indi->grouping : nullptr;
    if (!gd || !gd->groups || g > gd->groupcapacity) return nullptr;
    return static_cast<chipinfo*>(gd->groups[g].entry->info);
}

// The centre distances are measured from: the arcsine mean for individuals
// working on arcsine values, else the mean.
const float* centreof(const chipinfo* info, const chipindidata* indi) {
    if (!info) return nullptr;
    return indi->arcsinevalues ? info->mean.asinmean : info->mean.mean;
}

// The centre a classic distance line of the group is computed from; null
// where the line depends on more than that centre (Gaussian densities, count
// data) or there is nothing to measure.
const float* classiccentre(const chipinfo* info, const chipindidata* indi) {
    if (!info || !indi || indi->gaussianeval || sagemode || !indi->distprofiles) return nullptr;
    return centreof(info, indi);
}

// The centre of object i's own group (the mean of all genes when i is
// unassigned), for the full-covariance densities with missing values.
const float* owncentreof(chipindidata* indi, uint32_t i) {
    groupoide* gd = indi->grouping;
    const uint32_t h = gd->groupof[i];
    if (h == gd->groupcapacity) return indi->arcsinevalues && globalmean.asinmean ? globalmean.asinmean : globalmean.mean;
    return centreof(infoof(indi, h), indi);
}

bool ordinarygaussian(chipindidata* indi, uint32_t g) {
    return g2omodel.ordinarygaussian && g2omodel.ordinarygaussian(indi, g);
}

float logdensity(chipindidata* indi, chipinfo* info, uint32_t i) {
    if (!g2omodel.logdensity) return 0.0f;
    const float* own = completedata ? nullptr : owncentreof(indi, i);
    return g2omodel.logdensity(indi, info, i, own);
}

float countlikelihood(chipindidata* indi, chipinfo* info, uint32_t i) {
    return g2omodel.countloglikelihood ? g2omodel.countloglikelihood(indi, info, i) : 0.0f;
}

// The entry of the single member of a Gaussian singleton group.
float singletonentry() { return static_cast<float>(std::log(g2omodel.singletondensity)); }

}  // namespace

G2Obuff::~G2Obuff() { release(); }

void G2Obuff::allocate(bool* result, uint32_t n, instance* instptr, bool variants) {
    release();
    *result = false;
    nbrobj = n;
    inst = instptr;
    nbrlines = std::max(runsettings.g2obuffsize, kv_g2ominlines);
    const uint32_t L = nbrlines;
    auto fail = [](const char* text) { showmsg(0, "%s", text); };

    if (!(index = allocarray<float*>(n))) return fail("Cannot allocate index vector.");
    if (variants && !(indexvar = allocarray<uint8_t*>(n))) return fail("Cannot allocate indexvar vector.");
    if (!(linepos = allocarray<int32_t>(n))) return fail("Cannot allocate lineused vector.");
    if (!(drops = allocarray<uint32_t>(n)) || !(trialdrops = allocarray<uint32_t>(n)))
        return fail("Cannot allocate lineused vector.");
    if (!(used = allocarray<uint8_t>(L))) return fail("Cannot allocate used vector.");
    if (!(asideof = allocarray<int32_t>(L)) || !(centrekept = allocarray<uint8_t>(L)) ||
        !(keylength = allocarray<uint32_t>(L)))
        return fail("Cannot allocate used vector.");
    for (uint32_t k = 0; k < L; ++k) asideof[k] = -1;
    if (!(buffer = allocarray<float*>(L))) return fail("Cannot allocate buffer vector.");
    if (!(donewithvars = allocarray<uint8_t>(L))) return fail("Cannot allocate donewithvars vector.");
    if (!(hasempties = allocarray<uint8_t>(L))) return fail("Cannot allocate hasempties vector.");
    if (variants && !(buffervar = allocarray<uint8_t*>(L))) return fail("Cannot allocate buffervar vector.");
    if (!(defaultline = allocarray<float>(n))) return fail("Cannot allocate defaultline vector.");
    if (variants && !(defaultlinevar = allocarray<uint8_t>(n))) return fail("Cannot allocate defaultlinevar vector.");

    // A float line is made when a group first takes it (`claimline`): a
    // run holds about as many lines as clusters, far fewer than L, and each
    // engine thread has a cache of its own.
    for (uint32_t k = 0; variants && k < L; ++k) {
        if (!(buffervar[k] = allocarray<uint8_t>(n))) {
            fail("Cannot allocate buffervar matrix.");
            for (uint32_t j = k + 1; j-- > 0;) freearray(buffervar[j]);
            freearray(buffer);
            freearray(buffervar);
            return;
        }
    }

    // The group lines' index and the drop counts come zeroed and are
    // written only for the group numbers in use, so the pages of the numbers
    // no group takes (nearly all of them: the numbers go up to N) are never
    // given memory.
    for (uint32_t g = 0; g < n; ++g) linepos[g] = -1;
    linedgroups = 0;
    droppedgroups = 0;
    madebound = L;
    *result = true;
}

void G2Obuff::release() {
    if (buffer)
        for (uint32_t k = 0; k < nbrlines; ++k) std::free(buffer[k]);
    madelines = 0;
    if (buffervar)
        for (uint32_t k = 0; k < nbrlines; ++k) std::free(buffervar[k]);
    freearray(buffer);
    freearray(buffervar);
    freearray(index);
    freearray(indexvar);
    freearray(linepos);
    freearray(drops);
    freearray(trialdrops);
    freearray(used);
    freearray(asideof);
    freearray(centrekept);
    freearray(keylength);
    freearray(centres);
    freearray(keyscratch);
    centrelength = 0;
    keystride = 0;
    trialopen = 0;
    freearray(donewithvars);
    freearray(hasempties);
    freearray(defaultline);
    freearray(defaultlinevar);
}

void G2Obuff::dropline(uint32_t g) {
    if (g < nbrobj && drops) {
        ++drops[g];
        droppedgroups = std::max(droppedgroups, g + 1);
    }
    if (g >= nbrobj || !index || !index[g]) return;
    index[g] = nullptr;
    const int32_t k = linepos[g];
    linepos[g] = -1;
    if (k < 0) return;
    // During a trial a line computed from a known centre is set aside (it
    // stays used) for `endtrial`.
    if (trialopen && asideof && centrekept[k] && !hasempties[k])
        asideof[k] = int32_t(g);
    else
        used[k] = 0;
}

void G2Obuff::dropall() {
    ++epoch;
    if (!index) return;
    // Group numbers are far fewer than the objects: only those that ever
    // held a line since the last drop can hold one.
    const uint32_t lined = std::min(linedgroups, nbrobj);
    std::memset(index, 0, sizeof(float*) * lined);
    for (uint32_t g = 0; g < lined; ++g) linepos[g] = -1;
    linedgroups = 0;
    std::memset(used, 0, nbrlines);
    if (asideof)
        for (uint32_t k = 0; k < nbrlines; ++k) asideof[k] = -1;
}

float* G2Obuff::claimline(uint32_t g) {
    if (g >= nbrobj || !index) return nullptr;
    if (index[g]) return index[g];
    auto take = [&](uint32_t k) -> float* {
        if (!makeline(k)) return nullptr;
        used[k] = 1;
        hasempties[k] = 0;
        if (centrekept) centrekept[k] = 0;
        linepos[g] = static_cast<int32_t>(k);
        linedgroups = std::max(linedgroups, g + 1);
        return index[g] = buffer[k];
    };
    if (int32_t k = freeline(); k >= 0) return take(uint32_t(k));
    // A set-aside line only saves work: a group that needs a line now
    // takes it.
    for (uint32_t k = 0; asideof && k < nbrlines; ++k)
        if (asideof[k] >= 0) {
            asideof[k] = -1;
            return take(k);
        }
    return nullptr;
}

bool G2Obuff::makeline(uint32_t k) {
    // A line never taken before is made now, zeroed as every line was;
    // without memory the group does without one, as with every line taken.
    if (buffer[k]) return true;
    if (!(buffer[k] = allocarray<float>(nbrobj))) return false;
    ++madelines;
    return true;
}

int32_t G2Obuff::freeline() const {
    // A free line already made first: lines are made only when every made
    // one is taken, so the cache holds no more lines than it had to hold at
    // once.
    int32_t unmade = -1;
    for (uint32_t k = 0; k < nbrlines; ++k) {
        if (used[k]) continue;
        if (buffer[k]) return int32_t(k);
        if (unmade < 0) unmade = int32_t(k);
    }
    return madelines < madebound ? unmade : -1;
}

float* G2Obuff::lendline() {
    if (!used) return nullptr;
    const int32_t k = freeline();
    if (k < 0 || !makeline(uint32_t(k))) return nullptr;
    used[k] = kv_g2olent;
    hasempties[k] = 0;
    if (centrekept) centrekept[k] = 0;
    return buffer[k];
}

void G2Obuff::returnlent() {
    for (uint32_t k = 0; used && k < nbrlines; ++k)
        if (used[k] == kv_g2olent) used[k] = 0;
}

bool G2Obuff::ensurekeys() {
    const uint32_t m = curmatrix.nbrmeasures;
    if (centrelength == m && centres && keyscratch) return true;
    // A new dataset shape: no kept key is of this length.
    std::free(centres);
    std::free(keyscratch);
    const uint32_t stride = 2 * m + 4;
    centres = static_cast<float*>(std::malloc(sizeof(float) * size_t(stride) * nbrlines));
    keyscratch = static_cast<float*>(std::malloc(sizeof(float) * stride));
    if (centrekept) std::memset(centrekept, 0, nbrlines);
    if (!centres || !keyscratch) {
        freearray(centres);
        freearray(keyscratch);
        centrelength = keystride = 0;
        return false;
    }
    centrelength = m;
    keystride = stride;
    return true;
}

uint32_t G2Obuff::linekey(uint32_t g, chipinfo* info, chipindidata* indi) {
    if (!info || !indi || g >= nbrobj || curmatrix.nbrmeasures == 0 || !ensurekeys()) return 0;
    if (!indi->gaussianeval) {
        const float* centre = classiccentre(info, indi);
        if (!centre) return 0;
        std::memcpy(keyscratch, centre, sizeof(float) * centrelength);
        return centrelength;
    }
    // A singleton's line holds its member, not a density.
    const group& grp = indi->grouping->groups[g];
    if (sagemode || !g2omodel.linekey || (grp.count < 2 && !ordinarygaussian(indi, g))) return 0;
    return g2omodel.linekey(indi, info, keyscratch, keystride);
}

void G2Obuff::notekey(uint32_t k, const float* key, uint32_t len) {
    if (!centrekept || k >= nbrlines) return;
    centrekept[k] = 0;
    if (len == 0 || !ensurekeys() || len > keystride) return;
    if (key != keyscratch) std::memcpy(keyscratch, key, sizeof(float) * len);
    std::memcpy(centres + size_t(k) * keystride, keyscratch, sizeof(float) * len);
    keylength[k] = len;
    centrekept[k] = 1;
}

bool G2Obuff::keymatches(uint32_t k, uint32_t len) const {
    return len != 0 && centrekept && centrekept[k] && keylength[k] == len && !hasempties[k] && centres &&
           std::memcmp(keyscratch, centres + size_t(k) * keystride, sizeof(float) * len) == 0;
}

float* G2Obuff::takeaside(uint32_t g, chipinfo* info, chipindidata* indi) {
    if (!asideof) return nullptr;
    bool any = false;
    for (uint32_t k = 0; k < nbrlines && !any; ++k) any = asideof[k] == int32_t(g);
    if (!any) return nullptr;
    const uint32_t len = linekey(g, info, indi);
    for (uint32_t k = 0; len && k < nbrlines; ++k) {
        if (asideof[k] != int32_t(g) || !keymatches(k, len)) continue;
        // Still marked used: it only changes hands back.
        asideof[k] = -1;
        linepos[g] = int32_t(k);
        linedgroups = std::max(linedgroups, g + 1);
        return index[g] = buffer[k];
    }
    return nullptr;
}

void G2Obuff::freeasideall() {
    for (uint32_t k = 0; asideof && k < nbrlines; ++k)
        if (asideof[k] >= 0) {
            asideof[k] = -1;
            used[k] = 0;
        }
}

void G2Obuff::boundfor(const chipindidata* indi) {
    const groupoide* gd = indi ? indi->grouping : nullptr;
    const uint64_t pergroup = uint64_t(gd ? gd->groupcount : 0) + kv_g2osparelines;
    const uint64_t inbudget = linebudget / (sizeof(float) * std::max<uint64_t>(nbrobj, 1));
    madebound = uint32_t(std::min<uint64_t>(std::max(pergroup, inbudget), nbrlines));
}

float* G2Obuff::getline(uint32_t g, chipindidata* indi, bool allowdefault) {
    chipinfo* info = infoof(indi, g);
    if (!index || !info) return nullptr;
    boundfor(indi);
    // Log-densities need the group's statistics; refreshed before any line
    // is taken, since refreshing may itself ask for lines.
    refreshstatistics(info, indi);
    if (g < nbrobj && index[g]) {
        const int32_t k = linepos[g];
        if (!hasempties[k]) return index[g];
        fill(index[g], g, indi, true);
        hasempties[k] = 0;
        notekey(uint32_t(k), nullptr, 0);
        return index[g];
    }
    const bool cacheable = g < nbrobj && (g2omodel.cacheall || indi->grouping->groups[g].count >= 2);
    if (cacheable) {
        if (trialopen && indi->gaussianeval)
            if (float* line = takeaside(g, info, indi)) return line;
        if (float* line = claimline(g)) {
            fill(line, g, indi, false);
            const uint32_t k = uint32_t(linepos[g]);
            // The key is written to the scratch (made on first use) before it is
            // noted: two statements, so no compiler reads the scratch first.
            const uint32_t len = linekey(g, info, indi);
            notekey(k, keyscratch, len);
            return line;
        }
    }
    if (!allowdefault) return nullptr;
    fill(defaultline, g, indi, false);
    return defaultline;
}

float G2Obuff::objdistance(uint32_t g, uint32_t i, chipindidata* indi) {
    chipinfo* info = infoof(indi, g);
    if (!info || i >= indi->objectcount()) return kv_missing;
    if (!indi->gaussianeval) {
        const float* centre = centreof(info, indi);
        if (!centre || !indi->distprofiles) return kv_missing;
        float d;
        profiledistance(&d, centre, indi->distprofiles[i]);
        return d;
    }
    const group& grp = indi->grouping->groups[g];
    if (grp.count < 2 && !ordinarygaussian(indi, g))
        return grp.count == 1 && grp.run[0] == i ? singletonentry() : kv_g2ooutside;
    refreshstatistics(info, indi);
    if (sagemode) return countlikelihood(indi, info, i);
    return logdensity(indi, info, i);
}

void G2Obuff::refreshstatistics(chipinfo* info, chipindidata* indi) {
    if (!indi->gaussianeval || info->valid || refreshing) return;
    // A refresh that asks for this group's line must not refresh again.
    refreshing = 1;
    info->recompute();
    refreshing = 0;
}

void G2Obuff::fill(float* line, uint32_t g, chipindidata* indi, bool refill) {
    chipinfo* info = infoof(indi, g);
    const uint32_t n = std::min(nbrobj, indi->objectcount());
    auto wanted = [&](uint32_t i) { return !refill || ismissing(line[i]); };

    if (!indi->gaussianeval) {
        if (sagemode) {
            for (uint32_t i = 0; i < n; ++i)
                if (wanted(i)) line[i] = -countlikelihood(indi, info, i);
            return;
        }
        const float* centre = centreof(info, indi);
        float* const* profiles = indi->distprofiles;
        // An individual not prepared for the dataset has nothing to measure.
        if (!profiles) centre = nullptr;
        if (centre && !refill) {
            profiledistancelines(&line, &centre, 1, profiles, n);
            return;
        }
        for (uint32_t i = 0; i < n; ++i) {
            if (!wanted(i)) continue;
            if (centre)
                profiledistance(&line[i], centre, profiles[i]);
            else
                line[i] = kv_missing;
        }
        return;
    }

    const group& grp = indi->grouping->groups[g];
    if (grp.count < 2 && !ordinarygaussian(indi, g)) {
        for (uint32_t i = 0; i < n; ++i)
            if (wanted(i)) line[i] = kv_g2ooutside;
        if (grp.count == 1 && grp.run[0] < n) line[grp.run[0]] = singletonentry();
        return;
    }
    if (!sagemode && g2omodel.logdensityline && g2omodel.logdensityline(indi, info, line, n, refill)) return;
    for (uint32_t i = 0; i < n; ++i) {
        if (!wanted(i)) continue;
        line[i] = sagemode ? countlikelihood(indi, info, i) : logdensity(indi, info, i);
    }
}

void G2Obuff::prefetchlines(const uint32_t* groups, uint32_t count, chipindidata* indi) {
    if (!index || !indi || indi->gaussianeval || sagemode || !indi->distprofiles) return;
    boundfor(indi);
    // At most this many lines per pass over the genes; larger sets take
    // several passes.
    constexpr uint32_t kv_batch = 64;
    float* lines[kv_batch];
    const float* centres[kv_batch];
    const uint32_t n = std::min(nbrobj, indi->objectcount());
    uint32_t k = 0;
    for (uint32_t p = 0; p < count; ++p) {
        const uint32_t g = groups[p];
        chipinfo* info = infoof(indi, g);
        if (!info || g >= nbrobj || index[g] || indi->grouping->groups[g].count < 2) continue;
        const float* centre = centreof(info, indi);
        if (!centre) continue;
        float* line = claimline(g);
        if (!line) break;  // every line taken: the rest go through `getline`
        notekey(uint32_t(linepos[g]), centre, curmatrix.nbrmeasures);
        lines[k] = line;
        centres[k] = centre;
        if (++k == kv_batch) {
            profiledistancelines(lines, centres, k, indi->distprofiles, n);
            k = 0;
        }
    }
    if (k) profiledistancelines(lines, centres, k, indi->distprofiles, n);
}

void G2Obuff::dropunlesscentre(uint32_t g, chipindidata* indi) {
    if (g >= nbrobj || !index || !index[g]) return;
    const int32_t k = linepos[g];
    if (k >= 0 && keymatches(uint32_t(k), linekey(g, infoof(indi, g), indi))) return;
    dropline(g);
}

void G2Obuff::begintrial() {
    freeasideall();
    trialopen = 1;
    trialepoch = epoch;
    // Counts above `droppedgroups` are 0 in both vectors.
    if (drops) std::memcpy(trialdrops, drops, sizeof(uint32_t) * droppedgroups);
}

void G2Obuff::endtrial(chipindidata* indi) {
    if (epoch != trialepoch || !drops) {
        trialopen = 0;
        dropall();
        return;
    }
    // The lines of the groups changed during the trial go aside too (still
    // in the trial): the one a group holds now may be what its restored
    // statistics give.
    for (uint32_t g = 0; g < droppedgroups; ++g)
        if (drops[g] != trialdrops[g]) dropline(g);
    trialopen = 0;
    for (uint32_t k = 0; asideof && k < nbrlines; ++k) {
        const int32_t owner = asideof[k];
        if (owner < 0) continue;
        asideof[k] = -1;
        used[k] = 0;
        const uint32_t g = uint32_t(owner);
        if (index[g]) continue;
        const uint32_t count = indi->grouping->groups[g].count;
        const bool cacheable = indi->gaussianeval ? g2omodel.cacheall || count >= 2 : count >= 2;
        if (!cacheable || !keymatches(k, linekey(g, infoof(indi, g), indi))) continue;
        used[k] = 1;
        linepos[g] = int32_t(k);
        linedgroups = std::max(linedgroups, g + 1);
        index[g] = buffer[k];
    }
}
