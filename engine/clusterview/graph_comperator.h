// The classification comparison (graphics window 4): up to nine
// classifications of the dataset's genes side by side, one column each.
//
// Model (graph_comperator.cpp): every column (`classstr`) holds one record
// per gene sorted by cluster, then by gene index, so that a cluster's
// members are one run of records; `positions` finds a gene's record in
// O(1).  Between neighbouring displayed columns the clusters are linked to
// the clusters of the next column they share genes with.  Vertical places
// are layout units 0 (top) .. 1000 (bottom) of the column area, which runs
// from screen y 80 to the window height; x are pixels.
//
// Drawing (comparison_drawing.cpp), events (comparison_events.cpp) and the
// exchange with files, projects and the clipboard (comparison_files.cpp)
// work on the same object.  One exists per loaded dataset
// (`resultparts.comperator`), made by data preparation and freed with the
// data.
//
// Threads: GUI thread only (the run thread adds the best solution through
// the individual's hook, which is also called while no GUI event runs).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/buttons.h"
#include "engine/graphics/kv_table.h"
#include "engine/graphics/scroll_bar.h"
#include "engine/clusterview/view_parts.h"

class chipindi;
class KvString;
class GraphComperator;

// One gene of a column.
struct comparegene {
    int32_t gene = 0;
    int32_t cluster = 0;   // the cluster's index in this column
    float fit = 1e30f;     // 1e30: unknown
    uint8_t outlier = 0;
};

// One cluster of a column: its members are the gene records first ..
// first + size - 1.
struct comparecluster {
    int32_t size = 0;
    int32_t first = 0;
    int16_t x = 0;
    int16_t y = 0;          // layout units, top of its box
    uint32_t colour = 0;    // COLORREF; bit 24 is a work mark of colour matching
    std::vector<int32_t> linktargets;  // clusters of the next displayed column, ascending
    std::vector<int32_t> linkcounts;   // genes shared with each target
    uint8_t outlier = 0;    // the cluster of the unclassified value
    int32_t linkcount() const { return static_cast<int32_t>(linktargets.size()); }
};

// One classification column.
struct classstr {
    static constexpr int32_t maxclusters = 255;
    uint32_t genecount = 0;
    uint16_t clustercount = 0;
    uint8_t hasoutliers = 0;
    std::vector<comparegene> genes;     // sorted by cluster, then gene
    std::vector<uint32_t> positions;    // per gene, the place of its record
    std::vector<comparecluster> clusters;
    std::string name;
    uint8_t diskbased = 0;
    double quality = -3.4028234663852886e38;  // minus the largest float: unknown
    std::vector<std::string> clusternames;    // per cluster; empty: unnamed

    bool qualityknown() const { return quality != -3.4028234663852886e38; }
    // The cluster of gene g, -1 when g is out of range.
    int32_t clusterof(uint32_t g) const {
        return g < positions.size() ? genes[positions[g]].cluster : -1;
    }
    // "%s (size %d)" for a named cluster, else "Size %d".
    std::string label(int32_t cluster) const;
};

// The spreadsheet mode: one row per gene with its name, description and the
// colour of its cluster in every displayed classification.
class KvZMCompTable : public KvTable {
public:
    KvZMCompTable(GraphComperator* owner, int32_t left, int32_t top, int32_t width, int32_t height,
                  uint32_t genes);
    // Column 0 name, 1 description (byte-wise), k + 2 the cluster index at
    // display position k; other columns leave the order.  Equal keys keep
    // the gene order (strict ordering).
    void SortByColumn(int32_t column, bool redraw) override;
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;

    GraphComperator* owner;
    std::vector<int32_t> roworder;  // the gene shown in each row
};

class GraphComperator {
public:
    static constexpr int32_t maxcolumns = 9;
    static constexpr uint8_t noslot = 255;
    static constexpr float unknownquality = -3.4028234663852886e38f;
    // Toolbar buttons, in the order of their table.
    enum : int32_t {
        baddcurrent, bupdatecurrent, bopenscheme, bsavescheme, bpaste, bcopy, bremoveall, bremoveselected,
        bspreadall, bspreadvert, bmatchcolors, bgraphics, bspreadsheet, buttoncount
    };

    explicit GraphComperator(uint32_t genes, int32_t width = 955, int32_t height = 600);
    ~GraphComperator();
    GraphComperator(const GraphComperator&) = delete;
    GraphComperator& operator=(const GraphComperator&) = delete;

    // ---- model -----------------------------------------------------------------------
    // Adds (slot 255) or replaces a classification: per gene its value (the
    // runs of equal values, ascending, become the clusters).  The slot used,
    // or -1 after a message (empty source solution, nine columns, more than
    // 255 clusters).
    int32_t AddClassification(const uint32_t* values, uint32_t unclassified, uint32_t genes, bool diskbased,
                              const char* namesource, bool respace, int32_t slot, chipindi* source,
                              double quality, const int32_t* ypositions);
    void SetClusterName(int32_t slot, int32_t cluster, const char* text);
    void CopyClusterNames(chipindi* solution, int32_t slot);
    void EvaluateColumn(int32_t slot, chipindi* solution, bool verbose);
    void MatchColors(chipindi* solution);
    void SpreadColumn(int32_t slot);
    void SpreadAll();
    void ArrangeRight(int32_t slot, bool incorporate);
    void AlignPathRight(int32_t slot, int32_t cluster);
    void FullLayout();
    void LayoutColumns(bool respace);
    void LayoutColumnX();
    // Whether a change was kept; the column at p + 1 (right) or p is
    // reordered.
    bool ImproveColumnOrder(int32_t p, bool right);
    int32_t CommonCount(int32_t slota, int32_t a, int32_t slotb, int32_t b, bool filtered) const;
    // The k-th shared gene (and its record's place in column B), -1 after
    // "Error, common not found\n" in the text log.
    int32_t CommonMember(int32_t slota, int32_t a, int32_t slotb, int32_t b, int32_t k, int32_t* place) const;
    void RemoveSelected();
    void RemoveAll();
    // Link cost of the clusters at displayed position p, and of all.
    int64_t LinkCost(int32_t p) const;
    int64_t TotalCost() const;
    // Display position of a slot, -1 when not displayed.
    int32_t PositionOf(int32_t slot) const;
    classstr& At(int32_t position) { return slots[order[position]]; }
    const classstr& At(int32_t position) const { return slots[order[position]]; }

