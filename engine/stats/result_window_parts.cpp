#include "engine/stats/result_window_parts.h"

#include <cstdio>

#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/data/gene_matrix.h"

resultlayouttype resultlayout;
chipviewsettings chipview;
resultviewtype resultview;
uint8_t projectmodified = 0;
uint8_t clusterprogressonly = 0;

namespace {

individual* nodisplayed() { return chipviewhooks.displayed(); }
void clearrefresh(individual*) { resultview.closestrefresh = 0; }
void norows(KvZMTable* table, individual*) {
    if (table) table->SetRowCount(0);
}

void noreleaserows(const KvZMTable*) {}
bool everyexperiment(uint32_t) { return true; }

constexpr resultwindowservices defaultservices{nodisplayed, clearrefresh, norows, noreleaserows, everyexperiment};

}  // namespace

resultwindowservices resultwindow = defaultservices;

void resetresultwindowservices() { resultwindow = defaultservices; }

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
    for (int32_t i = 0; i < 7; ++i) row[i] = std::make_unique<KvButton>(300, 114, 40, 16, 1, rowhints[i], rowlabels[i]);
}

GraphHeader::~GraphHeader() = default;

void GraphHeader::SetWidth(int32_t w) {
    width = w;
    strip->SetBounds(235, 90, w - 4, 106);
    if (mode2d != 0) LayoutLowerRow();
}

void GraphHeader::LayoutLowerRow(individual*) {
    const int32_t u = (width - 300) / (mode2d == 1 ? 4 : 5);
    row[0]->SetBounds(300, 114, u - 32, 16);
    row[1]->SetBounds(u + 270, 114, 25, 16);
    row[2]->SetBounds(u + 300, 114, u - 27, 16);
    row[3]->SetBounds(2 * u + 275, 114, 20, 16);
    row[4]->SetBounds(2 * u + 300, 114, u - 5, 16);
    row[5]->SetBounds(3 * u + 300, 114, u - 5, 16);
    row[6]->SetBounds(4 * u + 300, 114, u - 5, 16);
    row[1]->visible = 1;
    row[6]->visible = mode2d == 2 ? 1 : 0;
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

void KvZMRawTable::PlaceExperiments() {
    const uint32_t n = curmatrix.nbrmeasures;
    if (experimentat.size() == n) return;
    experimentat.resize(n);
    for (uint32_t i = 0; i < n; ++i) experimentat[i] = curmatrix.colorder[i] < n ? curmatrix.colorder[i] : i;
}

bool KvZMRawTable::MarksGroups(int32_t a) {
    const uint32_t n = curmatrix.nbrmeasures;
    PlaceExperiments();
    groupstart.assign(n, 0);
    if (a < 0 || size_t(a) >= curmatrix.attrvalues.size()) return false;
    // The texts are stored by the dataset file's column, the marks by
    // display position.
    const std::vector<std::string>& values = curmatrix.attrvalues[size_t(a)];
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
    for (int32_t a = groupattribute < 0 ? 0 : groupattribute; size_t(a) < curmatrix.attrvalues.size(); ++a)
        if (MarksGroups(a)) {
            groupattribute = a;
            return true;
        }
    groupattribute = 0;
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
    if (classmarkermode.load()) {
        std::snprintf(used->label, sizeof used->label, "%s", "Show display data");
        std::snprintf(used->hint, sizeof used->hint, "%s", "Show for display data");
        attribute->visible = 0;
    }
    table.selectionmode = 0;
}

RawWindow::~RawWindow() = default;

// ---- the objects of the loaded dataset ---------------------------------------------

resultwindowparts resultparts;

int32_t resultheaderheight() { return resultparts.header ? resultparts.header->Height() : 110; }
int32_t resultfooterheight() { return resultparts.footer ? resultparts.footer->Height() : 20; }
