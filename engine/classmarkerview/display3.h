// `Display3`: one page of the tabbed class-marker view.
//
// The main control (`KvMainControl`, main_control.h) owns ten pages: page 0
// is the master pane, which shows the loaded dataset with the sample
// classification and starts marker searches; pages 1 to 9 each show one
// finished search (a result tab).  A page holds the classification as it
// sees it (sample groups = runs of consecutive samples with one class
// number, their names, links, used and test flags, display order), the
// markers of its result grouped into class blocks and sub-blocks, the last
// run's parameters and outcome, and its geometry.
//
// Shape of the data: samples are the dataset's columns (`nbrmeasures`, at
// most 511); in the heat maps the rows are genes (master pane) or markers
// (result tab) and the columns are samples.  Groups g cover the samples
// begclass[g] .. begclass[g + 1] - 1; at most 128 groups.  Missing values
// are 1e30 everywhere.
//
// Files: display3.cpp (construction, loading a classification or a
// result), display3_order.cpp (pending sample order, applying it, page
// statistics).
//
// Threads: GUI thread; a run thread reads the run arrays of a page only
// while the page is reserved for that run.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/classmarker/cmdata.h"
#include "engine/graphics/convex_hull3d.h"
#include "engine/stats/pca.h"
#include "engine/clusterview/view_parts.h"

class CMGraphFooter;
class KvButton;
class KvCheckBox;
class KvSlider;
class KvHScrollBar;
class KvWScrollBar;
class Render3D;
class KvMainControl;
class KvTable;
class KvZMClassMarkerTable;
class KvZMExpTable;
class KvZMReorderTable;
class KvZMTabInfoParamTable;
class KvZMGeneTable;
class population;
class zm3instance;
struct cmsettings;

constexpr int32_t kv_maxpagesamples = 511;
constexpr int32_t kv_maxpagegroups = 128;

// A run of markers sharing class, second, third and fourth class.
struct cmsubblock {
    int32_t first = 0, last = 0;
    int32_t firstseparator = -1;
    uint8_t hasseparator = 0;
};

// A run of markers sharing their class.
struct cmclassblock {
    int32_t first = 0, last = 0;
    std::vector<cmsubblock> subs;
    int32_t separatorcount = 0;
};

// What a finished run hands to its result page (`Display3::SetRunOutcome`):
// per-sample arrays of the dataset's sample count (tags 1 = classified into
// its own class; values = confidence; assigned = predicted class, -1 none)
// and the run's settings.  Arrays stay the caller's.
struct cmrunoutcome {
    const uint8_t* tags = nullptr;
    const double* values = nullptr;
    const int32_t* assigned = nullptr;
    int32_t task = 0;
    double quality = 0.0;
    uint32_t minmarks = 0, maxmarks = 0;
    uint8_t allownegs = 0, allowmultis = 0, stoprefineonok = 0, refined = 0, logused = 0, allowna = 0;
    float upper = 1e30f, lower = 1e30f, minabsolute = 1e30f, minrelative = 1e30f;
    uint8_t knn = 0;
};

// One sample of the 3D view (display3_3d_data.cpp): its marker values
// (nbrmarks, 1e30 missing) and its coordinates on the principal components
// (the first pcadim entries filled).
struct cm3dsample {
    int32_t index = 0;
    int32_t cls = 0;
    std::vector<float> values, projections;
    char missing = 0;  // a marker used by the components has no value
};

// The painter's depth order: it sorts these, never the samples.
struct cm3ddepth {
    float depth = 0.0f;
    cm3dsample* sample = nullptr;
};

