// ColorScheme: up to six named groupings of the loaded dataset's genes that
// are independent of the clustering - a classification read from a file, a
// gene list pasted from the clipboard, a snapshot of a clustering.  While a
// scheme is selected, the graphs of the clustering window colour each gene
// by its group in that scheme (`IsActive`, `CurrentGroupArray`) and the
// gene tooltips name the scheme and the group (`HintText`).
//
// The object also draws the pop-up strip at the right end of the clustering
// window, just below the header bar, through which the user opens, pastes,
// copies, selects and deletes schemes, and it lists the groups of the
// current scheme in a table (`KvZMColorTable`).
//
// Data shape: scheme s has one group number per gene (`objcount` entries,
// 0 .. highest), highest + 1 groups, the size and the name of every group,
// a name of at most 255 characters and a binary flag (a gene list marked
// against all other genes: group 0 "Other genes", group 1 "Marked genes").
// Genes without a group in the source (-1 when added) form an extra last
// group.  Group numbers are at most `kv_maxschemegroups` - 1.
//
// Strip geometry (window 0 pixels): W the drawing area's right edge
// (`resultlayout.drawwidth`), H the header bar's height, S and T the split
// positions of the window, M the view's 2D-mode setting.  Closed, the strip
// is a 20-pixel tab at W - 20 .. W, H .. H + 20 (wider, with the scheme's
// name, while a scheme is selected); open, it is 210 x 200 pixels: a header
// row H .. H + 20, buttons H + 24 .. H + 40, the group table H + 44 ..
// H + 200 and a row of selector boxes H + 200 .. H + 216 below it.
//
// The exchange formats (".zmc" files, clipboard gene lists, GeneSpring
// classification files and the "ColorScheme" project sections) are read and
// written by the members declared under "Exchange" (classification_file.cpp).
//
// Ownership: data preparation creates one per dataset and frees it with the
// data; the object owns its schemes and its group table and borrows the
// instance and the population.  Threads: built on the run thread during data
// preparation and read by the project reader there; the strip's events and
// painting run on the GUI thread.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/kv_table.h"

class chipinstance;
class population;
class individual;
class KvString;
class ColorScheme;

constexpr int32_t kv_maxschemes = 6;
constexpr size_t kv_schemenamemax = 255;
// Group numbers of a scheme stay below this (a clipboard of 1,000,000 bytes
// cannot name more groups).
constexpr int32_t kv_maxschemegroups = 1000000;

// One scheme.
struct colorschemetype {
    std::vector<int32_t> groups;      // per gene, 0 .. highest
    int32_t highest = 0;              // highest group number
    std::vector<int32_t> sizes;       // genes per group
    std::vector<std::string> names;   // per group
    std::string name;                 // at most 255 characters
    uint8_t binary = 0;
};

// The group table of the strip: columns "Color", "Size" and "Cluster", one
// row per group of the current scheme.  A double click on a row asks for a
// new group name.
class KvZMColorTable : public KvTable {
public:
    KvZMColorTable(int32_t columns, int32_t x, int32_t y, int32_t width, int32_t height, ColorScheme* scheme);
    int32_t DoubleClick(int32_t x, int32_t y) override;
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;

    ColorScheme* scheme;
};

// The colour of group g in the group table (COLORREF).
uint32_t schemegroupcolour(int32_t g);

// Asks how a clipboard gene list is to become a scheme: 0 cancelled, 1 a
// plain gene list (a binary scheme of the listed genes), 2 a list of groups.
// The dialog belongs to the application's dialogs; until it is installed
// the answer is 1.
using colschemetoclip_fn = int32_t (*)();
void setcolschemetoclip(colschemetoclip_fn f);
// The installed dialog's answer.
int32_t askcolschemetoclip();

class ColorScheme {
public:
    ColorScheme(chipinstance* inst, population* pop);
    ~ColorScheme();
    ColorScheme(const ColorScheme&) = delete;
    ColorScheme& operator=(const ColorScheme&) = delete;

    // ---- schemes -------------------------------------------------------------------
    // Adds a scheme in the next slot and makes it current.  `groups` has one
    // entry per gene, -1 for a gene without a group; `groupnames` (may be
    // null) names the groups in order, a missing or empty name becoming
    // "Unclassified"; without names group i is "Cluster %u" (i + 1).  False,
    // with nothing changed, when six schemes exist or an entry is below -1
    // or not below `kv_maxschemegroups`.
    bool AddScheme(const int32_t* groups, const char* name, const std::vector<std::string>* groupnames, bool binary);
    // Removes the current scheme (later ones move down); the previous one
    // becomes current when the last was removed.  Nothing without one.
    void DeleteCurrent();
    // Makes scheme s current (-1: none) and gives the table its groups.
    // False for an index out of range.
    bool Select(int32_t s);

