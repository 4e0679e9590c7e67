/*
 * Loads a saved clustering project from a text file of tagged sections, with one function for the
 * run parameters and one for the solutions. readrunparams checks the settings and puts them into
 * projectparams and runsettings. readproject takes the variant count and the cluster limit from
 * there, so the parameters have to be read first. It then applies the view settings, rebuilds the
 * population's members from their gene tables and hands the comparison and colour sections to the
 * view hooks. In both readers a true result stands for failure. The service functions at the end
 * let other code reach the parameter reader and query the master solution through chipservices.
 */
#include "engine/clustering/project_reader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine_flags.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/input_file.h"
#include "engine/core/kvstring.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/core/quicksort.h"
#include "engine/core/tagged_section_file.h"
#include "engine/core/timerclock.h"
#include "engine/data/chip_services.h"
#include "engine/clustering/chipindi.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/data/chipinstance.h"
#include "engine/data/project_notes_win.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/data/run_settings.h"

// Filled by readrunparams; readproject uses its variant count to decide how many fields a table
// item has.
projectrunparams projectparams;

namespace {

constexpr uint32_t kv_warningcolour = 0x1B0B0B0;

// A whole integer value: digits (optionally signed) up to the end of the
// value's line; false when the text is not such a number.
bool wholeint(const char* p, long* out) {
    // A missing key arrives here as null, so callers see "not there" and "not a number" as the
    // same false. *out is written only on success.
    if (!p) return false;
    // strtol sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t') ++end;
    // The value may run on into the next lines of the section, so a line end closes it as well as
    // the terminator. "12 \r\n" gives 12, "12abc" is refused.
    if (*end && *end != '\n' && *end != '\r') return false;
    *out = v;
    return true;
}

// The same end-of-line rule as wholeint, but without a range test: a number too small for a
// double, such as 1e-400, is taken as strtod returns it and does not count as missing.
bool wholereal(const char* p, double* out) {
    if (!p) return false;
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end && *end != '\n' && *end != '\r') return false;
    *out = v;
    return true;
}

bool keyint(const KvString& text, const char* key, long* out) { return wholeint(secgetkey(key, text), out); }
bool keyreal(const KvString& text, const char* key, double* out) { return wholereal(secgetkey(key, text), out); }

// Both ends belong to the range.
bool inrange(long v, long lo, long hi) { return v >= lo && v <= hi; }

// The clock counts milliseconds: a difference of 1500 gives 1.5.
double secondssince(int64_t startms) { return double(timerclock::now() - startms) / 1000.0; }

// "<number>|<text>" with at least one character after the bar.
bool splitbar(const char* value, long* number, const char** rest) {
    // "3|Liver" gives number 3 and rest "Liver". "3|" has no text and "3 |Liver" has a blank
    // before the bar, so both are refused. *rest points into `value` and lives no longer than that
    // text.
    if (!value) return false;
    const char* bar = std::strchr(value, '|');
    if (!bar || !bar[1]) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(value, &end, 10);
    if (end == value || end != bar || errno == ERANGE) return false;
    *number = v;
    *rest = bar + 1;
    return true;
}

// The values of one grouping item: "<object> <group>" (and " <variant>").
bool parseitem(const char* text, uint32_t n, long* values) {
    // With n = 2, "12 3" gives 12 and 3, while "12 3 1" is refused because a blank follows the
    // last value. The caller must therefore ask for exactly the number of fields the file was
    // written with. After a refusal `values` may be partly filled.
    if (!text) return false;
    const char* p = text;
    for (uint32_t k = 0; k < n; ++k) {
        // The first value starts at the beginning of the text; each later one needs a blank
        // directly behind the number before it.
        if (k && *p++ != ' ') return false;
        errno = 0;
        char* end = nullptr;
        values[k] = std::strtol(p, &end, 10);
        if (end == p || errno == ERANGE) return false;
        p = end;
    }
    return *p == '\0' || *p == '\r' || *p == '\n';
}

// The view settings and counters of "FileParam", read completely before any
// is applied.
struct fileparams {
    chipviewsettings view;
    long bestcopyage = 0, generation = 0;
    long counters[3] = {0, 0, 0};
    long shownoiseval = 0;
    double filterval = 0.0;
    // While this is false, shownoiseval and filterval are not to be used: one of them may have
    // been read without the other.
    bool comparison = false;
    long popsize = 0;
};

