// The parameter rows of the class-marker instance, their checks, the
// parameter-file rows and the analysis choice (zm3instance.h).
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/classmarker/zm3instance.h"
#include "engine/clustering/project_reader.h"
#include "engine/core/engine_flags.h"
#include "engine/core/fatal_exit.h"
#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/line_readers.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/core/startup_settings.h"
#include "engine/data/parameter_file.h"
#include "engine/data/run_settings.h"

// The code ties a row to the switches below and the key ties it to the file. Defaults are texts
// that go through `setparamvalue` like values from the file, so "Yes LogZM3" counts as yes by its
// first letter. A row with `shown` at 0 is still read from a file but is not written to one.
cmparamrow zm3generaltable[] = {
    {21, "PARlogfirstZM3", "Yes LogZM3", "Log-transform data values",
     "When set (Yes), all activity measurements are replaced by their logarithm after min/max correction and "
     "before any further processing. This is highly recommended when the measurements represent expression "
     "ratios.",
     1, 0},
    {24, "PARnoNAsZM3", "No", "Reject data with N/A values",
     "When set (Yes), all profiles containing missing values are rejected. This is recommended, because "
     "distances are ill-defined with missing values.",
     0, 0},
    {25, "PARvalceiling", "16000", "Upper value threshold",
     "When a reading exceeds this threshold, it is replaced by it.\nNote: genes with more than half of readings "
     "replaced by a threshold are rejected.",
     1, 0},
    {26, "PARvalfloor", "20", "Lower value threshold",
     "When a reading is smaller than this threshold, it is replaced by it.\nNote 1: if the log-transformation is "
     "requested, a value smaller than or equal to zero is replaced by 1.0e-5.\nNote 2: genes with more than half "
     "of readings replaced by a threshold are rejected.",
     1, 0},
    {27, "PARvalmindiff", "100", "Minimum absolute variation",
     "Minimum difference between the smallest and the largest reading for a gene. If below, the gene is "
     "rejected.\nNote: constant-expression genes are rejected regardless of this setting.",
     1, 0},
    {28, "PARvalminratio", "2", "Minimum relative variation",
     "Minimum ratio between the smallest and the largest reading for a gene. If below, the gene is rejected.", 1,
     0},
    {29, "PARnorm4view", "Yes", "Normalize data for viewing",
     "Normalize readings in each gene to 0-mean and 1-norm across all samples for viewing.", 1, 0},
    {0, nullptr, nullptr, nullptr, nullptr, 0, 0},
};

// The dialog counts only the shown rows, in this order: 0 is code 30, 1 is 31, 2 is 35 and 3 is
// 40. Changing a `shown` flag or moving a row renumbers the dialog's entries.
cmparamrow zm3markertable[] = {
    {30, "PARzm3marksperclass", "20", "Maximum number of markers per class",
     "How many genes at most should be used as markers of any single (set of) class(es).", 1, 0},
    {31, "PARzm3minmarksperclass", "1", "Number of markers per couple",
     "How many genes should be used as markers to distinguish between pairs of co-marked classes.", 1, 0},
    {32, "PARzm3min2ord0", "0", "Min number of 2nd order per class couple",
     "The minimum number of 2nd order markers (2 classes against all others) to be retained per class couple.", 0,
     0},
    {33, "PARzm3stoprefineonok", "Yes", "Stop refine when ok",
     "Whether the refining of markers should stop when a perfect recognition of the samples is attained.", 0, 0},
    {34, "PARzm3allownegs", "No", "Allow negative markers",
     "Whether genes DOWNregulated in a (set of) class(es) may be used as markers of that(those) class(es).", 0, 0},
    {35, "PARzm3multiclass", "Yes", "Allow multi-class markers",
     "Whether markers may discriminate more than one class against other class(es).", 1, 0},
    {36, "PARzm3normvote", "No", "Vote on normalized data",
     "Whether sample data should be normalized across the set of markers during voting.", 0, 0},
    {37, "PARzm3normcut", "0.0", "Cut-off percentage in normalization",
     "What percentage of least-performing genes should be cut off in one iteration of normalization.", 0, 0},
    {38, "PARzm3nokeepmarks", "Yes", "Recreate markers in crossval",
     "Whether markers should be re-created from scratch at each round of cross-validation.", 0, 0},
    {40, "PARzm3dokNNclassif", "No", "Use k-NN classification", "Perform k-NN classifications instead of voting.",
     1, 0},
    {39, "PARzm3imposeok", "No", "Impose right competition", "", 0, 0},
    {0, nullptr, nullptr, nullptr, nullptr, 0, 0},
};

