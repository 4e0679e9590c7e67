// Construction of a class-marker page and the loading of a classification
// (master pane) or of a finished search (result tab) (display3.h).
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/display3_paint.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/cm_graph_footer.h"
#include "engine/classmarkerview/cm_tables.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/classmarkerview/marker_tables.h"
#include "engine/core/application.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/render3d.h"
#include "engine/graphics/scroll_bar.h"
#include "engine/clusterview/view_parts.h"

namespace {


// The sort order of a result's markers: class, second, third and fourth
// class ascending (unsigned, so "none" sorts last), separators after the
// others, score descending.
bool resultorder(const markertype& a, const markertype& b) {
    const uint32_t ka[4] = {uint32_t(a.cls), uint32_t(a.cls2), uint32_t(a.cls3), uint32_t(a.cls4)};
    const uint32_t kb[4] = {uint32_t(b.cls), uint32_t(b.cls2), uint32_t(b.cls3), uint32_t(b.cls4)};
    // The first key that differs decides. For two markers of class 2, a second class of 5 comes
    // before one of -1, because -1 turns into 4294967295.
    for (int i = 0; i < 4; ++i)
        if (ka[i] != kb[i]) return ka[i] < kb[i];
    if (a.couple != b.couple) return a.couple < b.couple;
    // Equal scores must compare false both ways, as std::sort demands; using >= here would break
    // it. Markers that tie in every key come out in no particular order.
    return a.score > b.score;
}

// The text after the first bar: "a|b|c" gives "b|c", and a name without a bar is returned whole.
// The result points into `name`, so it is valid only while that string lives unchanged.
const char* samplepart(const std::string& name) {
    const size_t bar = name.find('|');
    return bar == std::string::npos ? name.c_str() : name.c_str() + bar + 1;
}

}  // namespace

// Builds the page in dependency order: the header height fixes the splitter, the splitter places
// controls, scroll bars and tables, and only then are groups and columns laid out. ID 0 is the
// master pane and a larger ID a result tab. The tables and the footer receive `this`, so the page
// must stay at its address.
Display3::Display3(zm3instance* inst, population* p, int32_t id, KvMainControl* ctl)
    : owner(ctl), ID(id), pop(p), instance(inst) {
    // 1.
    tabattribname.assign(kv_maxpagesamples, std::string());
    // The release name may be null, which a std::string must not be assigned.
    if (curapplication) algversion = curapplication->releasename() ? curapplication->releasename() : "";
    // 2.
    layout.setheaderheight(ID > 0 ? 31 : 37);
    // 3., 5. and 7.
    controls.create(layout.vframepos1);
    footer = std::make_unique<CMGraphFooter>(layout.width, this);
    footer->SetSize(layout.width, layout.height);
    // 4.
    vscroll =
        std::make_unique<KvHScrollBar>(layout.width - 16, layout.vframepos0 + 5, layout.width, layout.vframepos1, 0);
    hscroll = std::make_unique<KvWScrollBar>(42, layout.vframepos1, layout.width - 16, layout.vframepos1 + 16, 0);
    vscroll->SetLineSize(50);
    hscroll->SetLineSize(1000);
    // 5.
    layout.cellsizex = controls.xslider->value;
    layout.heatsizey = int32_t(controls.yslider->value);
    classes.nbrclass = 1;
    // 6.
    classes.isused.fill(1);
    ispersonvisible.fill(1);
    markers.geneclass.assign(size_t(GetGeneCount()), -1);
    // 8. The gene, information and reorder tables are not built yet; their
    // row counts are kept in the page.
    const int32_t ty = layout.vframepos1 + 41, th = layout.height - layout.vframepos1 - 41;
    // The tables share one rectangle that starts 41 pixels below the splitter. clampsplitter
    // leaves at least 142 pixels under the splitter, so they are at least 101 high.
    marktable = std::make_unique<KvZMClassMarkerTable>(7, 0, ty, layout.width, th, this);
    exptable = std::make_unique<KvZMExpTable>(7, 0, ty, layout.width, th, this);
    exptable->SetRowCount(samplecount());
    exptable->SelectRow(0);
    reordertable = std::make_unique<KvZMReorderTable>(4, 0, ty, layout.width, th, this);
    paramtable = std::make_unique<KvZMTabInfoParamTable>(3, 0, ty, layout.width, th, this);
    paramtable->SetRowCount(KvZMTabInfoParamTable::rows);
    genetable = std::make_unique<KvZMGeneTable>(4, 0, ty, layout.width, th, this);
    genetable->SetRowCount(GetGeneCount());
    LayoutControls();
    run.assignedclass.fill(-1);
    // 9.
    UpdateHeaderHeight();
    // Until classes are set, one group spans all samples. These bounds must stand before
    // LayoutRows, which reads them to place the columns.
    classes.begclass[0] = 0;
    classes.begclass[1] = samplecount();
    LayoutRows();
    // Needs `isused` filled, since it may copy the group's flag into the Used box.
    SelectClass(0);
    // 10.
    view3d.render = std::make_unique<Render3D>();
    // Writes through the renderer pointer, so the object must exist by now.
    SetupRender();
    // 11.
    ResetOrder();
}

