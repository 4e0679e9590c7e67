// The parts of the clustering result window that data preparation builds
// and that the model layer talks to: the layout of window 0, the view
// settings kept for the instance, the header and footer bands, the gene
// table, the raw-data pane and the classification comparison view.
//
// These are the window's objects as far as the model needs them: their
// construction, sizes and the operations the model calls, with the results
// the model relies on.  Their painting and their own event handling belong
// to the result window and are filled in there; until then every object is
// headless (it draws nothing it is not asked to, and needs no host).
//
// Services of the window that the model calls but the window provides
// (`resultwindowservices`) start as quiet defaults.
//
// Threads: built by data preparation on the run thread while no run is
// active; afterwards used on the GUI thread (painting, events) only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/buttons.h"
#include "engine/graphics/kv_table.h"
#include "engine/graphics/scroll_bar.h"

class individual;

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

struct resultwindowservices {
    // The individual drawn in the window right now, or null.  Default: the
    // clustering individual's `chipviewhooks.displayed`.
    individual* (*displayedindividual)();
    // Refreshes the closest-clusters window of `indi` when its refresh
    // request is set.  Default: clears the request.
    void (*refreshclosestclusters)(individual* indi);
    // Fills the gene table's rows from the individual (sets the row count).
    // Default: no rows.
    void (*filldistancetable)(class KvZMTable* table, individual* indi);
    // Forgets the rows `filldistancetable` made for a table that is being
    // destroyed.  Default: nothing (the default fill makes no rows).
    void (*releaserows)(const class KvZMTable* table);
    // Whether experiment e is in use in the class-marker analysis (the
    // current page's per-sample use flag).  Default: every experiment.
    bool (*experimentinuse)(uint32_t e);
};
extern resultwindowservices resultwindow;
void resetresultwindowservices();

// ---- header and footer bands ---------------------------------------------------

class chipindi;
class KvButton;
class KvButtonArrow;
class KvCheckBox;
class KvSlider;
class KvWScrollBar;

// The control band across the top of window 0: the left block (x 0..230)
// with the mode buttons and the current mode's controls, the strip of
// cluster thumbnails right of it, and in the 2D and 3D modes a lower row of
// view toggles across the whole width.  Built with the data (its controls
// here); painted and driven by the result window (graph_header.cpp).
class GraphHeader {
public:
    explicit GraphHeader(int32_t width);
    ~GraphHeader();
    GraphHeader(const GraphHeader&) = delete;
    GraphHeader& operator=(const GraphHeader&) = delete;

    // 132 in the 2D modes 1 and 2, else 110.
    int32_t Height() const { return mode2d == 1 || mode2d == 2 ? 132 : 110; }
    // Stores the width, moves the strip's scroll bar and, outside the heat
    // map, lays the lower row out again.
    void SetWidth(int32_t w);
    // Places the lower row's buttons by the window width.
    void LayoutLowerRow(individual* best = nullptr);

    // ---- painting and events (the result window's) ----
    void Draw(chipindi* indi);
    void DrawLowerRow(chipindi* indi);
    void DrawStrip(chipindi* indi, bool thin);
    void DrawAll(chipindi* indi);
    // One thumbnail at x: cluster position `position` (the unassigned genes
    // with `outliers`).
    void DrawClusterThumb(chipindi* indi, int32_t position, int32_t x, bool outliers, bool thin, bool forpublishing);
    // True when the press was the header's.
    bool MouseDown(chipindi* indi, int32_t x, int32_t y);
    bool MouseOk4Drag(chipindi* indi, int32_t x, int32_t y);
    // 0 not handled, 1 handled, 2 the strip scrolled.
    int32_t MouseDrag(chipindi* indi, int32_t x0, int32_t y0, int32_t x, int32_t y);
    bool MouseDrop(chipindi* indi, int32_t x0, int32_t y0, int32_t x, int32_t y);
    void MouseWheel(chipindi* indi, int32_t x, int32_t y, int32_t delta);
    // The hint at the point, or null.
    const char* HintAt(int32_t x, int32_t y) const;
    void SetDisplayMode(chipindi* indi, int32_t mode);
    void SetPointModeLabel(int32_t mode);
    // Finds the current cluster in the strip; with scroll it is brought to
    // the strip's left edge.
    void ShowCurrentCluster(chipindi* indi, bool scroll);
    void RedrawScene(chipindi* indi, bool fast);
    // The strip click: a thumbnail becomes current, its box toggles its
    // visibility, a double click sends it to its closest cluster.  True
    // when the point was in the strip area.
    bool StripClick(chipindi* indi, int32_t x, int32_t y);
    // The cluster popup of the strip (graph_header_popup.cpp): fills
    // `items` (null-ended) and returns their count, 0 for no menu.
    int32_t PopupMenu(chipindi* indi, int32_t x, int32_t y, const char** items);
    void PopupCommand(chipindi* indi, int32_t option);
    // "Set cluster name" for the current cluster.
    void RenameCurrentCluster(chipindi* indi);

