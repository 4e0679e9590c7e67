// Construction and life cycle of the expression-data instance, its run code
// and group counts, the re-run and pre-run checks and the help entry.
#include "engine/data/chipinstance.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/core/application.h"
#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/individual.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/core/startup_settings.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/task_curves.h"
#include "engine/data/chip_services.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/run_settings.h"

// Sets up the expression-data instance in a fixed sequence, from the gene matrix and host windows
// through colours and run settings to the menu entries, and tears it down again through
// `freedata`. Much of its state is process-wide: `curmatrix`, `runsettings` and `paramvaluetexts`
// are globals that the constructor resets and the other methods read. `beforeload` and `rerun`
// compare the run settings with those of the last preparation to tell whether the prepared data
// still fit. `readytooptimize` is the gate before a run: it may change the settings and
// reinitialise the population. Dialogs, preferences and preparation are reached through
// `chipservices`.
kvpalettecolour heatpalette[15] = {kvpalettecolour(0), kvpalettecolour(0), kvpalettecolour(0), kvpalettecolour(0),
                                   kvpalettecolour(0), kvpalettecolour(0), kvpalettecolour(0), kvpalettecolour(0),
                                   kvpalettecolour(0), kvpalettecolour(0), kvpalettecolour(0), kvpalettecolour(0),
                                   kvpalettecolour(0), kvpalettecolour(0), kvpalettecolour(0)};
// All entries stay 0 until the constructor fills them.
uint32_t greypalette[16];
int32_t profilelinewidth = 3;
int32_t profilepointsize = 1;

namespace {

constexpr const char* versiontext = "5.3.4";
constexpr const char* buildtext = "163";
constexpr size_t comparenamesize = 256;

void setvaluetext(uint32_t slot, const char* fmt, ...) KV_PRINTF(2, 3);
// Text beyond 299 characters is cut off. The slot is not range-checked, so it must be below
// `kv_paramslots`.
void setvaluetext(uint32_t slot, const char* fmt, ...) {
    char text[300];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    // The new text is already complete in the local buffer, so an argument may point at the text
    // freed here. An empty slot is null, which `free` accepts.
    std::free(paramvaluetexts[slot]);
    paramvaluetexts[slot] = copytext(text);
}

const char* yesno(uint8_t v) { return v ? "Yes" : "No"; }

}  // namespace

