/*
 * Turns a freshly read gene matrix into the state a clustering run and its views start from. One
 * long routine, `preparechipdata`, runs numbered steps in a fixed order, because later steps read
 * what earlier ones made: names, then PCA and value ranges, then scales, charts, hulls and
 * schemes, then the profile tables and the mean, and last the windows. Results go partly to the
 * instance passed in and partly to process-wide state such as `chipprepared`, `resultview` and the
 * profile tables, which `releasechipprepared` empties again in two stages. Small callbacks let the
 * hull and view code look up the current objects at the moment of the call. When the
 * closest-object array cannot be made, the run is given zero objects instead of an error.
 */
#include "engine/stats/data_preparation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <unordered_map>

#include "engine/core/engine_flags.h"
#include "engine/core/engine_random.h"
#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/input_file.h"
#include "engine/core/messages.h"
#include "engine/core/startup_settings.h"
#include "engine/core/user_paths.h"
#include "engine/graphics/task_curves.h"
#include "engine/data/chip_services.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/data/chipinstance.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/mean_profile.h"
#include "engine/stats/pca.h"
#include "engine/stats/profile_distance.h"
#include "engine/data/run_settings.h"

chippreparedtype chipprepared;
float** instwrkdata = nullptr;
float** instwrkdata4mean = nullptr;

namespace {

// Leaves both outputs untouched; the false result makes preparation use the minimum split
// positions.
bool nofractions(float*, float*) { return false; }
void nothing() {}
constexpr preparationservicestable defaultservices{nofractions, nothing};

constexpr float plotrange = 580.0f;  // pixels of the plotting range
constexpr float plotstart = 10.0f;   // its first pixel

// The engine palette entries preparation sets for the cluster views.
struct paletteentry {
    int index;
    uint32_t colour;
};
// The indices have gaps (4, 6 to 9 and 12): those palette entries keep the colours they already
// have.
constexpr paletteentry preparationpalette[] = {{0, 0x0080FF},  {1, 0xC04080},  {2, 0x007F00},
                                               {3, 0xB0B000},  {5, 0xA00000},  {10, 0x00D000},
                                               {11, 0x12F590}, {13, 0xF08045}, {14, 0xAD0051}};

// Resizes a vector, false (and the vector empty) when memory is short.
template <typename T>
bool tryassign(std::vector<T>& v, size_t n) {
    try {
        // Old contents are overwritten with zeros as well, so preparing again starts from cleared
        // arrays.
        v.assign(n, T{});
        return true;
    } catch (const std::bad_alloc&) {
        v.clear();
        // `clear` alone would keep the capacity held from an earlier, perhaps larger, dataset
        // while memory is short.
        v.shrink_to_fit();
        return false;
    }
}

// Null stands both for an index past the records and for an empty slot, so callers test the result
// before using it.
objdatatype* gene(uint32_t g) { return g < curmatrix.objdata.size() ? curmatrix.objdata[g] : nullptr; }

// Smallest and largest present value of one array over the genes, or
// (1e30, -3.4028235e38) when none is present.
template <typename Pick>
void extremes(uint32_t n, uint32_t m, Pick pick, float& lo, float& hi) {
    // The inverted start (lo above hi) doubles as the "nothing present" signal: `displayscale` and
    // the profile range in `preparechipdata` both test for it. A start of 0 would wrongly take
    // part in the range of data that are all positive or all negative.
    lo = 1e30f;
    hi = -3.4028235e38f;
    for (uint32_t g = 0; g < n; ++g) {
        // `pick` is called with a null record too and has to answer null for it.
        const float* v = pick(gene(g));
        if (!v) continue;
        for (uint32_t j = 0; j < m; ++j) {
            if (ismissing(v[j])) continue;
            if (v[j] > hi) hi = v[j];
            if (v[j] < lo) lo = v[j];
        }
    }
}

// Shortens the base, not the suffix, so that the number survives at the length limit: "_Dup12"
// leaves `kv_maxnamelength` - 6 characters for the base.
std::string dupname(const char* base, uint32_t count) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "_Dup%u", count);
    std::string name = base ? base : "";
    const size_t room = kv_maxnamelength - std::string(suffix).size();
    if (name.size() > room) name.resize(room);
    return name + suffix;
}