// Defined in this file because destroying the unique_ptr members needs the complete types of the
// controls, tables and renderer, which are included above.
Display3::~Display3() = default;

// Creates the controls at their starting places and states. `splitter` matters only to the
// additional-markers box, set 119 pixels above it: a splitter at 315 puts the box at 196.
void cmpagecontrols::create(int32_t splitter) {
    filterbutton = std::make_unique<KvButton>(2, 46, 55, 16, kvbuttonnormal, "Edit Filter parameters", "Filter");
    reorderbutton = std::make_unique<KvButton>(62, 46, 65, 16, kvbuttonnormal, "Switch to Reordering mode", "Reorder");
    crossvalbutton =
        std::make_unique<KvButton>(2, 66, 55, 16, kvbuttonnormal, "Run cross-validation\n(press 'C')", "Cross-val");
    traintestbutton =
        std::make_unique<KvButton>(62, 66, 65, 16, kvbuttonnormal, "Run Train-and-Test\n(press 'R')", "Train/Test");
    filterbutton->textcolour = reorderbutton->textcolour = 0x007F00;
    crossvalbutton->textcolour = traintestbutton->textcolour = 0x00007F;
    xslider = std::make_unique<KvSlider>(200, 62, 100, 16, 1.0f, 50.0f, 12.0f, nullptr);
    yslider = std::make_unique<KvSlider>(400, 62, 100, 16, 1.0f, 50.0f, 12.0f, nullptr);
    zoomslider = std::make_unique<KvSlider>(200, 62, 100, 16, 120.0f, 3600.0f, 600.0f, nullptr);
    xslider->SetUnit("pxl");
    yslider->SetUnit("pxl");
    zoomslider->SetUnit("");
    // The zoom slider has the same rectangle as the horizontal size slider, so it starts hidden.
    zoomslider->visible = 0;
    // This box and the next two start in the same rectangle, so they are alternatives and not
    // meant to be seen together.
    uselogcb = std::make_unique<KvCheckBox>(5, 107, 16, 16, true, "Use / Don't Use Log", "Use Log");
    rejectnacb = std::make_unique<KvCheckBox>(5, 107, 16, 16, true, "Reject / Don't Reject NA", "Reject NA Data");
    showpointscb = std::make_unique<KvCheckBox>(5, 107, 16, 16, true, "Show Hide Points", "Show Points");
    showhullscb = std::make_unique<KvCheckBox>(5, 125, 16, 16, false, "Show Hide Hulls", "Show Hulls");
    showlegendcb = std::make_unique<KvCheckBox>(105, 107, 16, 16, true, "Show Hide Legend", "Show Legend");
    showpcaaxiscb =
        std::make_unique<KvCheckBox>(105, 125, 16, 16, false, "Show experiments points\nin PCA axes", "Use PCA");
    showaddmarkerscb = std::make_unique<KvCheckBox>(510, splitter - 119, 16, 16, false, "Show additional markers",
                                                    "Show add. markers");
    usedcb = std::make_unique<KvCheckBox>(7, 89, 16, 16, false, "Use / Don't use this class\n(press 'U')", "Used");
    showassigned =
        std::make_unique<KvCheckBox>(300, 89, 16, 16, false, "Show Assigned Class\n(press 'A')", "Show assigned");
    showunusedcb = std::make_unique<KvCheckBox>(210, 89, 16, 16, true, "Show Unused Classes", "Show unused");
}