// The steps depend on their order: step 5 turns the settings reset in step 4 into text, so moving
// it earlier would show stale values.
chipinstance::chipinstance() {
    objsize = sizeof(chipinstance);

    // 1. The gene matrix: identity column order, empty tables.
    for (uint32_t i = 0; i < kv_maxmeasures; ++i) curmatrix.colorder[i] = i;
    if (!curmatrix.allocate()) txtprintf(0xFF, "Can't allocate objdata.\n");

    // 2. Window titles.
    static const char* const titles[] = {"Main graphic window",    "Closest Clusters", "Raw Data",     "Progress",
                                         "Classification Compare", "Experiment tree",  "Project Notes"};
    // The bound must match the number of titles; windows 7 and 8 are sized further down but get no
    // title here.
    for (int32_t w = 0; w < 7; ++w) hostcb.wintitle(w, titles[w]);

    // 3. The version line.
    txtprintf(0x1FF0000, "\n");
    txtprintf(0x1FF0000, "Zelmarinth version %s (build %s).\n", versiontext, buildtext);

    // 4. Colour tables, view defaults, run settings.
    static const uint32_t heat[15] = {0x00E000, 0x00C000, 0x00A000, 0x008000, 0x006000, 0x004000, 0x002000, 0x000000,
                                      0x000020, 0x000040, 0x000060, 0x000080, 0x0000A0, 0x0000C0, 0x0000E0};
    // COLORREF keeps red in the low byte and green in the second, so 0x00E000 is bright green,
    // entry 7 is black and 0x0000E0 is bright red.
    for (int i = 0; i < 15; ++i) heatpalette[i] = heat[i];
    // Each step takes 16 from every channel: entry 1 is 0xEFEFEF and entry 14 is 0x1F1F1F. At most
    // 224 is subtracted from 255, so no channel borrows from its neighbour.
    for (uint32_t i = 0; i < 15; ++i) greypalette[i] = 0xFFFFFFu - 0x101010u * i;
    greypalette[15] = 0xFFFFFF;
    profilelinewidth = 3;
    profilepointsize = 1;
    // Replaces the whole global structure, so settings left from earlier use are lost here.
    runsettings = chiprunsettings{};
    arccosmode = 1;
    sagemode = 0;
    indisperline = 1;

    // 5. The value texts of the parameter rows.
    setvaluetext(10, "%u", runsettings.maxprof);
    // The first argument is the value slot, which is also the row identifier in `chipparamtable`;
    // the order of these calls has no meaning.
    setvaluetext(11, "%g", static_cast<double>(runsettings.mindiff));
    setvaluetext(12, "%g", static_cast<double>(runsettings.maxsimil));
    setvaluetext(1, "%s", yesno(runsettings.logfirst));
    setvaluetext(3, "%s", yesno(runsettings.farthestseeds));
    setvaluetext(4, "%s", yesno(runsettings.zeromean));
    setvaluetext(5, "%s", yesno(runsettings.unitnorm));
    setvaluetext(6, "%s", yesno(runsettings.forceeuclid));
    setvaluetext(7, "%s", yesno(arccosmode));
    setvaluetext(9, "%s", yesno(runsettings.doeisen));
    setvaluetext(16, "%s", yesno(runsettings.colmean0));
    // This row shows the opposite of the stored flag: `acceptmissing` set gives "No".
    setvaluetext(8, "%s", yesno(!runsettings.acceptmissing));
    setvaluetext(13, "%u", runsettings.g2obuffsize);
    setvaluetext(0, "%u", runsettings.nbrclusters);
    setvaluetext(14, "%u", runsettings.kmeantrials);
    setvaluetext(15, "%s", runsettings.kmeanfile.c_str());
    displayswitches[0] = displayswitches[1] = 1;

    // 6. One pixel of software drawing buffer to start with.
    grsetpixbufsize(1);

    // 7. Window sizes; window 7 is the information window, detached.
    static const int32_t sizes[][3] = {{0, 800, 600}, {1, 800, 600}, {3, 300, 420}, {2, 800, 400}, {4, 800, 600},
                                       {5, 800, 600}, {6, 800, 600}, {8, 600, 600}, {7, 400, 280}};
    for (const auto& s : sizes) hostcb.winsize(s[0], s[1], s[2]);
    hostcb.attachinfo(0, 7);

    // 8. Window properties: minimum and maximum size, scroll bars, flags,
    // help page.
    struct winprop {
        int32_t window, minw, minh, maxw, maxh, flags;
        const char* help;
    };
    // The values follow the field order of `winprop`. Windows 5 and 6 have a size above but no row
    // here.
    static const winprop props[] = {
        {0, 599, 399, 799, 1199, 24, "Interface/InterMainWinGeneral.htm"},
        {1, 349, 171, 1199, 421, 8, "Interface/InterClosestClusterWin.htm"},
        {3, 159, 250, 1600, 1200, 8, "Interface/ProgressWin.htm"},
        {2, 199, 299, 799, 599, 0, "Interface/InterRawDataWin.htm"},
        {4, 719, 399, 1199, 1023, 0, "Interface/ClassCompWin.htm"},
        {8, 599, 299, 599, 599, 4, "Interface/SearchWin.htm"},
        {7, 399, 279, 399, 279, 0, "Interface/InterInfoWinGeneral.htm"},
    };
    for (const winprop& p : props) hostcb.winprop(p.window, p.minw, p.minh, p.maxw, p.maxh, 0, p.flags, p.help);

    // 9. The tables are bound by the member initialisers.
    // 10. Host menu entries.
    if (gslinkmode) hostcb.registertool("Get GeneSpring data order from Clipboard");
    // Comes after the GeneSpring registration so that these entries follow that one when it
    // exists.
    chipservices.registertools();
    hostcb.registerhelp("Documentation");

    // 11. Texts of the comparison view.
    for (char*& t : comparenames) t = static_cast<char*>(std::calloc(comparenamesize, 1));
}

