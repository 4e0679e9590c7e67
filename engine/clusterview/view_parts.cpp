/*
 * Builds the parts of the result window for each prepared dataset, lays them out, frees them, and
 * connects them to the layers below. Control starts in `installresultparts`, which fills the slots
 * of `resultwindow`; data preparation then reaches `buildresultparts` and `releaseresultparts`
 * through those slots. Building reads the shared settings (`chipprepared`, `resultlayout`,
 * `chipview`, `curmatrix`) and leaves the objects in `resultparts`. The slots look into
 * `resultparts` when they are called, so they follow a rebuild and must cope with parts that are
 * absent.
 */
#include "engine/clusterview/view_parts.h"

#include <algorithm>
#include <cstdio>

#include "engine/clusterview/graph_comperator.h"
#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/annotation_db.h"
#include "engine/data/chipinstance.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/internet_query.h"
#include "engine/data/run_settings.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/edit_field.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/stats/data_preparation.h"

resultwindowparts resultparts;

// ---- header and footer: their controls ---------------------------------------------

GraphHeader::GraphHeader(int32_t w) : width(w) {
    strip = std::make_unique<KvWScrollBar>(235, 90, w - 4, 106, 1000);
    const char* modelabels[3] = {"Heat Mode", " 2D Mode", " 3D Mode"};
    const char* modehints[3] = {"Switch to heat mode\n(press '1')", "Switch to 2D\n(press '2')",
                                "Switch to 3D\n(press '3')"};
    for (int32_t i = 0; i < 3; ++i) modes[i] = std::make_unique<KvButton>(5 + 75 * i, 5, 70, 16, 1, modehints[i], modelabels[i]);
    scaling[0] = std::make_unique<KvButton>(50, 68, 55, 16, 1, "Scale graph with maxima in dataset", "Norm");
    scaling[1] = std::make_unique<KvButton>(110, 68, 55, 16, 1, "Scale graph with maxima in cluster", "Full");
    scaling[2] = std::make_unique<KvButton>(170, 68, 55, 16, 1, "Scale graph with specified value", "Choose");
    others[0] = std::make_unique<KvButton>(50, 90, 55, 16, 1, "Show a min max graph\ninstead of all curves", "Min/Max");
    others[1] = std::make_unique<KvButton>(110, 90, 55, 16, 1, "Color profiles by fit within cluster", "Fit Color");
    others[2] = std::make_unique<KvButton>(170, 90, 55, 16, 1, "Show all clusters in the activities window", "Clusters");
    heightslider = std::make_unique<KvSlider>(100, 45, 125, 16, 1.0f, 25.0f, 3.0f, nullptr);
    heightslider->step = 1.0f;
    heightslider->valueboxshown = 0;
    zoom = std::make_unique<KvSlider>(80, 24, 145, 16, 120.0f, 3600.0f, 360.0f, nullptr);
    zoom->valueboxshown = 0;
    static const uint32_t axiscolours[3] = {0x007F00, 0x7F0000, 0x00007F};
    for (int32_t i = 0; i < 3; ++i) {
        previous[i] = std::make_unique<KvButtonArrow>(50, 47 + 22 * i, 20, 16, 1, "Select previous axis",
                                                      KvButtonArrow::pointleft, axiscolours[i]);
        axis[i] = std::make_unique<KvButton>(75, 47 + 22 * i, 125, 16, 1, "Select axis", "");
        next[i] = std::make_unique<KvButtonArrow>(205, 47 + 22 * i, 20, 16, 1, "Select next axis",
                                                  KvButtonArrow::pointright, axiscolours[i]);
    }
    pcaaxes = std::make_unique<KvCheckBox>(145, 112, 16, 16, false, "Use PCA axes / experiment axes\n(press 'C')", "PCA axes");
    unclassified = std::make_unique<KvCheckBox>(225, 112, 16, 16, false, "Show/hide unassigned genes\n(press 'U')", "Unclass'd");
    thumbbox = std::make_unique<KvCheckBox>(5, 5, 16, 16, false, "Show/hide clusters", nullptr);
    bestview = std::make_unique<KvButton>(5, 114, 60, 16, 1, "Best point of view", "Best View");
    lowerfit = std::make_unique<KvButton>(75, 114, 60, 16, 1, "Color profiles by fit within cluster", "Fit Color");
    const char* rowlabels[7] = {"Points", "3D", "Hulls", " T", "Names", "Variances", "Lines"};
    const char* rowhints[7] = {"Show/hide points\n(press 'P')", "Select point display mode\n(press 'M')",
                               "Show/hide hulls\n(press 'H')", "Use translucent hulls\n(press 'T')\nPress 'E' for edges",
                               "Show/hide centers and cluster names\n(press 'N')", "Show/hide variances\n(press 'V')",
                               "Show/hide lines\n(press 'L')"};
    // All seven start at the same place; they get their real positions only from `LayoutLowerRow`,
    // which must run before the row is shown.
    for (int32_t i = 0; i < 7; ++i) row[i] = std::make_unique<KvButton>(300, 114, 40, 16, 1, rowhints[i], rowlabels[i]);
}

