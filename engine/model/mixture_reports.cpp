// Display hooks of the mixture individual: gene colours by fit.
#include <algorithm>

#include "engine/model/zm2indi.h"

zm2indi* compareindividual = nullptr;

void zm2indi::fitcolors(uint32_t* colours, int32_t* sizes) {
    const uint32_t n = nbrobj;
    if (this == compareindividual) {
        for (uint32_t i = 0; i < n; ++i) {
            colours[i] = 0x00807F;
            sizes[i] = 32;
        }
        return;
    }
    for (uint32_t i = 0; i < n; ++i) {
        const double a = bestother ? bestother[i].density : 0.0;
        const double b = owndensities ? owndensities[i] : 0.0;
        double c = a + b > 0.0 ? (b - a) * 255.0 / (a + b) : 0.0;
        // A gene better explained elsewhere (a > b) would leave the colour
        // channels: it is shown as the worst fit, pure red.
        c = std::clamp(c, 0.0, 255.0);
        const uint32_t ci = uint32_t(c);
        colours[i] = ci * 256 - ci + 255;
        sizes[i] = int32_t((255 - ci) >> 3) + 16;
    }
}
