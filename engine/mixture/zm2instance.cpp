// The `zm2instance` class: life cycle, parameter rows, distance types, the
// thread data and the run-setting report of the mixture layer.
#include "engine/mixture/zm2instance.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/core/startup_settings.h"
#include "engine/clustering/project_reader.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/parameter_file.h"
#include "engine/data/run_settings.h"

// Links the mixture layer to the parameter editor, the parameter file, the worker threads and the
// settings report. A group-assignment name arrives through `paramentryinput` or `setparamvalue`
// and becomes `projectparams.clusteringtype`. `setdisttype` then derives from that type the
// Gaussian flags, the normalisation settings and the run code that the checks, the report and the
// thread allocation read. The clustering type must therefore be stored before the distance type is
// applied. Rows this layer does not handle itself are passed on to `chipinstance`.
paramrow zm2paramtable[] = {
    // Labels and help texts left null here are the chip table's
    // (`zm2takechiplabels`).  The number of clusters and the group
    // assignment are shown: for a new dataset the editor and the file are
    // where the user chooses them.
    {0, "PARnbrgroups", "5", nullptr, nullptr, 0, 1, 0},
    {1, "PARlogfirst", "No", nullptr, nullptr, 1, 1, 0},
    {2, "PARdisttype", "Pearson Coefficient", "Clustering Criterion",
     "What criterion should be used to associate genes within clusters.\nBeside the classic model based on a "
     "distance measure (to be specified here), it is also possible to fit a set of Gaussian distributions to the "
     "data.",
     2, 1, 0},
    {20, "PARgmixfast", "No", "Fast Gaussians",
     "In case of Gaussians, whether the fast algorithm should be used instead of the standard one.", 20, 0, 0},
    {18, "PARgmixconfidence", "0.7", "Gaussian Mixture min confidence", nullptr, 18, 0, 0},
    {19, "PARgmixcover", "0.8", "Gaussian Mixture min cover", nullptr, 19, 0, 0},
    {3, "PARfarthestkmseeds", "No", nullptr, nullptr, 3, 0, 0},
    {4, "PARzeromean", "Yes", "Zero-mean normalization", nullptr, 4, 0, 0},
    {5, "PARonenorm", "Yes", "Unit-norm normalization", nullptr, 5, 0, 0},
    {6, "PAReuclid", "No", "Force Euclidean Distance", nullptr, 6, 0, 0},
    {7, "PARarccos", "Yes", "ArcCos on Correlation", nullptr, 7, 0, 0},
    {8, "PARnoNAs", "No", nullptr, nullptr, 8, 0, 0},
    {9, "PARdoeisen", "No", nullptr, nullptr, 9, 0, 0},
    {10, "PARmaxprof", "200000", nullptr, nullptr, 10, 0, 0},
    {11, "PARmindiff", "0", "Min difference distance", nullptr, 11, 0, 0},
    {12, "PARmaxsimil", "10000", "Max similarity distance", nullptr, 12, 0, 0},
    {13, "PARg2obuff", "260", "Size of group-to-obj buffer", nullptr, 13, 0, 0},
    {14, "PARkMeantrials", "0", "k-Means stability trials", nullptr, 14, 0, 0},
    {15, "PARkMeanfile", "", "k-Means result file to load", nullptr, 15, 0, 0},
    {16, "PARcolmean0", "No", "Zero mean columns", nullptr, 16, 0, 0},
    {17, "PARgrptype", "Closest (minimal total variance)", "Group assignment criterion", nullptr, 17, 1, 0},
    {kv_paramend, nullptr, nullptr, nullptr, nullptr, 0, 0, 0},
};

// Rows are matched by key text, so the two tables may number and order them differently. Only the
// pointers are copied: the chip table's texts must outlive `zm2paramtable`. A key the chip table
// lacks leaves its row here as it was.
void zm2takechiplabels() {
    static const char* const keys[] = {"PARnbrgroups", "PARfarthestkmseeds", "PARlogfirst",
                                       "PARnoNAs",     "PARdoeisen",         "PARmaxprof"};
    for (const char* key : keys) {
        const paramrow* from = nullptr;
        // The first chip row with the key wins. Both scans stop at a row with a null key, so each
        // table must end with one.
        for (const paramrow* r = chipparamtable; r->key && !from; ++r)
            if (std::strcmp(r->key, key) == 0) from = r;
        for (paramrow* r = zm2paramtable; from && r->key; ++r) {
            if (std::strcmp(r->key, key) != 0) continue;
            r->label = from->label;
            r->help = from->help;
        }
    }
}

