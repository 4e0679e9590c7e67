// The parameter table of the chip layer, its validation in the host's
// parameter editor, the unchecked setter of the parameter file and the
// distance types.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/fitness.h"
#include "engine/core/messages.h"
#include "engine/core/startup_settings.h"
#include "engine/data/chipinstance.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/parameter_file.h"
#include "engine/data/run_settings.h"

// Each slot owns a C heap string or is null; the slots are released with std::free, so whatever is
// stored here must come from malloc or its relatives, not from new.
char* paramvaluetexts[kv_paramslots] = {};

// Resets each slot to null after freeing it, so a second call finds only nulls, for which
// std::free does nothing.
void freeparamvaluetexts() {
    for (char*& t : paramvaluetexts) {
        std::free(t);
        t = nullptr;
    }
}

// The ids in the first column are the numbers that the checks and setters below branch on, so
// renumbering a row means changing those branches too. The last row has a null key, and shownrow
// stops there. The value text of row 2 must be spelled exactly like an entry of distancenames,
// because lookup compares whole strings.
paramrow chipparamtable[] = {
    {0, "PARnbrgroups", "5", "Number of Clusters",
     "How many clusters of similar genes should be detected by Zelmarinth.", 0, 0, 0},
    {1, "PARlogfirst", "No", "Log-transform data values",
     "When set (Yes), all activity measurements are replaced by their logarithm before any further processing. "
     "This is highly recommended when the measurements represent ratios.",
     1, 1, 0},
    {2, "PARdisttype", "Pearson Coefficient", "Distance measure",
     "How should the similarity/difference between two profiles be computed. Please consult the manual for "
     "definitions of the available distance measures.",
     2, 1, 0},
    {3, "PARfarthestkmseeds", "No", "Cluster seeds by farthest",
     "Whether the clusters should be seeded by the following popular method:\nSelect at random a datapoint as "
     "seed of the first cluster. Then seed the rest of the clusters by repeatedly finding a datapoint that is "
     "farthest from all the seeds selected so far, and adding that datapoint as seed of a new cluster.",
     3, 0, 0},
    {4, "PARzeromean", "Yes", "Zero-mean normalization", nullptr, 4, 0, 0},
    {5, "PARonenorm", "Yes", "Unit-norm normalization", nullptr, 5, 0, 0},
    {6, "PAReuclid", "No", "Force Euclidean Distance", nullptr, 6, 0, 0},
    {7, "PARarccos", "Yes", "ArcCos on Correlation", nullptr, 7, 0, 0},
    {8, "PARnoNAs", "No", "Reject data with N/A values",
     "When set (Yes), all profiles containing missing values are rejected. This is recommended, because "
     "distances are ill-defined with missing values.",
     8, 0, 0},
    {9, "PARdoeisen", "No", "Compute Eisen dendrogram",
     "Whether the classic Eisen dendrogram should be computed.\nNote that the dendrogram is limited to small "
     "data sets, and is intended only to illustrate the difference between hierarchical and non-hierarchical "
     "clustering.",
     9, 0, 0},
    {10, "PARmaxprof", "200000", "Max number of profiles",
     "The maximum number of genes to consider. If there are more genes in the data set, several ways of "
     "selecting from the set are available.",
     10, 0, 0},
    {11, "PARmindiff", "0", "Min difference distance", nullptr, 11, 0, 0},
    {12, "PARmaxsimil", "10000", "Max similarity distance", nullptr, 12, 0, 0},
    {13, "PARg2obuff", "260", "Size of group-to-obj buffer", nullptr, 13, 0, 0},
    {14, "PARkMeantrials", "0", "k-Means stability trials", nullptr, 14, 0, 0},
    {15, "PARkMeanfile", "", "k-Means result file to load", nullptr, 15, 0, 0},
    {16, "PARcolmean0", "No", "Zero mean columns", nullptr, 16, 0, 0},
    {17, "PARgrptype", "Closest (minimal total variance)", "Group assignment criterion", nullptr, 17, 0, 0},
    {kv_paramend, nullptr, nullptr, nullptr, nullptr, 0, 0, 0},
};

