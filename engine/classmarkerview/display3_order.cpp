// The pending sample order of the master pane, its application to the
// dataset, and the small statistics that keep a page current (display3.h).
#include <algorithm>
#include <cmath>
#include <new>

#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/core/messages.h"
#include "engine/data/gene_matrix.h"

namespace {

// value i := old value L[i] for i below count.
void PermuteValues(float* values, const std::vector<int32_t>& order) {
    // A null array is left alone, so ApplyReorder can pass a row's arrays without testing each
    // one.
    if (!values) return;
    // The copy is needed because writing in place would overwrite values that later columns still
    // read. With order {2, 0, 1} the values a, b, c become c, a, b.
    std::vector<float> old(values, values + order.size());
    for (size_t i = 0; i < order.size(); ++i) values[i] = old[size_t(order[i])];
}

}  // namespace

// Fills the whole fixed capacity, not just the samples in use, so entries past samplecount() are
// identity too.
void Display3::ResetOrder() {
    for (int32_t k = 0; k < kv_maxpagegroups; ++k) grouporder[k] = k;
    for (int32_t p = 0; p < kv_maxpagesamples; ++p) sampleorder[p] = p;
}

// Apply and Reset share one answer: a single group or sample out of place enables both. Each loop
// stops at the first difference.
void Display3::UpdateOrderFlags() {
    bool identity = true;
    for (int32_t k = 0; k < classes.nbrclass && identity; ++k) identity = grouporder[k] == k;
    for (int32_t p = 0; p < samplecount() && identity; ++p) identity = sampleorder[p] == p;
    controls.canapplyorder = controls.canresetorder = identity ? 0 : 1;
}

// Checking the group's own slots is enough because MoveSelectedSample swaps inside one group. A
// group that was moved as a whole shows in grouporder and gives false here.
bool Display3::IsGroupReordered(int32_t group) const {
    for (int32_t p = classes.begclass[group]; p < classes.begclass[group + 1]; ++p)
        if (sampleorder[p] != p) return true;
    return false;
}

// Changes the pending order alone; the dataset stays as it is until ApplyReorder. The selection
// follows the sample: in a group starting at 10, moving row 3 up swaps slots 12 and 13 and selects
// row 2.
bool Display3::MoveSelectedSample(bool up, int32_t row) {
    if (row < 0 || classes.selclass < 0 || classes.selclass >= classes.nbrclass) {
        txtprintf(0x10000FF, "Internal Error : Exp. Reordering\n");
        return false;
    }
    const int32_t p = row + classes.begclass[classes.selclass];
    // The caller offers "Up" only below the first row and "Down" only above
    // the last, so a move never leaves the group; refuse anything else.
    if (up ? row == 0 : p + 1 >= classes.begclass[classes.selclass + 1]) return false;
    if (up) {
        std::swap(sampleorder[p - 1], sampleorder[p]);
        input.reorderselected = row - 1;
    } else {
        std::swap(sampleorder[p], sampleorder[p + 1]);
        input.reorderselected = row + 1;
    }
    return true;
}

// Tests the upper band in the current group order, then the lower band in the pending one. Either
// way *group is the current class number, and both outputs stay untouched when nothing is hit.
bool Display3::GroupBandAt(int32_t x, int32_t y, int32_t* group, bool* upper) const {
    for (int32_t g = 0; g < classes.nbrclass; ++g) {
        const float a = layout.samplex[classes.begclass[g]], b = layout.samplex[classes.begclass[g + 1]];
        if (b < 0) continue;
        if (float(layout.width) < a) break;
        if (a + 3 < x && x < b - 3 && layout.vframepos0 + 8 < y && y < layout.vframepos0 + 24) {
            *group = g;
            *upper = true;
            return true;
        }
    }
    // s is the first pending column of group g. With group sizes 3, 5, 2 and grouporder {2, 0, 1},
    // group 0 covers columns 2 to 4, so its band runs from samplex[2] to samplex[5].
    int32_t s = 0;
    for (int32_t k = 0; k < classes.nbrclass; ++k) {
        const int32_t g = grouporder[k];
        const int32_t n = groupsize(g);
        if (layout.samplex[s] < x && x < layout.samplex[s + n] && layout.vframepos1 - 50 < y &&
            y < layout.vframepos1 - 34) {
            *group = g;
            *upper = false;
            return true;
        }
        s += n;
    }
    return false;
}

