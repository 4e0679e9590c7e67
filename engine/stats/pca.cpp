#include "engine/stats/pca.h"

#include <Eigen/Core>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/groupoide.h"
#include "engine/core/lapack_routines.h"
#include "engine/core/matrix.h"
#include "engine/core/messages.h"
#include "engine/core/quicksort.h"
#include "engine/core/symmetric_eigen.h"
#include "engine/core/timerclock.h"
#include "engine/stats/cluster_statistics.h"

pcarecord* pcatable = nullptr;

void freepcatable() {
    std::free(pcatable);
    pcatable = nullptr;
}

namespace {

constexpr uint32_t kv_pcacolour = 0xff0000;

// Seconds since `start`, counted in sixtieths of a second.
double secondssince(int64_t start) {
    const int64_t ms = timerclock::now() - start;
    return static_cast<double>(ms * 60 / 1000) / 60.0;
}

int byweightdescending(const void* a, const void* b) {
    const double x = static_cast<const pcarecord*>(a)->weight;
    const double y = static_cast<const pcarecord*>(b)->weight;
    return x > y ? -1 : (x < y ? 1 : 0);
}

// Work storage of one computation, freed on every way out.
struct pcawork {
    explicit pcawork(int32_t d) : n(d) {}
    ~pcawork() {
        matfree(n, cov);
        matfree(n, vectors);
    }
    pcawork(const pcawork&) = delete;
    pcawork& operator=(const pcawork&) = delete;