namespace {

// An empty list, just its terminator. It serves as the choices of free-text rows and as the help
// list of the rows `paramentrytype` answers itself.
const char* const nochoices[] = {nullptr};
// These two identities repeat the first column of the "PARgmixfast" and "PARgrptype" rows in
// `zm2paramtable`; change them together.
constexpr uint32_t fastgaussid = 20;
constexpr uint32_t grouptypeid = 17;

// The group-assignment name's index (0 closest, 1 Gaussian mixture), or -1.
int32_t grouptypeof(const char* text) {
    // The comparison is exact, including case. A null text ends the loop before the first lookup
    // and gives -1.
    for (int32_t i = 0; text && groupassignnames[i]; ++i)
        if (std::strcmp(groupassignnames[i], text) == 0) return i;
    return -1;
}
constexpr uint32_t labelcolour = 0x1FF0000;

}  // namespace

zm2instance::zm2instance() {
    // The chip constructor has already run, so the size and the table set here are the ones that
    // stand.
    objsize = sizeof(zm2instance);
    paramtable = zm2paramtable;
    static const struct {
        int32_t window;
        const char* title;
    } titles[] = {{0, "Main graphic window"}, {1, "Closest Clusters"}, {2, "Raw Data"},
                  {3, "Progress"},            {4, "Classifications compare"}, {8, "Search"},
                  {7, "Information"},         {5, "Experiment tree"},  {6, "Project Notes"}};
    for (const auto& t : titles) hostcb.wintitle(t.window, t.title);
    // `gmixmodel` is one global for the program, so constructing another instance resets the
    // multiplier for all of them.
    gmixmodel.noisemultiplier = 1.0;
}

zm2instance::~zm2instance() {
    // Must be set before `freedata`, which then frees only this layer's table. The chip part is
    // torn down by its own destructor, which runs after this body.
    destroying = 1;
    freedata();
}

instance* zm2instance::newobject() {
    auto* inst = new (std::nothrow) zm2instance();
    if (inst) inst->objsize = sizeof(zm2instance);
    return inst;
}

// The object must have come from `new`, as in `newobject`, and the caller may not touch it
// afterwards.
void zm2instance::destroy() { delete this; }

bool zm2instance::usetrace() {
    if (classmarkermode) return false;
    // `setdisttype` turns `gmixfast` on together with the Gaussian mode, so this case needs a
    // later switch-off, such as a "No" given to `paramentryinput`.
    if (gaussianmode && !gmixfast) return false;
    return true;
}

int32_t zm2instance::restoresolution(population* pop, const char*) {
    if (classmarkermode) return -1;
    if (clusteringprojectpath.empty()) return 1;
    // Remembering the message count shows afterwards whether `readproject` has already reported
    // its failure, so the user gets one message and not two.
    const uint32_t said = messagesshown();
    // `readproject` returns zero for success, the reverse of this method's own result.
    if (!readproject(this, clusteringprojectpath.c_str(), pop)) return 1;
    // The reader's message says what and why; this one only stands in for it.
    if (messagesshown() == said) showmsg(-1, "Error while decoding project");
    return 0;
}

int32_t zm2instance::readparamfile(int32_t flag) {
    paramdialogstyle style;
    style.title = "Zelmarinth Run parameters";
    style.confirmquit = false;
    const int32_t result = readparamfilestyled(flag, style);
    // Result 2 is the cancelled dialog. Without a dialog, or after a cancelled one, `autoinitpop`
    // keeps its earlier value; otherwise it is overwritten with 0 or 1.
    if (style.shown && result != 2) autoinitpop = (classmarkermode || gslinkmode == 1) ? 1 : 0;
    return result;
}

