/*
 * Turns the 3D camera held in chipview into a line of text and back, and carries that line through
 * the host's clipboard. Reading collects and checks all fields in local arrays before the first
 * assignment to chipview, so a refused line leaves the view as it was. Writer and parser depend on
 * the same keyword and field order and have to be changed together. Pasting and resetting drop the
 * cluster hull before asking for a full redraw, whereas the hull mode choice only stores its
 * settings.
 */
#include "engine/clusterview/cube_position.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/clusterview/cluster_scene.h"
#include "engine/clusterview/result_dialogs.h"
#include "engine/clusterview/view_selection.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/gene_matrix.h"
#include "engine/clusterview/view_parts.h"

namespace {

// The closing blank is part of the match, so the first field starts right behind it. The format in
// cubepositiontext spells the word out again and has to agree.
constexpr const char* keyword = "ZM3DPOSITION ";

}  // namespace

std::string cubepositiontext() {
    char line[512];
    // The round trip is not exact for every field: a deltax of -3.7 is written as -3, and perspec
    // keeps three decimals. The widest float takes 57 characters with %.16f, so the buffer holds
    // the line.
    std::snprintf(line, sizeof line, "ZM3DPOSITION %.16f %.16f %.16f %.16f %u %u %u %d %d %.3f",
                  double(chipview.teta1), double(chipview.teta2), double(chipview.teta3), double(chipview.dscreen),
                  uint32_t(chipview.selectx) & 0xFFFF, uint32_t(chipview.selecty) & 0xFFFF,
                  uint32_t(chipview.selectz) & 0xFFFF, int32_t(chipview.deltax), int32_t(chipview.deltay),
                  double(chipview.perspec));
    return line;
}

bool parsecubeposition(const char* text, uint32_t axes) {
    const size_t k = std::strlen(keyword);
    if (!text || std::strncmp(text, keyword, k) != 0 || text[k] == '\0') return false;
    // Field starts: the first after the keyword, each further one after the
    // next blank.
    const char* start[10];
    start[0] = text + k;
    for (int32_t f = 1; f < 10; ++f) {
        const char* blank = std::strchr(start[f - 1], ' ');
        if (!blank) return false;
        start[f] = blank + 1;
    }
    double v[10];
    int64_t whole[10] = {};
    for (int32_t f = 0; f < 10; ++f) {
        if (f >= 4 && f <= 8) {
            // Integers: the reading stops at a decimal point.  The writer
            // writes 32-bit values; one outside them is no position, and is
            // refused before it is converted to anything.
            char* end = nullptr;
            // strtoll sets errno on overflow but does not clear it on success; an ERANGE left by
            // an earlier call would otherwise refuse a good number.
            errno = 0;
            const long long n = std::strtoll(start[f], &end, 10);
            if (end == start[f] || errno == ERANGE || n < INT32_MIN || n > INT32_MAX) return false;
            whole[f] = n;
        } else {
            char* end = nullptr;
            v[f] = std::strtod(start[f], &end);
            if (end == start[f] || !std::isfinite(v[f])) return false;
        }
    }
    // Falls back to axis 0 for an index the data does not have; with no axes at all the result is
    // 0 too.
    auto axis = [&](int64_t a) { return a >= 0 && a < int64_t(axes) ? int32_t(a) : 0; };
    chipview.teta1 = float(v[0]);
    chipview.teta2 = float(v[1]);
    chipview.teta3 = float(v[2]);
    chipview.dscreen = float(v[3] < 120.0 ? 120.0 : v[3] > 3600.0 ? 3600.0 : v[3]);
    // The mask matches the 16 bits the writer keeps. A field of -1 becomes 65535, which then falls
    // back to 0 when there are 10 axes.
    chipview.selectx = axis(whole[4] & 0xFFFF);
    chipview.selecty = axis(whole[5] & 0xFFFF);
    chipview.selectz = axis(whole[6] & 0xFFFF);
    chipview.deltax = float(whole[7]);
    chipview.deltay = float(whole[8]);
    chipview.perspec = float(v[9] < 0.0 ? 0.0 : v[9] > 1.7 ? 1.7 : v[9]);
    return true;
}

void copycubeposition() { hostcb.txt2clipboard(cubepositiontext().c_str()); }

void pastecubeposition(chipindi* indi) {
    char text[257] = {};
    if (hostcb.clipboard2txt(text, 256) <= 0) return;
    // The buffer has one byte more than the host is told, so the text is terminated even if all
    // 256 were filled.
    text[256] = '\0';
    const uint32_t axes = curmatrix.nbrmeasures;
    if (!parsecubeposition(text, axes)) return;
    resetclusterhull();
    requestfullredraw(indi);
}

void resetcubeposition(chipindi* indi) {
    // Half a turn is the resting angle. The selected axes are kept, and dscreen and perspec lie
    // within the limits of the parser, so a copied resting position is not clamped when pasted.
    chipview.teta1 = 3.1415927f;
    chipview.teta2 = 0.0f;
    chipview.teta3 = 0.0f;
    chipview.perspec = 1.0f;
    chipview.deltax = 0.0f;
    chipview.deltay = 0.0f;
    chipview.dscreen = 600.0f;
    resetclusterhull();
    requestfullredraw(indi);
}

void choosehullmode(chipindi*) {
    int32_t translucent = chipview.translucent3D, edges = chipview.drawhulledges;
    // The dialog works on copies, so leaving it without a choice changes nothing.
    if (!resultdialoghooks.choosehullmode(&translucent, &edges)) return;
    chipview.drawhulledges = edges ? 1 : 0;
    // An opacity outside 0..3 is dropped while the edges flag is still taken.
    if (translucent >= 0 && translucent <= 3) chipview.translucent3D = translucent;
}
