// The default services of the clustering individual's neighbours: no window
// is shown or drawn, and the headless objects that data preparation makes
// (the classification comparison, the colouring schemes, the experiment
// tree, the notes, the graph header) serve the project files and the
// GeneSpring hand-back.
#include "engine/stats/chipindi_hooks.h"

#include <string>
#include <vector>

#include "engine/stats/data_preparation.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/result_window_parts.h"

namespace {

individual* nodisplayed() { return nullptr; }
void nothing() {}
void nohull(uint32_t, uint32_t) {}
int32_t norowsize() { return 0; }
void noscroll(int32_t) {}
void nocompare(individual*) {}
uint8_t* nomarks() { return nullptr; }
void noline(int32_t, int32_t, int32_t, int32_t) {}
void nochoosesave(chipindi*) {}
bool nohtml(chipindi*, FILE*) { return false; }
bool nobrowser(std::string*, const char*, const char*, const char*) { return false; }
const char* noname() { return nullptr; }
bool nomixture(chipindi*, int32_t*, double*, double*) { return false; }
void noread(FILE*, KvString&) {}
// A false from a section writer means a failed write, so having nothing to write must answer true.
bool nowrite(FILE*) { return true; }

void nolayout(individual*) {}

// ---- classification comparison ----

int32_t noclassification(void*, const uint32_t*, uint32_t, uint32_t, const char*, uint32_t, chipindi*, double) {
    // -1 is the refusal value; 0 would be taken for the index of a real column.
    return -1;
}
void nospread(void*) {}
bool nocomparison() { return false; }
int32_t noshownoise() { return 0; }
float nofilter() { return 0.0f; }
void nocomparisonsettings(int32_t, float) {}
bool nohandback(uint32_t, const char**, const char**, uint32_t*, uint8_t*) { return false; }

// ---- project sections ----

std::string notestext() {
    // Both the window and its text control can be absent, and either case reads as empty notes.
    // The result is a copy, independent of the control's later changes.
    const ProjectNotesWin* w = chipprepared.notes.get();
    return w && w->editor.text ? std::string(w->editor.text->text()) : std::string();
}

// Without a notes window the text is dropped silently; noteswindowexists lets a caller ask first.
void setnotestext(const std::string& text) {
    if (chipprepared.notes) chipprepared.notes->editor.SetText(text.c_str());
}

bool noteswindowexists() { return chipprepared.notes != nullptr; }

// WriteSection answers 0 for success, which is turned into true here. A missing scheme object also
// gives true, since no section was due.
bool writecolorschemes(FILE* f) { return !chipprepared.colorschemes || chipprepared.colorschemes->WriteSection(f) == 0; }

// Without a scheme object nothing is read from the file. Otherwise ReadSection has already shown
// its message when this returns false.
bool readcolorschemes(FILE* f, KvString& text) {
    return !chipprepared.colorschemes || chipprepared.colorschemes->ReadSection(f, text) == 0;
}

bool writeexperimenttree(FILE* f) {
    if (!chipprepared.exptree) return true;
    // SaveTree has two results that count as success here, 0 and 3; every other value is passed on
    // as a failed write.
    const int32_t r = chipprepared.exptree->SaveTree(f);
    return r == 0 || r == 3;
}

}  // namespace

namespace {
void nowinsize(chipindi*, int32_t, int32_t, int32_t, bool) {}
void norunstatus(chipindi*) {}

// The entries are matched to the table's fields by position alone. Neighbours of the same
// signature, such as the two release names, would still compile when swapped, so a new field needs
// its default at the same place here.
constexpr chipviewhookstable defaulthooks{
    nodisplayed,        // displayed
    nothing,            // forgetdisplayed
    nothing,            // resetdisplay
    nohull,             // rebuildhull
    norowsize,          // genelistrowsize
    noscroll,           // setlistscroll
    nodisplayed,        // compared
    nocompare,          // setcompared
    nothing,            // clearredraw
    nomarks,            // displaymarks
    noline,             // drawline
    nothing,            // forgetdrawn
    nolayout,           // layoutheader
    nochoosesave,       // choosesave
    nohtml,             // writehtmlpages
    nobrowser,          // runsavebrowser
    noclassification,   // addclassification
    nospread,           // spreadcolumns
    nocomparison,       // comparisonexists
    noshownoise,        // shownoiseval
    nofilter,           // filterval
    nocomparisonsettings,
    nohandback,
    noname,             // releasename
    noname,             // globalreleasename
    nomixture,          // mixtureparams
    notestext,
    setnotestext,
    noteswindowexists,
    nowrite,            // writecomparison
    writecolorschemes,
    writeexperimenttree,
    noread,             // readcomparison
    readcolorschemes,
    nullptr,            // graphdisplay
    nowinsize,          // winsize
    norunstatus,        // runstatus
    nothing,            // dataprepared
};
}  // namespace

// Initialised from a constant, so the table is filled before any dynamic initialiser runs and
// hooks installed by one are not overwritten afterwards.
chipviewhookstable chipviewhooks = defaulthooks;

// Copies the whole table, so the hooks of all subsystems go at once and graphdisplay becomes null
// again.
void resetchipviewhooks() { chipviewhooks = defaulthooks; }

// Compares the installed pointer with the default one. It tells that a publisher was installed,
// not that writing pages will succeed.
bool htmlpagesavailable() { return chipviewhooks.writehtmlpages != defaulthooks.writehtmlpages; }

namespace {

// Also matched by position: the first two entries share a signature, as do the drag and drop
// entries. The popup default returns 0 and leaves the items array unfilled, so callers must test
// the result before reading it.
constexpr chipeventhookstable defaulteventhooks{
    [](chipindi*, int32_t, int32_t, int32_t) -> intptr_t { return 0; },
    [](chipindi*, int32_t, int32_t, int32_t) -> intptr_t { return 0; },
    [](chipindi*, int32_t, int32_t, int32_t, int32_t) {},
    [](chipindi*, uint8_t, uint8_t, int32_t, int32_t, int32_t) {},
    [](chipindi*, uint8_t, uint8_t) -> int32_t { return 0; },
    [](chipindi*, int32_t, int32_t, int32_t) { return false; },
    [](chipindi*, int32_t, int32_t, int32_t, int32_t, int32_t) {},
    [](chipindi*, int32_t, int32_t, int32_t, int32_t, int32_t) {},
    [](chipindi*, int32_t, int32_t, int32_t, const char**) -> int32_t { return 0; },
    [](chipindi*, int32_t, int32_t, int32_t, int32_t) {},
    [](chipindi*) {},
};

}  // namespace

chipeventhookstable chipeventhooks = defaulteventhooks;
// Independent of the view table: resetting one leaves the hooks of the other installed.
void resetchipeventhooks() { chipeventhooks = defaulteventhooks; }