// The state of a result tab's 3D view: the check boxes' switches, the
// camera (distance, angles, centre offset and perspective, and their values
// when a drag began), the axes shown, the sample records and principal
// components of the markers, the class hulls and the drawn sample points.
struct cm3dview {
    uint8_t inithulls = 0, initpoints = 1, initlegend = 1, initpca = 0;
    float centerx = 0, centery = 0, perspective = 1.0f;
    float savedcenterx = 0, savedcentery = 0, savedperspective = 1.0f;
    std::unique_ptr<Render3D> render;
    float dscreen = 600.0f;
    float teta1 = 3.1415927f, teta2 = 0, teta3 = 0;
    int32_t selectx = 0, selecty = 1, selectz = 2;
    uint8_t pcavalid = 0;
    // The drag's mode (0 rotate, 1 centre, 2 perspective), the frames drawn
    // and the last ten frame times (1/60 s), the angles at the press.
    uint8_t dragmode3d = 0;
    int32_t framecount = 0;
    std::array<int32_t, 10> frametimes{};
    float pressteta1 = 0, pressteta2 = 0;
    std::vector<cm3dsample> pcasamples;
    std::vector<cm3ddepth> pcasampleindex;
    std::vector<pcarecord> pcadata;  // pcadim records, largest share first
    int32_t pcadim = 0;
    float normaxintensity = 0, norminintensity = 0, norabsmaxintensity = 0, norhomot = 1;
    std::array<float, 4> pcarange{0, 0, 1, 0};  // largest, smallest, scale, largest absolute
    std::unique_ptr<ConvexHull3D> hull;
    // Per sample its sphere's screen point: x low 16 bits, y high 16; 0 not drawn.
    std::vector<uint32_t> pcapoints;
};

// The first entries of `to` take those of `from`, as many as both hold; the
// rest keep theirs.
template <size_t N, typename T>
void copyinto(std::array<T, N>& to, const std::vector<int32_t>& from) {
    for (size_t i = 0; i < from.size() && i < N; ++i) to[i] = T(from[i]);
}

// The sample groups as a class-marker project file holds them: the count,
// the selected group and the link lines, then per group its first sample
// (nbrclass + 1 entries, the sample count last), link number, state, used
// flag, class in the result and name.
struct cmsavedgroups {
    int32_t nbrclass = 0, selclass = -1, noflinklines = 0;
    std::vector<int32_t> begclass, islinked, curstate, isused, classes2c;
    std::vector<std::string> classname;
};

// The sample classification as a page sees it: the sample groups (runs of
// consecutive samples), their names, links, used and test states and their
// class numbers in the page's result, with the edits that change them.
// Group g covers the samples begclass[g] .. begclass[g + 1] - 1; entry
// nbrclass of begclass is the sample count.  An edit leaves the instance's
// classes behind until `syncinstance`, which the page calls after each.
struct cmsamplegroups {
    int32_t nbrclass = 1, selclass = -1;
    // Link lines of the class bar, one per link number in use.
    int32_t noflinklines = 0;
    std::array<std::string, kv_maxpagegroups> classname{};
    std::array<int32_t, kv_maxpagegroups> islinked{};  // link number, 0 none
    std::array<uint8_t, kv_maxpagegroups> curstate{};  // 0 normal, 1 test
    std::array<uint8_t, kv_maxpagegroups> isused{};
    std::array<int32_t, kv_maxpagegroups + 1> begclass{};
    // Class number in the page's result, -1 when the group took no part.
    std::array<int32_t, kv_maxpagegroups> classes2c{};

    int32_t groupsize(int32_t g) const { return begclass[g + 1] - begclass[g]; }
    // Splits group g into two halves, the second named "Split class" and
    // taking the first's flags; false (nothing changed) when there are
    // already 128 groups, g is none or it has fewer than two samples.
    bool split(int32_t g);
    // Makes one group of the groups that carry g's link number; false
    // (after its message, nothing changed) when g carries none or the
    // link's groups are not adjacent.  `samples` is the sample count.
    bool joinlinked(int32_t g, int32_t samples);
    // Drops the link numbers that fewer than two groups carry and closes
    // the gaps they leave.
    void prunelinks();
    // Group `to` joins the link of group `from`; when `from` carries none,
    // both take a new link number, and the answer is true (one more link
    // line).
    bool link(int32_t from, int32_t to);
    // Group g begins at `sample` (the group before it ends there); false,
    // nothing changed, when it begins there already.
    bool moveboundary(int32_t g, int32_t sample);
    // The groups in the display order `order` (entry k: the group that
    // becomes group k), each keeping its size, state, link, used flag and
    // name; the result classes stay by position.  `samples` ends the last.
    void reorder(const std::array<int32_t, kv_maxpagegroups>& order, int32_t samples);
    // The groups a project file held; entries past the file's keep theirs,
    // except the names, which are all replaced.
    void restore(const cmsavedgroups& saved);
    // The instance's class list and class per sample follow the groups, and
    // its class statistics are built again.
    void syncinstance(zm3instance& inst, int32_t samples) const;
};