    int32_t n;
    double** cov = nullptr;
    double** vectors = nullptr;
    std::unique_ptr<double[]> means, eigen, row;
    std::unique_ptr<uint32_t[]> counts, paircounts, gone;
    std::unique_ptr<float[]> across;
};

bool fail() {
    showmsg(0, "Can't compute PCA coordinates.");
    freepcatable();
    return false;
}

// Above this many experiments the covariance sums and the projections go
// through the library's blocked matrix product (the quadratic parts: d^2
// products per gene); below it the term-by-term loops keep their exact
// sums, and they are as fast there.
constexpr uint32_t largeorder = kv_jacobimaxorder;
// Genes per block of the product: 1024 x 511 doubles stay in the cache.
constexpr uint32_t blockgenes = 1024;

// A block of gene profiles as a matrix (rows = genes), a missing value 0.
using geneblock = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// Threads of the projection, whose blocks of genes are independent.
constexpr unsigned maxthreads = 8;

// Runs task(b) once for every b below `count`, on up to `maxthreads`
// threads; false when a task ran out of memory.
template <typename Task>
bool eachblock(uint32_t count, Task task) {
    std::atomic<uint32_t> next{0};
    std::atomic<bool> ok{true};
    auto work = [&]() {
        for (uint32_t b; (b = next.fetch_add(1)) < count;) {
            try {
                task(b);
            } catch (const std::bad_alloc&) {
                ok = false;
            }
        }
    };
    const unsigned threads = std::min({std::max(1u, std::thread::hardware_concurrency()), maxthreads, count});
    std::vector<std::thread> pool;
    try {
        for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads: the calling thread takes what is left.
    }
    work();
    for (std::thread& t : pool) t.join();
    return ok;
}

// Copies genes first .. first + rows - 1 into `block`, a missing value 0.
void fillblock(const genematrix& m, uint32_t first, uint32_t rows, uint32_t d, geneblock& block) {
    for (uint32_t r = 0; r < rows; ++r) {
        const float* v = m.objdata[first + r]->data;
        double* row = block.row(r).data();
        for (uint32_t j = 0; j < d; ++j) row[j] = ismissing(v[j]) ? 0.0 : v[j];
    }
}

// The sums over the genes of x_k x_l (a missing value 0), upper triangle,
// into s: one symmetric rank update of the optimised BLAS per block of
// genes, the blocks in gene order on this thread (the serial BLAS, already
// several times faster than the library's product on several threads), so
// the sums do not depend on the machine's thread count.
bool largeproducts(const genematrix& m, uint32_t g, uint32_t d, double** s) {
    const int order = int(d);
    std::vector<double> c(size_t(d) * d, 0.0);
    geneblock block(blockgenes, d);
    const double one = 1.0;
    {
        std::lock_guard<std::mutex> lock(blasguard());
        for (uint32_t first = 0; first < g; first += blockgenes) {
            const int rows = int(std::min(blockgenes, g - first));
            fillblock(m, first, uint32_t(rows), d, block);
            // A block row of genes is a column of d values in column order:
            // the block is the d x rows matrix whose product with its own
            // transpose adds these genes' terms.
            dsyrk_("U", "N", &order, &rows, &one, block.data(), &order, &one, c.data(), &order, 1, 1);
        }
    }
    for (uint32_t l = 0; l < d; ++l)
        for (uint32_t k = 0; k <= l; ++k) s[k][l] = c[size_t(l) * d + k];
    return true;
}

// Every gene's coordinates on every axis as one product per block of
// genes: a missing value is 0 and adds nothing, as the skipped term of
// `pcaproject`.  The product adds the terms in its own order, which can
// move a coordinate in its last bit.
bool largeprojection(genematrix& m, uint32_t g, uint32_t d) {
    Eigen::MatrixXd axes(d, d);
    for (uint32_t k = 0; k < d; ++k)
        for (uint32_t j = 0; j < d; ++j) axes(j, k) = pcatable[k].axis[j];
    return eachblock((g + blockgenes - 1) / blockgenes, [&](uint32_t b) {
        const uint32_t first = b * blockgenes;
        const uint32_t rows = std::min(blockgenes, g - first);
        geneblock block(rows, d), coords(rows, d);
        fillblock(m, first, rows, d, block);
        coords.noalias() = block * axes;
        for (uint32_t r = 0; r < rows; ++r) {
            float* out = m.objdata[first + r]->pcadata;
            for (uint32_t k = 0; k < d; ++k) {
                const double c = coords(r, k);
                out[k] = std::fabs(c) < 1e-38 ? 0.0f : static_cast<float>(c);
            }
        }
    });
}

// Adds the outer product of x with itself (upper triangle) to s.
void addouter(double** s, const double* x, uint32_t d) {
    for (uint32_t k = 0; k < d; ++k) {
        const double xk = x[k];
        if (xk == 0.0) continue;
        double* row = s[k];
        for (uint32_t l = k; l < d; ++l) row[l] += xk * x[l];
    }
}

}  // namespace