// Reads `chipprepared` at each call, so the hull code holding this function gets null, not a stale
// array, after the schemes are released.
const int32_t* activeschemegroups() {
    const ColorScheme* s = chipprepared.colorschemes.get();
    return s && s->IsActive() ? s->CurrentGroupArray() : nullptr;
}

const char* genename(int32_t g) {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    const objdatatype* r = g >= 0 ? gene(static_cast<uint32_t>(g)) : nullptr;
    return r ? r->name : nullptr;
}

void freeprofiletables() {
    // The layout goes first, before the pointer table it was made from. Only the two pointer
    // arrays are freed here; the profiles they point to belong to the gene records.
    layoutprofiles(nullptr, 0);
    std::free(instwrkdata);
    std::free(instwrkdata4mean);
    instwrkdata = nullptr;
    instwrkdata4mean = nullptr;
}

// The imported classification as a colouring scheme (named "GeneSpring",
// with the imported class names): each imported record's class placed at
// the row of its gene.
void offerimportedclassification(uint32_t n) {
    chipprepared.importedgroups.clear();
    if (curmatrix.nbrgsclassif == 0 || !chipprepared.colorschemes) return;
    if (!tryassign(chipprepared.importedgroups, n)) return;
    // `tryassign` leaves zeros, and 0 is a valid class number, so genes without a class need the
    // explicit -1.
    std::fill(chipprepared.importedgroups.begin(), chipprepared.importedgroups.end(), -1);
    // The stated record count may exceed the records held; the smaller one bounds the loop.
    const uint32_t records = std::min<uint32_t>(curmatrix.nbrgsclassif, static_cast<uint32_t>(curmatrix.gsclassif.size()));
    bool any = false;
    for (uint32_t r = 0; r < records; ++r) {
        const gsclassiftype& c = curmatrix.gsclassif[r];
        // Records that point past the genes or past the class names are skipped, so each stored
        // number can index `gsclassnames`. When two records name the same row, the later one wins.
        if (c.row >= n || c.classnr >= curmatrix.gsclassnames.size()) continue;
        chipprepared.importedgroups[c.row] = static_cast<int32_t>(c.classnr);
        any = true;
    }
    if (any)
        chipprepared.colorschemes->AddScheme(chipprepared.importedgroups.data(), "GeneSpring", &curmatrix.gsclassnames,
                                             false);
}

// The clustering individual reaches the prepared objects through its view
// hooks: the notes, and the project sections of the schemes and the
// experiment tree.
void installviewhooks() {
    // None of the hooks captures an object: each looks in `chipprepared` when called, so they stay
    // usable after a release and after the next preparation.
    chipviewhooks.noteswindowexists = []() { return chipprepared.notes != nullptr; };
    chipviewhooks.notestext = []() {
        return chipprepared.notes ? std::string(chipprepared.notes->editor.Text()) : std::string();
    };
    chipviewhooks.setnotestext = [](const std::string& text) {
        if (chipprepared.notes) chipprepared.notes->editor.SetText(text.c_str());
    };
    chipviewhooks.writecolorschemes = [](FILE* file) {
        // Having no scheme object counts as success, so a project can be written without this
        // section; otherwise 0 from `WriteSection` means success.
        return !chipprepared.colorschemes || chipprepared.colorschemes->WriteSection(file) == 0;
    };
    chipviewhooks.readcolorschemes = [](FILE* file, KvString& text) {
        return !chipprepared.colorschemes || chipprepared.colorschemes->ReadSection(file, text) == 0;
    };
    chipviewhooks.writeexperimenttree = [](FILE* file) {
        if (!chipprepared.exptree) return true;
        const int32_t r = chipprepared.exptree->SaveTree(file);
        // Both 0 and 3 from `SaveTree` are passed on as success, any other result as failure.
        return r == 0 || r == 3;
    };
}

}  // namespace