// The last run of a page: the settings it ran with (task 0 cross-validation,
// 1 train and test; quality, marker counts, switches and value filters, the
// two signed flags -1 until a run set them) and its outcome per sample (tag
// 1 = classified into its own class, confidence, assigned class).
struct cmrunstate {
    int32_t tcTask = 0;
    double quality = 0.0;
    uint32_t minmarks = 0, maxmarks = 0;
    uint8_t allownegs = 0, allowmultis = 0, stoprefineonok = 0, didrefine = 0;
    int8_t rejectNAData = -1, loghasbeenused = -1;
    float uppervalthres = 1e30f, lowervalthres = 1e30f, minabsolutevar = 1e30f, minrelativevar = 1e30f;
    uint8_t usekNN = 0;
    float maxvalidation = 0, minvalidation = 0, avgvalidation = 0;
    uint8_t hasvalidationtag = 0;
    std::array<uint8_t, kv_maxpagesamples> validationtag{};
    std::array<double, kv_maxpagesamples> validationval{};
    std::array<int32_t, kv_maxpagesamples> assignedclass{};

    // The settings a finished run reports become the page's.
    void takesettings(const cmrunoutcome& o);
    // The per-sample tags, confidences (with their extremes) and assigned
    // classes of the first `samples` samples; the confidence sum is left to
    // the page, which knows the used groups.
    void takesamples(const cmrunoutcome& o, int32_t samples);
};

// The markers of a page's result sorted into class blocks and sub-blocks:
// per marker its gene's view values, the largest absolute value overall and
// per block, and per gene of the dataset the class of its marker.
struct cmmarkerset {
    std::vector<markertype> marks;
    int32_t nbrmarks = 0;
    std::vector<cmclassblock> clagrp;
    int32_t nbrclassifs = 0;  // class blocks
    int32_t maxnbrsubgroups = 0;
    std::vector<std::vector<float>> marksdata;  // per marker its gene's view values
    float marksmax = 1.0f;
    std::array<float, kv_maxpagesamples> clagrpmax{};
    std::vector<int32_t> geneclass;  // per gene the class of its marker, -1 none
    uint8_t newmarkersok = 0;
};

// The geometry of a page: its size, the class bar's height parameter, the
// heat-map frame (top vframepos0 = headh + 92, splitter vframepos1), the
// splitter's state (0 normal, 1 heat map maximised, 2 table maximised) and
// its place before maximising, the cell sizes (cellsizex the slider's
// value, cellwidth the one the last column layout used, heatsizey a row's
// height) and the columns' x positions: classx per group, samplex per
// sample, each with the end of the last one as its final entry.
struct cmpagelayout {
    int32_t footerheight = 20;
    float groupmagnifier = 1.0f;
    uint8_t maxminstate = 0;
    int32_t oldvertpos = 500;
    int32_t heatsizey = 12;
    int32_t headh = 37, vframepos0 = 129, vframepos1 = 500;
    int32_t width = 599, height = 899;
    std::array<float, kv_maxpagegroups + 1> classx{};
    std::array<float, kv_maxpagesamples + 1> samplex{};
    float cellwidth = 12.0f;
    float cellsizex = 12.0f;

