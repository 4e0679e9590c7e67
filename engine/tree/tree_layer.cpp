#include "engine/tree/tree_layer.h"

#include "engine/app/choose_contrast.h"
#include "engine/core/host_callbacks.h"
#include "engine/clustering/exptree_events.h"
#include "engine/clustering/chipindi.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/tree/classmarker_tab_source.h"
#include "engine/tree/exptree_window.h"
#include "engine/tree/tree_intake_sources.h"
#include "engine/classmarkerview/classmarker_view_install.h"
#include "engine/classmarkerview/main_control.h"

void installexperimenttree() {
    // The tree takes the class-marker view's current tab.
    treeintakehooks.classmarkertab = [](treeclassmarkertab& tab) {
        const KvMainControl* ctl = classmarkercontrol();
        return ctl && readclassmarkertab(ctl->curpage, tab);
    };
    makeexptreewindow = [](int32_t window) -> std::unique_ptr<ExpTreeHolder> {
        return std::make_unique<ExpTreeWindow>(window);
    };
    clusterwindowhooks.exptreeresize = [](int32_t w, int32_t h, bool interim, bool redraw) {
        if (ExpTreeWindow* t = currentexptree()) t->Resize(w, h, interim, redraw);
    };
    clusterwindowhooks.exptreedraw = [] {
        if (ExpTreeWindow* t = currentexptree()) t->Draw(false);
    };
    // A contrast applied in the contrast dialog reaches the tree's heat map
    // too: it reads the same shared contrast.
    contrastservices.redrawtreeheat = [] {
        if (ExpTreeWindow* t = currentexptree()) {
            t->Draw(false);
            hostcb.repaint();
        }
    };
    exptreeevents.mousedown = [](int32_t x, int32_t y) -> intptr_t {
        ExpTreeWindow* t = currentexptree();
        return t ? reinterpret_cast<intptr_t>(t->MouseDown(x, y)) : 0;
    };
    exptreeevents.hint = [](int32_t x, int32_t y) -> intptr_t {
        ExpTreeWindow* t = currentexptree();
        return t ? reinterpret_cast<intptr_t>(t->MouseHint(x, y)) : 0;
    };
    exptreeevents.ok4drag = [](int32_t x, int32_t y) {
        ExpTreeWindow* t = currentexptree();
        return t && t->MouseOk4Drag(x, y);
    };
    exptreeevents.drag = [](int32_t x0, int32_t y0, int32_t x, int32_t y) {
        if (ExpTreeWindow* t = currentexptree()) t->MouseDrag(x0, y0, x, y);
    };
    exptreeevents.drop = [](int32_t x0, int32_t y0, int32_t x, int32_t y) {
        if (ExpTreeWindow* t = currentexptree()) t->MouseDrop(x0, y0, x, y);
    };
    exptreeevents.wheel = [](int32_t x, int32_t y, int32_t delta) {
        if (ExpTreeWindow* t = currentexptree()) t->MouseWheel(x, y, delta);
    };
    exptreeevents.setexperimentdata = [](int32_t genes, int32_t measures, const int32_t* geneindex,
                                         const int32_t* expnumber, bool ask) {
        ExpTreeWindow* t = currentexptree();
        return t && t->SetExperimentData(genes, measures, geneindex, expnumber, ask);
    };
    exptreeevents.setclusterdata = [](chipindi* indi, bool ask, bool fulldata) {
        ExpTreeWindow* t = currentexptree();
        return t && t->SetClusterData(indi, ask, fulldata);
    };
    exptreeevents.usealldata = [](bool ask) {
        ExpTreeWindow* t = currentexptree();
        return t && t->UseAllData(ask);
    };
}