// Returns false at the first required key that is missing or malformed. `f` is then only partly
// filled and must be dropped. Keys with a fallback are replaced by a default instead, some of them
// with a warning.
bool readfileparams(const KvString& text, fileparams& f) {
    // Starting from the current view keeps the present value of any view field that has no key
    // below.
    f.view = chipview;
    long v;
    double r;
    // Pairs a key with the field it fills; the targets point into f.view, so the live view is not
    // touched here.
    struct intkey {
        const char* key;
        int32_t* target;
    };
    chipviewsettings& w = f.view;
    if (!keyint(text, "biggraphmode", &v)) return false;
    w.biggraphmode = int32_t(v);
    if (!keyint(text, "bestcopyage", &f.bestcopyage)) return false;
    if (!keyint(text, "generation", &f.generation)) return false;
    if (!keyint(text, "showpoints", &v)) return false;
    w.showpoints = int32_t(v);
    // These two keys may be absent; both settings are then switched on.
    w.translucent3D = keyint(text, "translucent3D", &v) ? int32_t(v) : 1;
    w.drawhulledges = keyint(text, "drawhulledges", &v) ? int32_t(v) : 1;
    const intkey group1[] = {{"showhulls", &w.showhulls}, {"showpca", &w.showpca}, {"showunass", &w.showunass},
                             {"showlines", &w.showlines}};
    for (const intkey& k : group1) {
        if (!keyint(text, k.key, &v)) return false;
        *k.target = int32_t(v);
    }
    // Integers in the file, kept as reals by the view.
    if (keyreal(text, "deltax", &r)) {
        w.deltax = float(r);
    } else {
        w.deltax = 0.0f;
        txtprintf(kv_warningcolour, "*** Warning deltax not found\n");
    }
    if (keyreal(text, "deltay", &r)) {
        w.deltay = float(r);
    } else {
        w.deltay = 0.0f;
        txtprintf(kv_warningcolour, "*** Warning deltay not found\n");
    }
    if (keyreal(text, "perspec", &r)) {
        w.perspec = float(r);
    } else {
        w.perspec = 1.0f;
        txtprintf(kv_warningcolour, "*** Warning perspec not found\n");
    }
    const intkey group2[] = {{"showcenters", &w.showcenters},
                             {"showvariances", &w.showvariances},
                             {"showvalactivities", &w.showvalactivities},
                             {"index1clo", &w.index1clo},
                             {"index2clo", &w.index2clo},
                             {"nofshownclo", &w.nofshownclo},
                             {"selobjclo", &w.selobjclo},
                             {"selectx", &w.selectx},
                             {"selecty", &w.selecty},
                             {"selectz", &w.selectz},
                             {"mode2d", &w.mode2d},
                             {"simplepoints", &w.simplepoints},
                             {"stripmovevisible", &w.stripmovevisible},
                             {"selectedgene", &w.selectedgene},
                             {"listisup", &w.listisup},
                             {"drawallgenes", &w.drawallgenes}};
    // All of these keys are required. The range test comes before the narrowing cast, so a number
    // too large for 32 bits is refused and not cut down to some other value.
    for (const intkey& k : group2) {
        if (!keyint(text, k.key, &v) || !inrange(v, INT32_MIN, INT32_MAX)) return false;
        *k.target = int32_t(v);
    }
    // The order matters: slots 0 to 2 are copied to the same slots of the instance's counters by
    // readproject.
    const char* counterkeys[3] = {"nbrinit", "nbrmutate", "nbrcross"};
    for (int c = 0; c < 3; ++c)
        if (!keyint(text, counterkeys[c], &f.counters[c]) || !inrange(f.counters[c], 0, UINT32_MAX)) return false;
    struct realkey {
        const char* key;
        float* target;
    };
    const realkey reals[] = {{"dscreen", &w.dscreen}, {"teta1", &w.teta1}, {"teta2", &w.teta2},
                             {"maxvalue", &w.maxvalue}};
    for (const realkey& k : reals) {
        if (!keyreal(text, k.key, &r)) return false;
        *k.target = float(r);
    }
    // The comparison settings are written only while a comparison exists,
    // so a project saved without one lacks them.
    f.comparison = keyint(text, "shownoiseval", &f.shownoiseval) && keyreal(text, "filterval", &f.filterval);
    // The limits let readproject cast the size to unsigned without changing it, and they exclude
    // an empty population.
    if (!keyint(text, "POPSIZE", &f.popsize) || !inrange(f.popsize, 1, 65535)) return false;
    return true;
}