    // A new height parameter of the class bar (the page counts its link
    // lines and tag rows); the frame's top follows it, then the splitter.
    void setheaderheight(int32_t headerheight);
    // Keeps the splitter 186 pixels below vframepos0 and 142 above the bottom.
    void clampsplitter();
    // The splitter to an extreme and back: state 1 maximises the heat map
    // (the splitter at the bottom), 2 the tables (at the top); the state
    // already held returns to the resting position.  Only the resting
    // position is kept: going from one extreme to the other keeps the
    // position held before the first.  The splitter is clamped after.
    void togglemaximised(uint8_t state);
    // A new page size; the splitter is kept inside it.
    void resize(int32_t w, int32_t h);
    // The columns from the left edge 16 - offset: each sample cellsizex
    // wide, a sample of an unused group none unless `showunused`.
    void placecolumns(const cmsamplegroups& groups, int32_t offset, bool showunused);
};

// The controls of a page: the master pane's four buttons and whether its
// run and order buttons are enabled, the cell-width, cell-height and 3D zoom
// sliders, and the check boxes of the views (boxes that share a place
// belong to different views; the view mode shows those of the current one).
struct cmpagecontrols {
    std::unique_ptr<KvButton> filterbutton, reorderbutton, crossvalbutton, traintestbutton;
    uint8_t cantrain = 0, cancompute = 0, canapplyorder = 0, canresetorder = 0;
    std::unique_ptr<KvSlider> xslider, yslider, zoomslider;
    std::unique_ptr<KvCheckBox> showpointscb, showhullscb, showlegendcb, showpcaaxiscb, showaddmarkerscb, showunusedcb,
        uselogcb, rejectnacb, usedcb, showassigned;

    // Makes every control at its place; "Show add. markers" sits 119 pixels
    // above the splitter at `splitter`.  The zoom slider starts hidden.
    void create(int32_t splitter);
};

// What the user's presses, drags and menus leave on a page: the drag under
// way, the popup menu's target, the class block shown in the curves view
// and the reorder list of the selected group.
struct cmpageinput {
    // The drag under way (`Display3::MouseOk4Drag`), the splitter grab
    // offset and the separator drop's sample (-1 none).
    uint8_t dragkind = 0;
    int32_t dragstart = 0, sepdropsample = -1;
    // The group a group drag holds and the place it would drop at (-1 none).
    int32_t draggroup = -1, dropgroup = -1;
    // The link number a link drag creates or extends, the x of the selected
    // group's centre and the group under a link drag (-1 none); written by
    // the class bar painter.
    int32_t draglink = 0, selax = 0, droptarget = -1;
    // What the last popup was opened on: 0 nothing, 1 a sample of the
    // master pane (popupparam0), 2 a result page's tables, 3 its upper area.
    uint8_t popupkind = 0;
    int32_t popupparam0 = -1;
    // The class block of the curves view and its sub-block (-1 all).
    int32_t curshownclagrp = 0, curshownsubgroup = -1;
    // The reorder table's row count and selected row (the table itself is
    // a later addition; the order operations need only these two).
    int32_t reorderrows = 0, reorderselected = -1;

    // The curves view shows class block b, all its sub-blocks.
    void showblock(int32_t b) {
        curshownclagrp = b;
        curshownsubgroup = -1;
    }
    // The reorder list shows a group of `size` samples, its first selected
    // (none when the group is empty).
    void listgroup(int32_t size) {
        reorderrows = size;
        reorderselected = size > 0 ? 0 : -1;
    }
    // The listed group changed its size; the selection stays inside it.
    void resizelist(int32_t size) {
        reorderrows = size;
        reorderselected = std::min(reorderselected, size - 1);
    }
};

class Display3 {
public:
    Display3(zm3instance* inst, population* pop, int32_t id, KvMainControl* owner = nullptr);
    ~Display3();
    Display3(const Display3&) = delete;
    Display3& operator=(const Display3&) = delete;

    // ---- loading -----------------------------------------------------------------
    // Master pane: one class number per sample (nbrmeasures entries); groups
    // are runs of equal numbers.
    void SetSampleClasses(const int32_t* numbers);
    // Result tab: the instance's marker set, sorted into class blocks.
    void SetResult();
    void UpdateHeaderHeight();
    void SelectClass(int32_t group);
    // A press chose group g: when it is not the selected group yet, it
    // becomes it and the class bar and heat-map area are redrawn.  True when
    // it changed (the caller repaints).
    bool SelectClassShown(int32_t group);
    // The cell-width slider's value becomes the cell width: the columns, the
    // horizontal extent and the header follow (the caller draws the rest).
    void TakeCellWidth();

