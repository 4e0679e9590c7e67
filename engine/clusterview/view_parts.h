// The parts of the clustering result window that are made for each
// prepared dataset: the header and footer bands of window 0, the gene
// table, the raw-data pane, the classification comparison view, the
// information tabs (window 7) and the search tab (window 8).
//
// Data preparation (engine/stats) computes the data only; when it has set
// the result window's layout and view settings (engine/stats/
// result_window_parts.h) it asks, through `resultwindow.buildparts`, for
// these parts, which `installresultparts` puts there at start-up.  The
// layers below reach the parts only through the other slots of
// `resultwindow` that the same function fills.
//
// Every object is headless until it is painted: it draws nothing it is not
// asked to and needs no host.
//
// Threads: built by data preparation on the run thread while no run is
// active; afterwards used on the GUI thread (painting, events) only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/information_windows.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/kv_table.h"
#include "engine/graphics/scroll_bar.h"
#include "engine/graphics/tab_control.h"
#include "engine/stats/result_window_parts.h"

class chipinstance;
class individual;
class population;
class KvButton;
class KvCheckBox;
class KvEditFieldJust;
class KvZMSearchTableWWW;
class KvZMSearchTableTab0;
class KvZMSearchTableTab1;
class Display3;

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
// here, result_window_parts.cpp); painted and driven by the result window
// (graph_header.cpp).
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

// The information tabs of window 7: page "   General" describes the loaded
// data and the analysis parameters, page " Advanced" the annotation
// database and the genetic algorithm (with a bar of how the operations
// done so far split into initialisations, mutations and crossovers).  With
// the class-marker analysis loaded only the General page exists.
//
// Built and bound when the result window is set up for prepared data
// (`buildresultparts`); its pages and events: info_tabs.cpp.
class KvZMTabControl : public KvTabControl {
public:
    KvZMTabControl(uint8_t window, int32_t tabcount, int32_t x, int32_t y, int32_t width, int32_t height);
    ~KvZMTabControl() override;
    void Bind(chipinstance* inst, population* pop);

    // Marks the General page for repainting when the requested number of
    // clusters changed since it was painted, then the base's drawing.
    void Draw(bool pageflag) override;
    void DrawPage(int32_t tab, int32_t x0, int32_t y0, int32_t width, int32_t height, bool pageflag) override;
    int32_t PageMouseDownInRect(int32_t tab, int32_t pagex, int32_t pagey, int32_t pagewidth, int32_t pageheight,
                                int32_t mousex, int32_t mousey) override;
    int32_t PageKeyDown(int32_t tab, uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    const char* TabHint(int32_t tab) override;
    const char* PageMouseHint(int32_t tab, int32_t x, int32_t y) override;
    // A 40 x 16 badge at (x, y): "YES" on green or "NO" on red.
    static void DrawYesNoBadge(int32_t x, int32_t y, bool state);
    // The Advanced page's bar of the operations done (in window
    // coordinates: the control lies at x 0), with its Refresh button.
    static void drawoperationbar(int32_t y0, const uint32_t* counts);

    chipinstance* inst = nullptr;
    population* pop = nullptr;
    uint8_t attached = 0;  // the host was told that this is the information window
    std::unique_ptr<KvButton> pcabutton;
    std::unique_ptr<KvButton> copybutton;
    int32_t paintedclusters = 0;  // requested clusters at the last General painting
};

// The search tab of window 8: page "      Find" searches gene names and
// descriptions for a typed string or every item of a clipboard list, page
// "Internet" runs the annotation database's Internet queries for one gene,
// page "Similarity" lists the genes whose profiles are closest to that
// gene.  With the class-marker analysis loaded only Find and Internet exist,
// and each search remembers the class-marker page it was run from.
//
// Built and bound when the result window is set up for prepared data
// (`buildresultparts`); its searches, pages and events: search_tab*.cpp.
class KvZMTabControlSearch : public KvTabControl {
public:
    static constexpr int32_t clipboardsize = 50960;  // bytes taken from the clipboard at most

    KvZMTabControlSearch(uint8_t window, int32_t pagecount, int32_t x, int32_t y, int32_t width, int32_t height);
    ~KvZMTabControlSearch() override;
    // Stores both and makes the result tables (one row of room per gene in
    // use) and the Internet query table.
    void Bind(chipinstance* inst, population* pop);

    // rule 0 "Begins with", 1 "Contains", 2 "Is exactly"; bytes compared
    // exactly.
    static bool MatchesRule(const char* pattern, const char* text, int32_t rule);
    // The genes whose name (or description) matches the pattern by the
    // current rule and case setting, in gene order.  With marks (one per gene
    // in use) the hits are appended to the current results and marked, and
    // marked genes are skipped.
    bool SearchText(const char* pattern, uint8_t* marks);
    // Every item of the clipboard text (separated by runs of TAB, CR and LF)
    // searched in turn; a gene is listed once.  False when the clipboard has
    // no text, fills the buffer, or an abort stopped the search.
    bool SearchFromClipboard();
    // The simcount genes closest to refgene, nearest first.  False without a
    // gene of reference.
    bool SearchSimilar();
    // The chosen result gene selected in the cluster window (or the current
    // class-marker page).
    void SelectResultGene(int32_t gene);
    // Remembers the class-marker page a text (or similarity) search runs
    // from.
    void RecordSource(bool similarity);