// The position in this list is what runsettings.disttype stores: 0 Pearson, 1 standard
// correlation, 2 Euclidean. The flag table in setdisttype uses the same order, so an entry
// inserted or moved here must be moved there and in distancehelps as well. The null at the end
// stops lookup.
const char* const distancenames[] = {"Pearson Coefficient", "Correlation (standard)", "Euclidean distance", nullptr};
const char* const distancehelps[] = {
    "All profiles slid to zero mean, then normalized to length one. The distance is then the arccosine of scalar "
    "product.\nNote: genes with all measurements equal are rejected.",
    "All profiles are normalized to length one. The distance is then the arccosine of scalar product.\nNote: "
    "genes with all measurements zero are rejected.",
    "Standard Euclidean distance (i.e., square root of the sum of squares of differences in each dimension).", nullptr};
const char* const groupassignnames[] = {"Closest (minimal total variance)", "Gaussian mixture", nullptr};
const char* const yesnochoices[] = {"Yes", "No", nullptr};

namespace {

// Holds nothing but the terminator, so a row without choices or help still hands the editor a list
// it can walk instead of a null pointer.
const char* const nochoices[] = {nullptr};

constexpr uint32_t maxclusters = kv_maxgroups;
// Only the checked editor path applies this lower bound. The number 500 is also written out in the
// refusal text of paramentryinput, so the two must change together.
constexpr uint32_t minmaxprof = 500;
// Both input paths share this limit but treat it differently: the editor refuses a longer name,
// setparamvalue cuts it.
constexpr uint32_t maxkmeanfile = 255;

// The run flag behind a plain yes/no row; null for other rows (row 8 is the
// inverse of the accept-missing setting and is handled apart).
uint8_t* yesnoflag(uint32_t id) {
    // Rows 4 to 7 are listed so that isyesnorow recognises them and the editor offers Yes and No.
    // Neither setter writes through these four pointers, because setdisttype derives the flags
    // from the distance type.
    switch (id) {
        case 1: return &runsettings.logfirst;
        case 3: return &runsettings.farthestseeds;
        case 4: return &runsettings.zeromean;
        case 5: return &runsettings.unitnorm;
        case 6: return &runsettings.forceeuclid;
        case 7: return &arccosmode;
        case 9: return &runsettings.doeisen;
        case 16: return &runsettings.colmean0;
        default: return nullptr;
    }
}

bool isyesnorow(uint32_t id) { return id == 8 || yesnoflag(id) != nullptr; }

// The first letter alone decides. Empty or null text and any other word count as No, so in
// setparamvalue "true" or "1" switches a flag off.
bool startsyes(const char* text) { return text && (text[0] == 'y' || text[0] == 'Y'); }

// Returns the index of an exact, case-sensitive match, or -1. The text must not be null, which is
// why the callers first turn null into an empty string.
int32_t lookup(const char* const* names, const char* text) {
    for (int32_t i = 0; names[i]; ++i)
        if (std::strcmp(names[i], text) == 0) return i;
    return -1;
}

// A decimal count as the C library reads it: the leading number, 0 when
// there is none; negative texts give 0, huge ones saturate.
uint32_t parsecount(const char* text) {
    errno = 0;
    const long long v = std::strtoll(text, nullptr, 10);
    if (v < 0) return 0;
    // "5000000000" ends here and gives 4294967295. A number too long even for long long does the
    // same, because strtoll then returns its largest value. "12abc" gives 12.
    if (v > 0xFFFFFFFFLL) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(v);
}

// Text without a leading number gives 0, while "nan" gives a real NaN that the range test in
// paramentryinput has to cope with.
float parsereal(const char* text) { return static_cast<float>(std::strtod(text, nullptr)); }

// The maximum profiles can never exceed the capacity of the gene table,
// whatever path the value takes (editor unchecked, parameter file).
uint32_t boundmaxprof(uint32_t v) { return v > kv_maxgenes ? kv_maxgenes : v; }

}  // namespace

// Here n counts the shown rows only, so it is a position in the editor and not a row id. With rows
// 0 and 2 shown and row 1 hidden, n = 1 drops to 0 at row 0, row 1 leaves it alone, and row 2 is
// returned. A null table or an n past the last shown row gives null.
paramrow* chipinstance::shownrow(uint32_t n) {
    for (paramrow* r = paramtable; r && r->key; ++r)
        if (r->shown && n-- == 0) return r;
    return nullptr;
}