namespace {

// Code 24 belongs here although `yesnosetting` has no entry for it: its text is a yes or no, but
// its setting is stored inverted.
bool isyesno(uint32_t code) {
    switch (code) {
        case 21: case 24: case 29: case 33: case 34: case 35: case 36: case 38: case 39: case 40: return true;
        default: return false;
    }
}

// Null for numeric codes and for 24, whose answer must be turned round before it is stored. The
// pointer leads into `p`, so writing through it changes the settings.
uint8_t* yesnosetting(cmsettings& p, uint32_t code) {
    switch (code) {
        case 21: return &p.logtransform;
        case 29: return &p.norm4view;
        case 33: return &p.stoprefineonok;
        case 34: return &p.allownegs;
        case 35: return &p.multiclass;
        case 36: return &p.normvote;
        case 38: return &p.recreatemarkers;
        case 39: return &p.imposeok;
        case 40: return &p.knn;
        default: return nullptr;
    }
}

// Everything else is no, including a null or empty text.
bool startsyes(const char* t) { return t && (t[0] == 'y' || t[0] == 'Y'); }

// Out-of-range numbers are clamped instead of wrapping: "-5" gives 0 and "5000000000" gives
// 4294967295. Text without a leading number gives 0.
uint32_t parsecount(const char* text) {
    const long long v = std::strtoll(text, nullptr, 10);
    if (v < 0) return 0;
    if (v > 0xFFFFFFFFLL) return 0xFFFFFFFFu;
    return uint32_t(v);
}

// Text that holds no number gives 0.
float parsereal(const char* text) { return float(std::strtod(text, nullptr)); }

// Upper limit for the counts of codes 30 to 32 when they are typed in; values from the parameter
// file are not held to it.
constexpr uint32_t maxmarkers = 200000;

// Null for a code without a row, such as 22 or 23.
cmparamrow* findrow(uint32_t code) {
    for (cmparamrow* t : {zm3generaltable, zm3markertable})
        for (cmparamrow* r = t; r->key; ++r)
            if (r->code == code) return r;
    return nullptr;
}

// The count goes down only on shown rows, because `&&` skips the decrement for hidden ones. For n
// = 2, rows 30 and 31 use up the count, 32 to 34 are passed over and 35 is returned.
cmparamrow* shownmarkerrow(intptr_t n) {
    if (n < 0) return nullptr;
    for (cmparamrow* r = zm3markertable; r->key; ++r)
        if (r->shown && n-- == 0) return r;
    return nullptr;
}

}  // namespace

// Applies a text without range checks, which are left to `cmentryinput`. Codes 22 and 23 lie
// inside this layer's range but have no setting, so they are ignored and not passed on.
void zm3instance::setparamvalue(uint32_t id, const char* text) {
    if (!text) text = "";
    if (id < 21 || id > 40) {
        zm2instance::setparamvalue(id, text);
        return;
    }
    // Code 24 gets null here and is handled in the switch.
    if (uint8_t* flag = yesnosetting(cmparams, id)) {
        *flag = startsyes(text) ? 1 : 0;
        return;
    }
    switch (id) {
        // The row asks whether to reject missing values, so "Yes" clears `allownas`.
        case 24: cmparams.allownas = startsyes(text) ? 0 : 1; break;
        case 25: cmparams.valceiling = parsereal(text); break;
        case 26: cmparams.valfloor = parsereal(text); break;
        case 27:
            // Constant genes must always fail the variation test.
            cmparams.valmindiff = parsereal(text);
            if (cmparams.valmindiff < 1e-10f) cmparams.valmindiff = 1e-10f;
            break;
        case 28: cmparams.valminratio = parsereal(text); break;
        case 30: cmparams.marksperclass = parsecount(text); break;
        case 31: cmparams.markspercouple = parsecount(text); break;
        case 32: cmparams.min2ord = parsecount(text); break;
        case 37: cmparams.normcut = parsereal(text); break;
        default: break;
    }
}

