// The class-marker value matrix and the marker order (cmdata.h).
#include "engine/classmarker/cmdata.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "engine/core/messages.h"
#include "engine/data/gene_matrix.h"

namespace {

constexpr uint32_t maxkeep = 200000;

// The empty parentheses zero the cells, which loaddata relies on for the genes it skips. A failed
// allocation gives null instead of throwing, so allocate and keepcolumnsof test each row.
float* newrow(uint32_t n) { return new (std::nothrow) float[n ? n : 1](); }

}  // namespace

cmdtatype::~cmdtatype() { release(); }

// Works on a half-built matrix too: allocate sets nbrsamples only once both row arrays exist with
// null entries, so rows not yet made are deleted as null. Resetting the pointers and counts makes
// a second call, for instance from the destructor, do nothing.
void cmdtatype::release() {
    for (uint32_t s = 0; s < nbrsamples; ++s) {
        if (srcrows) delete[] srcrows[s];
        if (rows) delete[] rows[s];
    }
    delete[] srcrows;
    delete[] rows;
    delete[] cols;
    srcrows = rows = nullptr;
    cols = nullptr;
    nbrcols = capacity = nbrsamples = 0;
}

// Drops the old contents, then builds an empty matrix with room for `columns`; the callers fill
// the cells and set nbrcols themselves. On failure everything made so far is released, without a
// message when `report` is false.
bool cmdtatype::allocate(uint32_t columns, uint32_t samples, bool report) {
    release();
    auto fail = [&](uint32_t code) {
        if (report) showmsg(-1, "Invalid cmdtatype assignment (%u).", code);
        release();
        return false;
    };
    cols = new (std::nothrow) int32_t[size_t(columns) + 1];
    if (!cols) return fail(1);
    rows = new (std::nothrow) float*[samples]();
    if (!rows) return fail(2);
    srcrows = new (std::nothrow) float*[samples]();
    if (!srcrows) return fail(3);
    nbrsamples = samples;
    for (uint32_t s = 0; s < samples; ++s) {
        if (!(srcrows[s] = newrow(columns))) return fail(4);
        if (!(rows[s] = newrow(columns))) return fail(5);
    }
    capacity = columns;
    nbrcols = 0;
    cols[0] = -1;
    return true;
}

bool cmdtatype::assign(const cmdtatype& src) {
    if (&src == this) return true;
    if (capacity < src.nbrcols || nbrsamples != src.nbrsamples || !cols) {
        if (!src.nbrcols || !src.nbrsamples) {
            showmsg(-1, "Invalid cmdtatype assignment (%u).", 0u);
            release();
            return false;
        }
        if (!allocate(src.nbrcols, src.nbrsamples, true)) return false;
    }
    nbrcols = src.nbrcols;
    for (uint32_t s = 0; s < nbrsamples; ++s) {
        std::memcpy(srcrows[s], src.srcrows[s], sizeof(float) * nbrcols);
        std::memcpy(rows[s], src.rows[s], sizeof(float) * nbrcols);
    }
    std::memcpy(cols, src.cols, sizeof(int32_t) * nbrcols);
    cols[nbrcols] = -1;
    modified = src.modified;
    capacity = std::max(capacity, src.capacity);
    return true;
}

bool cmdtatype::loaddata(uint32_t genes, uint32_t samples) {
    if (!genes || !samples) return false;
    if (!allocate(genes, samples, false)) return false;
    nbrcols = genes;
    for (uint32_t g = 0; g < genes; ++g) cols[g] = int32_t(g);
    cols[genes] = -1;
    // Skipped genes still own a column, so column number and gene number are equal. A row can then
    // be indexed by gene, as scoregene does with its held-out row when it has no matrix.
    for (uint32_t g = 0; g < genes && g < curmatrix.objdata.size(); ++g) {
        const objdatatype* o = curmatrix.objdata[g];
        if (!o || o->filterstatus != 0 || !o->markerdata) continue;
        for (uint32_t s = 0; s < samples; ++s) srcrows[s][g] = rows[s][g] = o->markerdata[s];
    }
    // Tells scoregene that a search by gene sees the values as loaded; normalize and the column
    // selection set the flag to 1.
    modified = 0;
    return true;
}