    int32_t colouroffset = 0;
    int32_t width;
    int32_t height = 110;
    float thumbscale = 0.0f;  // the strip's profile scale while it draws, 0 otherwise
    int32_t mode2d = 0;  // the header's copy of the view's 2D-mode setting (`chipview.mode2d`)
    std::unique_ptr<KvWScrollBar> strip;
    std::unique_ptr<KvButton> modes[3], scaling[3], others[3];
    std::unique_ptr<KvSlider> heightslider, zoom;
    std::unique_ptr<KvButtonArrow> previous[3], next[3];
    std::unique_ptr<KvButton> axis[3];
    std::unique_ptr<KvCheckBox> pcaaxes, unclassified, thumbbox;
    std::unique_ptr<KvButton> bestview, lowerfit;
    // Points, point mode, Hulls, T, Names, Variances, Lines.
    std::unique_ptr<KvButton> row[7];
};

// The band along the bottom of window 0: Find, Progress, Preferences and
// Publish, the gene and cluster counts, and the run signal (three lamps
// and a state box) that the idle tick keeps blinking during a run.
class GraphFooter {
public:
    explicit GraphFooter(int32_t width);
    ~GraphFooter();
    GraphFooter(const GraphFooter&) = delete;
    GraphFooter& operator=(const GraphFooter&) = delete;
    int32_t Height() const { return 20; }

    // ---- painting and events (the result window's) ----
    void Draw(chipindi* indi);
    // True when something was drawn.
    bool DrawState(chipindi* indi, bool idle);
    void Tick() { ++ticks; }
    bool MouseDown(chipindi* indi, int32_t x, int32_t y);
    const char* MouseHint(int32_t x, int32_t y) const;
    // 0 waiting, 1 stopping, 2 running, 3 on hold.
    static int32_t RunState();
    // The three lamps and, with `box`, the state box of a 20-pixel band
    // whose top is `top`; shared with the class-marker footer.
    static void DrawSignal(int32_t width, int32_t top, int32_t state, int32_t ticks, bool box);
    // The panel, its top line and the buttons moved to y = top + 4.
    static void DrawBand(int32_t width, int32_t top, std::initializer_list<KvButton*> buttons);

    int32_t ticks = 0;
    int32_t width;
    int32_t laststate = -1;
    std::unique_ptr<KvButton> find, progress, preferences, publish;
};

// ---- gene table -------------------------------------------------------------------

// The gene table of the clustering window: one row per gene of the current
// cluster with its name, description, distance to its own centre ("In"), to
// the nearest other centre ("Out"), its fit and its closest other cluster -
// or, while a colouring scheme is active, its group in that scheme.  The
// rows are those `resultwindow.filldistancetable` keeps for the table
// (mixture_reports.h); the result window paints and sorts them
// (clusterview/gene_table.cpp).
class KvZMTable : public KvTable {
public:
    // Titles "Orf", "Description", "In", "Out", "Fit", "Closest"; sortable,
    // and a click on the current sort column sorts again.
    KvZMTable(int32_t columns, int32_t x, int32_t y, int32_t width, int32_t height);
    // Frees the rows the last fill kept for this table.
    ~KvZMTable() override;
    // Remembers the individual as the table's source, refills the rows,
    // sorts them by the current column and, with redraw, draws the table and
    // asks the host to repaint.
    virtual void Fill(individual* indi, bool redraw);
    // The gene of the selected row, -1 when none or out of range.
    int32_t GetSelectedRow() override;
    // The closest other cluster of the selected row, -1 when none.
    int32_t SelectedClosestCluster() const;
    // Takes a gene: the row that holds it becomes the selected row (nothing
    // is selected when no row holds it); -1 also clears the selection count
    // and every row mark.
    void SelectRow(int32_t gene) override;
    // Sorts by name, description (bytes), In, Out, Fit or column 5's
    // cluster or scheme group; equal keys keep gene order.  The selected
    // gene stays selected and is scrolled into view.
    void SortByColumn(int32_t column, bool redraw) override;
    void ColumnHint(int32_t column, char* text) override;
    // Shows the raw-data window (window 2); 1.
    int32_t DoubleClick(int32_t x, int32_t y) override;
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    // The gene of data row `row`, -1 for none.
    int32_t RowGene(int32_t row) const;

    // Whether the colouring scheme was active at the last painting (column
    // 5 is titled by it).
    int32_t schemeshown = 0;
    individual* source = nullptr;
};

// ---- raw-data pane (window 2) ---------------------------------------------------

