/*
 * Rounds a scaled value to a signed step and looks that step up in a palette.
 */
#include "engine/tree/heat_colour.h"

#include "engine/clusterview/cluster_display.h"
#include "engine/data/chipinstance.h"

uint32_t heatmissingcolour = 0xFFFFFF;

int32_t heatindex(float value) {
    const double x = 6.0 * value;
    const double l = clusterwindow.contrast;
    const double s = clusterwindow.contrastfactor;
    // The cast drops the fraction, so the added 0.5 gives rounding to nearest; below zero 0.5 is
    // subtracted instead.
    if (x > 0) return x >= l ? 7 : static_cast<int32_t>(x * s + 0.5);
    return x <= -l ? -7 : static_cast<int32_t>(x * s - 0.5);
}

uint32_t heatcellcolour(float value) {
    if (value == 1e30f) return heatmissingcolour;
    int32_t i = heatindex(value);
    if (i < -7) i = -7;
    if (i > 7) i = 7;
    return heatpalette[i + 7];
}