bool computepca(genematrix& m, uint32_t nbrgenes) {
    const int64_t start = timerclock::now();
    txtprintf(kv_pcacolour, "Computing PCA\n");
    const uint32_t d = m.nbrmeasures;
    const uint32_t g = nbrgenes;
    if (d == 0 || d > kv_maxmeasures || g > m.objdata.size()) return fail();
    for (uint32_t i = 0; i < g; ++i)
        if (!m.objdata[i] || !m.objdata[i]->pcadata || !m.objdata[i]->data) return fail();

    freepcatable();
    pcawork w(static_cast<int32_t>(d));
    pcatable = static_cast<pcarecord*>(std::calloc(d, sizeof(pcarecord)));
    w.cov = matalloc(w.n);
    w.vectors = matalloc(w.n);
    w.means.reset(new (std::nothrow) double[d]());
    w.eigen.reset(new (std::nothrow) double[d]());
    w.row.reset(new (std::nothrow) double[d]());
    w.counts.reset(new (std::nothrow) uint32_t[d]());
    w.paircounts.reset(new (std::nothrow) uint32_t[size_t(d) * d]());
    w.gone.reset(new (std::nothrow) uint32_t[d]);
    w.across.reset(new (std::nothrow) float[size_t(d) * d]);
    if (!pcatable || !w.cov || !w.vectors || !w.means || !w.eigen || !w.row || !w.counts || !w.paircounts ||
        !w.gone || !w.across)
        return fail();

    // Per-experiment means over the genes present there.
    for (uint32_t i = 0; i < g; ++i) {
        objdatatype* gene = m.objdata[i];
        bool missing = false;
        for (uint32_t j = 0; j < d; ++j) {
            const float x = gene->data[j];
            if (ismissing(x)) {
                missing = true;
                continue;
            }
            w.means[j] += x;
            ++w.counts[j];
        }
        gene->hasmissing = missing ? 1 : 0;
    }
    for (uint32_t j = 0; j < d; ++j) {
        if (w.counts[j] == 0) return fail();
        w.means[j] /= w.counts[j];
    }

    // Sums of products over the genes present in both experiments: a
    // missing value counts as 0 in the products.  The genes present in both
    // k and l number g - missing(k) - missing(l) + missing(both); missing
    // values are few, so the pairs of missing values are what is counted.
    double** s = w.cov;
    for (uint32_t k = 0; k < d; ++k) std::memset(s[k], 0, sizeof(double) * d);
    double* x = w.row.get();
    uint32_t* missing = w.counts.get();  // now: genes missing per experiment
    std::memset(missing, 0, sizeof(uint32_t) * d);
    uint32_t* gone = w.gone.get();
    const bool large = d > largeorder;
    for (uint32_t i = 0; i < g; ++i) {
        const objdatatype* gene = m.objdata[i];
        uint32_t ngone = 0;
        for (uint32_t j = 0; j < d; ++j) {
            const float v = gene->data[j];
            if (ismissing(v)) {
                x[j] = 0.0;
                gone[ngone++] = j;
                ++missing[j];
            } else {
                x[j] = v;
            }
        }
        if (!large) addouter(s, x, d);
        for (uint32_t a = 0; a < ngone; ++a) {
            uint32_t* row = &w.paircounts[size_t(gone[a]) * d];
            for (uint32_t b = a + 1; b < ngone; ++b) ++row[gone[b]];
        }
    }
    if (large) {
        bool ok = false;
        try {
            ok = largeproducts(m, g, d, s);
        } catch (const std::bad_alloc&) {
        }
        if (!ok) return fail();
    }
    for (uint32_t k = 0; k < d; ++k) {
        for (uint32_t l = k; l < d; ++l) {
            const uint32_t both = k == l ? missing[k] : w.paircounts[size_t(k) * d + l];
            const uint32_t n = g - (missing[k] + missing[l] - both);
            // No gene with both values: nothing is known of the pair.
            const double c = n ? s[k][l] / n - w.means[k] * w.means[l] : 0.0;
            s[k][l] = c;
            s[l][k] = c;
        }
    }
    const int64_t covdone = timerclock::now();
    txtprintf(kv_pcacolour, "Covar matrix [%.1f secs].\n", secondssince(start));

    // A covariance that is already diagonal needs no rotation: its unit axes
    // are the answer.  Only the solver's failure fails.
    if (symmetriceigen(w.cov, w.n, w.eigen.get(), w.vectors) < 0) return fail();

    float total = 0.0f;
    for (uint32_t k = 0; k < d; ++k) {
        pcarecord& r = pcatable[k];
        r.weight = w.eigen[k];
        for (uint32_t i = 0; i < d; ++i) r.axis[i] = static_cast<float>(w.vectors[i][k]);
        total += static_cast<float>(std::fabs(w.eigen[k]));
    }
    quicksort(pcatable, d, sizeof(pcarecord), byweightdescending);
    for (uint32_t k = 0; k < d; ++k) {
        // All eigenvalues 0 (every value equal): no axis carries a share.
        const double share = total != 0.0f ? pcatable[k].weight / total : 0.0;
        pcatable[k].weight = share < 0.0 ? 0.0 : share;
    }

    // Every gene on every axis.  The same sums as `pcaproject`, term by term
    // in experiment order, but for all axes at once from the transposed
    // axes (one row per experiment), which keeps the accumulations apart.
    float* across = w.across.get();
    for (uint32_t k = 0; k < d; ++k)
        for (uint32_t i = 0; i < d; ++i) across[size_t(i) * d + k] = pcatable[k].axis[i];
    if (large) {
        bool ok = false;
        try {
            ok = largeprojection(m, g, d);
        } catch (const std::bad_alloc&) {
        }
        if (!ok) return fail();
        txtprintf(kv_pcacolour, "PCA computed [%.1f secs].\n", secondssince(covdone));
        return true;
    }
    // Each gene's coordinates are its own: blocks of genes on several
    // threads give the same sums.
    const bool ok = eachblock((g + blockgenes - 1) / blockgenes, [&](uint32_t b) {
        std::vector<double> sums(d);
        const uint32_t last = std::min(g, (b + 1) * blockgenes);
        for (uint32_t i = b * blockgenes; i < last; ++i) {
            objdatatype* gene = m.objdata[i];
            std::fill(sums.begin(), sums.end(), 0.0);
            for (uint32_t j = 0; j < d; ++j) {
                const float v = gene->data[j];
                if (ismissing(v)) continue;
                const float* a = &across[size_t(j) * d];
                for (uint32_t k = 0; k < d; ++k) sums[k] += static_cast<double>(v) * a[k];
            }
            for (uint32_t k = 0; k < d; ++k)
                gene->pcadata[k] = std::fabs(sums[k]) < 1e-38 ? 0.0f : static_cast<float>(sums[k]);
        }
    });
    if (!ok) return fail();
    txtprintf(kv_pcacolour, "PCA computed [%.1f secs].\n", secondssince(covdone));
    return true;
}