// The checks come before both assignments, so a refused text leaves the stored text and the
// setting as they were.
const char* zm3instance::cmentryinput(uint32_t code, const char* text, bool unchecked) {
    if (!text) text = "";
    if (isyesno(code)) {
        // The empty text needs its own test: `strchr` also finds the terminating zero and would
        // accept it.
        if (!text[0] || !std::strchr("YyNn", text[0])) return paramrefusal("Must start with Y,y,N or n.");
    } else if (code == 30 || code == 31 || code == 32) {
        // A negative entry has already become 0 here, so code 30 refuses it while 31 and 32 take
        // it as 0.
        const uint32_t v = parsecount(text);
        if (!unchecked) {
            if (code == 30 && v < 1) return paramrefusal("Minimum is 1.");
            if (v > maxmarkers) return paramrefusal("Maximum is %u.", maxmarkers);
        }
    } else if (code == 37) {
        const float v = parsereal(text);
        // Written as a negated range so that "nan", which `strtod` accepts, is refused as well:
        // every comparison with it is false.
        if (!(v >= 0.0f && v <= 100.0f)) return paramrefusal("Must be between 0 and 100.");
    }
    if (code < 64) cmtexts[code] = text;
    setparamvalue(code, text);
    return nullptr;
}

// The pointer leads into `cmtexts` and should be used before that text is next assigned.
const char* zm3instance::cmvaluetext(uint32_t code) const {
    return code < 64 && findrow(code) ? cmtexts[code].c_str() : nullptr;
}

// `choices` and `helps` are addresses of the caller's pointers passed as integers, and a zero
// address is skipped. An `n` beyond the shown rows is answered like a typed value: no choices and
// a result of 0.
intptr_t zm3instance::paramentrytype(intptr_t n, intptr_t choices, intptr_t helps) {
    if (!cmpage) return zm2instance::paramentrytype(n, choices, helps);
    const cmparamrow* row = shownmarkerrow(n);
    static const char* const none[] = {nullptr};
    const bool yn = row && isyesno(row->code);
    if (auto* c = reinterpret_cast<const char* const**>(choices)) *c = yn ? yesnochoices : none;
    if (auto* h = reinterpret_cast<const char* const**>(helps)) *h = none;
    return yn ? 2 : 0;
}

// The result is the refusal message as an integer, and 0 means accepted. An unknown row also gives
// 0, and its text is dropped.
intptr_t zm3instance::paramentryinput(intptr_t n, intptr_t text, int32_t unchecked) {
    if (!cmpage) return zm2instance::paramentryinput(n, text, unchecked);
    const cmparamrow* row = shownmarkerrow(n);
    if (!row) return 0;
    return reinterpret_cast<intptr_t>(cmentryinput(row->code, reinterpret_cast<const char*>(text), unchecked != 0));
}

const char* zm3instance::paramfullcheck(int32_t flag) {
    // The rows of the class-marker dialog are checked one by one as they are entered, so the
    // clustering check is not applied to them.
    if (cmpage || flag == 1) return nullptr;
    return zm2instance::paramfullcheck(flag);
}