intptr_t zm2instance::paramentrytype(intptr_t n, intptr_t choices, intptr_t helps) {
    // A negative index is caught before the cast, which would turn -1 into 4294967295.
    const paramrow* row = n >= 0 ? shownrow(uint32_t(n)) : nullptr;
    // Identities 18 to 20 are answered here; lower ones, including the group assignment (17), go
    // to the chip layer.
    if (!row || row->id < 18) return chipinstance::paramentrytype(n, choices, helps);
    // `choices` and `helps` carry the addresses of list pointers as integers; a zero means the
    // caller does not want that list.
    if (auto* c = reinterpret_cast<const char* const**>(choices)) *c = row->id == fastgaussid ? yesnochoices : nochoices;
    if (auto* h = reinterpret_cast<const char* const**>(helps)) *h = nochoices;
    return row->id == fastgaussid ? 2 : 0;
}

intptr_t zm2instance::paramentryinput(intptr_t n, intptr_t textword, int32_t unchecked) {
    const paramrow* row = n >= 0 ? shownrow(uint32_t(n)) : nullptr;
    // With the imposed criterion cleared first, a later `setparamvalue` takes its text as given
    // instead of replacing it.
    if (row && row->id == grouptypeid) {
        // The user's own choice in the editor outranks the page's.
        imposedgrouptype = -1;
        const intptr_t answer = chipinstance::paramentryinput(n, textword, unchecked);
        // A zero answer means the text was accepted. An unknown name gives -1 here, which
        // `setgrouptype` ignores.
        if (!answer) setgrouptype(grouptypeof(reinterpret_cast<const char*>(textword)));
        return answer;
    }
    if (!row || row->id != fastgaussid) return chipinstance::paramentryinput(n, textword, unchecked);
    const char* text = reinterpret_cast<const char*>(textword);
    // Empty text needs its own test: `strchr` also finds the terminating zero of "YyNn" and would
    // accept it.
    if (!text || !text[0] || !std::strchr("YyNn", text[0])) {
        // Static because its address is returned to the caller and must stay valid after the call.
        static char answer[] = "Must start with Y,y,N or n.";
        return reinterpret_cast<intptr_t>(answer);
    }
    // Only the first letter counts, so "yes", "Y" and "yellow" all switch the option on.
    gmixfast = (text[0] == 'y' || text[0] == 'Y') ? 1 : 0;
    return 0;
}

// Returns null when the settings are acceptable, otherwise the text to show. A complaint from the
// chip layer comes before the checks made here.
const char* zm2instance::paramfullcheck(int32_t flag) {
    if (const char* answer = chipinstance::paramfullcheck(flag)) return answer;
    if (gmixnoisemode && !gaussianmode) return "Noise detection only available with Gaussians Clustering Criterion.";
    // With link mode 3 and the Gaussian criterion, for example, the settings are refused while
    // `gmixfast` is 0 and pass once it is 1.
    if ((gslinkmode == 1 || gslinkmode == 3) && gaussianmode && !gmixfast)
        return "Classification import not available with Gaussians.\nPlease select a non-Gaussian clustering "
               "criterion.";
    return nullptr;
}

