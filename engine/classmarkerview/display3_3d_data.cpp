// The data of a result tab's 3D view: one record per sample with its marker
// values, the ranges and scale of the marker coordinates, and the principal
// components of the marker profiles with every sample's coordinates on them
// (display3.h).
//
// The components come from the covariance of at most 80 selected markers,
// each entry taken over the samples where both markers have values (the
// means over the samples where each has one), and are not centred when the
// samples are projected: a sample's coordinate is the plain dot product of
// its present values with the component.
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/classmarkerview/display3.h"
#include "engine/core/jacobi_eigen.h"
#include "engine/core/matrix.h"
#include "engine/core/messages.h"
#include "engine/core/quicksort.h"
#include "engine/core/timerclock.h"
#include "engine/graphics/buttons.h"

namespace {

constexpr float kfloatmax = 3.4028235e38f;
constexpr int32_t kmaxpcamarkers = 80;

// The scale of a range whose largest absolute value is t; a flat range
// (or none) keeps its values where they are.
float scalefor(float t) { return t > 0.0f && std::isfinite(t) ? 580.0f / (2.0f * t) : 1.0f; }

int bysharedown(const void* a, const void* b) {
    const double x = static_cast<const pcarecord*>(a)->weight, y = static_cast<const pcarecord*>(b)->weight;
    return x > y ? -1 : x < y ? 1 : 0;
}

int64_t sixtieths() { return timerclock::now() * 60 / 1000; }

struct matrixholder {
    int32_t n;
    double** m;
    explicit matrixholder(int32_t size) : n(size), m(size > 0 ? matalloc(size) : nullptr) {}
    ~matrixholder() { matfree(n, m); }
    matrixholder(const matrixholder&) = delete;
    matrixholder& operator=(const matrixholder&) = delete;
};

}  // namespace

int32_t Display3::GroupOfSample(int32_t s) const {
    for (int32_t g = 0; g < classes.nbrclass; ++g)
        if (classes.begclass[g] <= s && s < classes.begclass[g + 1]) return g;
    return -1;
}

void Display3::Build3DData() {
    const int32_t m = samplecount();
    const size_t n = size_t(markers.nbrmarks);
    // 1.
    const int32_t runs = std::max({classes.nbrclass, markers.nbrclassifs, 1});
    view3d.hull = std::make_unique<ConvexHull3D>(std::max(m, 1), runs, view3d.render.get(), View3DOffset());
    // 2., 3.
    view3d.pcasamples.assign(size_t(m), cm3dsample{});
    view3d.normaxintensity = -kfloatmax;
    view3d.norminintensity = kfloatmax;
    for (int32_t i = 0; i < m; ++i) {
        cm3dsample& r = view3d.pcasamples[size_t(i)];
        r.index = i;
        r.values.assign(n, kv_missing);
        r.projections.assign(n, kv_missing);
        for (size_t j = 0; j < n; ++j) {
            const float v = size_t(i) < markers.marksdata[j].size() ? markers.marksdata[j][size_t(i)] : kv_missing;
            r.values[j] = v;
            if (ismissing(v)) continue;
            view3d.normaxintensity = std::max(view3d.normaxintensity, v);
            view3d.norminintensity = std::min(view3d.norminintensity, v);
        }
    }
    // 4.
    for (int32_t g = 0; g < classes.nbrclass; ++g)
        for (int32_t s = classes.begclass[g]; s < classes.begclass[g + 1] && s < m; ++s)
            view3d.pcasamples[size_t(s)].cls = classes.classes2c[g];
    // 5. Without any value the range is empty and the scale stays 1.
    if (view3d.normaxintensity < view3d.norminintensity) view3d.normaxintensity = view3d.norminintensity = 0.0f;
    view3d.norabsmaxintensity = std::max(std::fabs(view3d.normaxintensity), std::fabs(view3d.norminintensity));
    view3d.norhomot = scalefor(view3d.norabsmaxintensity);
    // 6.
    view3d.pcasampleindex.assign(size_t(m), cm3ddepth{});
    for (int32_t i = 0; i < m; ++i) view3d.pcasampleindex[size_t(i)].sample = &view3d.pcasamples[size_t(i)];
    view3d.pcapoints.assign(size_t(m), 0);
    // 7., 8.
    view3d.hull->Reset();
    ComputePCA();
    view3d.pcavalid = 1;
}