// Cluster names or visibility flags of one array: (number, text after '|').
struct numbered {
    // Stays -1 for a row that could not be split. Groups are looked up by numbers from 0 upwards,
    // so such a row matches none.
    long number = -1;
    std::string text;
};

// A missing section only prints `missing` and gives an empty table, so a project without names or
// visibility flags still loads. `text` is the caller's buffer and is overwritten with the section.
std::vector<numbered> readnumbered(FILE* f, const char* section, const char* array, KvString& text,
                                   const char* missing) {
    std::vector<numbered> table;
    if (secread(f, section, text, false, false) != 0) {
        txtprintf(0x100007F, "%s", missing);
        return table;
    }
    const int32_t size = secgetarraysize(array, text);
    if (size <= 0) return table;
    // Group numbers lie below 256: larger tables are damage of no use.
    const int32_t n = size > 65536 ? 65536 : size;
    table.resize(size_t(n));
    // Belongs to this one array and text; a new section gets a new cache.
    seccachetype cache;
    for (int32_t i = 0; i < n; ++i) {
        long number;
        const char* rest;
        // A damaged row is passed over and the rows after it are still read.
        if (splitbar(secgetarrayitem(array, i, text, nullptr, &cache, false), &number, &rest)) {
            table[size_t(i)].number = number;
            table[size_t(i)].text = rest;
        }
    }
    return table;
}

// The failure exit of the project reader: one message, with the file and
// the first fault found.
bool unabletoopen(FILE* f, const char* path, const std::string& why) {
    // Undoes the cursor set at the start of readproject. The file is closed here, so a caller has
    // to return at once and not use `f` again. A null `f` is accepted. The result is always true,
    // the reader's failure value, which lets callers return it directly.
    hostcb.setcursor(0);
    showmsg(-1, "Unable to open Project\n%s\n%s", path ? path : "", why.c_str());
    if (f) std::fclose(f);
    return true;
}

// For member 3 the text begins with "IndiCluster3: ", the name of the section at fault.
std::string inmember(uint32_t i, const char* what) { return "IndiCluster" + std::to_string(i) + ": " + what; }

}  // namespace

// Sorts by group, then by place in the file. Genes without a group carry the group capacity, which
// is above every real group number, and so end up last. Positions are distinct within a table, so
// no two records compare equal and the result does not depend on whether the sort is stable.
// Groups 2, 0, 2 at positions 0, 1, 2 come out as positions 1, 0, 2.
int compareposition(const void* a, const void* b) {
    const auto* x = static_cast<const positionrecord*>(a);
    const auto* y = static_cast<const positionrecord*>(b);
    if (x->group != y->group) return x->group < y->group ? -1 : 1;
    if (x->position != y->position) return x->position < y->position ? -1 : 1;
    return 0;
}

// ---- run parameters ------------------------------------------------------------------------

