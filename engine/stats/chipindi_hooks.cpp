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
bool nowrite(FILE*) { return true; }

void layoutheader(individual* best) {
    if (!resultparts.header) return;
    resultparts.header->mode2d = chipview.mode2d;
    resultparts.header->LayoutLowerRow(best);
}

// ---- classification comparison ----

int32_t addclassification(void*, const uint32_t* groupof, uint32_t unassigned, uint32_t n, const char* label,
                          uint32_t, chipindi*, double quality) {
    GraphComperator* c = resultparts.comperator.get();
    if (!c || !groupof) return -1;
    std::vector<int32_t> classof(groupof, groupof + n);
    return c->AddClassification(classof.data(), int32_t(unassigned), n, false, label, 255, quality, nullptr);
}

void spreadcolumns(void*) {
    GraphComperator* c = resultparts.comperator.get();
    if (!c) return;
    for (size_t k = 0; k < c->columns.size(); ++k) c->SpreadColumn(int32_t(k));
    c->SpreadAll();
}

bool comparisonexists() { return resultparts.comperator != nullptr; }
int32_t shownoiseval() { return resultparts.comperator ? resultparts.comperator->shownoise : 0; }
float filterval() { return resultparts.comperator ? resultparts.comperator->filtervalue : 0.0f; }

void setcomparisonsettings(int32_t shownoise, float filter) {
    GraphComperator* c = resultparts.comperator.get();
    if (!c) return;
    c->shownoise = shownoise;
    c->filtervalue = filter;
    c->filterset = 1;
}

// The classification chosen for the hand-back: an item per object; objects
// without a class are excluded.
bool handbackitem(uint32_t i, const char** label, const char** gene, uint32_t* classnr, uint8_t* excluded) {
    const GraphComperator* c = resultparts.comperator.get();
    if (!c || c->returnedclassification < 0 || size_t(c->returnedclassification) >= c->columns.size()) return false;
    const GraphComperator::column& col = c->columns[size_t(c->returnedclassification)];
    if (i >= col.classof.size()) return false;
    const objdatatype* g = i < curmatrix.objdata.size() ? curmatrix.objdata[i] : nullptr;
    *label = col.label.c_str();
    *gene = g && g->name ? g->name : "";
    *classnr = uint32_t(col.classof[i]);
    *excluded = col.classof[i] == col.unassigned ? 1 : 0;
    return true;
}

// ---- project sections ----

std::string notestext() {
    const ProjectNotesWin* w = chipprepared.notes.get();
    return w && w->editor.text ? std::string(w->editor.text->text()) : std::string();
}

void setnotestext(const std::string& text) {
    if (chipprepared.notes) chipprepared.notes->editor.SetText(text.c_str());
}

bool noteswindowexists() { return chipprepared.notes != nullptr; }

bool writecolorschemes(FILE* f) { return !chipprepared.colorschemes || chipprepared.colorschemes->WriteSection(f) == 0; }

void readcolorschemes(FILE* f, KvString& text) {
    if (chipprepared.colorschemes) chipprepared.colorschemes->ReadSection(f, text);
}

bool writeexperimenttree(FILE* f) {
    if (!chipprepared.exptree) return true;
    const int32_t r = chipprepared.exptree->SaveTree(f);
    return r == 0 || r == 3;
}

}  // namespace

namespace {
intptr_t nographdisplay(chipindi* indi) {
    markdisplaywanted(indi);
    return 0;
}
void nowinsize(chipindi*, int32_t, int32_t, int32_t, bool) {}
void norunstatus(chipindi*) {}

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
    layoutheader,       // layoutheader
    nochoosesave,       // choosesave
    nohtml,             // writehtmlpages
    nobrowser,          // runsavebrowser
    addclassification,  // addclassification
    spreadcolumns,      // spreadcolumns
    comparisonexists,   // comparisonexists
    shownoiseval,       // shownoiseval
    filterval,          // filterval
    setcomparisonsettings,
    handbackitem,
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
    nographdisplay,     // graphdisplay
    nowinsize,          // winsize
    norunstatus,        // runstatus
    nothing,            // dataprepared
};
}  // namespace

chipviewhookstable chipviewhooks = defaulthooks;

void resetchipviewhooks() { chipviewhooks = defaulthooks; }

bool htmlpagesavailable() { return chipviewhooks.writehtmlpages != defaulthooks.writehtmlpages; }

namespace {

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
void resetchipeventhooks() { chipeventhooks = defaulteventhooks; }