// The preferences are saved first because `freedata` sets `nbrobj` to 0, which would make this
// condition fail.
chipinstance::~chipinstance() {
    if (nbrobj > 0 && curapplication) chipservices.savepreferences();
    freedata();
    curmatrix.release();
    // The matrix is a global, so its vectors would otherwise keep their capacity after the
    // instance is gone. Clearing raw record pointers deletes no records, so `release` has to come
    // before it.
    curmatrix.objdata.clear();
    curmatrix.objdata.shrink_to_fit();
    curmatrix.gsclassif.clear();
    curmatrix.gsclassif.shrink_to_fit();
    for (char*& t : comparenames) {
        std::free(t);
        t = nullptr;
    }
    grfreepixbuf();
}

// When the memory for the object itself is lacking, the constructor does not run and null is
// returned.
instance* chipinstance::newobject() {
    auto* inst = new (std::nothrow) chipinstance();
    if (inst) inst->objsize = sizeof(chipinstance);
    return inst;
}

// The object must come from `new`, as in `newobject`, and must not be touched after this call.
void chipinstance::destroy() { delete this; }

bool chipinstance::MMIreset(int32_t flag, population*) {
    if (flag)
        for (int32_t w = 0; w <= 4; ++w) chipservices.drawbackground(w, 2000, 2000);
    return true;
}

void chipinstance::runhelp(int32_t n) {
    // Entries above 0 belong to the layers after this one.
    if (n != 0) return;
    // The folder ships with the program (share/zelmarinth/Doc, installed or
    // built); a Yes that could open nothing would only seem to fail.
    const std::string folder = shippedfolder("Doc");
    if (folder.empty()) {
        showmsg(-1, "The Zelmarinth Documentation folder (share/zelmarinth/Doc) was not installed with the program.");
        return;
    }
    if (!askyesno(-1,
                  "This will open the Zelmarinth Documentation folder.\n\nNote: You may need to install the "
                  "appropriate third-\nparty software to view the documentation files.\nO.k. to continue?"))
        return;
    // The file manager is not waited for, so a result of 0 only means that it was started.
    if (chipservices.openfolder(folder.c_str()) < 0) showmsg(-1, "Can't open %s", folder.c_str());
}

bool chipinstance::bindpopulation(population*) { return true; }
bool chipinstance::populationnotice(population*) { return false; }

void chipinstance::beforeload(int32_t rerun) {
    if (!rerun) {
        samesettings = 0;
        return;
    }
    txtprintf(0x17F7F00, "\n");
    txtprintf(0x17F7F00, "Reloading the instance.\n");
    // Before the first preparation the stored values are 255, which no 0 or 1 setting equals, so
    // the result is then 0.
    samesettings = runsettings.logfirst == preplogfirst && runsettings.zeromean == prepzeromean &&
                           runsettings.unitnorm == prepunitnorm
                       ? 1
                       : 0;
}

// Equal settings mean the prepared data still fit and nothing is rebuilt. Otherwise
// `unitnormactive` is worked out anew: with `unitnorm` set but only 2 experiments it becomes 0.
void chipinstance::rerun(population* pop) {
    if (runsettings.logfirst == preplogfirst && runsettings.zeromean == prepzeromean &&
        runsettings.unitnorm == prepunitnorm)
        return;
    // The same rule as after a read: no unit norm with fewer than 3
    // experiments or with Euclidean distance forced.
    curmatrix.unitnormactive = runsettings.unitnorm && !runsettings.forceeuclid && curmatrix.nbrmeasures >= 3 ? 1 : 0;
    // Follows the update of `unitnormactive` so that preparation finds the new value in the
    // matrix.
    preparedata(pop, 0);
}