bool readrunparams(chipinstance*, const char* path) {
    // 1e30 stands for "not read" and remains when the key is absent. Setting both before the file
    // is opened keeps the values of an earlier project from surviving.
    projectparams.noisep = 1e30;
    projectparams.singletonp = 1e30;
    FILE* f = openinputfile(path);
    if (!f) {
        showmsg(-1, "Can't open %s for reading.", path ? path : "");
        return true;
    }
    KvString text;
    // One message for the first fault: what is missing, or which value is
    // out of its range, and where.
    auto fail = [&](const char* fmt, auto... args) {
        // `path` is passed first every time, so each format must begin with a %s for it, ahead of
        // the conversions for `args`. The file is closed here and the true result is the reader's
        // failure value.
        showmsg(-1, fmt, path, args...);
        std::fclose(f);
        return true;
    };
    if (secread(f, "KvGGAParam", text, false, false) != 0)
        return fail("Missing run parameters\n%s has no <KvGGAParam> section.");
    long v;
    double r;
    // Any nonzero value counts as on, and so does a missing or unreadable key.
    gmixnoisemode = keyint(text, "usenoise", &v) ? (v != 0 ? 1 : 0) : 1;
    if (keyreal(text, "noisep", &r))
        projectparams.noisep = r;
    else
        txtprintf(0, "No noisep found, recomputing.\n");
    if (keyreal(text, "singletonp", &r))
        projectparams.singletonp = r;
    else
        txtprintf(0, "No singletonp found, recomputing.\n");
    // A key that is there with a value outside its range is no missing key.
    struct ranged {
        const char* key;
        long lo, hi;
        long* out;
    };
    long maxitems, clusters, disttype, logfirst;
    // Each value goes to a local first; the run settings are not touched until all checks are
    // passed. A file with nbrofkmeans=1 fails here, as the lower limit is 2.
    for (const ranged& k : {ranged{"maxitems2read", 0, long(kv_maxnbrobj), &maxitems},
                            ranged{"nbrofkmeans", 2, long(kv_maxgroups), &clusters},
                            ranged{"disttype", 0, long(kv_nbrdisttypes - 1), &disttype}}) {
        // Fetched directly and not through keyint, which could not tell a missing key from a bad
        // value; the two get different messages.
        const char* value = secgetkey(k.key, text);
        if (!value) return fail("Missing run parameters\n%s: no %s.", k.key);
        if (!wholeint(value, k.out) || !inrange(*k.out, k.lo, k.hi)) {
            // The value can run on through the following lines of the section, so it is cut at its
            // line end before being shown.
            const std::string shown(value, std::strcspn(value, "\r\n"));
            return fail("Run parameter out of range\n%s: %s=%s is not from %ld to %ld.", k.key, shown.c_str(), k.lo,
                        k.hi);
        }
    }
    long corr;
    // Remembered for the end of the function: without the key gmixcorrelated keeps its present
    // value.
    const bool hascorr = keyint(text, "instgmixcorr", &corr);
    if (!hascorr) txtprintf(0, "*** Warning instgmixcorr not found\n");
    if (!keyint(text, "logfirst", &logfirst)) return fail("Missing run parameters\n%s: no %s.", "logfirst");
    long variants = 0;
    if (!keyint(text, "nbrvariants", &variants) || variants < 0) variants = 0;
    // The count bounds the loop that fills the per-variant arrays below, so it must be cut down
    // before that loop runs.
    if (variants > long(kv_maxvariants)) {
        txtprintf(0x10000FF, "Number of variants %u reduced to the max %u.\n", unsigned(variants),
                  unsigned(kv_maxvariants));
        variants = kv_maxvariants;
    }
    // Collected in a copy, so that a clustering type refused below leaves the variants and the
    // type in projectparams as they were. The copy already holds the noisep and singletonp read
    // above.
    projectrunparams read = projectparams;
    read.variants = uint32_t(variants);
    for (uint32_t k = 0; k < read.variants; ++k) {
        // Keys are numbered from 0: "variant0inv", "variant0tshift". A missing one means not
        // inverted or no shift. 40 characters hold the longest name even with a ten-digit number.
        char key[40];
        std::snprintf(key, sizeof key, "variant%uinv", k);
        read.variantinv[k] = keyint(text, key, &v) && v != 0 ? 1 : 0;
        std::snprintf(key, sizeof key, "variant%utshift", k);
        read.varianttshift[k] = keyint(text, key, &v) && inrange(v, INT32_MIN, INT32_MAX) ? int32_t(v) : 0;
    }
    // Without the clustering type the project cannot be set up; asking
    // until something is typed would never end in a batch run.
    long type;
    if (!keyint(text, "clusteringtype", &type)) return fail("Missing run parameters\n%s: no %s.", "clusteringtype");
    // The limits are written 0L and 2L because the format prints them with %ld through variable
    // arguments, where a plain int would not match.
    if (!inrange(type, 0, 2))
        return fail("Run parameter out of range\n%s: %s=%ld is not from %ld to %ld.", "clusteringtype", type, 0L, 2L);
    read.clusteringtype = int32_t(type);

    // Nothing can fail from here on, so the collected values are put in force together.
    projectparams = read;
    // 0 in the file means no limit of its own and becomes the program's maximum.
    runsettings.maxprof = uint32_t(maxitems ? maxitems : kv_maxnbrobj);
    runsettings.nbrclusters = uint32_t(clusters);
    runsettings.disttype = uint8_t(disttype);
    if (hascorr) gmixcorrelated = corr != 0 ? 1 : 0;
    runsettings.logfirst = logfirst != 0 ? 1 : 0;
    std::fclose(f);
    runsettings.acceptmissing = 1;
    return false;
}

