// A recording of what the result window's operations ask of their
// neighbours and of the host: every neighbour hook and every host repaint
// appends one line "what@device" (the drawing device current at the call).
// Construct one in a test after the test host; it installs its recorders and
// puts the default hooks back when it goes.
#pragma once

#include <string>
#include <vector>

#include "engine/clusterview/cluster_display.h"
#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"

namespace zm_cluster_test {

class windowrecorder {
public:
    windowrecorder() {
        me() = this;
        auto& h = clusterwindowhooks;
        h.heatpanes = [](chipindi*, bool fast) { note(fast ? "panes fast" : "panes"); };
        h.profilepanel = [](chipindi*) { note("profile"); };
        h.draw2dview = [](chipindi*, int32_t sx, int32_t sy, bool fast) {
            note("2d " + std::to_string(sx) + " " + std::to_string(sy) + (fast ? " fast" : ""));
        };
        h.headerdrawall = [] { note("header"); };
        h.headerdrawstrip = [] { note("strip"); };
        h.footerdraw = [] { note("footer"); };
        h.keepcurrentcluster = [](chipindi*) { note("keep"); };
        h.closestclusters = [](chipindi*, bool fast) { note(fast ? "closest fast" : "closest"); };
        h.rawresize = [](int32_t w, int32_t ht) { note("rawresize " + size(w, ht)); };
        h.rawdraw = [] { note("rawdraw"); };
        h.rawshowgene = [](int32_t g, int32_t) { note("rawgene " + std::to_string(g)); };
        h.compareresize = [](int32_t w, int32_t ht, bool i) { note("compareresize " + size(w, ht) + flag(i)); };
        h.comparewantsredraw = [] { return me()->comparerequest; };
        h.comparedraw = [] { note("comparedraw"); };
        h.exptreeresize = [](int32_t w, int32_t ht, bool i, bool r) {
            note("treeresize " + size(w, ht) + flag(i) + flag(r));
        };
        h.exptreedraw = [] { note("treedraw"); };
        h.notesresize = [](int32_t w, int32_t ht, bool i) { note("notesresize " + size(w, ht) + flag(i)); };
        h.infotabsdraw = [] { note("infotabs"); };
        h.searchtabsdraw = [](bool r) { note(std::string("search") + flag(r)); };
        h.searchtabsresize = [](int32_t w, int32_t ht) { note("searchresize " + size(w, ht)); };
        h.mainctrlresize = [](int32_t w, int32_t ht, bool i) { note("mainresize " + size(w, ht) + flag(i)); };
        h.mainctrldraw = [] { note("maindraw"); };
        hostcb.repaint.store([] { note("repaint"); });
    }
    ~windowrecorder() {
        resetclusterwindowhooks();
        me() = nullptr;
    }
    windowrecorder(const windowrecorder&) = delete;
    windowrecorder& operator=(const windowrecorder&) = delete;

    std::vector<std::string> calls;
    bool comparerequest = false;

private:
    static windowrecorder*& me() {
        static windowrecorder* r = nullptr;
        return r;
    }
    static void note(const std::string& what) { me()->calls.push_back(what + "@" + std::to_string(grenv.device)); }
    static std::string size(int32_t w, int32_t h) { return std::to_string(w) + " " + std::to_string(h); }
    static std::string flag(bool f) { return f ? " 1" : " 0"; }
};

}  // namespace zm_cluster_test