// Defined here because the header declares control classes forward, and `unique_ptr` needs the
// complete type to delete its object.
GraphHeader::~GraphHeader() = default;

void GraphHeader::SetWidth(int32_t w) {
    width = w;
    strip->SetBounds(235, 90, w - 4, 106);
    // In mode 0 the band is 110 high and the row at y 114 lies below it, so the row keeps its old
    // places; a later change to mode 1 or 2 needs its own `LayoutLowerRow`.
    if (mode2d != 0) LayoutLowerRow();
}

// The individual is accepted for the hook's signature and not used; only `width` and `mode2d`
// decide the layout.
void GraphHeader::LayoutLowerRow(individual*) {
    // The row forms columns of width u: Points with point mode, Hulls with T, then Names,
    // Variances and, in mode 2, Lines. At width 600 in mode 2, u is 60 and the widths are 28, 25,
    // 33, 20, 55, 55, 55; with the gaps the row ends at 595.
    const int32_t u = (width - 300) / (mode2d == 1 ? 4 : 5);
    row[1]->visible = 1;
    row[6]->visible = mode2d == 2 ? 1 : 0;
    // The row from x 300 in steps of u: Points u - 32 wide, point mode 25,
    // Hulls u - 27, T 20, Names, Variances and Lines u - 5, with the gaps
    // after each.  On a narrow window u - 32 leaves "Points" too little (28
    // pixels at 600): a button narrower than its caption takes the width
    // the caption needs from the room the captions of the buttons after it
    // (the last first) leave, so the row ends where it did while it can.
    int32_t w[7] = {u - 32, 25, u - 27, 20, u - 5, u - 5, u - 5};
    const int32_t gap[7] = {2, 5, 2, 5, 5, 5, 0};
    const int32_t last = mode2d == 2 ? 6 : 5;
    int32_t need[7] = {};
    // Entries 1 and 3 stay 0, which marks point mode and T as fixed: they neither grow nor give up
    // room. A hidden Lines button gets 0 too.
    for (int32_t i : {0, 2, 4, 5, 6}) need[i] = i <= last ? row[i]->CaptionWidth() : 0;
    for (int32_t i : {0, 2, 4, 5}) {
        int32_t missing = need[i] - w[i];
        for (int32_t j = last; j > i && missing > 0; --j) {
            const int32_t spare = need[j] > 0 ? std::max(0, w[j] - need[j]) : 0;
            const int32_t take = std::min(spare, missing);
            w[j] -= take;
            missing -= take;
        }
        // The button grows only by what was actually collected; when the others could not give
        // enough, it stays narrower than its caption and the row does not get longer.
        if (need[i] > w[i]) w[i] = need[i] - std::max(0, missing);
    }
    int32_t x = 300;
    for (int32_t i = 0; i < 7; ++i) {
        row[i]->SetBounds(x, 114, w[i], 16);
        x += w[i] + gap[i];
    }
}

GraphFooter::GraphFooter(int32_t w) : width(w) {
    find = std::make_unique<KvButton>(5, 4, 40, 16, 1, "Search genes", " Find");
    progress = std::make_unique<KvButton>(50, 4, 60, 16, 1, "Open the progress monitor", "Progress");
    preferences = std::make_unique<KvButton>(115, 4, 75, 16, 1, "Open the preferences window", "Preferences");
    publish = std::make_unique<KvButton>(195, 4, 50, 16, 1, "Save your results as images", "Publish");
}