// ---- the project ---------------------------------------------------------------------------

void readprojectnotes(FILE* f) {
    // Notes are optional: a missing section prints a line and the project goes on loading. Empty
    // notes leave the window's text alone.
    KvString text;
    if (secreadnext(f, "ProjectNotes", text, true, false) != 0) {
        txtprintf(0xB0B0B0, "Project Notes not found...\n");
        return;
    }
    if (!chipviewhooks.noteswindowexists()) return;
    const std::string notes = ProjectNotesWin::NotesOfSection(text);
    if (!notes.empty()) chipviewhooks.setnotestext(notes);
}

// Fills the members `pop` already has; it creates none. Requires that readrunparams has been run
// for the same project.
bool readproject(chipinstance* inst, const char* path, population* pop) {
    hostcb.setcursor(-11);
    const int64_t start = timerclock::now();
    FILE* f = openinputfile(path);
    // The closing steps of a load that was not refused. Member 0 is copied to the master, so it
    // must be completely filled by then.
    auto endstep = [&]() {
        hostcb.setcursor(0);
        chipviewhooks.forgetdrawn();
        if (pop && pop->master && pop->nbrindis > 0 && pop->member(0)) pop->master->copyfrom(pop->member(0));
        hostcb.showgrwinsnow();
        return false;
    };
    if (!f) {
        showmsg(-1, "Can't open %s for reading.", path ? path : "");
        return endstep();
    }
    // Tested after the file is opened, so `f` is handed over for closing.
    if (!pop || !inst || pop->nbrindis == 0) return unabletoopen(f, path, "No population to read it into.");
    KvString text;
    readprojectnotes(f);

    // View settings, applied only once the population size is known to fit.
    if (secread(f, "FileParam", text, false, false) != 0)
        return unabletoopen(f, path, "FileParam: the section is missing or not closed.");
    fileparams fp;
    if (!readfileparams(text, fp)) return unabletoopen(f, path, "FileParam: a key is missing or out of range.");
    // The members are filled in place and the population is not resized, so the two sizes have to
    // be equal. The message depends on whether this machine could hold the file's size at all.
    if (uint32_t(fp.popsize) != pop->nbrindis) {
        // A size this machine cannot hold is no advice to give.
        const uint64_t each = pop->master ? pop->master->memoryneed() : 0;
        char why[400];
        if (pop->largestfitting(each) < uint32_t(fp.popsize)) {
            std::snprintf(why, sizeof why,
                          "The file's population size %u\ndiffers from the current %u.\n\n%s\nThis file cannot be "
                          "loaded here.",
                          unsigned(fp.popsize), pop->nbrindis, pop->memoryneedtext(uint32_t(fp.popsize), each).c_str());
        } else {
            std::snprintf(why, sizeof why,
                          "The file's population size %u\ndiffers from the current %u.\n\nPlease call Zelmarinth "
                          "with the\nparameter -p%u to load this file.",
                          unsigned(fp.popsize), pop->nbrindis, unsigned(fp.popsize));
        }
        return unabletoopen(f, path, why);
    }
    // The settings go live here, before any member is read; a member refused further down does not
    // put the old ones back.
    chipview = fp.view;
    pop->age = uint32_t(fp.bestcopyage < 0 ? 0 : fp.bestcopyage);
    pop->generation = int32_t(fp.generation);
    for (int c = 0; c < 3; ++c) inst->counters[c] = uint32_t(fp.counters[c]);
    if (fp.comparison) chipviewhooks.setcomparisonsettings(int32_t(fp.shownoiseval), float(fp.filterval));

    // Names and flags are kept aside until member 0 has its groups, since they are attached to
    // groups by the file's group number.
    std::vector<numbered> names =
        readnumbered(f, "ClustersName", "ClustersNameArray", text, "Cluster name section not found.\n");
    std::vector<numbered> visible =
        readnumbered(f, "ClustersVisible", "ClustersVisibleArray", text, "Cluster visibility section not found.\n");
    txtprintf(0, "ZMG Headers     [%.1f secs].\n", secondssince(start));

    const uint32_t N = inst->nbrobj;
    const uint32_t k = runsettings.nbrclusters;
    // At least one element even for an empty dataset. Both buffers are used again for every
    // member.
    std::vector<positionrecord> recs(N ? N : 1);
    std::vector<uint8_t> seen(N ? N : 1);
    // -1 is not asked yet, 0 is no, 1 is yes. It lives outside the loop so that one answer serves
    // all members.
    int8_t convert = -1;  // the answer to the outlier question, once asked
    for (uint32_t i = 0; i < pop->nbrindis; ++i) {
        // An abort ends the filling but is no failure: the members not reached keep their content
        // and the steps after the loop still run.
        if (abortflag.load() || fastabortflag.load()) break;
        auto* m = dynamic_cast<chipindi*>(pop->member(i));
        if (!m || m->nbrobj != N || !m->grouporder) return unabletoopen(f, path, inmember(i, "no member to read it into."));
        // Besides being the capacity, G marks "no group" in the records: real numbers run from 0
        // to G - 1, so the two cannot clash.
        const uint32_t G = m->groupcapacity;
        m->claimthreaddata();
        char section[40], array[48];
        std::snprintf(section, sizeof section, "IndiCluster%u", i);
        std::snprintf(array, sizeof array, "%stable", section);
        if (secread(f, section, text, false, false) != 0)
            return unabletoopen(f, path, inmember(i, "the section is missing or not closed."));
        // This exact count is half of the proof that each gene occurs once: N items, all in range
        // and none twice, leave no gene out.
        if (secgetarraysize(array, text) != int32_t(N))
            return unabletoopen(f, path, inmember(i, ("the table does not hold the " + std::to_string(N) + " genes.").c_str()));
        // Every object of the dataset exactly once, each group -1 or a
        // group number of the grouping.
        std::fill(seen.begin(), seen.end(), 0);
        seccachetype cache;
        // Items have a third value, the variant, only in projects with variants; parseitem refuses
        // an item with more or fewer values.
        const uint32_t fields = projectparams.variants ? 3 : 2;
        for (uint32_t pos = 0; pos < N; ++pos) {
            long values[3] = {0, 0, 0};
            if (!parseitem(secgetarrayitem(array, int32_t(pos), text, nullptr, &cache, false), fields, values))
                return unabletoopen(f, path, inmember(i, ("item " + std::to_string(pos) + " is damaged.").c_str()));
            // The range test has to come first, because the gene number is the index into `seen`.
            if (!inrange(values[0], 0, long(N) - 1) || seen[size_t(values[0])])
                return unabletoopen(f, path,
                                    inmember(i, ("item " + std::to_string(pos) + ": gene out of range or twice.").c_str()));
            if (!inrange(values[1], -1, long(G) - 1))
                return unabletoopen(f, path, inmember(i, ("item " + std::to_string(pos) + ": group out of range.").c_str()));
            seen[size_t(values[0])] = 1;
            positionrecord& r = recs[pos];
            r.object = uint32_t(values[0]);
            // The file's -1 becomes G, which sorts behind all groups.
            r.group = values[1] < 0 ? G : uint32_t(values[1]);
            // The place in the file breaks ties in the sort, so genes keep their order within a
            // group.
            r.position = pos;
            r.variant = values[2] < 0 || uint32_t(values[2]) > projectparams.variants ? 0 : uint8_t(values[2]);
        }
        if (N) quicksort(recs.data(), N, sizeof(positionrecord), compareposition);
        // Counts the different groups, not the highest number, over the sorted records. With k = 2
        // and groups 0 0 3 3 5, the count reaches 3 at record 4 and `stop` is 4. If the outliers
        // are reached first, the count is within k and nothing is converted.
        uint32_t count = 1, stop = N;
        for (uint32_t s = 1; s < N; ++s) {
            if (recs[s].group == G) {
                stop = s;
                break;
            }
            if (recs[s].group != recs[s - 1].group) ++count;
            if (count > k) {
                stop = s;
                break;
            }
        }
        if (count > k) {
            if (convert < 0) convert = askyesno(0, "Convert group(s) beyond the %u into outliers?", k) ? 1 : 0;
            // Records from `stop` on lie beyond the first k groups. Those that are outliers
            // already are just set to G again.
            if (convert == 1)
                for (uint32_t s = stop; s < N; ++s) recs[s].group = G;
        }
        if (projectparams.variants) {
            return unabletoopen(f, path, "Attempted to read Zelmarinth5 output.");
        }
        // The old grouping must be gone before the new one is inserted, since the loop below takes
        // groups from position 0 upwards.
        m->reset();
        group* target = nullptr;
        for (uint32_t s = 0; s < N; ++s) {
            // Outliers are sorted last, so the first one ends the filling; they are not inserted
            // into any group.
            if (recs[s].group == G || abortflag.load() || fastabortflag.load()) break;
            // A change of number starts the group at the next free position, so gaps in the file's
            // numbers close up: 0, 3, 5 go to positions 0, 1, 2. Nothing here advances groupcount;
            // the loop relies on the first insertobject into an empty group doing that.
            if (s == 0 || recs[s].group != recs[s - 1].group) {
                target = m->grouporder[m->groupcount].grp;
                target->insertobject(recs[s].object);
                // Only member 0 gets names and visibility, as it is the one the master is copied
                // from at the end.
                if (i == 0) {
                    chipinfo* ci = m->infoof(target->number);
                    // Looked up by the number in the file, not by the group's new position. If a
                    // number occurs twice in the table, the last row decides. The text "0" hides
                    // the group.
                    for (const numbered& v : visible)
                        if (ci && v.number == long(recs[s].group)) ci->visible = std::atoi(v.text.c_str()) != 0;
                    for (const numbered& n : names)
                        if (ci && n.number == long(recs[s].group)) ci->setname(n.text.c_str());
                }
            } else {
                target->insertobject(recs[s].object);
            }
        }
        // A member whose genes are all outliers has no groups to recompute and is marked as not
        // initialised.
        if (m->groupcount > 0) {
            if (!m->recomputegroups()) txtprintf(0xFF, "Can't create solution in ID %d.\n", int(m->id));
            m->initialised = 1;
        } else {
            m->initialised = 0;
        }
    }
    txtprintf(0, "Population fill [%.1f secs].\n", secondssince(start));
    chipviewhooks.readcomparison(f, text);
    txtprintf(0, "Class Compare   [%.1f secs].\n", secondssince(start));
    // Damaged colouring schemes refuse the project whole (the reader has
    // said why): a save would write it back without them.
    if (!chipviewhooks.readcolorschemes(f, text)) {
        // Closes and returns by hand, because unabletoopen would show a second message.
        std::fclose(f);
        hostcb.setcursor(0);
        return true;
    }
    txtprintf(0, "Color Schemes   [%.1f secs].\n", secondssince(start));
    chipviewhooks.layoutheader(pop->master);
    std::fclose(f);
    // The solution read is shown at once, as a population read from its
    // binary file is: in a program that has drawn nothing yet, nothing else
    // would ask for the main window's first drawing.
    pop->master->displaywanted = 1;
    return endstep();
}