// The table of the raw-data pane: one row per experiment.  Per display
// position it knows the experiment shown there and whether a new group of
// the current attribute starts there.
class KvZMRawTable : public KvTable {
public:
    KvZMRawTable(int32_t columns, int32_t x, int32_t y, int32_t width, int32_t height);
    // The attribute search.  Without `search`: marks the positions where
    // the current attribute's text differs from the previous position's and
    // answers whether two neighbours share a text; when none do (or there
    // is no current attribute) every mark is cleared and the answer is
    // false.  With `search`: the current attribute and then the following
    // ones are tried until one groups the experiments, which becomes
    // current; when none does, attribute 0 becomes current without marks.
    bool MarkAttributeGroups(bool search);
    // Fills `experimentat` from the dataset's column order when its size
    // is not the experiment count.
    void PlaceExperiments();
    // One experiment row: its number, attributes and the gene's values
    // (raw_window.cpp).
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    // The four value columns, in table order.
    enum valuecolumn : int32_t { usedcolumn, normalisedcolumn, rawcolumn, controlcolumn };
    // Gene `gene`'s value at experiment e in a value column, 1e30 when
    // missing (raw_window.cpp).  "Used": the analysed values, or in the
    // class-marker analysis the class-marker values of a gene not rejected
    // at an experiment in use; "Normalized": the values as read; "Raw": the
    // normalised value times the control value where the used value
    // exists, or in the class-marker analysis ("For display") the view
    // values under the "Used" conditions; "Control": the control value,
    // 1 without control values.  The cells, the curves and the clipboard
    // all read the gene through this.
    static float GeneValue(int32_t gene, int32_t column, uint32_t e);
    float CellValue(int32_t column, uint32_t e) const { return GeneValue(gene, column, e); }

    std::vector<uint8_t> groupstart;    // per display position; never set at 0
    std::vector<uint32_t> experimentat; // per display position
    int32_t groupattribute = 0;         // the attribute the columns are grouped by, -1 none
    int32_t gene = -1;                  // the gene whose values fill the value columns

private:
    // Marks attribute a's groups; whether it groups the experiments.
    bool MarksGroups(int32_t a);
};

// The "Raw Data" window (graphics window 2): the values of the gene last
// selected, one table row per experiment, and its value curves below a
// movable splitter.  Built with the data; painted and driven by the result
// window (raw_window.cpp).
class RawWindow {
public:
    // shownattributes: the number of experiment attributes shown; the table
    // has one column per attribute, "Axis" and four value columns.
    explicit RawWindow(uint32_t shownattributes);
    ~RawWindow();
    RawWindow(const RawWindow&) = delete;
    RawWindow& operator=(const RawWindow&) = delete;

    void SetGene(int32_t g, bool force);
    void Draw();
    void Resize(int32_t w, int32_t h);
    bool MouseDown(int32_t x, int32_t y);
    bool MouseOk4Drag(int32_t x, int32_t y);
    bool MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y);
    bool MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y);
    bool MouseWheel(int32_t x, int32_t y, int32_t delta);
    bool KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y);
    const char* MouseHint(int32_t x, int32_t y);
    // The curves pane between top and bottom, at the window's width.
    void DrawCurves(int32_t top, int32_t bottom);
    // Holds the curves height to 100 .. height - 150 and places the parts.
    void Layout();
    void UpdatePublish();
    // The attribute grouping the experiments: marks where the attribute's
    // text changes; false when no two neighbours share a text (the marks
    // are then cleared).  With search the attributes from the current one
    // on are tried until one groups them; none: attribute 0 without marks.
    bool SearchAttribute(bool search);

    KvZMRawTable table;
    uint32_t attributecount;
    int32_t width = 200, height = 200;
    int32_t headerheight = 52;
    int32_t curvesheight = 200;
    std::unique_ptr<KvCheckBox> normalised, used;
    std::unique_ptr<KvButton> publish, attribute;
    uint8_t splitterdrag = 0;
    uint8_t prefsread = 0;  // the preferences' box states and height were taken
};

// ---- classification comparison (window 4) ---------------------------------------

// The comparison of classifications (engine/clusterview/graph_comperator.h);
// made for a dataset's genes and freed by its own unit.
class GraphComperator;
GraphComperator* newgraphcomperator(uint32_t genes);
struct graphcomperatorfree {
    void operator()(GraphComperator* c) const noexcept;
};

// ---- the result window's objects of the loaded dataset ------------------------------
// Made by data preparation, freed with the dataset (null before and after).

struct resultwindowparts {
    std::unique_ptr<GraphHeader> header;
    std::unique_ptr<GraphFooter> footer;
    std::unique_ptr<KvHScrollBar> genescroll;  // the gene table's scroll bar
    std::unique_ptr<KvZMTable> genetable;
    std::unique_ptr<RawWindow> rawwindow;
    std::unique_ptr<GraphComperator, graphcomperatorfree> comperator;  // kept across loads until the data are freed
};
extern resultwindowparts resultparts;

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