void Display3::ComputePCA() {
    // 1.
    txtprintf(0xFF0000, "PCA start\n");
    const int64_t start = sixtieths();
    // 3. The markers taken: all below 80; else the first of each class block
    // up to an equal quota, at least one per block so that a view with more
    // blocks than the quota allows still has components.
    std::vector<int32_t> selection;
    if (markers.nbrmarks < kmaxpcamarkers) {
        for (int32_t k = 0; k < markers.nbrmarks; ++k) selection.push_back(k);
    } else {
        const int32_t quota = std::max(1, markers.nbrclassifs > 0 ? kmaxpcamarkers / markers.nbrclassifs : 0);
        for (const cmclassblock& b : markers.clagrp)
            for (int32_t k = b.first; k <= b.last && k < b.first + quota; ++k) selection.push_back(k);
        txtprintf(0xFF0000, "PCA Markers per group (%d/%d)\n", quota, int32_t(selection.size()));
    }
    view3d.pcadim = int32_t(selection.size());
    const int32_t d = view3d.pcadim;
    // 2. Records and matrices sized by the selection.
    view3d.pcadata.assign(size_t(d), pcarecord{});
    std::vector<double> mean(size_t(d), 0.0);
    std::vector<int32_t> count(size_t(d), 0);
    matrixholder cov(d), vec(d);
    std::vector<double> eigen(size_t(d), 0.0);
    // 4., 5.
    for (cm3dsample& r : view3d.pcasamples) r.missing = 0;
    for (int32_t a = 0; a < d; ++a) {
        double sum = 0.0;
        for (cm3dsample& r : view3d.pcasamples) {
            const float v = r.values[size_t(selection[size_t(a)])];
            if (ismissing(v)) {
                r.missing = 1;
                continue;
            }
            sum += v;
            ++count[size_t(a)];
        }
        // A marker without any value has mean 0.
        mean[size_t(a)] = count[size_t(a)] ? sum / count[size_t(a)] : 0.0;
    }
    if (d > 0 && (!cov.m || !vec.m)) {
        showmsg(0, "Not enough memory for the PCA.");
        view3d.pcadim = 0;
        view3d.pcadata.clear();
        return;
    }
    // 6. Pair products over the samples holding both values.
    for (int32_t a = 0; a < d; ++a)
        for (int32_t b = 0; b < d; ++b) {
            const size_t ka = size_t(selection[size_t(a)]), kb = size_t(selection[size_t(b)]);
            double s = 0.0;
            int32_t pairs = 0;
            for (const cm3dsample& r : view3d.pcasamples) {
                const float va = r.values[ka], vb = r.values[kb];
                if (ismissing(va) || ismissing(vb)) continue;
                s += double(va) * double(vb);
                ++pairs;
            }
            cov.m[a][b] = pairs ? s / pairs - mean[size_t(a)] * mean[size_t(b)] : 0.0;
        }
    // 7. A failure has reported itself; the values reached are used.
    if (d > 0) {
        for (int32_t a = 0; a < d; ++a)
            for (int32_t b = 0; b < d; ++b) vec.m[a][b] = a == b ? 1.0 : 0.0;
        jacobieigen(cov.m, d, eigen.data(), vec.m);
    }
    // 8., 9.
    double total = 0.0;
    for (int32_t k = 0; k < d; ++k) {
        pcarecord& rec = view3d.pcadata[size_t(k)];
        rec.weight = eigen[size_t(k)];
        for (int32_t j = 0; j < d; ++j) rec.axis[j] = float(vec.m[j][k]);
        total += std::fabs(eigen[size_t(k)]);
    }
    // 10., 11.
    if (d > 1) quicksort(view3d.pcadata.data(), size_t(d), sizeof(pcarecord), bysharedown);
    for (pcarecord& rec : view3d.pcadata) {
        rec.weight = total > 0.0 ? rec.weight / total : 0.0;
        if (rec.weight < 0.0) rec.weight = 0.0;
    }
    // 12.
    std::vector<float> x(static_cast<size_t>(d));
    for (cm3dsample& r : view3d.pcasamples) {
        for (int32_t a = 0; a < d; ++a) x[size_t(a)] = r.values[size_t(selection[size_t(a)])];
        for (int32_t k = 0; k < d; ++k)
            r.projections[size_t(k)] = pcaproject(x.data(), view3d.pcadata[size_t(k)], uint32_t(d), nullptr);
    }
    // 13.
    float hi = -kfloatmax, lo = kfloatmax;
    for (const cm3dsample& r : view3d.pcasamples)
        for (int32_t k = 0; k < d; ++k) {
            const float v = r.projections[size_t(k)];
            if (ismissing(v)) continue;
            hi = std::max(hi, v);
            lo = std::min(lo, v);
        }
    if (hi < lo) hi = lo = 0.0f;
    const float t = std::max(std::fabs(hi), std::fabs(lo));
    view3d.pcarange = {hi, lo, scalefor(t), t};
    // 15.
    txtprintf(0xFF0000, "PCA computed [%.1f secs].\n", double(sixtieths() - start) / 60.0);
}

int32_t Display3::coordcount3d() const {
    return controls.showpcaaxiscb && controls.showpcaaxiscb->checked ? view3d.pcadim : markers.nbrmarks;
}

float Display3::coordscale3d() const {
    return controls.showpcaaxiscb && controls.showpcaaxiscb->checked ? view3d.pcarange[2] : view3d.norhomot;
}

float Display3::coordrange3d() const {
    return controls.showpcaaxiscb && controls.showpcaaxiscb->checked ? view3d.pcarange[3] : view3d.norabsmaxintensity;
}