// Returns 0 for free text, 1 for a choice list and 2 for yes/no. The arguments choices and helps
// are addresses of pointers passed as integers, and either may be 0 if the caller doesn't want it.
// The lists handed out are static arrays, so the caller must not free them.
intptr_t chipinstance::paramentrytype(intptr_t n, intptr_t choices, intptr_t helps) {
    auto* choicesout = reinterpret_cast<const char* const**>(choices);
    auto* helpsout = reinterpret_cast<const char* const**>(helps);
    // Every return goes through this helper, so both outputs are filled even for a row number that
    // doesn't exist.
    auto answer = [&](intptr_t type, const char* const* c, const char* const* h) {
        if (choicesout) *choicesout = c;
        if (helpsout) *helpsout = h;
        return type;
    };
    const paramrow* row = n >= 0 ? shownrow(static_cast<uint32_t>(n)) : nullptr;
    if (!row) return answer(0, nochoices, nochoices);
    if (row->id == 2) return answer(1, distancenames, distancehelps);
    if (row->id == 17) return answer(1, grpassignnames, nochoices);
    if (isyesnorow(row->id)) return answer(2, yesnochoices, nochoices);
    return answer(0, nochoices, nochoices);
}

// Returns 0 when the text is accepted or the row doesn't exist, otherwise the address of the
// refusal text as an integer. A refused text leaves the setting as it was. The unchecked flag
// lifts only the range tests of rows 10, 11, 12 and 14; the cluster count, the distance name, the
// buffer minimum and the file name length are tested regardless.
intptr_t chipinstance::paramentryinput(intptr_t n, intptr_t textword, int32_t unchecked) {
    const char* text = reinterpret_cast<const char*>(textword);
    if (!text) text = "";
    const paramrow* row = n >= 0 ? shownrow(static_cast<uint32_t>(n)) : nullptr;
    if (!row) return 0;
    const char* error = nullptr;
    const uint32_t id = row->id;
    if (id == 0) {
        error = checkparamvalue(id, text);
        if (!error) {
            // Stored at once: the editor's answer is what the file is written
            // from and what the next run uses.
            runsettings.nbrclusters = parsecount(text);
            // The user has mended the value the parameter file gave.
            if (paramfaultrow == id) {
                // paramfullcheck refuses to go on while this text is non-empty, so the text and
                // its row number are reset together once a valid count has been stored.
                paramfault.clear();
                paramfaultrow = kv_paramend;
            }
        }
    } else if (isyesnorow(id)) {
        // The test for empty text is needed because strchr also finds the terminating zero of
        // "YyNn", so an empty entry would otherwise pass as valid.
        if (!text[0] || !std::strchr("YyNn", text[0])) {
            error = paramrefusal("Must start with Y,y,N or n.");
        } else if (id == 8) {
            // The row asks whether to reject while the setting says whether to accept, hence the
            // swap: "Yes" stores 0.
            runsettings.acceptmissing = startsyes(text) ? 0 : 1;
        } else if (id == 1 || id == 3 || id == 9 || id == 16) {
            *yesnoflag(id) = startsyes(text) ? 1 : 0;
        }
        // Rows 4 to 7 follow the distance type and store nothing here.
    } else if (id == 2) {
        const int32_t t = lookup(distancenames, text);
        if (t < 0) {
            error = paramrefusal("Unknown distance measure '%s'.", text);
        } else {
            // Stored before setdisttype is called, because that method may itself overwrite
            // disttype when it falls back to Euclidean; a store after the call would undo that.
            runsettings.disttype = static_cast<uint8_t>(t);
            setdisttype(static_cast<uint32_t>(t));
        }
    } else if (id == 10) {
        const uint32_t v = parsecount(text);
        // With unchecked set, a small count such as 300 is stored as it is, whereas one above
        // kv_maxgenes is still cut by boundmaxprof.
        if (!unchecked && (v < minmaxprof || v > kv_maxgenes))
            error = paramrefusal("Must be between 500 and %u.", kv_maxgenes);
        else
            runsettings.maxprof = boundmaxprof(v);
    } else if (id == 11 || id == 12) {
        const float v = parsereal(text);
        // The two rows differ in their upper limit: 0.7 raises the question for row 11 but passes
        // silently for row 12.
        const float top = id == 11 ? 0.5f : 1.0f;
        // Written as a negated range test so that NaN, for which every comparison is false, counts
        // as out of bounds. The form v < 0 || v > top would let it through.
        if (!unchecked && !(v >= 0.0f && v <= top)) {
            // Being out of range is no refusal in itself: the value is stored if the user agrees
            // to proceed, and only a declined question sets the error.
            const bool go = id == 11 ? askyesno(-1, "Should be within [0.0,0.5]. Proceed anyway?")
                                     : askyesno(-1, "Should be within [0.0,1.0]. Proceed anyway?");
            if (!go) error = paramrefusal("Out of bounds.");
        }
        // The conditional yields the field itself rather than a copy, which requires mindiff and
        // maxsimil to keep the same type.
        if (!error) (id == 11 ? runsettings.mindiff : runsettings.maxsimil) = v;
    } else if (id == 13) {
        // Text without a number parses as 0 and is therefore refused by the minimum too.
        const uint32_t v = parsecount(text);
        if (v < 100)
            error = paramrefusal("Minimum is 100.");
        else
            runsettings.g2obuffsize = v;
    } else if (id == 14) {
        // In checked mode 0 is the only count that passes. Text such as "abc" or "-5" also parses
        // as 0 and is accepted as such.
        const uint32_t v = parsecount(text);
        if (!unchecked && v > 0)
            error = paramrefusal("Maximum is %u trials.", 0u);
        else
            runsettings.kmeantrials = v;
    } else if (id == 15) {
        if (std::strlen(text) > maxkmeanfile)
            error = paramrefusal("Length is limited to 255 chars.");
        else
            runsettings.kmeanfile = text;
    } else if (id == 17) {
        if (lookup(grpassignnames, text) < 0) error = paramrefusal("Unknown group assignment type '%s'.", text);
    }
    return reinterpret_cast<intptr_t>(error);
}