// All Gaussian flags are cleared first, so that changing from a Gaussian to a classic criterion
// leaves none behind. The result depends on `projectparams.clusteringtype` as well as on `t`: type
// 2 gives the chip layer's distance 2 under clustering type 0, but "GE" under type 1.
void zm2instance::setdisttype(uint32_t t) {
    gaussianmode = 0;
    gmixfast = 0;
    gmixasin = 0;
    gmixcorrelated = 0;
    gmixnoisemode = 0;
    sagemode = 0;
    gausstype = kv_nogausstype;
    const int32_t clustering = projectparams.clusteringtype;
    if (clustering == 0) {
        chipinstance::setdisttype(t);
        return;
    }
    // An unrecognised clustering type leaves the flags cleared and the distance settings and run
    // code as they were.
    if (clustering != 1 && clustering != 2) return;
    gmixcorrelated = clustering == 2 ? 1 : 0;
    struct flags {
        uint8_t asin, zeromean, unitnorm, euclid, arccos;
        const char* code;
    };
    // Indexed by the distance type, so the row order is fixed; row 2 must stay the Euclidean one
    // because `kv_gausseuclid` is compared with `gausstype`.
    static const flags table[] = {
        {1, 1, 1, 0, 1, "GP"},
        {1, 0, 1, 0, 1, "GC"},
        {0, 0, 0, 1, 0, "GE"},
        {1, 1, 1, 0, 1, "G2P"},
    };
    if (t < 4) {
        const flags& f = table[t];
        gaussianmode = 1;
        gausstype = t;
        gmixasin = f.asin;
        // Switched on for each Gaussian type, whatever it was before. A "No" for Fast Gauss lasts
        // only if it is applied after this call.
        gmixfast = 1;
        gmixnoisemode = 1;
        runsettings.zeromean = f.zeromean;
        runsettings.unitnorm = f.unitnorm;
        runsettings.forceeuclid = f.euclid;
        arccosmode = f.arccos;
        std::snprintf(runcode, sizeof runcode, "%s", f.code);
        return;
    }
    // `gaussianmode` and `gausstype` keep their cleared values here, so the fallback runs without
    // the Gaussian mode.
    showmsg(-1, "Unknown distance type %u,\nEuclidean assumed.", t);
    // The distance name must stay a valid index of the measure list.
    runsettings.disttype = 2;
    runsettings.zeromean = 0;
    runsettings.unitnorm = 0;
    runsettings.forceeuclid = 1;
    arccosmode = 0;
    std::snprintf(runcode, sizeof runcode, "%s", "E");
}

bool zm2instance::paramstotext(char** cursor, const char* limit) {
    // Once a write has failed, `ok` short-circuits the later `paramput` calls and nothing more is
    // appended.
    bool ok = chipinstance::paramstotext(cursor, limit);
    for (const paramrow* r = paramtable; r && r->key; ++r) {
        if (!r->shown) continue;
        if (r->id == fastgaussid) ok = ok && paramput(cursor, limit, ";Fast Gauss\n%s %s\n", r->key, paramyesno(gmixfast));
        // Clustering types 1 and 2 share the name at index 1, so a correlated model is written as
        // a plain Gaussian mixture.
        if (r->id == grouptypeid)
            ok = ok && paramput(cursor, limit, ";Group assignment criterion\n%s %s\n", r->key,
                           groupassignnames[projectparams.clusteringtype != 0 ? 1 : 0]);
    }
    return ok;
}

void zm2instance::setparamvalue(uint32_t id, const char* text) {
    if (id == grouptypeid && (imposedgrouptype == 0 || imposedgrouptype == 1)) {
        // The page's criterion, and the editor shows that one; a correlated
        // Gaussian model of a project stays a Gaussian criterion.
        text = groupassignnames[imposedgrouptype];
        // The slot owns its text: the old one is freed before the copy replaces it, so texts
        // stored here must come from the `malloc` family. Rows whose slot lies beyond the array
        // are passed over.
        for (const paramrow* r = paramtable; r && r->key; ++r) {
            if (r->id != grouptypeid || r->slot >= kv_paramslots) continue;
            std::free(paramvaluetexts[r->slot]);
            paramvaluetexts[r->slot] = copytext(text);
        }
        // Going on would let `setgrouptype` lower the clustering type from 2 to 1 and lose the
        // correlated model.
        if (imposedgrouptype == 1 && projectparams.clusteringtype == 2) return;
    }
    chipinstance::setparamvalue(id, text);
    if (id != grouptypeid) return;
    // An unknown name has been reported by the chip layer and changes
    // nothing.
    const int32_t type = grouptypeof(text);
    if (type >= 0) setgrouptype(type);
}

// Moving from type 0 to 1 with distance type 2, for example, replaces the chip layer's distance by
// "GE" and sets `gaussianmode`, `gmixfast` and `gmixnoisemode`.
void zm2instance::setgrouptype(int32_t type) {
    if (type != 0 && type != 1) return;
    projectparams.clusteringtype = type;
    // The distance type reads the clustering type: apply it again.
    setdisttype(runsettings.disttype);
}