float pcaproject(const float* x, const pcarecord& axis, uint32_t d, const float* fill) {
    double s = 0.0;
    for (uint32_t i = 0; i < d; ++i) {
        if (ispresent(x[i]))
            s += static_cast<double>(x[i]) * axis.axis[i];
        else if (fill && ispresent(fill[i]))
            s += static_cast<double>(fill[i]) * axis.axis[i];
    }
    if (std::fabs(s) < 1e-38) return 0.0f;
    return static_cast<float>(s);
}

uint32_t updatepcacoords(groupoide* indi) {
    if (!indi || !indi->grouporder) return 0;
    const uint32_t d = curmatrix.nbrmeasures;
    if (!pcatable) return indi->groupcount;
    std::vector<float> completed(d);
    for (uint32_t p = 0; p < indi->groupcount; ++p) {
        const group* g = indi->groupat(p);
        auto* info = dynamic_cast<chipinfo*>(g->entry->info);
        if (!info || info->coordsvalid || !info->mean.mean || !info->mean.pcacoords || info->mean.length < d) continue;
        const float* centre = info->mean.mean;
        for (uint32_t k = 0; k < d; ++k) info->mean.pcacoords[k] = pcaproject(centre, pcatable[k], d, nullptr);

        for (uint32_t a = 0; a < g->count; ++a) {
            const uint32_t o = g->run[a];
            objdatatype* gene = o < curmatrix.objdata.size() ? curmatrix.objdata[o] : nullptr;
            if (!gene || !gene->hasmissing || !gene->pcadata || !gene->data) continue;
            float ss = 0.0f;
            for (uint32_t j = 0; j < d; ++j) {
                const float v = gene->data[j];
                completed[j] = ispresent(v) ? v : (ispresent(centre[j]) ? centre[j] : 0.0f);
                ss += completed[j] * completed[j];
            }
            // A profile completed to nothing but zeros keeps its zeros.
            if (ss > 0.0f) {
                const float len = static_cast<float>(std::sqrt(static_cast<double>(ss)));
                for (uint32_t j = 0; j < d; ++j) completed[j] /= len;
            }
            for (uint32_t k = 0; k < d; ++k) gene->pcadata[k] = pcaproject(completed.data(), pcatable[k], d, centre);
        }
        info->coordsvalid = 1;
    }
    return indi->groupcount;
}