    // ---- layout --------------------------------------------------------------------
    // The layout's columns from the horizontal offset and "Show unused".
    void LayoutRows();
    void Resize(int32_t w, int32_t h);
    // The renderer takes the page's distance and angles: centre (300, 300),
    // reference depth 800, perspective 1.
    void SetupRender();

    // ---- sample groups and runs (display3_classes.cpp) ------------------------------
    // Fills c2class with the groups of class n; their count.
    int32_t GroupsOfClass(int32_t n);
    // "%s" for one group, "[*%d] %s" for several; one shared buffer.
    const char* ClassLabel(int32_t n);
    bool SplitClass(int32_t group);
    // False (after its message) when the link's groups are not adjacent or
    // the group carries no link.
    bool JoinLinkedClasses(int32_t group);
    void PruneClassLinks();
    void UpdateTaskButtons(bool repaint);
    // Builds runclass, runclassofgroup, sampletest and sampleused and asks
    // the host's run thread for the class-marker task on this page.
    bool StartRun(int32_t task);
    void SetRunOutcome(const cmrunoutcome& outcome);
    void CopySettingsFrom(const Display3& page);

    // ---- presses and keys (display3_events.cpp) ------------------------------------
    // A hint text or null.
    const char* MouseDown(int32_t x, int32_t y);
    // 1 when the key acted (the host ignores the answer), else 0.
    int32_t KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y);
    // A run on the next free result tab ("Can't create a new result tab."
    // when all are in use).
    void StartCrossValidation();
    void StartTrainAndTest();
    // The presses under the heat-map area: the splitter's hint, table rows,
    // the table switches and the reorder moves.
    const char* TablePaneMouseDown(int32_t x, int32_t y);
    // The view of mode 0..4 (heat, curves or filter, heat by votes, 3D,
    // information) with its sliders and scroll bars.
    void SetViewMode(int32_t mode, bool repaint);
    // A hint text (one of the page's own texts or a table header's), or null.
    const char* MouseHint(int32_t x, int32_t y);
    const char* HeaderHint(int32_t x, int32_t y);
    const char* ClassBarHint(int32_t x, int32_t y);
    const char* SplitterButtonHint(int32_t x, int32_t y);
    // Sliders, contrast (10 % a notch, never below 0.3), heat-map scroll,
    // 3D zoom, then the table under the pointer.
    bool MouseWheel(int32_t x, int32_t y, int32_t delta);
    bool HeaderMouseWheel(int32_t x, int32_t y, int32_t delta);
    bool ViewAreaMouseWheel(int32_t x, int32_t y, int32_t delta);

    // ---- painting (display3_draw.cpp) ----------------------------------------------
    // The whole page on device 0; fast: 0 full, 1 every fifth column off the
    // anchor rows, 2 titles and bands only.
    void Draw(int32_t fast);
    void DrawHeader();
    // (px, py): the pointer of a link drag under way, (-1, -1) without one.
    void DrawClassBar(int32_t px = -1, int32_t py = -1);
    void DrawViewArea(int32_t fast);
    // Returns genes x heatsizey.
    int32_t DrawGeneHeatMap(int32_t fast);
    void DrawMarkerHeatMap(int32_t fast);
    void DrawSplitter();
    // The strip below the splitter and the table it shows.
    void DrawTableTabs();
    // Scroll bars and tables follow the splitter and the page size.
    void LayoutControls();
    void DrawYesNoBox(int32_t x, int32_t y, bool yes);
    // Class-bar parts: the run's per-sample marks (crosses for wrongly
    // classified samples, or the assigned classes) and the link lines.
    void DrawValidationMarks();
    void DrawLinkLines();
    void SetGroupColour(int32_t group);

    // ---- class bar presses (display3_classbar.cpp) ---------------------------------
    // "Drag to move class separator" on a separator handle, else null.
    const char* ClassBarMouseDown(int32_t x, int32_t y);
    // Kind 2 sets the group's used flag; every kind redraws the heat map.
    void SetGroupUsed(int32_t group, int32_t kind, uint8_t flag);
    // Double-headed arrows over the groups of class n at y.
    void DrawClassArrows(int32_t n, int32_t y, uint32_t colour);

    // ---- extents, hit test and selection (display3_selection.cpp) ------------------
    // Content height of the vertical scroll bar, set on it and returned.
    int32_t UpdateVerticalExtent();
    // Content width of the horizontal scroll bar (columns and label band).
    int32_t UpdateHorizontalExtent();
    // The group and sample whose columns hold x; y is not used.
    bool CellAt(int32_t x, int32_t y, int32_t* group, int32_t* sample) const;
    // On a result tab the gene's first marker; nothing when it is none.
    void SelectGene(int32_t gene, bool fromtable);
    // A marker row (result tab) or gene row (master pane); -1 clears.
    void SelectRow(int32_t row, bool fromtable);
    // The view control's selected sample, in every page's experiment table.
    void SelectSample(int32_t sample, bool redraw);
    // The label column beside the heat map (the gene labels in the master
    // pane); scrolls the selected row into view when it is not drawn.
    void DrawMarkerLabels();
    void DrawGeneLabels();
    // Presses in the header band: value prompts, legend, run buttons.
    int32_t HeaderMouseDown(int32_t x, int32_t y);
    // Presses in the heat-map area: the cell's information text or null.
    const char* ViewAreaMouseDown(int32_t x, int32_t y);
    // The master pane's reorder band (Apply, Reset, group bands) and filter
    // view (value boxes, "Use Log", "Reject NA Data", sample columns).
    const char* ReorderBandMouseDown(int32_t x, int32_t y);
    const char* FilterViewMouseDown(int32_t x, int32_t y);
    // A click on the horizontal scroll bar's arrows or track: columns laid
    // out again and repainted; false when the bar did not take it.
    bool HScrollClick(int32_t x, int32_t y);
    // After a filter setting changed: filter, flat samples, valid genes,
    // tables and filter view.
    void RefilterMaster();
    // The Reorder button: enters or leaves reorder mode.
    void ToggleReorderMode();

    // ---- curves view of a result tab (display3_curves.cpp) ---------------------------
    // The profiles of the shown class block's markers over the sample
    // columns; fast draws them thin.
    void DrawCurves(int32_t fast);
    // One marker's profile: p pixels per unit around the middle of
    // top .. bottom.
    void DrawMarkerCurve(int32_t index, float p, int32_t top, int32_t bottom, uint32_t colour, bool thin,
                         bool negative, bool highlight);
    // The confidence bars per sample and the block and sub-block choice.
    void DrawCurvesFooter();
    const char* CurvesMouseDown(int32_t x, int32_t y);
    // The marker whose curve passes (x, y), or -1.
    int32_t CurveAt(int32_t x, int32_t y);
    int32_t CurveHit(int32_t marker, float p, int32_t top, int32_t bottom, bool negative, int32_t x, int32_t y) const;

    // ---- filter view and shared small painters (display3_filterview.cpp) -----------
    // The master pane's filter view: the selected gene's profile before and
    // after the class-marker filter and the filter settings band.
    void DrawFilterView();
    // One profile between top and bottom scaled to [lo, hi]; with thresholds
    // the instance's value thresholds are marked.
    void DrawProfile(const float* values, float lo, float hi, int32_t top, int32_t bottom, uint32_t colour,
                     bool thresholds);
    void DrawValueBox(int32_t x, int32_t y, int32_t w, const char* text);
    // The grip square where the heat map's scroll bars meet.
    void DrawScrollCorner();
    // A result tab's information view: view tabs, the run's parameters and
    // "Update Master Run Parameters".
    void DrawInfoView();
    // That button: this tab's run settings become the instance's, the
    // master pane is filtered again and selected.  Refused during a run.
    bool UpdateMasterRunParameters();

    // ---- drags (display3_drag.cpp) -------------------------------------------------
    // Classifies a drag starting at the point into `dragkind` (1 vertical
    // bar, 2 splitter, 3 horizontal bar, 4 Y slider, 5 X slider, 6 table,
    // 7 link, 8 and 9 left and right separator, 10 3D view, 11 reorder
    // group, 12 zoom slider, 13 information table); false when none.
    bool MouseOk4Drag(int32_t x, int32_t y);
    void MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y);
    // Ends every drag with dragkind 0.
    void MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y);
    // Feedback of a separator drag at x (0: at its place); sets
    // sepdropsample.
    bool DragLeftSeparator(int32_t x);
    bool DragRightSeparator(int32_t x);
    // The master pane's reorder band; dragging with the pointer (x, y)
    // shows the dragged group floating and sets dropgroup.
    void DrawReorderBand(bool dragging, int32_t x, int32_t y);
    // The table shown under the splitter (by tablemode), or null.
    KvTable* ShownTable() const;

    // ---- popup menu (display3_popup.cpp) --------------------------------------------
    // The option texts of a right click ("-" a separator line); false when
    // no menu is offered.  Remembers what the menu was opened on.
    bool PopupMenu(int32_t x, int32_t y, std::vector<std::string>& options);
    void PopupCommand(int32_t x, int32_t y, int32_t option);
    // "ZM3DPOSITION" and the ten values of the 3D view's position; one
    // buffer shared by all pages.
    const char* CubePositionText() const;
    // False (nothing changed) unless the text is a whole position line.
    bool PasteCubePosition(const char* text);

    // ---- order and statistics (display3_order.cpp) --------------------------------
    void ResetOrder();
    void UpdateOrderFlags();
    bool IsGroupReordered(int32_t group) const;
    // Moves the sample of the reorder row `row` of the selected group one
    // place up or down; false (logged) without a row.
    bool MoveSelectedSample(bool up, int32_t row);
    bool GroupBandAt(int32_t x, int32_t y, int32_t* group, bool* upper) const;
    // Makes the pending order the dataset's order.  Refused (false, with a
    // message) while result tabs exist: their per-sample arrays keep the
    // old order.
    bool ApplyReorder();
    void CountValidGenes();
    void RejectFlatSamples();
    int32_t GetGeneCount() const;
    int32_t GetObjectCount() const { return GetGeneCount(); }
    void ComputeMarkerMaxima();
    void FindSeparatorMarkers();

    // The class-marker settings of the page's instance; a page made without
    // an instance keeps them in one record of its own kind.
    cmsettings& cmparams() const;
    // The sample count of the dataset.
    int32_t samplecount() const;
    // The size of group g.
    int32_t groupsize(int32_t g) const { return classes.groupsize(g); }

    // ---- fields -------------------------------------------------------------------
    KvMainControl* owner;
    // The band in the layout's footerheight pixels at the bottom of the page.
    std::unique_ptr<CMGraphFooter> footer;
    int32_t validgenes = -1;
    std::string algversion;
    std::array<uint8_t, kv_maxpagesamples> sampleused{};
    std::array<int32_t, kv_maxpagesamples> sampleorder{};
    uint8_t curvemode = 0, tablemode = 0;
    std::array<int32_t, kv_maxpagegroups> grouporder{};
    std::vector<std::string> tabattribname;  // per sample its display name
    // The 3D view of a result tab.
    cm3dview view3d;
    uint8_t reordermode = 0, iscomputed = 0, dispmode = 0;
    int32_t ID;
    // The sample groups and their edits.
    cmsamplegroups classes;
    // The last run's settings and outcome.
    cmrunstate run;
    // The result's markers and their class blocks.
    cmmarkerset markers;
    // The page's geometry.
    cmpagelayout layout;
    // Its buttons, sliders and check boxes.
    cmpagecontrols controls;
    // Its drag, popup and selection state.
    cmpageinput input;
    std::array<uint8_t, kv_maxpagesamples> ispersonvisible{};
    std::array<int32_t, kv_maxpagesamples> runclass{};
    std::array<uint8_t, kv_maxpagesamples> sampletest{};
    std::array<int32_t, kv_maxpagegroups> runclassofgroup{};
    std::array<int32_t, kv_maxpagegroups> c2class{};
    int32_t nofc2class = 0;
    population* pop;
    zm3instance* instance;
    std::unique_ptr<KvHScrollBar> vscroll;
    std::unique_ptr<KvWScrollBar> hscroll;
    std::unique_ptr<KvZMClassMarkerTable> marktable;
    std::unique_ptr<KvZMExpTable> exptable;
    // The gene and marker tables' row counts.
    int32_t generows = 0, markerrows = 0;
    // The reorder, run-parameter and gene tables (cm_tables.h).
    std::unique_ptr<KvZMReorderTable> reordertable;
    std::unique_ptr<KvZMTabInfoParamTable> paramtable;
    std::unique_ptr<KvZMGeneTable> genetable;

    // ---- 3D view (display3_3d_data.cpp, display3_3d_view.cpp, display3_3d_controls.cpp)
    // Sample records, depth entries, marker ranges, a new hull; then the
    // principal components; pcavalid = 1.
    void Build3DData();
    void ComputePCA();
    // Paints the 3D view of a result tab; with export the scene text is
    // appended to `scene` (point lines with names when `withnames`).
    void Draw3DView(bool fast, bool exporting, KvString* scene, bool withnames);
    // The header band of a result tab's 3D view: view tabs, splitter
    // buttons, the three axis rows and the check boxes (the presses are
    // View3DHeaderMouseDown's).
    void Draw3DHeader();
    // The view tabs of a result tab (Heat, Curves, 3D, Info; Heat alone
    // before the result is computed), the current mode's highlighted.
    void DrawViewTabs();
    // The vertical offset of the cube's projection.
    int32_t View3DOffset() const { return ((layout.vframepos1 + 148) >> 1) - 300; }
    // Sets the renderer's angles and perspective from the page and returns
    // the focal length and centre that fit the cube -- and so every sample
    // and hull, which lie inside it -- into the view band at those angles
    // when `dscreen` is 600 (the zoom scales the focal length from there):
    // the band less the axis labels' margins and, with the legend shown,
    // less the legend's column or its rows.  The centre y is the renderer's,
    // before View3DOffset is added.
    struct frame3d {
        float focal, centrex, centrey;
    };
    frame3d View3DFrame();
    // The group holding sample s, or -1.
    int32_t GroupOfSample(int32_t s) const;
    int32_t View3DHeaderMouseDown(int32_t x, int32_t y);
    const char* View3DMouseDown(int32_t x, int32_t y);
    // The coordinates of the current kind (principal components when "Use
    // PCA" is checked) and their count, largest absolute value and scale.
    int32_t coordcount3d() const;
    float coordscale3d() const;
    float coordrange3d() const;

    // ---- pictures and classification export (cm_pictures.cpp) ------------------
    // Each renders off screen at the size the user accepts and restores the
    // page; false when the user refused a clipped size (or, for the
    // classification, cancelled or the file could not be written).
    bool SaveHeatMapImage();
    bool SaveCurvesImage();
    bool Save3DImage();
    bool Generate3D();
    bool SaveClassification(bool additionalmarkers);


private:
    // The instance's class list and class per sample follow the groups.
    void syncclasslist();
    bool anytestgroup() const;
    void startin(int32_t task);
    // Cross-val: with classes in test state it asks first (saying what
    // Train-and-Test needs when it cannot run yet); true when started.
    bool askcrossvalidation();
};

// A typed number read whole ("12abc" is not one); blanks around it are
// allowed.
bool parsewholenumber(const char* text, double* value);

// The hit test of a page's 16-pixel buttons: strictly inside.
bool PointInButton(int32_t left, int32_t top, int32_t width, int32_t px, int32_t py);

// The filter view's caption of a profile from lo to hi: "<stage> Filter:
// Fold Change = %.1f Absolute Change = %.3f", the fold change "Inf" when an
// extreme is 0.
void cmfiltercaption(char* out, size_t size, const char* stage, float lo, float hi);