    // Colouring on, at least one scheme and a current one.
    bool IsActive() const;
    // The current scheme's binary flag (false without one).
    bool IsBinary() const;
    // The group array of scheme i / of the current scheme; null when there
    // is none.
    const int32_t* GroupArray(int32_t i) const;
    const int32_t* CurrentGroupArray() const;
    // "\n Coloring scheme : %s\n Cluster name : %s" while active, else "".
    std::string HintText(uint32_t gene) const;
    // "No color scheme selected", or the current scheme's name (with
    // `shortname` only its part after the last '/').
    std::string DisplayName(bool shortname) const;

    // ---- the strip -------------------------------------------------------------------
    // Opens or closes the strip; opening moves the window's split positions
    // when the strip needs room.  True when the layout changed.
    bool SetStripEnabled(bool on);
    // Paints the strip (nothing while colouring is disabled).
    void Draw();
    // 0 not handled, 1 handled, 2 handled and the window layout changed.
    int32_t MouseDown(int32_t x, int32_t y, individual* best);
    // 0 a drag may start in the group table, 1 the point is not in the open
    // strip, 2 the table refuses.
    int32_t MouseOk4Drag(int32_t x, int32_t y);
    bool MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y);
    void MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y);
    // 1 when the point is in the group table (which scrolled), else 0.
    int32_t MouseWheel(int32_t x, int32_t y, int32_t delta);
    // The tooltip at (x, y) (empty for none).
    void MouseHint(int32_t x, int32_t y, std::string& text);
    // 0 none; closed strip: 1 the 20-pixel tab, 2 the wider tab; open
    // without a current scheme: 3 header row, 4 body; with one: 5, 6.
    int32_t HitArea(int32_t x, int32_t y) const;

    // ---- exchange (classification_file.cpp) -----------------------------------------------
    // The strip's "Paste": a plain gene list or a list of groups from the
    // clipboard.  True when a scheme was added.
    bool PasteFromClipboard();
    // Parses a clipboard list of groups (">>name" lines, each followed by
    // its gene names) into a new scheme; with `ask` the user names it
    // (preset "Clipboard"), else `name` is used.  True when added.
    bool AddFromGeneList(const char* text, const char* name, bool ask);
    // The strip's "Open": asks for up to 6 - count files and reads each as a
    // ".zmc" classification file (a path containing ".zmc") or a GeneSpring
    // classification file.  Returns the number of schemes added.
    int32_t OpenSchemeFiles();
    // Reads one file as `OpenSchemeFiles` does: 1 a scheme was added, 0 the
    // file was read but gave none (said so), -1 it could not be opened
    // (nothing shown).
    int32_t ReadSchemeFile(const char* path);
    // Asks for a path and writes scheme i as a ".zmc" file; true when written.
    bool SaveSchemeFile(int32_t i);
    // Writes scheme i to `path` as a ".zmc" file (replacing a file that is
    // there only when complete); true when written.
    bool WriteSchemeFile(int32_t i, const char* path) const;
    // Scheme i on the clipboard as a list of groups.
    void CopyToClipboard(int32_t i);
    // The clipboard text of scheme i (groups without genes left out).
    std::string GeneListText(int32_t i) const;
    // Writes the "ColorScheme" sections; 0, or 1 when a write failed.
    int32_t WriteSection(FILE* file) const;
    // Reads them back: 0, or 1 after "Missing classification parameters"
    // (the schemes read before the fault stay).
    int32_t ReadSection(FILE* file, KvString& text);

    // ---- state ---------------------------------------------------------------------------
    uint8_t enabled = 1;        // "isenabled"
    uint8_t stripenabled = 0;   // "stripenabled"
    uint8_t redrawonadd = 1;
    int32_t curnbrofschemes = 0;
    int32_t curselscheme = -1;
    std::array<colorschemetype, kv_maxschemes> schemes;
    chipinstance* inst;
    population* pop;
    uint32_t objcount;          // genes of the dataset when the object was made
    std::unique_ptr<KvZMColorTable> table;
    int32_t stripheight = 180;
    uint8_t dragging = 0;

    // The strip's geometry from the window's current layout.
    struct geometry {
        int32_t W, H, S, T, M;
    };
    geometry Geometry() const;

private:
    // Gives the table the current scheme's group count (0 without one).
    void updatetable();
    // Marks the project modified and refreshes the closest-clusters window.
    void schemechanged(individual* best);
    // Moves the gene table and its scroll bar after a change of S or T.
    static void relayout();
    // Puts the group table at its place in the open strip.
    void placetable();
};

// Orders (gene, group) pairs by group number ascending.
int comparegroup(const void* a, const void* b);
struct genegrouppair {
    int32_t gene;
    int32_t group;
};