// Copies the page's view angles and screen distance into the renderer. The renderer holds its own
// copies, so this must run again after `view3d` changes, as SetResult does.
void Display3::SetupRender() {
    Render3D& r = *view3d.render;
    r.centrex = 300.0f;
    r.centrey = 300.0f;
    r.depthcentre = 800.0f;
    r.focal = view3d.dscreen;
    r.anglea = view3d.teta1, r.angleb = view3d.teta2, r.anglec = view3d.teta3;
    // The sines and cosines are stored beside the angles; changing an angle without them would
    // leave the two in disagreement.
    r.cosa = std::cos(view3d.teta1), r.sina = std::sin(view3d.teta1);
    r.cosb = std::cos(view3d.teta2), r.sinb = std::sin(view3d.teta2);
    r.cosc = std::cos(view3d.teta3), r.sinc = std::sin(view3d.teta3);
    r.perspective = 1.0f;
}

// Gives a reference that can be written through, even on a const page. Pages without an instance
// all share the one static object, so a change made through one is seen by the others.
cmsettings& Display3::cmparams() const {
    static cmsettings unattached;
    return instance ? instance->cmparams : unattached;
}

// The limit is applied before the conversion to a signed number, so a huge count cannot turn
// negative. Samples beyond the page limit are left out.
int32_t Display3::samplecount() const { return int32_t(std::min<uint32_t>(curmatrix.nbrmeasures, kv_maxpagesamples)); }

// The view area starts 92 pixels below the header: a header of 37 puts it at 129. The splitter is
// checked again because its upper limit moves along.
void cmpagelayout::setheaderheight(int32_t headerheight) {
    headh = headerheight;
    vframepos0 = headh + 92;
    clampsplitter();
}

// Keeps 186 pixels above the splitter and 142 below. When both do not fit, the second rule wins
// because it runs last: with the view area at 129 and a height of 300, the splitter goes to 315
// and then back to 158.
void cmpagelayout::clampsplitter() {
    if (vframepos1 - vframepos0 < 186) vframepos1 = vframepos0 + 186;
    if (height - vframepos1 < 142) vframepos1 = height - 142;
}

// Asking for the current state again restores the old splitter; asking for the other one switches
// over directly.
void cmpagelayout::togglemaximised(uint8_t state) {
    if (maxminstate == state) {
        maxminstate = 0;
        vframepos1 = oldvertpos;
    } else {
        // Saved only when leaving the normal state. Otherwise going from one maximised state to
        // the other would overwrite the user's position with an extreme one.
        if (maxminstate == 0) oldvertpos = vframepos1;
        maxminstate = state;
        vframepos1 = state == 1 ? height : 0;
    }
    // Turns the extremes into usable places: at height 800 with the view area at 129, 800 becomes
    // 658 and 0 becomes 315. A restored position is checked too, as the height may have changed
    // meanwhile.
    clampsplitter();
}

void cmpagelayout::resize(int32_t w, int32_t h) {
    width = w;
    height = h;
    clampsplitter();
}

// Gives each sample and group its left edge, shifted left by the scroll offset. With cells of 12,
// no offset and groups starting at 0 and 3 out of 5 samples, the samples stand at 16, 28, 40, 52
// and 64, the groups at 16 and 52, and the end at 76.
void cmpagelayout::placecolumns(const cmsamplegroups& groups, int32_t offset, bool showunused) {
    float x = 16.0f - float(offset);
    cellwidth = cellsizex;
    for (int32_t g = 0; g < groups.nbrclass; ++g) {
        classx[g] = x;
        for (int32_t s = groups.begclass[g]; s < groups.begclass[g + 1] && s < kv_maxpagesamples; ++s) {
            samplex[s] = x;
            // Samples of a hidden group still get a position but no width, so they all share one x
            // and the next group starts there.
            if (groups.isused[g] || showunused) x += cellwidth;
        }
    }
    // One entry past the last sample, so that the last column has a right edge too. `samplex`
    // therefore needs kv_maxpagesamples + 1 entries.
    samplex[std::clamp(groups.begclass[groups.nbrclass], 0, kv_maxpagesamples)] = x;
    classx[groups.nbrclass] = x;
}