// Returns null when the text is acceptable, otherwise the refusal text; no setting is stored. Only
// rows 0 and 2 have a test here, and any other id passes.
const char* chipinstance::checkparamvalue(uint32_t id, const char* text) const {
    if (!text) text = "";
    if (id == 0) {
        // A count as the editor reads it; "nan", "-3" or "2147483648" are
        // no counts from 2 to 255.
        char* end = nullptr;
        errno = 0;
        const long long v = std::strtoll(text, &end, 10);
        // If no digits were read, end still points at the start of the text, which catches "nan".
        // A hugely negative number saturates at the lowest long long and so falls under the
        // minimum as well. Trailing characters are ignored: "7x" passes as 7.
        if (end == text || v < 2) return paramrefusal("Minimum is 2.");
        if (errno == ERANGE || v > static_cast<long long>(maxclusters))
            return paramrefusal("Maximum is %d.", static_cast<int>(maxclusters));
        return nullptr;
    }
    if (id == 2 && lookup(distancenames, text) < 0) return paramrefusal("Unknown distance measure '%s'.", text);
    return nullptr;
}

// Has no return value to report a bad text with, so it prints a message, keeps the old value or
// falls back, depending on the row. Rows 4 to 7 match no branch and are ignored, since
// setdisttype, reached through row 2, sets their flags.
void chipinstance::setparamvalue(uint32_t id, const char* text) {
    if (!text) text = "";
    if (id == 0) {
        const uint32_t v = parsecount(text);
        if (validclustercount(v))
            runsettings.nbrclusters = v;
        else
            txtprintf(0xFF, "Number of clusters '%s' is not between 2 and %u, %u kept.\n", text, maxclusters,
                      runsettings.nbrclusters);
    } else if (id == 8) {
        runsettings.acceptmissing = startsyes(text) ? 0 : 1;
    } else if (id == 1 || id == 3 || id == 9 || id == 16) {
        *yesnoflag(id) = startsyes(text) ? 1 : 0;
    } else if (id == 2) {
        int32_t t = lookup(distancenames, text);
        if (t < 0) {
            txtprintf(0xFF, "Unknown distance measure '%s'.\n", text);
            // An unknown name continues as type 0, Pearson, so the flags and the run code are
            // still set to a matching combination.
            t = 0;
        }
        runsettings.disttype = static_cast<uint8_t>(t);
        setdisttype(static_cast<uint32_t>(t));
    } else if (id == 10) {
        runsettings.maxprof = boundmaxprof(parsecount(text));
    } else if (id == 13) {
        // The minimum of 100 that the editor demands isn't applied here: "50" is stored as 50.
        runsettings.g2obuffsize = parsecount(text);
    } else if (id == 14) {
        runsettings.kmeantrials = parsecount(text);
    } else if (id == 11) {
        runsettings.mindiff = parsereal(text);
    } else if (id == 12) {
        runsettings.maxsimil = parsereal(text);
    } else if (id == 15) {
        // strnlen stops at 255, so a longer name is cut there without a message.
        runsettings.kmeanfile.assign(text, strnlen(text, maxkmeanfile));
    } else if (id == 17) {
        if (lookup(grpassignnames, text) < 0) txtprintf(0xFF, "Unknown group assignment type '%s'.\n", text);
    }
}

