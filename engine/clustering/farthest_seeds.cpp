/*
 * Chooses spread-out starting genes from a triangular distance matrix, whose rows must pass
 * hasstoredmatrix first because storeddistance and farthestseeds read them unchecked.
 */
#include "engine/clustering/farthest_seeds.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/data/chipinstance.h"

bool hasstoredmatrix(const chipinstance* ci, uint32_t n) {
    if (!ci || !ci->distancerows || ci->distancerowcount < n) return false;
    // Row 0 has no entries, so a null there is accepted.
    for (uint32_t i = 1; i < n; ++i)
        if (!ci->distancerows[i]) return false;
    return true;
}

float storeddistance(const chipinstance* ci, uint32_t a, uint32_t b) {
    if (a == b) return 0.0f;
    // Genes 2 and 5, in either order, read distancerows[5][2].
    const uint32_t hi = std::max(a, b), lo = std::min(a, b);
    return ci->distancerows[hi][lo];
}

void farthestseeds(const chipinstance* ci, uint32_t* places, uint32_t n, uint32_t j, uint32_t first) {
    if (n == 0 || j == 0) return;
    std::swap(places[0], places[first]);
    std::vector<double> sum(n, 0.0);
    for (uint32_t s = 1; s < j && s < n; ++s) {
        // Every sum is at least 0, so the first remaining gene is the
        // running best from the start.
        uint32_t bestplace = s;
        double best = -1.0;
        for (uint32_t k = s; k < n; ++k) {
            sum[k] += storeddistance(ci, places[k], places[s - 1]);
            if (sum[k] > best) {
                best = sum[k];
                bestplace = k;
            }
        }
        std::swap(places[s], places[bestplace]);
        // The gene displaced to bestplace takes its own sum along; otherwise later rounds would
        // add to the chosen seed's total.
        std::swap(sum[s], sum[bestplace]);
    }
}
