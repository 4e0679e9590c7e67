// The pixel digest of the result window: paints the clustering result view
// under a table of view settings (profile scaling, curves, envelope or
// means, selected genes, heat-row heights, scrolling, closest-clusters
// columns, segment bands, the three modes), then the progress charts of a
// run, and prints one FNV-1a digest of every window's pixels per setting
// ("varies" for a window whose pixels change from one paint to the next,
// such as one showing the time).  Two builds that print the same lines
// painted the same pixels: the check to run before and after a change to
// the painting code that must not change what it paints.
//
//   zm_resultwin_pixels > digests.txt
#include <cstdio>
#include <string>
#include <vector>

#include "bench_world.h"
#include "resultwin_host.h"
#include "engine/clusterview/closest_clusters.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cluster_panels.h"
#include "engine/clusterview/main_window_layout.h"
#include "engine/clusterview/view_parts.h"

namespace {

uint64_t digest(const plat::gdi::device_context& dc) {
    uint64_t h = 1469598103934665603ull;
    for (int32_t y = 0; y < dc.height(); ++y) {
        const uint32_t* r = dc.row(y);
        for (int32_t x = 0; x < dc.width(); ++x) {
            h = (h ^ (r[x] & 0xFFFFFFu)) * 1099511628211ull;
        }
    }
    return h;
}

struct setting {
    const char* name;
    int32_t mode2d, biggraphmode, drawallgenes, listisup, selected, cellheight, scroll, shown, selobj, bands,
        fitcolours;
    float maxvalue, chomax;
};

// Consecutive experiments 0..4, 5..11 and 12.. as segments of the bands.
void setbands(bool on) {
    if (!resultparts.rawwindow) return;
    std::vector<uint8_t>& s = resultparts.rawwindow->table.groupstart;
    s.assign(curmatrix.nbrmeasures, 0);
    if (on && s.size() > 12) {
        s[5] = 1;
        s[12] = 1;
    }
}

int run(const zm_bench::shape& sh, const char* label) {
    zm_bench::world w(0, 2, sh);
    if (!w.loaded) {
        std::fprintf(stderr, "%s: %s\n", label, w.error.c_str());
        return 1;
    }
    zm_bench::windowhost host(1200, 900, 1000, 500);
    installclusterview();
    chipindi* c = w.member(0);
    c->initialize(0);
    resultlayout.splitx = 300;
    resultlayout.splity = 450;
    forgetdisplayedsolution();
    chipview.mode2d = 0;
    clusterwinsize(c, 0, 1200, 900, false);
    clusterwinsize(c, kv_winclosest, 1000, 500, false);
    // A run's progress charts over 60 generations.
    zm_bench::fillprogresscharts(c, 60);
    const group* largest = c->groupat(0);
    for (uint32_t p = 1; p < c->groupcount; ++p)
        if (c->groupat(p)->count > largest->count) largest = c->groupat(p);
    const int32_t member = int32_t(largest->run[largest->count / 2]);
    const int32_t other = int32_t(c->groupat(0) == largest ? c->groupat(1)->run[0] : c->groupat(0)->run[0]);

    const setting settings[] = {
        {"envelope", 0, 0, 0, 0, -1, 3, 0, 1, -1, 0, 0, 0.0f, 0.0f},
        {"all curves", 0, 0, 1, 0, -1, 3, 0, 1, -1, 0, 0, 0.0f, 0.0f},
        {"all curves, selected member", 0, 0, 1, 0, member, 3, 0, 2, member, 0, 0, 0.0f, 0.0f},
        {"all curves, fit colours", 0, 0, 1, 0, member, 1, 0, 3, other, 0, 1, 0.0f, 0.0f},
        {"full scale", 0, 2, 1, 0, other, 25, 40, 1, member, 1, 0, 0.0f, 0.0f},
        {"chosen scale, clipped", 0, 3, 1, 0, member, 4, 200, 2, -1, 1, 0, 0.0f, 3.5f},
        {"chosen scale, envelope", 0, 3, 0, 0, -1, 2, 0, 3, -1, 0, 0, 0.0f, 0.8f},
        {"fixed norm scale", 0, 0, 1, 0, -1, 3, 0, 1, other, 1, 0, 0.7f, 0.0f},
        {"means", 0, 0, 0, 1, -1, 3, 0, 2, -1, 1, 0, 0.0f, 0.0f},
        {"2d", 1, 0, 0, 0, member, 3, 0, 1, -1, 0, 0, 0.0f, 0.0f},
        {"3d", 2, 0, 0, 0, member, 3, 0, 1, -1, 0, 0, 0.0f, 0.0f},
    };
    for (const setting& s : settings) {
        for (int32_t i = 0; i < zm_bench::windowhost::count; ++i) host.dc(i).clear(0xFFFFFF);
        host.select(0);
        chipview.mode2d = s.mode2d;
        if (resultparts.header) resultparts.header->SetDisplayMode(c, s.mode2d);
        chipview.biggraphmode = s.biggraphmode;
        chipview.drawallgenes = s.drawallgenes;
        chipview.listisup = s.listisup;
        chipview.selectedgene = s.selected;
        chipview.showvalactivities = s.fitcolours;
        chipview.maxvalue = s.maxvalue;
        chipview.chomaxvalue = s.chomax;
        chipview.nofshownclo = s.shown;
        chipview.index2clo = 1;
        chipview.selobjclo = s.selobj;
        clusterwindow.heatcellheight = s.cellheight;
        setbands(s.bands != 0);
        setcurrentclusterof(c, int32_t(largest->number));
        if (resultparts.genescroll) resultparts.genescroll->SetTotal(clusterpanelsheight(c));
        if (resultparts.genescroll) resultparts.genescroll->SetOffset(s.scroll);
        // Painted twice: a window whose pixels differ between the two (a
        // clock on the information tabs) is reported as varying.
        uint64_t first[zm_bench::windowhost::count];
        for (int32_t pass = 0; pass < 2; ++pass) {
            resultview.closestrefresh = 1;
            chipgraphdisplay(c);
            // The status repaint between two new best solutions.
            clusterprogressonly = 1;
            chipgraphdisplay(c);
            clusterprogressonly = 0;
            for (int32_t i = 0; i < zm_bench::windowhost::count; ++i) {
                const uint64_t d = digest(host.dc(i));
                if (pass == 0) {
                    first[i] = d;
                } else if (d == first[i]) {
                    std::printf("%s | %s | window %d | %016llx\n", label, s.name, i, (unsigned long long)d);
                } else {
                    std::printf("%s | %s | window %d | varies\n", label, s.name, i);
                }
            }
        }
    }
    forgetdisplayedsolution();
    return 0;
}

}  // namespace

int main() {
    int failed = run(zm_bench::krun, "2000 x 20");
    failed += run(zm_bench::kmissing, "20000 x 100, 2 % missing");
    return failed ? 1 : 0;
}