bool Display3::ApplyReorder() {
    // Values kept per sample by a result, such as the marker votes, are not permuted below, so
    // they would point at the wrong columns afterwards.
    if (owner && owner->curnbroftab > 1) {
        showmsg(-1, "Close the result tabs before applying a new sample order.");
        return false;
    }
    const int32_t m = samplecount();
    // 1. L[i]: the old index of the sample that becomes column i.
    std::vector<int32_t> order;
    order.reserve(size_t(m));
    // This must run before classes.reorder, while begclass still describes the old groups. Groups
    // {0, 1} and {2, 3, 4} with grouporder {1, 0} and the first two samples swapped give {2, 3, 4,
    // 1, 0}.
    for (int32_t k = 0; k < classes.nbrclass; ++k) {
        const int32_t g = grouporder[k];
        for (int32_t p = classes.begclass[g]; p < classes.begclass[g + 1]; ++p) order.push_back(sampleorder[p]);
    }
    // Groups that don't cover the samples exactly are refused here, before anything has been
    // changed.
    if (int32_t(order.size()) != m) return false;
    // 2., 3.
    classes.reorder(grouporder, m);
    // 4. Per-sample data follow their sample.
    const auto oldvisible = ispersonvisible;
    for (int32_t i = 0; i < m; ++i) ispersonvisible[i] = oldvisible[order[i]];
    for (int32_t g = 0; g < GetGeneCount(); ++g) {
        objdatatype* o = curmatrix.objdata[size_t(g)];
        if (!o) continue;
        for (float* a : {o->origdata, o->control, o->data, o->gaussdata, o->asindata, o->squares, o->pcadata,
                         o->markerdata, o->markerview})
            PermuteValues(a, order);
        // The counts are integers, so they can't go through PermuteValues, but they follow the
        // same rule.
        if (o->count) {
            std::vector<int32_t> old(o->count, o->count + m);
            for (int32_t i = 0; i < m; ++i) o->count[i] = old[size_t(order[i])];
        }
    }
    // The instance's per-sample class, included flags and class list stay
    // in step with the columns.
    if (instance) {
        // A vector shorter than the sample count is left as it is, since old[order[i]] could read
        // past its end.
        auto permute = [&](auto& v) {
            if (v.size() < size_t(m)) return;
            const auto old = v;
            for (int32_t i = 0; i < m; ++i) v[size_t(i)] = old[size_t(order[i])];
        };
        permute(instance->sampleclass);
        permute(instance->sampleincluded);
        // The classes in their new order, and the statistics over them.
        syncclasslist();
    }
    // 5.
    const auto oldexp = curmatrix.expnames;
    for (int32_t i = 0; i < m; ++i) curmatrix.expnames[size_t(i)] = oldexp[size_t(order[i])];
    // 6.
    ResetOrder();
    LayoutRows();
    UpdateOrderFlags();
    // 7.
    if (instance) {
        // The table is rebuilt for the new column order. If that fails it stays empty and a
        // message is shown, but the reorder itself stands and the method still returns true.
        instance->instcmdta.reset(new (std::nothrow) cmdtatype());
        if (!instance->instcmdta || !instance->instcmdta->loaddata(uint32_t(GetGeneCount()), uint32_t(m))) {
            instance->instcmdta.reset();
            showmsg(-1, "Can't get new instcmdta.");
        }
    }
    // 8.
    for (int32_t s = 0; s < m; ++s) {
        const std::string& e = curmatrix.expnames[size_t(s)];
        // The label is what follows the first bar: "a|b|c" gives "b|c", and a name without a bar
        // is used whole.
        const size_t bar = e.find('|');
        tabattribname[size_t(s)] = bar == std::string::npos ? e : e.substr(bar + 1);
    }
    return true;
}

void Display3::CountValidGenes() {
    if (ID != 0) return;
    int32_t n = 0;
    for (int32_t g = 0; g < GetGeneCount(); ++g) {
        const objdatatype* o = curmatrix.objdata[size_t(g)];
        if (o && o->filterstatus == 0) ++n;
    }
    validgenes = n;
}

void Display3::RejectFlatSamples() {
    if (!instance) return;
    for (int32_t s = 0; s < samplecount(); ++s) {
        // Samples without an included flag count as included. This loop only clears visibility; it
        // doesn't turn a sample back on.
        if (size_t(s) >= instance->sampleincluded.size() || instance->sampleincluded[size_t(s)]) continue;
        txtprintf(0x10000FF, "Rejecting %s -> No variance toward genes\n", curmatrix.expnames[size_t(s)].c_str());
        ispersonvisible[s] = 0;
    }
}

int32_t Display3::GetGeneCount() const {
    if (!instance) return 0;
    // Taking the smaller count keeps loops up to this limit inside objdata, even when the instance
    // reports more genes.
    return int32_t(std::min<size_t>(instance->nbrobj, curmatrix.objdata.size()));
}

void Display3::ComputeMarkerMaxima() {
    if (ID == 0) return;
    const int32_t m = samplecount();
    // Raises start to the largest absolute value in row k, skipping missing ones. Passing the last
    // result back in chains rows: -3 and 2 give 3.
    auto rowmax = [&](int32_t k, float start) {
        for (int32_t s = 0; s < m; ++s) {
            const float v = markers.marksdata[size_t(k)][size_t(s)];
            if (!ismissing(v)) start = std::max(start, std::fabs(v));
        }
        return start;
    };
    for (size_t b = 0; b < markers.clagrp.size() && b < markers.clagrpmax.size(); ++b) {
        markers.clagrpmax[b] = 0.0f;
        for (const cmsubblock& sb : markers.clagrp[b].subs)
            for (int32_t k = sb.first; k <= sb.last; ++k) markers.clagrpmax[b] = rowmax(k, markers.clagrpmax[b]);
    }
    markers.marksmax = 0.0f;
    for (int32_t k = 0; k < markers.nbrmarks; ++k) markers.marksmax = rowmax(k, markers.marksmax);
    // Reached when there are no markers, or when their values are all missing or zero. The class
    // maxima get no such fallback and may stay 0.
    if (markers.marksmax == 0.0f) {
        txtprintf(0x10000FF, "*** Error : Can't find maximum for markers\n");
        markers.marksmax = 1.0f;
    }
}

void Display3::FindSeparatorMarkers() {
    if (ID == 0) return;
    for (cmclassblock& b : markers.clagrp) {
        b.separatorcount = 0;
        // Counts sub-blocks, not markers. In rows 4 to 9 with couple above zero at 6, 7 and 8,
        // firstseparator becomes 6 and the count rises by one. ViewAreaMouseDown uses
        // firstseparator to allow for the gap above that row.
        for (cmsubblock& sb : b.subs) {
            sb.hasseparator = 0;
            sb.firstseparator = -1;
            for (int32_t k = sb.first; k <= sb.last; ++k)
                if (markers.marks[size_t(k)].couple > 0) {
                    ++b.separatorcount;
                    sb.hasseparator = 1;
                    sb.firstseparator = k;
                    break;
                }
        }
    }
}
