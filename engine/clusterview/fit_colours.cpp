/*
 * Rates each gene by its distance to its own group against that to the nearest other one and turns
 * the rating into a colour and a marker size. A mixture individual does this itself; for others
 * the nearest groups are refreshed first, because the loop reads them from outgid.
 */
#include "engine/clusterview/fit_colours.h"

#include <cmath>

#include "engine/clustering/chipindi.h"
#include "engine/data/gene_matrix.h"
#include "engine/mixture/zm2indi.h"

uint32_t fitcolour(double own, double near, int32_t* size) {
    const double sum = near + own;
    double f = sum > 0.0 ? 255.0 * (near - own) / sum : 0.0;
    if (std::isnan(f)) f = 0.0;
    // Truncation toward zero, then the clamp (also keeps the integer
    // conversion defined for an infinite quotient).
    f = std::trunc(f);
    // Own 1 and near 3 give 127.5, so v is 127, the size (128 >> 3) + 16 = 32 and the colour 127 x
    // 256 + 128.
    const uint32_t v = f <= 0.0 ? 0u : f >= 255.0 ? 255u : uint32_t(f);
    if (size) *size = int32_t((255 - v) >> 3) + 16;
    return v * 256 + (255 - v);
}

void fitcolors(chipindi* indi, uint32_t* colours, int32_t* sizes) {
    if (!indi || !colours || !sizes) return;
    if (auto* mixture = dynamic_cast<zm2indi*>(indi)) {
        mixture->fitcolors(colours, sizes);
        return;
    }
    indi->nearestgroups();
    const uint32_t n = indi->nbrobj;
    for (uint32_t o = 0; o < n; ++o) {
        double own = kv_missing, near = kv_missing;
        // groupcapacity marks a gene without a group; a missing group array puts every gene in
        // that case.
        const uint32_t g = indi->groupof ? indi->groupof[o] : indi->groupcapacity;
        if (g != indi->groupcapacity) {
            own = indi->groupentry(g, o);
            if (indi->outgid && indi->outgid[o].group != -1) near = indi->outgid[o].distance;
        } else {
            own = near = 0.0;  // no own cluster: fit 0
        }
        colours[o] = fitcolour(own, near, &sizes[o]);
    }
}