// Each write depends on `ok`, so after the first failure nothing more is added and false is
// returned.
bool zm3instance::paramstotext(char** cursor, const char* limit) {
    bool ok = paramput(cursor, limit, ";Type of data analysis\nPARanalysistype %s\n",
                  classmarkermode ? "ClassMarker" : "Clustering");
    ok = ok && zm2instance::paramstotext(cursor, limit);
    if (!ok) return false;
    // A reference, not a copy: the floor corrected below is the one that case 26 writes.
    const cmsettings& p = cmparams;
    // A log transform cannot take a floor at or below 0.
    if (p.logtransform && p.valfloor <= 0.0f) cmparams.valfloor = 0.00001f;
    // Hidden rows are left out, so a file written from this text gives them their defaults at the
    // next `readparamfile`.
    for (const cmparamrow* t : {zm3generaltable, zm3markertable}) {
        for (const cmparamrow* r = t; r->key; ++r) {
            if (!r->shown) continue;
            const char* k = r->key;
            switch (r->code) {
                case 21: ok = ok && paramput(cursor, limit, ";Log CM values\n%s %s\n", k, paramyesno(p.logtransform)); break;
                // Inverted again, matching the row's question.
                case 24: ok = ok && paramput(cursor, limit, ";Forbid N/As\n%s %s\n", k, paramyesno(!p.allownas)); break;
                case 25: ok = ok && paramput(cursor, limit, ";Reading ceiling\n%s %.2f\n", k, double(p.valceiling)); break;
                case 26:
                    // Two decimals would write the floor of 0.00001 as 0.00 and lose it when read
                    // back; `%.2g` writes 1e-05.
                    if (std::fabs(p.valfloor) < 0.01f)
                        ok = ok && paramput(cursor, limit, ";Reading floor\n%s %.2g\n", k, double(p.valfloor));
                    else
                        ok = ok && paramput(cursor, limit, ";Reading floor\n%s %.2f\n", k, double(p.valfloor));
                    break;
                case 27: ok = ok && paramput(cursor, limit, ";Reading min diff\n%s %.2f\n", k, double(p.valmindiff)); break;
                case 28: ok = ok && paramput(cursor, limit, ";Reading min ratio\n%s %.2f\n", k, double(p.valminratio)); break;
                case 29: ok = ok && paramput(cursor, limit, ";Normalize for view\n%s %s\n", k, paramyesno(p.norm4view)); break;
                case 30: ok = ok && paramput(cursor, limit, ";Max markers per class\n%s %u\n", k, p.marksperclass); break;
                case 31: ok = ok && paramput(cursor, limit, ";Min markers per class\n%s %u\n", k, p.markspercouple); break;
                case 32: ok = ok && paramput(cursor, limit, ";Total markers\n%s %u\n", k, p.min2ord); break;
                case 33: ok = ok && paramput(cursor, limit, ";Stop refine on ok\n%s %s\n", k, paramyesno(p.stoprefineonok)); break;
                case 34: ok = ok && paramput(cursor, limit, ";Allow negatives\n%s %s\n", k, paramyesno(p.allownegs)); break;
                case 35:
                    ok = ok && paramput(cursor, limit, ";Allow multi-class markers\n%s %s\n", k, paramyesno(p.multiclass));
                    break;
                case 36: ok = ok && paramput(cursor, limit, ";Normalized vote\n%s %s\n", k, paramyesno(p.normvote)); break;
                case 37: ok = ok && paramput(cursor, limit, ";Norm cutoff\n%s %.2f\n", k, double(p.normcut)); break;
                case 38: ok = ok && paramput(cursor, limit, ";Recreate markers\n%s %s\n", k, paramyesno(p.recreatemarkers)); break;
                case 39: ok = ok && paramput(cursor, limit, ";Competition choice\n%s %s\n", k, paramyesno(p.imposeok)); break;
                case 40: ok = ok && paramput(cursor, limit, ";k-NN classification\n%s %s\n", k, paramyesno(p.knn)); break;
                default: break;
            }
        }
    }
    return ok;
}

// The texts are made again from the settings, so an entry typed as "020" is shown as "20"
// afterwards.
void zm3instance::storeparams() {
    char text[32];
    for (const cmparamrow* r = zm3markertable; r->key; ++r) {
        if (!r->shown) continue;
        // The last branch takes every remaining code as `min2ord`, which holds while 30, 31, 32
        // and 37 are the table's only numeric rows. A new numeric row needs its own branch.
        if (const uint8_t* flag = yesnosetting(cmparams, r->code))
            std::snprintf(text, sizeof text, "%s", paramyesno(*flag));
        else if (r->code == 37)
            std::snprintf(text, sizeof text, "%.1f", double(cmparams.normcut));
        else if (r->code == 30)
            std::snprintf(text, sizeof text, "%u", cmparams.marksperclass);
        else if (r->code == 31)
            std::snprintf(text, sizeof text, "%u", cmparams.markspercouple);
        else
            std::snprintf(text, sizeof text, "%u", cmparams.min2ord);
        cmtexts[r->code] = text;
    }
    writeparamfile();
}