preparationservicestable preparationservices = defaultservices;
void resetpreparationservices() { preparationservices = defaultservices; }

const preparationservicestable& defaultpreparationservices() { return defaultservices; }

void displayscale(float min, float max, float& scale, float& offset) {
    // Written as a negated comparison so that a NaN limit also lands here. The 1e29 bound
    // recognises the 1e30 that `extremes` starts from.
    if (!(max >= min) || !std::isfinite(min) || !std::isfinite(max) || min > 1e29f) {
        // No value present.
        min = 0.0f;
        max = 0.0f;
    }
    if (!(max > min)) {
        // All values equal: a range of 1 centred on the value.
        min -= 0.5f;
        max += 0.5f;
    }
    // Example: min -2 and max 3 give scale 116 and offset 242, so -2 falls on pixel 10 and 3 on
    // pixel 590. For a single value 4 the range is 3.5 to 4.5, scale 580, offset -2020, and 4
    // lands on pixel 300, the middle.
    scale = plotrange / (max - min);
    offset = plotstart - min * scale;
}

void renameduplicates(uint32_t n) {
    n = std::min<uint32_t>(n, static_cast<uint32_t>(curmatrix.objdata.size()));
    if (n <= 1) return;
    txtprintf(0, "Checking for duplicate ORF names...\n");
    // Maps each name met so far to the index of its last occurrence, whose `dupcount` numbers the
    // copies. Three genes all named A end as A_Dup2, A_Dup1, A.
    std::unordered_map<std::string, uint32_t> table;
    try {
        table.reserve(n);
        // The last gene is entered before the loop, which therefore starts at step 1 with gene n -
        // 2.
        if (gene(n - 1) && gene(n - 1)->name) table.emplace(gene(n - 1)->name, n - 1);
        bool reporting = true;
        for (uint32_t step = 1; step < n; ++step) {
            // Stopping here keeps the renames already made; the genes in front of this one keep
            // their names, duplicates included.
            if (abortflag.load() || fastabortflag.load()) break;
            if (step % 1000 == 0) txtprintf(0, "\r%u/%u", step, n);
            objdatatype* g = gene(n - 1 - step);
            if (!g || !g->name) continue;
            const auto found = table.find(g->name);
            if (found != table.end()) {
                objdatatype* later = gene(found->second);
                const uint32_t count = ++later->dupcount;
                // A number whose name is taken already is skipped, so that
                // the names end unique whatever the file held.
                uint32_t used = count;
                std::string newname = dupname(g->name, used);
                while (table.count(newname)) newname = dupname(g->name, ++used);
                // The answer governs later questions only; this gene is renamed either way. The
                // count is one higher than the copy number because the kept name is occurrence 1.
                if (reporting &&
                    !askyesno(-1, "Found occurence nr. %u of\n'%s',\nappending '_Dup%u'.\n\nContinue reporting duplicates?",
                              count + 1, g->name, used))
                    reporting = false;
                // The copy is made before the old name is freed, so a failed allocation leaves the
                // gene with its old name.
                char* renamed = copytext(newname.c_str());
                if (renamed) {
                    std::free(g->name);
                    g->name = renamed;
                }
            }
            // `emplace` does not replace an existing key, so if the rename failed the entry still
            // points to the last occurrence, which keeps the count.
            table.emplace(g->name, n - 1 - step);
        }
    } catch (const std::bad_alloc&) {
        showmsg(-1, "Out of memory.");
    }
    txtprintf(0, "\rdone.              \n");
}

