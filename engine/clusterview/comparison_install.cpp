// The comparison's place in the result window and in the clustering
// individual's hooks: adding the best solution, the project sections and
// settings, the GeneSpring hand-back, and the events of window 4.
#include <algorithm>
#include <string>

#include "engine/clustering/chipindi.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/graph_comperator.h"
#include "engine/core/kvstring.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/clusterview/view_parts.h"

namespace {

// Looked up afresh by each hook rather than stored, so a comparison that was replaced or released
// is noticed at the next call. Null while resultparts holds none.
GraphComperator* comparison() { return resultparts.comperator.get(); }

// Passes a C string through hooks whose result is an integer. Only the address travels, so the
// characters have to outlive the call.
intptr_t text(const char* t) { return reinterpret_cast<intptr_t>(t); }

// The hint handed to the host lives until the next hint.
std::string hinttext;

}  // namespace

// Fills the two hook tables with lambdas that capture nothing. Each finds the comparison when it
// runs, so installing does not need one to exist. Without one, queries answer with a neutral value
// (-1, 0, false or, for writing, true) and commands do nothing.
void installcomparison() {
    chipviewhooks.addclassification = [](void*, const uint32_t* groupof, uint32_t unassigned, uint32_t n,
                                         const char* label, uint32_t, chipindi* indi, double quality) -> int32_t {
        GraphComperator* c = comparison();
        // -1 stands for both a missing comparison and a missing group array; otherwise the caller
        // gets the result of AddClassification unchanged.
        if (!c || !groupof) return -1;
        return c->AddClassification(groupof, unassigned, n, false, label, true, GraphComperator::noslot, indi,
                                    quality, nullptr);
    };
    chipviewhooks.spreadcolumns = [](void*) {
        GraphComperator* c = comparison();
        if (!c) return;
        c->SpreadAll();
        // noslot marks that no column is selected and must not reach SpreadColumn. A selected
        // column is spread once more after the general pass.
        if (c->selectedslot != GraphComperator::noslot) c->SpreadColumn(c->selectedslot);
    };
    chipviewhooks.comparisonexists = []() { return comparison() != nullptr; };
    chipviewhooks.shownoiseval = []() -> int32_t { return comparison() ? comparison()->showoutliers : 0; };
    chipviewhooks.filterval = []() { return comparison() ? comparison()->lowfitfilter : 0.0f; };
    chipviewhooks.setcomparisonsettings = [](int32_t shownoise, float filter) {
        GraphComperator* c = comparison();
        if (!c) return;
        // Both settings exist twice, as a value in the comparison and as the state of its control.
        // They are written together so that the box and the slider show what is in force.
        c->showoutliers = uint8_t(shownoise);
        c->outlierbox->checked = shownoise ? 1 : 0;
        // A filter of 150 is stored as 100 and one of -5 as 0. The slider takes the limited value,
        // not the argument.
        c->lowfitfilter = std::clamp(filter, 0.0f, 100.0f);
        c->slider->value = c->lowfitfilter;
    };
    // Delivers one gene per call. False means there is nothing to hand back or that i is past the
    // last gene, so a caller can count up from 0 until it gets false. The outputs are written only
    // when the result is true.
    chipviewhooks.handbackitem = [](uint32_t i, const char** label, const char** gene, uint32_t* classnr,
                                    uint8_t* excluded) {
        const GraphComperator* c = comparison();
        // The range test has to come before the slot number is used as an index. A slot for which
        // PositionOf gives a negative value is refused as well.
        if (!c || c->returnedclassification < 0 || c->returnedclassification >= GraphComperator::maxcolumns ||
            c->PositionOf(c->returnedclassification) < 0)
            return false;
        const classstr& col = c->slots[size_t(c->returnedclassification)];
        if (i >= col.positions.size()) return false;
        // The column keeps its genes in its own order, and positions leads from gene i to its
        // place there. With positions[5] = 2, item 5 takes its cluster and outlier flag from
        // genes[2] but its name from objdata[5].
        const comparegene& r = col.genes[col.positions[i]];
        // A gene without a record or a name yields an empty string, so the gene pointer is not
        // null on success. The label points into the slot's own name and holds only while that
        // name is unchanged.
        const objdatatype* g = i < curmatrix.objdata.size() ? curmatrix.objdata[i] : nullptr;
        *label = col.name.c_str();
        *gene = g && g->name ? g->name : "";
        *classnr = uint32_t(r.cluster);
        *excluded = r.outlier;
        return true;
    };
    // Having no comparison counts as success, since there is no section to write; false comes only
    // from SaveSection.
    chipviewhooks.writecomparison = [](FILE* f) { return !comparison() || comparison()->SaveSection(f); };
    chipviewhooks.readcomparison = [](FILE* f, KvString& t) {
        if (comparison()) comparison()->LoadSection(f, t);
    };

    clusterwindowhooks.compareresize = [](int32_t w, int32_t h, bool interim) {
        if (comparison()) comparison()->Resize(w, h, interim);
    };
    // Only reports the pending state; the drawing itself is done through comparedraw.
    clusterwindowhooks.comparewantsredraw = []() { return comparison() && comparison()->redrawpending; };
    clusterwindowhooks.comparedraw = []() {
        GraphComperator* c = comparison();
        if (!c) return;
        c->Redraw();
    };
    clusterwindowhooks.comparemousedown = [](chipindi* indi, int32_t x, int32_t y) -> intptr_t {
        GraphComperator* c = comparison();
        return c ? text(c->MouseDown(x, y, indi)) : 0;
    };
    clusterwindowhooks.comparemousehint = [](int32_t x, int32_t y) -> intptr_t {
        GraphComperator* c = comparison();
        if (!c) return 0;
        c->MouseHint(x, y, hinttext);
        // An empty hint is reported as 0, so the host need not look at the characters to tell that
        // there is none.
        return hinttext.empty() ? 0 : text(hinttext.c_str());
    };
    clusterwindowhooks.comparekeydown = [](uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
        if (comparison()) comparison()->KeyDown(key, modifiers, x, y);
    };
    clusterwindowhooks.compareok4drag = [](int32_t x, int32_t y) {
        return comparison() && comparison()->MouseOk4Drag(x, y);
    };
    // x0, y0 is where the drag began and x, y where it is now. The same hook serves the movement
    // and its end, told apart by drop.
    clusterwindowhooks.comparedrag = [](int32_t x0, int32_t y0, int32_t x, int32_t y, bool drop) {
        GraphComperator* c = comparison();
        if (!c) return;
        if (drop)
            c->MouseDrop(x0, y0, x, y);
        else
            c->MouseDrag(x0, y0, x, y);
    };
    clusterwindowhooks.comparewheel = [](int32_t x, int32_t y, int32_t delta) {
        if (comparison()) comparison()->MouseWheel(x, y, delta);
    };
    // The hook takes the individual first while PopupMenu takes it last. Without a comparison the
    // result is 0 and items is left unwritten.
    clusterwindowhooks.comparepopup = [](chipindi* indi, int32_t x, int32_t y, const char** items) -> int32_t {
        return comparison() ? comparison()->PopupMenu(x, y, items, indi) : 0;
    };
    clusterwindowhooks.comparepopupcommand = [](chipindi* indi, int32_t option) {
        if (comparison()) comparison()->PopupCommand(option, indi);
    };
}
