// The windows beside the clustering result window that data preparation
// creates: the information tabs (window 7), the search tab (window 8), the
// experiment-tree window (window 5) and the project-notes window (window 6).
//
// They are built as far as the model layer needs them: construction, the
// binding to the instance and population, the search tab's Internet query
// table, the experiment tree's load and save of its project sections.
// Their pages, painting and events belong to their own windows and are
// filled in there; the notes pane is whole (project_notes_win.h).
//
// Ownership: data preparation owns one of each (data_preparation.h) and
// frees them with the dataset.  Threads: built on the run thread while no
// run is active; used on the GUI thread afterwards.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/kvstring.h"
#include "engine/graphics/tab_control.h"
#include "engine/data/project_notes_win.h"

class chipinstance;
class population;
class KvButton;
class KvCheckBox;
class KvEditFieldJust;
class KvZMSearchTableWWW;
class KvZMSearchTableTab0;
class KvZMSearchTableTab1;
class Display3;

// The information tabs of window 7: page "   General" describes the loaded
// data and the analysis parameters, page " Advanced" the annotation
// database and the genetic algorithm (with a bar of how the operations
// done so far split into initialisations, mutations and crossovers).  With
// the class-marker analysis loaded only the General page exists.
//
// Data preparation builds and binds it; its pages and events belong to the
// result window (clusterview/info_tabs.cpp).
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
// Data preparation builds and binds it; its searches, pages and events
// belong to the result window (clusterview/search_tab*.cpp).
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

// The experiment-tree window (window 5) as data preparation and the
// project files see it: the tree layer (engine/tree) derives the real window
// from it and installs `makeexptreewindow`.
class ExpTreeHolder {
public:
    explicit ExpTreeHolder(int32_t window) : window(window) {}
    virtual ~ExpTreeHolder() = default;
    // Reads the tree sections of the open file (a project or a tree file);
    // the caller closes the file.  0 when a tree was read.
    virtual int32_t LoadTree(FILE* file) = 0;
    // Writes the tree sections into the open file: 0 written, 3 no tree
    // (nothing written), any other value a failed write.
    virtual int32_t SaveTree(FILE* file) = 0;
    virtual bool HasTree() const = 0;

    int32_t window;
};

// Without the tree layer a tree read from a project is kept as the text of
// its three sections and written back unchanged, so that saving a project
// never loses it.
class ExpTreeSections : public ExpTreeHolder {
public:
    explicit ExpTreeSections(int32_t window) : ExpTreeHolder(window) {}
    // Prints "Loading Experiment Tree\n"; 0 when a tree was read, 1 when
    // the file holds none.
    int32_t LoadTree(FILE* file) override;
    // Writes "ExperimentTree", "ExperimentTreeOrfName" and
    // "ExperimentTreeOrfDescription" (when a tree is held); 0, 3 when no
    // tree is held, or 1 when a write failed.
    int32_t SaveTree(FILE* file) override;
    bool HasTree() const override { return !tree.empty(); }

    // The bodies of the three sections as read (lines with line feeds).
    std::string tree, orfnames, orfdescriptions;
};

// Makes the window 5 object of a prepared dataset.  Default: the kept
// sections above; the tree layer installs the real window.
extern std::unique_ptr<ExpTreeHolder> (*makeexptreewindow)(int32_t window);