// ---- services of the chip instance --------------------------------------------------------

namespace {

// Turns the result round: readrunparams returns true for failure, the service returns true for
// success.
bool readparamsservice(chipinstance* inst, const char* path) { return !readrunparams(inst, path); }

// True as soon as one group of the master solution has a name. A missing population, master or
// group order ends the loop before its first pass and gives false.
bool bestnamed(population* pop) {
    auto* best = pop ? dynamic_cast<chipindi*>(pop->master) : nullptr;
    for (uint32_t p = 0; best && best->grouporder && p < best->groupcount; ++p)
        if (const chipinfo* ci = best->infoat(p); ci && ci->name) return true;
    return false;
}

// One entry per group of the master solution, in group order; empty when there is no solution. The
// means are copied, so the result stays valid when the population changes later.
std::vector<groupaverage> bestaverages(population* pop) {
    std::vector<groupaverage> out;
    auto* best = pop ? dynamic_cast<chipindi*>(pop->master) : nullptr;
    for (uint32_t p = 0; best && best->grouporder && p < best->groupcount; ++p) {
        const chipinfo* ci = best->infoat(p);
        groupaverage a;
        a.number = best->grouporder[p].number;
        a.size = best->grouporder[p].grp->count;
        // A group without a computed mean still gets its entry, with an empty vector, so that
        // entry p always belongs to position p.
        if (ci && ci->mean.mean) a.mean.assign(ci->mean.mean, ci->mean.mean + ci->mean.length);
        out.push_back(std::move(a));
    }
    return out;
}

}  // namespace

// Has to run before other code calls these three services. Calling it again just assigns the same
// functions.
void installprojectservices() {
    chipservices.readprojectparams = readparamsservice;
    chipservices.bestgroupsnamed = bestnamed;
    chipservices.bestgroupaverages = bestaverages;
}