void releasechipprepared(chipinstance*, int32_t stage) {
    if (stage == 0) {
        // The schemes go before `importedgroups`, since the imported scheme was handed a pointer
        // into that array.
        chipprepared.colorschemes.reset();
        chipprepared.hull3dlist.reset();
        chipprepared.hull2d.reset();
        chipprepared.importedgroups = {};
        resultwindow.releaseparts(0);
        for (auto& a : chipprepared.genebytes) a = {};
        for (auto& a : chipprepared.genework) a = {};
        for (auto& a : chipprepared.geneindex) a = {};
        chipprepared.closestobj = {};
        globalmean.release();
        freepcatable();
        freeprofiletables();
        chipprepared.readyforrun = 0;
        return;
    }
    resultwindow.releaseparts(1);
    chipprepared.exptree.reset();
    chipprepared.notes.reset();
    chipprepared.annotdb.reset();
}

void preparechipdata(chipinstance& inst, population* pop, int32_t mode) {
    const bool quiet = mode != 0;
    const bool classmarker = classmarkermode.load() != 0;
    // Installed before anything is made, so whatever this run builds can be released even if later
    // steps fall short.
    chipservices.releaseprepared = releasechipprepared;
    sethullcolourscheme(activeschemegroups);
    sethullobjectname(genename);
    installviewhooks();
    // The steps below may change the genes' values in place: no distance
    // may read a layout of the old ones.
    layoutprofiles(nullptr, 0);

    // 1.
    inst.namesasked = 0;
    inst.counters[0] = 0;
    txtprintf(0, "Preparing the data...");
    uint32_t shown = 0;
    // Both limits apply: the attribute count of the matrix and the fixed maximum
    // `kv_maxattributes`.
    for (uint32_t a = 0; a < curmatrix.nbrattributes() && a < kv_maxattributes; ++a) shown += curmatrix.attrshown[a] ? 1 : 0;
    chipprepared.shownattributes = shown;

    // 2.
    uint32_t n = std::min<uint32_t>(inst.nbrobj, static_cast<uint32_t>(curmatrix.objdata.size()));
    const uint32_t m = curmatrix.nbrmeasures;
    inst.stampsize = n * 4 + 8;
    inst.freematrices();
    static const size_t workbytes[6] = {8, 8, 12, 8, 8, 16};
    // With 1000 genes the third array gets 12000 bytes. An array that cannot be made is left empty
    // and preparation goes on.
    for (int k = 0; k < 6; ++k) tryassign(chipprepared.genework[k], workbytes[k] * n);
    for (auto& a : chipprepared.geneindex) tryassign(a, n);
    inst.objwork = n ? static_cast<int32_t*>(std::calloc(n, sizeof(int32_t))) : nullptr;
    resultview.topvalue = -1;
    resultview.firstshown = 0;
    resultview.shownrange = 0;

    // 3.
    renameduplicates(n);

    // 4.
    if (runseedgiven) {
        // A given seed is used once: clearing the flag lets the next preparation continue with the
        // generator's own state.
        runseedgiven = 0;
        setrandseed(static_cast<uint32_t>(runseed));
    }
    // Read after the seeding above, so the instance records the seed in force for this
    // preparation.
    inst.prepseed = static_cast<int32_t>(getrandseed());

    // 5. and 6.
    bool pcaok = false;
    // The zeros stay when class-marker mode skips the analysis, or for the PCA pair when it fails;
    // `displayscale` then gives scale 580 and offset 300.
    float lo = 0.0f, hi = 0.0f, pcalo = 0.0f, pcahi = 0.0f;
    if (!classmarker) {
        pcaok = computepca(curmatrix, n);
        extremes(n, m, [](const objdatatype* r) { return r ? r->data : nullptr; }, lo, hi);
        if (pcaok) extremes(n, m, [](const objdatatype* r) { return r ? r->pcadata : nullptr; }, pcalo, pcahi);
    }
    displayscale(lo, hi, inst.datascale, inst.dataoffset);
    displayscale(pcalo, pcahi, inst.pcascale, inst.pcaoffset);
    // These keep the raw extremes: `displayscale` takes its limits by value, so its substitute
    // range for empty or constant data does not show here.
    inst.datamin = lo;
    inst.datamax = hi;
    inst.pcamin = pcalo;
    inst.pcamax = pcahi;
    // Example: lo -2.5 and hi 2 give a = 2.5, a profile range of 8.125 and a profile scale of 1 /
    // 2.625, about 0.381. With no value present lo exceeds hi, a becomes 0 and then 1, which
    // avoids a division by zero.
    float a = lo <= hi ? std::max(hi, std::fabs(lo)) : 0.0f;
    if (!(a > 0.0f) || !std::isfinite(a)) a = 1.0f;
    inst.profilerange = 3.25f * a;
    for (float& s : inst.profilescale) s = 1.0f / (1.05f * a);
    resultview.smalldataset = n < 3000 ? 1 : 0;

    // 7.
    if (!chipprepared.keepweights)
        for (uint32_t g = 0; g < n; ++g)
            if (gene(g)) gene(g)->weight = 1.0f;
    // Copies of the settings in force now, so the instance still knows them after `runsettings`
    // changes.
    inst.preplogfirst = runsettings.logfirst;
    inst.prepzeromean = runsettings.zeromean;
    inst.prepunitnorm = runsettings.unitnorm;

    // 8.
    txtprintf(0, "\n");
    inst.printparams();
    txtprintf(0, "\n");

    // 9.
    inst.counters[1] = inst.counters[2] = 0;
    // The non-throwing `new` leaves a null pointer when memory is short, and preparation continues
    // without that chart.
    inst.taskcurves[0] = new (std::nothrow) TaskCurves(1, 300, 140, 3, 0, 0, 0xC00000, "Cost Function", false, false, "");
    inst.taskcurves[1] = new (std::nothrow)
        TaskCurves(3, 300, 140, 3, 0, 140, 0xC000, "Population Best / Average / Worst", false, false, "");
    inst.taskcurves[2] = new (std::nothrow) TaskCurves(2, 300, 140, 3, 0, 280, 0xC0, "Current Age / Max", false, true, "");

    // 10.
    const uint32_t imported = curmatrix.nbrgsclasses + 3;
    // The hull list is sized for the larger need: 5 clusters with 10 imported classes give 13, 20
    // clusters with the same classes give 20.
    const uint32_t runs = runsettings.nbrclusters < imported ? imported : runsettings.nbrclusters;
    chipprepared.hull3dlist.reset(new (std::nothrow)
                                      ConvexHull3D(static_cast<int32_t>(n), static_cast<int32_t>(runs), nullptr, 0));
    chipprepared.hull2d = std::make_unique<ConvexHull>();

    // 11.  The imported classification goes to the new scheme object: the
    // old one would be replaced at once.
    chipprepared.colorschemes = std::make_unique<ColorScheme>(&inst, pop);
    chipprepared.colorschemes->objcount = n;
    chipprepared.colorschemes->redrawonadd = 0;
    offerimportedclassification(n);
    chipprepared.colorschemes->redrawonadd = 1;

    // 12.
    txtprintf(0x1000000, "%u items.\n", n);
    // More measures or genes get thinner marks: 12 measures give line width 4, 800 genes give
    // point size 2.
    profilelinewidth = m <= 4 ? 10 : m <= 9 ? 7 : m <= 19 ? 4 : m <= 49 ? 3 : m <= 99 ? 2 : 1;
    profilepointsize = n <= 399 ? 3 : n <= 1199 ? 2 : 1;

    // 13.
    bool missing = false;
    for (uint32_t g = 0; g < n && !missing; ++g) {
        const objdatatype* r = gene(g);
        // The data as read take precedence; working values stand in for a gene that has none.
        const float* v = r ? (r->origdata ? r->origdata : r->data) : nullptr;
        for (uint32_t j = 0; v && j < m && !missing; ++j) missing = ismissing(v[j]);
    }
    // Distance code reads this flag: with complete data the log-density call is spared the lookup
    // of each gene's own centre.
    completedata = missing ? 0 : 1;
    if (missing)
        txtprintf(0x10000FF, "N/A value(s) present in the data.\n");
    else
        txtprintf(0x7F00, "No N/A value in the data.\n");

    // 14.
    if (!quiet && n > 1) {
        // The first gene decides for all of them. If it has original data, genes without any are
        // left out of the range rather than mixed in with working values.
        const bool orig = gene(0) && gene(0)->origdata;
        float olo = 0.0f, ohi = 0.0f;
        extremes(n, m, [orig](const objdatatype* r) { return r ? (orig ? r->origdata : r->data) : nullptr; }, olo, ohi);
        txtprintf(0, "Extreme original data are %g and %g.\n", static_cast<double>(olo), static_cast<double>(ohi));
    }

    // 15.
    freeprofiletables();
    bool tablesmade = tryassign(chipprepared.closestobj, n);
    if (!tablesmade) {
        showmsg(-1, "Cannot allocate the closestobj array.");
        // Zeroing the instance's count gives the population nothing to work on, and zeroing n
        // gives the annotation database the same size. Steps 16 to 19 are skipped, so
        // `readyforrun` is not set here.
        inst.nbrobj = 0;
        n = 0;
    } else {
        // At least one entry is requested, because `calloc` of 0 may return null and null here has
        // to mean "out of memory".
        instwrkdata = static_cast<float**>(std::calloc(n ? n : 1, sizeof(float*)));
        if (!instwrkdata) showmsg(-1, "Can't allocate instwrkdata.");
        instwrkdata4mean = static_cast<float**>(std::calloc(n ? n : 1, sizeof(float*)));
        if (!instwrkdata4mean) showmsg(-1, "Can't allocate instwrkdata4mean.");
        for (uint32_t g = 0; g < n; ++g) {
            float* d = gene(g) ? gene(g)->data : nullptr;
            // Both tables borrow the same row pointers, null for an absent gene. They go stale if
            // a gene's `data` is reallocated and must then be rebuilt.
            if (instwrkdata) instwrkdata[g] = d;
            if (instwrkdata4mean) instwrkdata4mean[g] = d;
        }
        // Has to follow the loop: the layout is made from the rows just entered.
        if (instwrkdata) layoutprofiles(instwrkdata, n);

        // 16.
        resetdistancecount();
        chipprepared.readyforrun = 1;

        // 17.
        for (const paletteentry& e : preparationpalette) grpalette[e.index] = e.colour;

        // 18.
        resultview.displaymode = classmarker ? 9 : 3;
        for (uint8_t& f : inst.viewflags) f = 1;
        resultview.selectionbyte = 255;
        resultview.selectedword = -1;
        bool everypca = !classmarker && pcaok;
        // One gene without coordinates is enough to switch the PCA view off, so that view need not
        // expect gaps.
        for (uint32_t g = 0; g < n && everypca; ++g) everypca = gene(g) && gene(g)->pcadata;
        resultview.pcaavailable = everypca ? 1 : 0;
        resultview.axes[0] = 0;
        resultview.axes[1] = 1;
        // With two measures there is no index 2, so the third axis repeats index 1.
        resultview.axes[2] = m < 3 ? 1 : 2;
        resultview.distance3d = 600.0f;
        resultview.angle3d = 3.1415927f;
        resultview.scale3d = 1.0f;
        chipview.mode2d = 0;
        resultview.closestrefresh = 0;
        resultlayout.drawwidth = 600;
        resultlayout.drawheight = 730;
        // Starting from 0 makes a size the host does not supply fall back to the minimum split
        // below.
        int32_t width = 0, height = 0;
        hostcb.getwinhw(0, &width, &height);
        float genelist = 0.0f, split = 0.0f;
        const bool prefs = preparationservices.splitfractions(&genelist, &split);
        int32_t sx = prefs && width > 0 ? static_cast<int32_t>(static_cast<float>(width) * genelist) : kv_minsplitx;
        int32_t sy = prefs && height > 0 ? static_cast<int32_t>(static_cast<float>(height) * split) : kv_minsplity;
        // The upper bound keeps the narrowing to `int16_t` below from wrapping. Example: width
        // 1200 and fraction 0.25 give 300, raised to `kv_minsplitx` if that is larger.
        sx = std::clamp<int32_t>(sx, kv_minsplitx, INT16_MAX);
        sy = std::clamp<int32_t>(sy, kv_minsplity, INT16_MAX);
        resultlayout.splitx = static_cast<int16_t>(sx);
        resultlayout.splity = static_cast<int16_t>(sy);

        // 19.
        for (auto& b : chipprepared.genebytes) tryassign(b, n);
        if (!classmarker) {
            static const char* const failures[] = {"Can't allocate data.\n",    "Can't allocate data.\n",
                                                   "Can't allocate data.\n",    "Can't allocate sums.\n",
                                                   "Can't allocate squares.\n", "Can't allocate count.\n",
                                                   "Can't allocate min data.\n", "Can't allocate max data.\n"};
            // A negative result means success; otherwise it is the index of the message to print,
            // so `failures` has to match the codes `allocate` returns.
            const int32_t failed = globalmean.allocate(m, gmixasin != 0);
            if (failed >= 0) {
                txtprintf(0xFF, "%s", failures[failed]);
            } else if (instwrkdata4mean) {
                // The mean of all genes is computed as that of one group whose members are 0 to n
                // - 1.
                std::vector<uint32_t> members(n);
                for (uint32_t g = 0; g < n; ++g) members[g] = g;
                globalmean.compute(members.data(), n, false, instwrkdata4mean);
            }
        } else {
            globalmean.release();
        }
        txtprintf(0, "Data ready.\n");
    }

    // 20.
    for (uint32_t& c : inst.counters) c = 0;
    // The annotation files are written as well as read, so they live in
    // the user's data folder rather than beside the installed program.
    const std::string datafolder = userdatafolder();
    // The old database is closed first: `make_unique` alone would construct the new one while the
    // old still existed.
    chipprepared.annotdb.reset();
    // An unknown data folder gives an empty prefix; adding the slash anyway would point at the
    // root directory.
    chipprepared.annotdb = std::make_unique<KvAnnotDB>((datafolder.empty() ? std::string() : datafolder + "/").c_str(), n);
    chipprepared.exptree = makeexptreewindow(5);
    chipprepared.notes = std::make_unique<ProjectNotesWin>(6);
    // The result window's parts are its own, made from the data prepared.
    resultwindow.buildparts(&inst, pop);

    // 21.
    const std::string& treepath =
        !inst.clusteringprojectpath.empty() ? inst.clusteringprojectpath : inst.classmarkerprojectpath;
    if (!treepath.empty()) {
        txtprintf(0x100007F, "Opening Tree %s\n", treepath.c_str());
        // A tree that cannot be opened costs a message only; the prepared data stay usable.
        if (FILE* f = openinputfile(treepath.c_str())) {
            chipprepared.exptree->LoadTree(f);
            std::fclose(f);
        } else {
            showmsg(-1, "Can't open %s for reading.", treepath.c_str());
        }
    }

    // 22.
    preparationservices.shownewversion();
    // Comes last, so that whoever is notified finds tables, windows and tree in place.
    chipviewhooks.dataprepared();
}

void installdatapreparation() {
    chipservices.preparedata = [](chipinstance* inst, population* pop, int32_t mode) {
        // A call without an instance is ignored, since `preparechipdata` takes a reference.
        if (inst) preparechipdata(*inst, pop, mode);
    };
}