GraphFooter::~GraphFooter() = default;

// ---- raw-data pane ----------------------------------------------------------------

KvZMRawTable::KvZMRawTable(int32_t columns, int32_t x, int32_t y, int32_t width, int32_t height)
    : KvTable(columns, x, y, width, height) {}

// The size is the only test for an outdated table. After a change of `curmatrix.colorder` with the
// same number of experiments, `experimentat` must be emptied first to be filled again.
void KvZMRawTable::PlaceExperiments() {
    const uint32_t n = curmatrix.nbrmeasures;
    if (experimentat.size() == n) return;
    experimentat.resize(n);
    // A column order entry outside the dataset falls back to the position itself, so every stored
    // index is below n.
    for (uint32_t i = 0; i < n; ++i) experimentat[i] = curmatrix.colorder[i] < n ? curmatrix.colorder[i] : i;
}

// Texts A A B B give the marks 0 0 1 0 and true. A B A gives false and no marks, because only
// neighbours are compared, not equal texts further apart.
bool KvZMRawTable::MarksGroups(int32_t a) {
    const uint32_t n = curmatrix.nbrmeasures;
    PlaceExperiments();
    // Done before the range check, so that `groupstart` has one entry per position even when the
    // attribute does not exist.
    groupstart.assign(n, 0);
    if (a < 0 || size_t(a) >= curmatrix.attrvalues.size()) return false;
    // The texts are stored by the dataset file's column, the marks by
    // display position.
    const std::vector<std::string>& values = curmatrix.attrvalues[size_t(a)];
    // Returns a reference, hence the static string for experiments without a stored text; two such
    // neighbours count as equal and therefore as grouped.
    auto text = [&](uint32_t pos) -> const std::string& {
        static const std::string none;
        const uint32_t e = experimentat[pos];
        return e < values.size() ? values[e] : none;
    };
    bool grouped = false;
    for (uint32_t p = 1; p < n; ++p) {
        if (text(p) == text(p - 1))
            grouped = true;
        else
            groupstart[p] = 1;
    }
    // An attribute that differs at every experiment (a time course, a
    // sample name) groups nothing: marking every experiment would only
    // stripe the views.
    if (!grouped) groupstart.assign(n, 0);
    return grouped;
}

bool KvZMRawTable::MarkAttributeGroups(bool search) {
    if (!search) return MarksGroups(groupattribute);
    // The search does not wrap round: with attribute 2 of 4 current, only 2 and 3 are tried. A
    // negative current attribute starts the search at 0.
    for (int32_t a = groupattribute < 0 ? 0 : groupattribute; size_t(a) < curmatrix.attrvalues.size(); ++a)
        if (MarksGroups(a)) {
            groupattribute = a;
            return true;
        }
    groupattribute = 0;
    // A failed `MarksGroups` has already cleared the marks; this matters when the loop never ran,
    // because there are no attributes or the current one lies past the end.
    groupstart.assign(curmatrix.nbrmeasures, 0);
    return false;
}

bool RawWindow::SearchAttribute(bool search) { return table.MarkAttributeGroups(search); }

RawWindow::RawWindow(uint32_t shownattributes)
    : table(static_cast<int32_t>(shownattributes) + 5, 0, 52, 200, 200), attributecount(shownattributes) {
    normalised = std::make_unique<KvCheckBox>(10, 182, 16, 16, true, "Show normalized data", "Show normalized data");
    used = std::make_unique<KvCheckBox>(150, 182, 16, 16, true, "Show used data", "Show used data");
    publish = std::make_unique<KvButton>(270, 184, 80, 16, 2, "Save cuves as bitmap", "Publish Curves");
    attribute = std::make_unique<KvButton>(85, 35, 110, 16, 1, "Select the shown attribute", "Select Attribute");
    // The mode is read only while the window is constructed, so it must be set before the parts
    // are built. The `snprintf` calls cut the texts to the size of the label and hint arrays.
    if (classmarkermode.load()) {
        std::snprintf(used->label, sizeof used->label, "%s", "Show display data");
        std::snprintf(used->hint, sizeof used->hint, "%s", "Show for display data");
        attribute->visible = 0;
    }
    table.selectionmode = 0;
}

RawWindow::~RawWindow() = default;


