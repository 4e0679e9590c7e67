/*
 * Connects the experiment tree to the rest of the program through tables of hooks. One call fills
 * them with data sources for the tree, a factory for its window object, and handlers that pass
 * drawing, mouse and data requests on to it. The handlers keep no tree of their own but ask
 * currentexptree at each call, so they follow a change of tree and do nothing, or answer 0 or
 * false, when there is none.
 */
#include "engine/tree/tree_layer.h"

#include "engine/app/choose_contrast.h"
#include "engine/core/host_callbacks.h"
#include "engine/clustering/exptree_events.h"
#include "engine/clustering/chipindi.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/data/gene_matrix.h"
#include "engine/clusterview/view_parts.h"
#include "engine/tree/classmarker_tab_source.h"
#include "engine/tree/exptree_window.h"
#include "engine/tree/tree_intake_sources.h"
#include "engine/classmarkerview/classmarker_view_install.h"
#include "engine/classmarkerview/main_control.h"

void installexperimenttree() {
    // The tree takes the class-marker view's current tab.
    treeintakehooks.classmarkertab = [](treeclassmarkertab& tab) {
        // No class-marker control counts as no tab. The lambda captures nothing because the hook
        // is a plain function pointer.
        const KvMainControl* ctl = classmarkercontrol();
        return ctl && readclassmarkertab(ctl->curpage, tab);
    };
    // The current experiment classification is the raw-data window's
    // current attribute: its text labels each experiment, its group marks
    // colour the leaves.  No current attribute: no classification.
    treeintakehooks.experimentclasses = [](treeexperimentclasses& out) {
        const RawWindow* raw = resultparts.rawwindow.get();
        if (!raw) return false;
        const KvZMRawTable& t = raw->table;
        const int32_t a = t.groupattribute;
        // A negative number means no current attribute; the size test stops an index past the
        // attributes of the present matrix.
        if (a < 0 || size_t(a) >= curmatrix.attrvalues.size()) return false;
        const std::vector<std::string>& texts = curmatrix.attrvalues[size_t(a)];
        const uint32_t n = curmatrix.nbrmeasures;
        // Both lists first get one entry per experiment, so a blank label and no group start
        // remain where the table has no data.
        out.labels.assign(n, std::string());
        out.groupstart.assign(n, 0);
        for (uint32_t e = 0; e < n; ++e) {
            // With experimentat holding 2, 0, 1 the first label comes from column 2. Positions
            // past its end use their own number. The group marks are indexed by position, not by
            // column.
            const uint32_t column = e < t.experimentat.size() ? t.experimentat[e] : e;
            if (column < texts.size()) out.labels[e] = texts[column];
            if (e < t.groupstart.size()) out.groupstart[e] = t.groupstart[e];
        }
        return true;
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
        // The pointer travels as an integer, so 0 stands both for no tree and for a null answer
        // from the tree.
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