// Translates a distance type into the normalization flags, the arccosine mode and the run code. It
// replaces all of them at once, so nothing of the previous type survives. For a known type it
// leaves runsettings.disttype alone; both setters store that themselves.
void chipinstance::setdisttype(uint32_t t) {
    struct flags {
        uint8_t zeromean, unitnorm, euclid, arccos;
        const char* code;
    };
    // The first three entries follow the order of distancenames. The fourth has the same flags as
    // Pearson and differs only in its code; it has no name in that list, so lookup can't produce
    // it.
    static const flags table[] = {
        {1, 1, 0, 1, "Pa"},
        {0, 1, 0, 1, "Ca"},
        {0, 0, 1, 0, "E"},
        {1, 1, 0, 1, "2Pa"},
    };
    // Starts out as Euclidean so that an unknown type still leaves with a complete set of flags.
    flags f{0, 0, 1, 0, "E"};
    if (t < 4) {
        f = table[t];
    } else {
        showmsg(-1, "Unknown distance type %u,\nEuclidean assumed.", t);
        // The distance name must stay a valid index of the measure list.
        runsettings.disttype = 2;
    }
    runsettings.zeromean = f.zeromean;
    runsettings.unitnorm = f.unitnorm;
    runsettings.forceeuclid = f.euclid;
    arccosmode = f.arccos;
    std::snprintf(runcode, sizeof runcode, "%s", f.code);
}

// Returns null when the parameters may be used, otherwise the reason as text. When that reason is
// paramfault, the pointer refers to the string's own buffer and holds only until paramfault is
// changed or cleared.
const char* chipinstance::paramfullcheck(int32_t) {
    // A value of the parameter file the editor's checks refuse, not mended.
    if (!paramfault.empty()) return paramfault.c_str();
    // The user is asked only when the two counts differ, and a yes lets the run go on with both
    // counts unchanged.
    if (gslinkmode == 3 && curmatrix.nbrgsclasses != runsettings.nbrclusters) {
        if (!askyesno(-1,
                      "Requested number of clusters (%u) is\ndifferent in imported classification (%u).\nContinue "
                      "anyway?",
                      runsettings.nbrclusters, curmatrix.nbrgsclasses))
            return "Please adjust the number of clusters.";
    }
    if (randominstance && gmixasin) return "Can't normalize on Kv random data.";
    return nullptr;
}

void chipinstance::printparams() {
    if (classmarkermode) return;
    constexpr uint32_t label = 0x1FF0000;
    // Both colours are parameters because the lines below use them in opposite ways: the colour
    // for Yes in the logarithm line is the one for No in the normalization lines.
    auto yesno = [](uint8_t v, uint32_t yescolour, uint32_t nocolour) {
        if (v)
            txtprintf(yescolour, "Yes\n");
        else
            txtprintf(nocolour, "No\n");
    };
    txtprintf(label, "Log-transform data first          ");
    yesno(runsettings.logfirst, 0x100007F, 0x1007F00);
    txtprintf(label, "Distance Measure                  ");
    // Keeps the index inside the name list: a type outside the known count is printed as entry 2,
    // Euclidean, the same fallback that setdisttype uses.
    const uint32_t t = runsettings.disttype < kv_nbrdisttypes ? runsettings.disttype : 2;
    txtprintf(label, "%s\n", distancenames[t]);
    if (gmixcorrelated) {
        txtprintf(label, "Gaussian modeling                 ");
        txtprintf(0x100007F, "Correlated.\n");
    }
    txtprintf(label, "Zero Mean Normalization           ");
    yesno(runsettings.zeromean, 0x1007F00, 0x100007F);
    txtprintf(label, "Length 1  Normalization           ");
    yesno(runsettings.unitnorm, 0x1007F00, 0x100007F);
}