// ---- information tabs -----------------------------------------------------------------

KvZMTabControl::KvZMTabControl(uint8_t window, int32_t tabcount, int32_t x, int32_t y, int32_t width,
                               int32_t height)
    : KvTabControl(window, tabcount, x, y, width, height) {
    SetTabName(0, "   General");
    // The single-page form has no tab 1 to name.
    if (tabcount > 1) SetTabName(1, " Advanced");
    pcabutton = newbutton(240, 253, 85, "Displays the PCA axes", "Show PCA axes");
    copybutton = newbutton(330, 253, 60, "Copy info into clipboard", "Copy Info");
}

KvZMTabControl::~KvZMTabControl() = default;

// Both pointers are borrowed; this class neither copies nor frees what they point to.
void KvZMTabControl::Bind(chipinstance* i, population* p) {
    inst = i;
    pop = p;
}

namespace {
Display3* nopage(std::string*) { return nullptr; }
int32_t noclass(Display3*, int32_t) { return -1; }
const char* nolabel(Display3*, int32_t) { return ""; }
void noselect(int32_t) {}
float revisionone() { return 1.0f; }
// Every slot has a working function, so callers can use `clustertabscm` without testing for null.
// The initialiser is positional and must keep the member order of `clustertabsclassmarker`.
constexpr clustertabsclassmarker defaultcm{nopage, noclass, nolabel, noselect, revisionone};
}  // namespace

clustertabsclassmarker clustertabscm = defaultcm;
void resetclustertabsclassmarker() { clustertabscm = defaultcm; }

// ---- setting the window up for prepared data ---------------------------------------

void buildresultparts(chipinstance& inst, population* pop) {
    const bool classmarker = classmarkermode.load() != 0;
    // From now on the header of these data lays its lower row out for the
    // clustering individual.
    chipviewhooks.layoutheader = [](individual* best) {
        if (resultparts.header) resultparts.header->LayoutLowerRow(best);
    };
    // The smaller count is used so that no size derived from n exceeds the genes that have data.
    const uint32_t n = std::min<uint32_t>(inst.nbrobj, static_cast<uint32_t>(curmatrix.objdata.size()));
    const uint32_t m = curmatrix.nbrmeasures;
    if (chipprepared.readyforrun) {
        // A kept comparison view retains the gene count it was made with, so stage 0 of
        // `releaseresultparts` has to run before a dataset with another count is built.
        if (!resultparts.comperator) resultparts.comperator.reset(newgraphcomperator(n));
        const int32_t sx = resultlayout.splitx, sy = resultlayout.splity;
        resultparts.header = std::make_unique<GraphHeader>(600);
        // Must precede the `Height()` call below, which answers 132 or 110 depending on this mode.
        resultparts.header->mode2d = chipview.mode2d;
        resultparts.footer = std::make_unique<GraphFooter>(600);
        const int32_t header = resultparts.header->Height();
        const int32_t footer = resultparts.footer->Height();
        const int64_t groups = static_cast<int64_t>(runsettings.nbrclusters) + (gmixnoisemode ? 1 : 0);
        // Each group takes 26 and each gene `displaymode`, plus 10: 11 groups and 5000 genes at
        // mode 2 give 286 + 10000 + 10 = 10296. The sum is made in 64 bits and capped, because the
        // scroll bar's range is 32-bit.
        const int64_t content = groups * 26 + static_cast<int64_t>(resultview.displaymode) * n + 10;
        resultparts.genescroll = std::make_unique<KvHScrollBar>(sx - 16, header, sx, 730 - footer,
                                                                static_cast<int32_t>(std::min<int64_t>(content, INT32_MAX)));
        resultparts.genescroll->SetLineSize(50);
        resultparts.genetable = std::make_unique<KvZMTable>(6, 125, 141, 600, 730);
        // Replaces the bounds just given to the constructor. The formula is that of
        // `placegenelist` for a 600 x 730 window; keep the two in step.
        resultparts.genetable->SetBounds(sx + 5, sy + 5, 600 - (sx + 5), 730 - (sy + 5) - footer);
        resultparts.rawwindow = std::make_unique<RawWindow>(chipprepared.shownattributes);
        resultparts.rawwindow->table.SetRowCount(static_cast<int32_t>(m));
    }
    resultparts.infotabs = std::make_unique<KvZMTabControl>(7, classmarker ? 1 : 2, 0, 0, 400, 280);
    resultparts.infotabs->Bind(&inst, pop);
    resultparts.searchtab = std::make_unique<KvZMTabControlSearch>(8, 3, 0, 0, 600, 600);
    resultparts.searchtab->Bind(&inst, pop);
    // The pane is missing when the data were not ready for a run. A new pane starts at attribute
    // 0, so the first attribute that groups the experiments becomes current.
    if (resultparts.rawwindow) resultparts.rawwindow->SearchAttribute(true);
    // Has to follow `Bind`, which makes the query table. The table borrows the database from
    // `chipprepared`, and a row is selected only if there is one.
    if (chipprepared.annotdb && resultparts.searchtab->querytable) {
        KvZMSearchTableWWW& t = *resultparts.searchtab->querytable;
        t.db = chipprepared.annotdb.get();
        t.SetRowCount(chipprepared.annotdb->QueryCount());
        if (chipprepared.annotdb->QueryCount() > 0) t.SelectRow(0);
    }
}