// Takes this layer's rows from the file, fills the rest with defaults and then settles the
// analysis: a project path forces class marking, a statistics path forces clustering, and
// otherwise the host is asked. Returns 1 for class marking, 2 for a cancelled choice and the
// mixture layer's result for clustering.
int32_t zm3instance::readparamfile(int32_t flag) {
    // A class-marking analysis has no number of clusters to refuse; the
    // clustering reader below sets the fault of its own rows again.
    paramfault.clear();
    // The fault text and its row are reset together, so no row number from an earlier read remains
    // without its message.
    paramfaultrow = kv_paramend;
    // 1.-3. The class-marker rows of the file, defaults for the others.
    for (cmparamrow* t : {zm3generaltable, zm3markertable})
        for (cmparamrow* r = t; r->key; ++r) r->read = 0;
    for (std::string& s : cmtexts) s.clear();
    const std::string path = paramfilepath();
    // One byte more than is ever read, so the terminator fits even when the file fills the limit.
    std::vector<char> buffer(kv_paramfilemax + 1, '\0');
    int32_t n = hostcb.readlocalfile(path.c_str(), buffer.data(), int32_t(kv_paramfilemax));
    // An empty file counts as unread, like a missing one, and leads to the message about defaults
    // further down.
    const bool fileread = n > 0;
    if (n < 0) n = 0;
    // Keeps the terminator below inside the buffer whatever length was reported.
    if (size_t(n) > kv_paramfilemax) n = int32_t(kv_paramfilemax);
    buffer[size_t(n)] = '\0';
    char line[kv_paramlinemax + 2];
    const char* cursor = buffer.data();
    // The analysis the file names: "PARanalysistype", else the clustering
    // of its "PARgrptype"; -1 when it names none.
    int32_t fileanalysis = -1;
    int32_t filegrouptype = -1;
    // A line is cut at its first blank: "PARvalfloor 20" gives the key "PARvalfloor" and the text
    // "20". A remark such as ";Reading floor" gives the key ";Reading", which matches no row, and
    // a line without a blank is skipped.
    while (sgetline(line, sizeof line, &cursor)) {
        char* blank = std::strchr(line, ' ');
        if (!blank) continue;
        *blank = '\0';
        if (std::strcmp(line, "PARanalysistype") == 0) {
            // Class marking wins whatever the order of the lines, because "Clustering" is taken
            // only while nothing has been set.
            if (std::strcmp(blank + 1, "ClassMarker") == 0) fileanalysis = 2;
            if (std::strcmp(blank + 1, "Clustering") == 0 && fileanalysis < 0) fileanalysis = 0;
            continue;
        }
        if (std::strcmp(line, "PARgrptype") == 0) {
            // The position in the list of names, which ends with null, is the group type; an
            // unknown name leaves it unset.
            for (int32_t i = 0; groupassignnames[i]; ++i)
                if (std::strcmp(groupassignnames[i], blank + 1) == 0) filegrouptype = i;
            continue;
        }
        for (cmparamrow* t : {zm3generaltable, zm3markertable}) {
            cmparamrow* r = t;
            while (r->key && std::strcmp(r->key, line) != 0) ++r;
            // Not in this table, so the next one is tried; a key found in neither is ignored.
            if (!r->key) continue;
            r->read = 1;
            cmtexts[r->code] = blank + 1;
            // Applied as it stands, without range checks. When a key occurs twice, the later line
            // replaces the earlier one.
            setparamvalue(r->code, blank + 1);
            break;
        }
    }
    // Runs after the whole file, as only then is it known which rows it lacked. From here on,
    // every row has both a text and a setting.
    for (cmparamrow* t : {zm3generaltable, zm3markertable})
        for (cmparamrow* r = t; r->key; ++r) {
            if (r->read) continue;
            cmtexts[r->code] = r->defaultval;
            setparamvalue(r->code, r->defaultval);
        }

    // 4. A class-marker project opens every threshold: its data were
    // filtered when the project was made.
    if (!classmarkerprojectpath.empty()) {
        // These must follow the defaults, which would overwrite them. They are assigned directly
        // because `setparamvalue` would raise a minimum difference of 0 to 1e-10. The value texts
        // keep what the file or the defaults gave.
        cmparams.valceiling = 1000000.0f;
        cmparams.valfloor = -1000000.0f;
        cmparams.valmindiff = 0.0f;
        cmparams.valminratio = 0.0f;
        cmparams.logtransform = 0;
        cmparams.allownas = 1;
        txtprintf(0, "ZMP loading with default\n");
        txtprintf(0, "Valceiling...........%.3f\n", double(cmparams.valceiling));
        txtprintf(0, "Valfloor.............%.3f\n", double(cmparams.valfloor));
        txtprintf(0, "Min abs var..........%.3f\n", double(cmparams.valmindiff));
        txtprintf(0, "Min rel var..........%.3f\n", double(cmparams.valminratio));
        txtprintf(0, "Log..................%d\n", int(cmparams.logtransform));
        txtprintf(0, "Allow NAs............%d\n", int(cmparams.allownas));
        classmarkermode = 1;
        // As after the class-marker choice for a dataset: the load itself
        // sets up the analysis and its view, which then reads the project;
        // without it the load would end with nothing shown.
        autoinitpop = 1;
    } else if (!statisticspath.empty()) {
        // Batch runs show no dialog and cluster.
        classmarkermode = 0;
        // The class-marker rows read above stay in `cmparams`, but the result is the clustering
        // reader's alone.
        return zm2instance::readparamfile(flag);
    } else {
        // Asks again after a quit that was not confirmed, an unexpected answer or a cancelled
        // clustering editor; every other answer leaves the loop.
        for (;;) {
            if (abortflag) fatalexit(-3);
            // The host is told the analysis of the parameter file (a run
            // without a user takes it), else the one in effect.
            uint8_t current = classmarkermode ? 2 : sagemode ? 3 : projectparams.clusteringtype ? 1 : 0;
            // The file outranks the analysis in effect. A file that names clustering but has no
            // "PARgrptype" suggests 0, and one whose group type is 1 suggests 1.
            if (fileanalysis == 2)
                current = 2;
            else if (fileanalysis == 0 || filegrouptype >= 0)
                current = filegrouptype == 1 ? 1 : 0;
            const uint8_t choice = hostcb.getmainchoice(current);
            // 254 asks to quit the program, while 255 below only cancels this choice.
            if (choice == 254) {
                if (askyesno(-1, "Sure to abort and quit now?")) {
                    hostcb.closehelp();
                    fatalexit(-3);
                }
                continue;
            }
            // Returns before any mode is changed, so the analysis in effect stays as it was.
            if (choice == 255) return 2;
            if (choice == 2) {
                // The mode is set before the file is written, because `paramstotext` takes the
                // "PARanalysistype" row from it.
                classmarkermode = 1;
                if (!fileread) txtprintf(0x17F007F, "Can't read parameters file '%s', using defaults.\n", path.c_str());
                writeparamfile();
                break;
            }
            // Only 0, 1 and 3, the clustering choices, get past this test.
            if (choice > 3) {
                showmsg(-1, "Unexpected choice %d.", int(choice));
                continue;
            }
            // The clustering analyses: the mixture layer's reader and dialog.
            classmarkermode = 0;
            if (choice == 0)
                projectparams.clusteringtype = 0;
            else if (projectparams.clusteringtype == 0)
                projectparams.clusteringtype = 1;
            // The page chosen sets the criterion, whatever the file's row.
            imposedgrouptype = choice == 0 ? 0 : 1;
            // The imposed type holds for this call only. It is reset before the result is looked
            // at, so neither the repeat nor the return leaves it in force.
            const int32_t result = zm2instance::readparamfile(flag);
            imposedgrouptype = -1;
            // A Cancel of the editor goes back to the choice of the analysis
            // when the host shows one; without it (the default answers at
            // once) the question would come back for ever: Cancel ends.
            if (result == 2 && !hostcb.getmainchoice.isdefault()) continue;
            // The count-data variant is kept past the distance type the
            // reader applied.
            sagemode = choice == 3 ? 1 : 0;
            return result;
        }
    }

    // 6. The windows of the class-marker analysis.
    std::snprintf(runcode, sizeof runcode, "%s", "M");
    // Reached only for class marking, by a project path or by choice 2, since the clustering
    // branches have returned already.
    hostcb.winprop(4, -1, -1, -1, -1, 0, 1, "Interface/ClassCompWin.htm");
    hostcb.winprop(1, -1, -1, -1, -1, 0, 1, "Interface/InterClosestClusterWin.htm");
    hostcb.winprop(3, -1, -1, -1, -1, 0, 1, "Interface/ProgressWin.htm");
    hostcb.winprop(7, 399, 175, 399, 175, 0, 0, "Interface/InterInfoWinGeneral.htm");
    return 1;
}