    // Sets the redraw-pending flag and draws.
    void Redraw();
    void DrawPage(int32_t tab, int32_t x0, int32_t y0, int32_t width, int32_t height, bool pageflag) override;
    int32_t PageMouseDownInRect(int32_t tab, int32_t pagex, int32_t pagey, int32_t pagewidth, int32_t pageheight,
                                int32_t mousex, int32_t mousey) override;
    int32_t PageKeyDown(int32_t tab, uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    int32_t PageMouseOk4Drag(int32_t tab, int32_t x, int32_t y) override;
    int32_t PageMouseDrop(int32_t tab, int32_t x0, int32_t y0, int32_t x, int32_t y) override;
    int32_t PageMouseDrag(int32_t tab, int32_t x0, int32_t y0, int32_t x, int32_t y) override;
    const char* TabHint(int32_t tab) override;
    const char* PageMouseHint(int32_t tab, int32_t x, int32_t y) override;
    int32_t PageMouseWheel(int32_t tab, int32_t x, int32_t y, int32_t delta) override;
    // The result tables follow the window's size.
    void ResizeTables(int32_t width, int32_t height);
    // The popup over a result table: fills `items` (null-ended) and returns
    // whether there is a menu.
    bool PopupMenu(int32_t x, int32_t y, const char** items);
    void PopupCommand(int32_t option);

    int32_t width, height;
    chipinstance* inst = nullptr;
    population* pop = nullptr;
    std::unique_ptr<KvEditFieldJust> searchfield;
    std::unique_ptr<KvCheckBox> namebox, descbox, casebox;
    const char* rulenames[3] = {"Begins with", "Contains", "Is exactly"};
    int32_t rule = 1;
    std::unique_ptr<KvZMSearchTableTab0> findtable;
    std::unique_ptr<KvZMSearchTableTab1> simtable;
    std::unique_ptr<KvZMSearchTableWWW> querytable;  // made by Bind
    int32_t simcount = 200;
    int32_t refgene = -1;
    std::unique_ptr<KvButton> wwwbutton, addbutton, delbutton;
    Display3* findsource = nullptr;
    Display3* simsource = nullptr;
    std::string findsourcename;
    std::string simsourcename;

private:
    // Runs the query of the query table's selected row for refgene (the
    // database's current query restored afterwards).
    void runselectedquery();
    // The result (or query) table of a page.
    class KvTable* pagetable(int32_t tab) const;
    // SearchText over texts prepared once for a whole search.
    void searchwith(const struct searchtexts& texts, const char* pattern, uint8_t* marks);
};

// What the search and information tabs reach of the class-marker view,
// which lies above them; the class-marker layer fills it (defaults: no
// class-marker page).
struct clustertabsclassmarker {
    // The current class-marker page and its tab title, or null.
    Display3* (*currentpage)(std::string* title);
    // The class of gene g on a page (-1 none) and its label.
    int32_t (*geneclass)(Display3* page, int32_t gene);
    const char* (*classlabel)(Display3* page, int32_t cls);
    // Selects gene g on the current page as chosen from a table.
    void (*selectgene)(int32_t gene);
    // The revision number of the class-marker project.
    float (*projectrevision)();
};
extern clustertabsclassmarker clustertabscm;
void resetclustertabsclassmarker();

// ---- the result window's objects of the loaded dataset ------------------------------
// Made by `buildresultparts`, freed with the dataset (null before and after).

struct resultwindowparts {
    std::unique_ptr<GraphHeader> header;
    std::unique_ptr<GraphFooter> footer;
    std::unique_ptr<KvHScrollBar> genescroll;  // the gene table's scroll bar
    std::unique_ptr<KvZMTable> genetable;
    std::unique_ptr<RawWindow> rawwindow;
    std::unique_ptr<GraphComperator, graphcomperatorfree> comperator;  // kept across loads until the data are freed
    std::unique_ptr<KvZMTabControl> infotabs;
    std::unique_ptr<KvZMTabControlSearch> searchtab;
};
extern resultwindowparts resultparts;

// Sets the result window up for the data just prepared: with the per-gene
// tables made (`chipprepared.readyforrun`) the comparison view (when none
// is kept), the header and footer, the gene list's scroll bar and table at
// the split positions and the raw-data pane with a row per experiment;
// always the information and search tabs bound to the instance and the
// population, the raw-data pane's attribute grouping and the search tab's
// query table from the annotation database.
void buildresultparts(chipinstance& inst, population* pop);
// Frees the parts: stage 0 the comparison view, the gene list's scroll bar
// and table, the raw-data pane, header and footer; stage 1 the information
// and search tabs (window 7 detached from the host already).
void releaseresultparts(int32_t stage);
// Puts the functions above and the parts' answers to the lower layers
// (header and footer heights, the gene list's placement and refill, the
// raw-data pane's attribute groups, the tabs' current pages) into
// `resultwindow`, and the header's layout into `chipviewhooks`.
void installresultparts();