// Six pixels per link line, one line fewer on a result tab, plus room for the validation tag and
// the assigned classes. A result tab with 2 link lines, the tag and the box checked gets 37 + 6 +
// 10 + 8 = 61. The tag flag is multiplied, so it must be 0 or 1.
void Display3::UpdateHeaderHeight() {
    int32_t h = 37 + 6 * (classes.noflinklines - (ID > 0 ? 1 : 0)) + 10 * run.hasvalidationtag;
    if (controls.showassigned && controls.showassigned->checked) h += 8;
    layout.setheaderheight(h);
    if (marktable) LayoutControls();
}

// The layout comes first, because the later steps work from its new size and splitter.
void Display3::Resize(int32_t w, int32_t h) {
    layout.resize(w, h);
    footer->SetSize(w, h);
    LayoutControls();
    LayoutRows();
}

// Does nothing when the group is already selected, and does not repaint; SelectClassShown adds
// that. A group out of range is stored but touches no list or box.
void Display3::SelectClass(int32_t group) {
    if (group == classes.selclass) return;
    classes.selclass = group;
    if (ID == 0 && reordermode && group >= 0 && group < classes.nbrclass) {
        input.listgroup(groupsize(group));
    }
    if (controls.usedcb && group >= 0 && group < classes.nbrclass) controls.usedcb->checked = classes.isused[group];
}

// Returns whether anything changed, so a click on the selected group costs no repaint.
bool Display3::SelectClassShown(int32_t group) {
    if (group == classes.selclass) return false;
    SelectClass(group);
    cmresetdevice();
    DrawClassBar();
    DrawViewArea(0);
    return true;
}

// The columns are laid out with the new width before the header is painted.
void Display3::TakeCellWidth() {
    layout.cellsizex = controls.xslider->value;
    cmresetdevice();
    LayoutRows();
    UpdateHorizontalExtent();
    DrawHeader();
}

// Places columns along x, in spite of its name. It copes with a half-built page: without a scroll
// bar the offset is 0, and without the box unused groups are shown.
void Display3::LayoutRows() {
    int32_t start = 0, offset = 0, visiblelength = 0;
    if (hscroll) hscroll->GetOffset(&start, &offset, &visiblelength);
    layout.placecolumns(classes, offset, !controls.showunusedcb || controls.showunusedcb->checked);
}