// Any stage other than 0 frees the tabs. Between the stages the tabs still hold the pointers given
// to `Bind`, while the height slots already answer with their fallbacks.
void releaseresultparts(int32_t stage) {
    if (stage == 0) {
        resultparts.comperator.reset();
        resultparts.genescroll.reset();
        resultparts.genetable.reset();
        resultparts.rawwindow.reset();
        resultparts.header.reset();
        resultparts.footer.reset();
        return;
    }
    resultparts.infotabs.reset();
    resultparts.searchtab.reset();
}

void installresultparts() {
    resultwindow.buildparts = [](chipinstance* inst, population* pop) {
        // Without an instance nothing is built, and parts from an earlier build stay as they are.
        if (inst) buildresultparts(*inst, pop);
    };
    resultwindow.releaseparts = releaseresultparts;
    // The fallbacks 110 and 20 equal the heat-mode header and the footer, so a layout computed
    // before the parts exist already fits that mode.
    resultwindow.headerheight = [] { return resultparts.header ? resultparts.header->Height() : 110; };
    resultwindow.footerheight = [] { return resultparts.footer ? resultparts.footer->Height() : 20; };
    resultwindow.placegenelist = [] {
        const int32_t W = resultlayout.drawwidth, H = resultheaderheight();
        const int32_t S = resultlayout.splitx, T = resultlayout.splity;
        // The 16-wide bar ends at the split and the table starts 5 right of it: with S 125 and a
        // width of 800, the bar is at 109 and the table runs from 130 to 800.
        if (resultparts.genescroll) resultparts.genescroll->MoveTo(S - 16, H);
        if (resultparts.genetable)
            resultparts.genetable->SetBounds(S + 5, T + 5, W - S - 5, resultlayout.drawheight - T - resultfooterheight() - 5);
    };
    resultwindow.refillgenetable = [](individual* indi) {
        if (resultparts.genetable) resultparts.genetable->Fill(indi, false);
    };
    // The view points at the pane's own vectors rather than copies, so it must be fetched anew
    // after the pane is freed or rebuilt. Without a pane it keeps its default values.
    resultwindow.rawgrouping = [] {
        rawgroupingview v;
        if (const RawWindow* w = resultparts.rawwindow.get()) {
            v.groupstart = &w->table.groupstart;
            v.experimentat = &w->table.experimentat;
            v.attribute = w->table.groupattribute;
        }
        return v;
    };
    resultwindow.currenttab = [](int32_t window) {
        // The cast gives the branches a common type, since the two tab classes are related only
        // through their base. Other windows, and tabs not built, answer -1.
        const KvTabControl* tabs = window == 7   ? static_cast<const KvTabControl*>(resultparts.infotabs.get())
                                   : window == 8 ? resultparts.searchtab.get()
                                                 : nullptr;
        return tabs ? tabs->current : -1;
    };
    chipviewhooks.layoutheader = [](individual* best) {
        if (!resultparts.header) return;
        // The mode is copied first because `LayoutLowerRow` takes the number of columns and the
        // visibility of Lines from it.
        resultparts.header->mode2d = chipview.mode2d;
        resultparts.header->LayoutLowerRow(best);
    };
}