// Reads srcrows and writes rows, so a repeated call starts again from the loaded values, and calls
// with disjoint masks leave each other's columns alone; markersearch uses this for its separate
// passes. A row with 1, 3 and a missing cell has mean 2, differences -1 and 1 and length sqrt(2),
// and becomes about -0.707, 0.707 and missing.
bool cmdtatype::normalize(const uint8_t* mask) {
    if (!mask) {
        showmsg(-1, "No mask in normalize.");
        return false;
    }
    modified = 1;
    for (uint32_t s = 0; s < nbrsamples; ++s) {
        const float* src = srcrows[s];
        float* w = rows[s];
        double sum = 0.0;
        uint32_t n = 0;
        for (uint32_t c = 0; c < nbrcols; ++c)
            if (mask[c] && ispresent(src[c])) {
                sum += src[c];
                ++n;
            }
        const double mean = n ? sum / n : 0.0;
        double squares = 0.0;
        for (uint32_t c = 0; c < nbrcols; ++c) {
            if (!mask[c]) continue;
            if (ismissing(src[c])) {
                w[c] = kv_missing;
                continue;
            }
            const double d = src[c] - mean;
            w[c] = float(d);
            squares += d * d;
        }
        // A row without spread over the mask has no length to divide by:
        // it stays centred.
        const double length = std::sqrt(squares);
        if (length <= 0.0) continue;
        for (uint32_t c = 0; c < nbrcols; ++c)
            if (mask[c] && ispresent(w[c])) w[c] = float(w[c] / length);
    }
    return true;
}

bool cmdtatype::keepcolumns(const uint32_t* genes, uint32_t n) { return keepcolumnsof(*this, genes, n); }

// Collects the source columns in one forward walk, builds the new rows and column list aside, and
// only then releases the old ones, which is what allows `src` to be this matrix. With columns for
// genes 2, 5, 9 and a request of 2, 4, 5, 5, `found` is 0, 1, 1 and the new list is 2, 5, 5, -1.
bool cmdtatype::keepcolumnsof(const cmdtatype& src, const uint32_t* genes, uint32_t n) {
    modified = 1;
    std::vector<uint32_t> found;
    uint32_t c = 0;
    for (uint32_t i = 0; i < n && found.size() < maxkeep; ++i) {
        // The request is ascending: a repeat finds the same column again.
        if (i > 0 && genes[i] == genes[i - 1]) {
            if (!found.empty() && uint32_t(src.cols[found.back()]) == genes[i]) found.push_back(found.back());
            continue;
        }
        while (c < src.nbrcols && uint32_t(src.cols[c]) < genes[i]) ++c;
        if (c < src.nbrcols && uint32_t(src.cols[c]) == genes[i]) found.push_back(c);
    }
    if (found.empty()) {
        showmsg(-1, "Emptied cmdta.");
        return false;
    }
    const uint32_t m = uint32_t(found.size());
    const uint32_t samples = src.nbrsamples;
    std::unique_ptr<int32_t[]> newcols(new (std::nothrow) int32_t[m + 1]);
    std::unique_ptr<float*[]> newsrc(new (std::nothrow) float*[samples]()), newrows(new (std::nothrow) float*[samples]());
    bool ok = newcols && newsrc && newrows;
    for (uint32_t s = 0; ok && s < samples; ++s) {
        newsrc[s] = newrow(m);
        newrows[s] = newrow(m);
        ok = newsrc[s] && newrows[s];
        for (uint32_t k = 0; ok && k < m; ++k) {
            newsrc[s][k] = src.srcrows[s][found[k]];
            newrows[s][k] = src.rows[s][found[k]];
        }
    }
    // The unique_ptrs free the two arrays but not the rows they point to, so these are deleted by
    // hand. The old contents are still in place here.
    if (!ok) {
        for (uint32_t s = 0; newsrc && newrows && s < samples; ++s) {
            delete[] newsrc[s];
            delete[] newrows[s];
        }
        return false;
    }
    for (uint32_t k = 0; k < m; ++k) newcols[k] = src.cols[found[k]];
    newcols[m] = -1;
    release();
    srcrows = newsrc.release();
    rows = newrows.release();
    cols = newcols.release();
    nbrsamples = samples;
    nbrcols = capacity = m;
    modified = 1;
    return true;
}

// Lower-bound search over the ascending list, so a gene with several columns yields the first: for
// 3, 7, 7, 12 and gene 7 the bounds close on column 1. The -1 behind the list is outside the range
// searched.
int32_t cmdtatype::findcolumn(uint32_t gene) const {
    uint32_t lo = 0, hi = nbrcols;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (uint32_t(cols[mid]) < gene)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < nbrcols && uint32_t(cols[lo]) == gene ? int32_t(lo) : -1;
}

const float* cmdtatype::column(uint32_t gene, int32_t position) {
    if (position < 0) position = findcolumn(gene);
    if (position < 0 || uint32_t(position) >= nbrcols) return nullptr;
    fetch_.resize(nbrsamples);
    for (uint32_t s = 0; s < nbrsamples; ++s) fetch_[s] = rows[s][position];
    return fetch_.data();
}

bool markerless(const markertype& a, const markertype& b) {
    if (a.gene != b.gene) return a.gene < b.gene;
    if (a.cls != b.cls) return a.cls < b.cls;
    if (a.cls2 != b.cls2) return a.cls2 < b.cls2;
    return a.couple < b.couple;
}