// False means that the optimisation must not start, whether through a cancel, an unusable count, a
// refused question or a failed initialisation.
bool chipinstance::readytooptimize(population* pop) {
    const uint8_t rows = chipservices.parameterrows();
    std::string answer;
    uint8_t noise = gmixnoisemode;
    // Each extra row makes the dialog 16 pixels taller, so 2 rows give 152. `noise` starts as the
    // current mode, so a dialog that leaves it alone reports no change.
    if (!chipservices.chooseparameters(this, 250, 120 + 16 * rows, "Dialogs/ChooseNumberClust.htm",
                                       noisedetectavailable, rows, &answer, &noise))
        return false;
    if (answer.empty()) return false;
    char* end = nullptr;
    // Parsing stops at the first non-digit, so "12x" gives 12, while "abc" leaves `end` at the
    // start. "-3" wraps to a huge value and fails the upper limit below.
    const unsigned long k = std::strtoul(answer.c_str(), &end, 10);
    // A count the groupings cannot hold counts as no answer.
    if (end == answer.c_str() || k < 2 || k > kv_maxgroups) return false;

    // Without an initialised master there are no results to lose, so changes are taken over
    // without a question.
    const bool hassolution = pop && pop->master && pop->master->initialised;
    bool reinit = false;
    if (k != runsettings.nbrclusters) {
        if (hassolution && !askyesno(-1,
                                     "You have changed the number of clusters\nfrom %u to %u.\nCurrent results will be "
                                     "discarded.\n\nProceed anyway?",
                                     runsettings.nbrclusters, static_cast<uint32_t>(k)))
            return false;
        // Stored only after the question, whose text quotes the old count.
        runsettings.nbrclusters = static_cast<uint32_t>(k);
        reinit = hassolution;
    }
    if (noise != gmixnoisemode) {
        if (hassolution &&
            !askyesno(-1,
                      "You have changed the noise detection model\nCurrent results will be discarded.\n\nProceed "
                      "anyway?"))
            return false;
        gmixnoisemode = noise;
        // Keeps a request already raised by a changed cluster count.
        reinit = reinit || hassolution;
    }
    // One initialisation covers both changes. `reinit` is true only when `hassolution` was, so
    // `pop` is not null here; 255 signals failure.
    if (reinit && pop->initialize() == 255) return false;

    if (chipservices.bestgroupsnamed(pop) && !namesasked) {
        if (!askyesnohelp("HowTo/HowToNameClusters.htm",
                          "One or more clusters in the current solution\nhave been given a name. These names\nmay "
                          "be lost if a new solution is found.\n\nProceed with the optimization?"))
            return false;
        // Set only on a yes, so a refusal leaves the question to be asked again at the next
        // attempt.
        namesasked = 1;
    }
    return true;
}

void chipinstance::preparedata(population* pop, int32_t mode) { chipservices.preparedata(this, pop, mode); }

void chipinstance::freedata() {
    freematrices();
    randominstance = 0;
    gsexperimentname.clear();
    curmatrix.release();
    chipservices.releaseprepared(this, 0);
    hostcb.attachinfo(0, 7);
    // These objects belong to the information window, so they are released only after the line
    // above has detached it.
    chipservices.releaseprepared(this, 1);
    // The genes are gone: nothing may index them any more.
    nbrobj = 0;
}

// Each pointer is nulled and the row count zeroed after release, which makes a repeated call
// harmless.
void chipinstance::freematrices() {
    if (distancerows) {
        // Needs the row count that is reset further down. Rows may be null.
        for (uint32_t i = 0; i < distancerowcount; ++i) std::free(distancerows[i]);
        std::free(distancerows);
        distancerows = nullptr;
    }
    distancerowcount = 0;
    std::free(neighbours);
    neighbours = nullptr;
    // After this the parameter rows have no value text until one is stored again.
    freeparamvaluetexts();
    // The reference lets the loop null the array entry itself. These charts are C++ objects and
    // need `delete`, unlike the malloc'ed arrays around them.
    for (TaskCurves*& c : taskcurves) {
        delete c;
        c = nullptr;
    }
    std::free(objwork);
    objwork = nullptr;
}

// Points into the instance's own buffer, so the text follows later changes of the run code and
// ends with the instance.
const char* chipinstance::runtitle() { return runcode; }

// Only a negative request counts as unset: -1 falls back to the number of clusters, while 0 is
// returned as 0.
uint32_t chipinstance::groupcount() {
    return requestedgroups >= 0 ? static_cast<uint32_t>(requestedgroups) : runsettings.nbrclusters;
}

// 40 genes allow 40 groups and 2500 genes allow 255; after `freedata` the result is 0.
uint32_t chipinstance::maxgroupcount() { return nbrobj < kv_maxgroups ? nbrobj : kv_maxgroups; }
