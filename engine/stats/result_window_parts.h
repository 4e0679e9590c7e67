// What the model layers know of the clustering result window: the layout of
// window 0 and the view settings kept for the instance, which data
// preparation sets and the window and the project files read and write,
// and the window's services (`resultwindowservices`).
//
// The window's objects themselves (header and footer bands, gene table,
// raw-data pane, comparison view, information and search tabs) belong to
// the result window's layer above (engine/clusterview/view_parts.h), which
// builds them for each prepared dataset and answers for them through the
// services below, installed at start-up; until then the services are
// quiet defaults and the model runs headless.
//
// Threads: set by data preparation on the run thread while no run is
// active; afterwards used on the GUI thread (painting, events) only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class chipinstance;
class individual;
class population;
class KvTable;

// ---- layout of window 0 (pixels) ------------------------------------------------

struct resultlayouttype {
    int16_t drawwidth = 600;   // drawing area of window 0
    int16_t drawheight = 730;
    int16_t splitx = 136;      // width of the gene list, at least 136
    int16_t splity = 425;      // top of the gene table, at least 425
    int16_t pair1[2] = {300, 300};
    int16_t pair2[2] = {800, 800};
};
extern resultlayouttype resultlayout;

// Smallest split positions: the gene list's width, and the header bar plus
// half of the rest of the drawing height ((730 - 120) / 2 + 120).
constexpr int16_t kv_minsplitx = 136;
constexpr int16_t kv_minsplity = ((730 - 120) >> 1) + 120;

// ---- view settings of the result window ----------------------------------------
// Plain values kept for the instance; data preparation sets them, the
// window and the project files read and write them.

struct resultviewtype {
    int32_t displaymode = 0;      // 3, or 9 in class-marker mode
    uint8_t selectionbyte = 0;    // 255: nothing selected
    int32_t selectedword = 0;     // -1: nothing selected
    uint8_t pcaavailable = 0;     // the principal axes may be offered
    int32_t axes[3] = {0, 1, 2};  // experiment or PCA axes of the views
    float distance3d = 600.0f;
    float angle3d = 3.1415927f;
    float scale3d = 1.0f;
    uint8_t smalldataset = 0;     // fewer than 3000 genes: the views may draw every gene
    int32_t topvalue = -1;        // the three view members reset first by preparation
    int32_t firstshown = 0;
    int32_t shownrange = 0;
    // The closest-clusters window is to be refreshed at its next chance
    // (set when a colouring scheme was added or selected).
    uint8_t closestrefresh = 0;
};
extern resultviewtype resultview;

// The project holds changes not yet saved.
extern uint8_t projectmodified;
// Set while a status report asks the clustering window for its progress
// charts alone.
extern uint8_t clusterprogressonly;

// ---- services of the result window ---------------------------------------------

// The raw-data pane's grouping of the experiments, as its table keeps it
// (engine/clusterview/view_parts.h): per display position the experiment
// shown there and whether a new group of the attribute starts there.
struct rawgroupingview {
    const std::vector<uint8_t>* groupstart = nullptr;    // null: no pane
    const std::vector<uint32_t>* experimentat = nullptr;  // null: no pane
    int32_t attribute = -1;                               // -1: no pane or none
};

struct resultwindowservices {
    // The individual drawn in the window right now, or null.  Default: the
    // clustering individual's `chipviewhooks.displayed`.
    individual* (*displayedindividual)();
    // Refreshes the closest-clusters window of `indi` when its refresh
    // request is set.  Default: clears the request.
    void (*refreshclosestclusters)(individual* indi);
    // Fills the gene table's rows from the individual (sets the row count).
    // Default: no rows.
    void (*filldistancetable)(KvTable* table, individual* indi);
    // Forgets the rows `filldistancetable` made for a table that is being
    // destroyed.  Default: nothing (the default fill makes no rows).
    void (*releaserows)(const KvTable* table);
    // Whether experiment e is in use in the class-marker analysis (the
    // current page's per-sample use flag).  Default: every experiment.
    bool (*experimentinuse)(uint32_t e);

    // ---- the window's parts (engine/clusterview/view_parts.h) ----
    // Sets the window up for the data just prepared (its parts built from
    // them).  Default: nothing.
    void (*buildparts)(chipinstance* inst, population* pop);
    // Frees the parts made for the data: stage 0 those of window 0 and the
    // comparison, stage 1 the information and search tabs.  Default:
    // nothing.
    void (*releaseparts)(int32_t stage);
    // The heights of the header and footer bands.  Defaults: 110 and 20.
    int32_t (*headerheight)();
    int32_t (*footerheight)();
    // Places the gene list's scroll bar and table by the split positions
    // (`resultlayout`).  Default: nothing.
    void (*placegenelist)();
    // Refills the gene table from `indi` without drawing.  Default:
    // nothing.
    void (*refillgenetable)(individual* indi);
    // The raw-data pane's grouping of the experiments by an attribute.
    // Default: no pane.
    struct rawgroupingview (*rawgrouping)();
    // The current page of the information tabs (window 7) or the search
    // tab (window 8), -1 when there is none.  Default: -1.
    int32_t (*currenttab)(int32_t window);
};
extern resultwindowservices resultwindow;
void resetresultwindowservices();

// The header bar's height: the header's, or 110 while there is none.
int32_t resultheaderheight();
// The footer's height: the footer's, or 20 while there is none.
int32_t resultfooterheight();

// The view settings of the clustering result window that a clustering
// project keeps ("FileParam" keys of the same names).  Their meaning is the
// window's; the individual switches `showcenters` (GeneSpring view mode) and
// `drawallgenes` (large datasets) on, and the project reader and writer
// carry them.
struct chipviewsettings {
    int32_t biggraphmode = 0, showpoints = 1, showhulls = 1;
    int32_t translucent3D = 1, drawhulledges = 1;
    int32_t showpca = 0, showunass = 1, showlines = 0, showcenters = 0, showvariances = 0, showvalactivities = 0;
    int32_t index1clo = 0, index2clo = 1;
    float deltax = 0.0f, deltay = 0.0f;
    float perspec = 1.0f;
    int32_t nofshownclo = 0, selobjclo = 0;
    int32_t selectx = 0, selecty = 1, selectz = 2, mode2d = 0;
    // The 3D camera starts as "Reset 3D Cube parameters" leaves it.
    float dscreen = 600.0f, teta1 = 3.1415927f, teta2 = 0.0f, teta3 = 0.0f;
    int32_t simplepoints = 0, stripmovevisible = 0, selectedgene = -1;
    float maxvalue = 0.0f, locmaxvalue = 0.0f, chomaxvalue = 0.0f;
    int32_t listisup = 0, drawallgenes = 0;
};
extern chipviewsettings chipview;