// `numbers` needs one class number per sample. Only neighbours are compared, so 1 1 2 2 1 makes
// three groups, starting at 0, 2 and 4. Group names are taken by group index, not by class number,
// so the instance's class list must be in the same order as the groups.
void Display3::SetSampleClasses(const int32_t* numbers) {
    const int32_t m = samplecount();
    // 1.
    run.allowmultis = cmparams().multiclass;
    run.rejectNAData = cmparams().allownas ? 0 : 1;
    run.loghasbeenused = int8_t(cmparams().logtransform);
    // 2. Groups are runs of equal class numbers, at most 128.
    classes.begclass[0] = 0;
    classes.nbrclass = 1;
    // Once the group limit is reached no further start is recorded, and the remaining samples all
    // fall into the last group.
    for (int32_t s = 1; s < m; ++s)
        if (numbers[s] != numbers[s - 1] && classes.nbrclass < kv_maxpagegroups)
            classes.begclass[classes.nbrclass++] = s;
    // The closing bound makes the size of group g the difference between entries g + 1 and g. With
    // no samples there is one empty group.
    classes.begclass[classes.nbrclass] = m;
    // 3.
    for (int32_t g = 0; g < classes.nbrclass; ++g)
        classes.classname[g] =
            instance && size_t(g) < instance->classlist.size() ? instance->classlist[g].name : std::string();
    // 4.
    LayoutRows();
    UpdateVerticalExtent();
    UpdateHorizontalExtent();
    generows = GetGeneCount();
    // 5. Value range of the view values.
    float lo = FLT_MAX, hi = -FLT_MAX;
    for (int32_t g = 0; g < GetGeneCount(); ++g) {
        const objdatatype* o = curmatrix.objdata[size_t(g)];
        // Genes without view values add nothing to the range.
        if (!o || !o->markerview) continue;
        for (int32_t s = 0; s < m; ++s) {
            const float v = o->markerview[s];
            if (ismissing(v)) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    // All values missing: the colour scale keeps its starting range.
    if (owner && lo <= hi) {
        owner->grminval = lo;
        // The upper end is the larger magnitude, not the largest value: for values from -3 to 2 it
        // is 3.
        owner->grmaxval = std::max(std::fabs(lo), std::fabs(hi));
    }
    // 6.
    for (int32_t s = 0; s < m; ++s) tabattribname[s] = samplepart(curmatrix.expnames[s]);
    // 7.
    CountValidGenes();
    UpdateTaskButtons(false);
}

// Takes over the instance's markers, or none without an instance, and rebuilds what is derived
// from them. Sorting must come before the value rows and the class blocks, since both refer to
// markers by their sorted index.
void Display3::SetResult() {
    const int32_t m = samplecount();
    // 1.
    markers.clagrp.clear();
    markers.marks.clear();
    markers.marksdata.clear();
    view3d.pcavalid = 0;
    // 2. Copies, weights included (vectors copy deeply).
    markers.marks = instance ? instance->markers : std::vector<markertype>();
    markers.nbrmarks = int32_t(markers.marks.size());
    // 3.
    std::sort(markers.marks.begin(), markers.marks.end(), resultorder);
    // 4.
    markers.marksdata.resize(markers.marks.size());
    for (size_t k = 0; k < markers.marks.size(); ++k) {
        // Starts as all missing, so a marker whose gene has no view values still has a full row of
        // m entries.
        markers.marksdata[k].assign(size_t(m), kv_missing);
        const uint32_t gene = markers.marks[k].gene;
        const objdatatype* o = gene < curmatrix.objdata.size() ? curmatrix.objdata[gene] : nullptr;
        if (o && o->markerview) std::copy(o->markerview, o->markerview + m, markers.marksdata[k].begin());
    }
    // 5.
    if (owner && owner->page(0) && owner->page(0) != this) tabattribname = owner->page(0)->tabattribname;
    // 6. Class blocks and sub-blocks.
    markers.maxnbrsubgroups = 0;
    // Cuts the sorted list into runs, with `last` inclusive. Markers with class and second class
    // (0,1), (0,1), (0,2), (1,0) give the blocks 0..2 and 3..3; the first has the sub-blocks 0..1
    // and 2..2, so the largest sub-block count is 2.
    for (int32_t k = 0; k < markers.nbrmarks; ++k) {
        const markertype& mk = markers.marks[size_t(k)];
        const bool newblock = k == 0 || mk.cls != markers.marks[size_t(k - 1)].cls;
        const markertype* prev = k ? &markers.marks[size_t(k - 1)] : nullptr;
        // A new block also opens a sub-block. That test comes first, so `prev`, null for the first
        // marker, is not read then.
        const bool newsub = newblock || mk.cls2 != prev->cls2 || mk.cls3 != prev->cls3 || mk.cls4 != prev->cls4;
        if (newblock) markers.clagrp.push_back(cmclassblock{k, k, {}, 0});
        // Taken after the push, which may move the blocks in memory. The first marker opens a
        // block, so there is one to refer to.
        cmclassblock& b = markers.clagrp.back();
        b.last = k;
        if (newsub) b.subs.push_back(cmsubblock{k, k, -1, 0});
        b.subs.back().last = k;
        markers.maxnbrsubgroups = std::max(markers.maxnbrsubgroups, int32_t(b.subs.size()));
    }
    markers.nbrclassifs = int32_t(markers.clagrp.size());
    // 7.
    for (int32_t g = 0; g < kv_maxpagegroups; ++g) classes.classes2c[g] = g;
    // 8.
    ComputeMarkerMaxima();
    FindSeparatorMarkers();
    // 9.
    for (int32_t g = 0; g < classes.nbrclass; ++g)
        for (int32_t s = classes.begclass[g]; s < classes.begclass[g + 1]; ++s)
            sampleused[s] = ispersonvisible[s] ? classes.isused[g] : 0;
    // 10.
    view3d.dscreen = 600.0f;
    // A half turn about the first axis; the view starts there for each new result, and SetupRender
    // passes it on.
    view3d.teta1 = 3.1415927f;
    view3d.teta2 = view3d.teta3 = 0.0f;
    SetupRender();
    // 11.
    markerrows = markers.nbrmarks;
    marktable->SetRowCount(markers.nbrmarks);
    UpdateVerticalExtent();
    UpdateHorizontalExtent();
    // Without this reset SelectClass(0) would return at once if group 0 was already selected, and
    // the Used box would not be refreshed.
    classes.selclass = -1;
    SelectClass(0);
    UpdateTaskButtons(false);
}