void zm2instance::printparams() {
    if (classmarkermode) return;
    auto yesnoline = [](uint8_t v) {
        if (v)
            txtprintf(0x1007F00, "Yes\n");
        else
            txtprintf(0x100007F, "No\n");
    };
    txtprintf(labelcolour, "Number of Clusters                %d\n", int(runsettings.nbrclusters));
    txtprintf(labelcolour, "Log-transform data first          ");
    yesnoline(runsettings.logfirst);
    txtprintf(labelcolour, "Distance Measure                  ");
    // An index beyond the name list is shown as entry 2, the same fallback `setdisttype` uses for
    // an unknown type.
    const uint32_t t = runsettings.disttype < kv_nbrdisttypes ? runsettings.disttype : 2;
    txtprintf(labelcolour, "%s%s\n", (gaussianmode && gmixfast) ? "FastGauss " : "", distancenames[t]);
    if (gmixcorrelated) {
        txtprintf(labelcolour, "Gaussian modeling                 ");
        txtprintf(0x100007F, "Correlated.\n");
    }
    txtprintf(labelcolour, "Zero Mean Normalization           ");
    yesnoline(runsettings.zeromean);
    txtprintf(labelcolour, "Length 1  Normalization           ");
    yesnoline(runsettings.unitnorm);
}

void zm2instance::freedata() {
    if (!destroying) chipinstance::freedata();
    // Only the table of pointers is freed, since the vectors belong to the gene records. Setting
    // it to null makes a repeated call harmless.
    std::free(instauxdata);
    instauxdata = nullptr;
}

// On allocation failure `*out` is set to null as well, so the caller never keeps an old pointer.
bool zm2instance::allocthreaddata(threaddatatype** out) {
    if (!out) return false;
    auto* rec = new (std::nothrow) zm2thdata();
    if (rec) rec->holder = -1;
    *out = rec;
    return rec != nullptr;
}

void zm2instance::freethreaddata(threaddatatype* record) {
    // `zm2thdata` has no destructor that frees its raw arrays, so they must go before the record
    // is deleted.
    if (auto* rec = dynamic_cast<zm2thdata*>(record)) freethreadwork(rec);
    delete record;
}

// After a false return the record may be partly filled; `freethreadwork` copes with that state.
// Call it also before allocating again, because the pointers are simply overwritten.
bool zm2instance::allocthreadwork(threaddatatype* record) {
    if (!chipinstance::allocthreadwork(record)) return false;
    auto* rec = dynamic_cast<zm2thdata*>(record);
    if (!rec) return true;
    if (!gaussianmode) return true;
    // At least one element, because `calloc` may return null for a size of zero and that would
    // look like a failure. For 1000 objects the 257 vectors and `extra` take 258 x 8000 =
    // 2,064,000 bytes per thread.
    const size_t n = nbrobj ? nbrobj : 1;
    rec->vectors = static_cast<double**>(std::calloc(kv_gmixvectors, sizeof(double*)));
    if (!rec->vectors) return false;
    // Set before the vectors exist: `calloc` made the entries null, so freeing all of them is
    // valid even if the loop stops halfway.
    rec->vectorcount = kv_gmixvectors;
    for (uint32_t k = 0; k < kv_gmixvectors; ++k) {
        rec->vectors[k] = static_cast<double*>(std::calloc(n, sizeof(double)));
        if (!rec->vectors[k]) return false;
    }
    rec->extra = static_cast<double*>(std::calloc(n, sizeof(double)));
    return rec->extra != nullptr;
}

void zm2instance::freethreadwork(threaddatatype* record) {
    if (auto* rec = dynamic_cast<zm2thdata*>(record)) {
        std::free(rec->extra);
        rec->extra = nullptr;
        // A record filled outside the Gaussian mode has no table to walk.
        if (rec->vectors)
            for (uint32_t k = 0; k < rec->vectorcount; ++k) std::free(rec->vectors[k]);
        std::free(rec->vectors);
        rec->vectors = nullptr;
        rec->vectorcount = 0;
    }
    chipinstance::freethreadwork(record);
}

// The first argument is the one subtracted: `preparedata` passes minima, then maxima, to get
// ranges. Missing values are not tested, so both rows must hold present ones.
void zm2instance::subtractprofiles(const float* a, const float* b, float* out) {
    for (uint32_t k = 0; k < curmatrix.nbrmeasures; ++k) out[k] = b[k] - a[k];
}