    // ---- drawing (comparison_drawing.cpp) ----------------------------------------------
    void Draw();
    void DrawToolbar();
    void DrawColumn(int32_t position);
    void DrawClusterBox(int32_t x, int32_t y, const char* label, uint32_t colour, bool outlier, bool selected);
    void DrawColumnLinks(int32_t position);
    void DrawLink(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t shown, int32_t full, uint32_t colour,
                  bool outlier, bool heavy, bool selected);
    // Select device 4, Draw, DrawToolbar, repaint.
    void Redraw();
    // The fit filter follows the slider; redrawn.
    void filtermoved();
    // The spreadsheet took an event: drawn again and repainted.
    void tablechanged();
    int32_t HeightToUnits(int32_t h) const;
    int32_t ScreenToUnits(int32_t y) const;
    int32_t UnitsToScreen(int32_t u) const;
    void Resize(int32_t width, int32_t height, bool interim);
    void SetupTableColumns();

    // ---- events (comparison_events.cpp) -----------------------------------------------
    // The detail text of a press, or null.
    const char* MouseDown(int32_t x, int32_t y, chipindi* solution);
    void MouseHint(int32_t x, int32_t y, std::string& text);
    bool KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y);
    void DragCluster(int32_t y, bool moving);
    bool MouseOk4Drag(int32_t x, int32_t y);
    bool MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y);
    bool MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y);
    void MouseWheel(int32_t x, int32_t y, int32_t delta);
    const char* HitCluster(int32_t x, int32_t y, bool testonly);
    const char* HitLink(int32_t x, int32_t y, chipindi* solution);
    // Fills `items` (null-ended, at most 32); 1 when a menu was built.
    int32_t PopupMenu(int32_t x, int32_t y, const char** items, chipindi* solution);
    void PopupCommand(int32_t choice, chipindi* solution);
    void SaveImageArea();

    // ---- exchange (comparison_files.cpp) ----------------------------------------------
    // Project sections; false when a write failed.
    bool SaveSection(FILE* file) const;
    // False on success, true after "Missing classification parameters".
    bool LoadSection(FILE* file, KvString& text);
    void WriteGeneSpringFile();
    bool WriteGeneSpringFile(int32_t slot, const char* path) const;
    bool WriteSchemeFile(int32_t slot, const char* path) const;
    void SaveScheme();
    // The group list of a column (the text of "Copy").
    std::string GroupListText(int32_t slot) const;
    void CopyToClipboard();
    // Loads up to 9 - n classification files chosen by the user; whether
    // one was added.
    bool OpenSchemes(chipindi* solution);
    // One file (".zmc" when its name holds ".zmc", else GeneSpring XML):
    // 1 added, 0 nothing added, -1 could not be opened or invalid (stops
    // the remaining files).
    int32_t ReadSchemeFile(const char* path, chipindi* solution);
    // "Invalid file ...": what the file is when the program wrote it, and
    // the files Open Scheme reads.
    static void RefuseSchemeFile(const char* path);
    bool PasteFromClipboard(chipindi* solution);
    bool AddFromGroupList(const char* text, const char* name, bool fromclipboard, chipindi* solution);

    // ---- state -------------------------------------------------------------------------
    int32_t popupkind = 0;  // 0 none, 1 cluster, 2 column, 3 empty area, 4 link
    uint8_t whitebackground = 0;
    std::array<classstr, maxcolumns> slots;
    uint8_t displayed = 0;
    std::array<uint8_t, maxcolumns> order{};
    uint8_t layoutvalid = 1;
    uint8_t redrawpending = 1;
    uint8_t selectedslot = noslot;
    int32_t selectedcluster = -1;
    uint8_t grabbed = 0;
    std::string detail;
    std::unique_ptr<KvZMCompTable> table;
    uint8_t spreadsheet = 0;
    uint32_t genecount;
    std::unique_ptr<KvSlider> slider;
    float lowfitfilter = 0.0f;
    std::unique_ptr<KvCheckBox> outlierbox;
    std::array<std::unique_ptr<KvButton>, buttoncount> buttons;
    uint8_t showoutliers = 0;
    int32_t columnwidth = 60;
    char linkstate[5] = "NONE";
    int32_t linkleft = -1, linkright = -1, linkcluster = -1, linktarget = -1, linkindex = -1;
    int32_t width, height;  // of window 4
    // The column handed back to GeneSpring, -1 for the clustering itself.
    int32_t returnedclassification = -1;
    // The name "Save Scheme" proposes (the previous save's while the program runs).
    static std::string lastschemename;
};

// Installs the comparison into the individual's hooks (adding the best
// solution, project sections, settings, hand-back) and window 4's entries of
// the result window.
void installcomparison();
