/*
 * Keeps the program's settings in two text files made of named sections and keys. The table in
 * sections() pairs each plain key with a field and drives both preferencestext and readsections,
 * so a key added there is written and read alike; arrays and keys with extra rules are handled by
 * section name beside it. The constructor sets the defaults and lays the stored values over them,
 * and the destructor writes the fields back. The explorer's file has its own load and save, and
 * exploaded_ tells the destructor whether it was asked for. The kept curves live in memory only.
 */
#include "engine/app/zm_preferences.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/core/host_callbacks.h"
#include "engine/core/input_file.h"
#include "engine/core/kvstring.h"
#include "engine/core/messages.h"
#include "engine/core/replacing_file.h"
#include "engine/core/tagged_section_file.h"
#include "engine/core/user_paths.h"
#include "engine/data/chipinstance.h"

namespace {

constexpr uint32_t red = 0x000000FF;
constexpr const char* prefsname = "ZelmarinthPrefs.ini";
constexpr const char* expprefsname = "ZelmarinthExpPrefs.ini";

using P = ZMPreferences;
// A plain key of "ZelmarinthPrefs.ini" and the field it holds.  Bytes are
// written as signed 8-bit values, fractions with two decimals.
using fieldref = std::variant<int32_t P::*, uint8_t P::*, int8_t P::*, float P::*, std::string P::*>;
// The type held by the variant picks the format in writekey and the conversion in readkey, so a
// new kind of field has to be handled in both.
struct keyspec {
    const char* key;
    fieldref field;
};

// The plain keys of each section, in the order they are written.  Arrays
// and the keys with rules of their own ("shmruns", "proexppathname") are
// handled beside the table.
struct sectionspec {
    const char* name;
    std::vector<keyspec> keys;
};

// Sections with an empty key list have to stay in the table: preferencestext and readsections
// reach their arrays through the section's name. The table is built once, on the first call.
const std::vector<sectionspec>& sections() {
    static const std::vector<sectionspec> table{
        {"SaveFullHTML",
         {{"sfhtmlsizex", &P::sfhtmlsizex},
          {"sfhtmlsizey", &P::sfhtmlsizey},
          {"sfhtmlquality", &P::sfhtmlquality},
          {"sfhtmlincludepict", &P::sfhtmlincludepict},
          {"sfhtmlincludepictindex", &P::sfhtmlincludepictindex},
          {"sfhtmlinclude3dview", &P::sfhtmlinclude3dview},
          {"sfhtmlincludenotes", &P::sfhtmlincludenotes}}},
        {"LastUpdateCheck",
         {{"lastcheckday", &P::lastcheckday},
          {"lastcheckmon", &P::lastcheckmon},
          {"lastcheckyea", &P::lastcheckyea},
          {"vercheckperiod", &P::vercheckperiod}}},
        {"SaveHtml3D",
         {{"sh3dpagetitle", &P::sh3dpagetitle},
          {"sh3dapplettitle", &P::sh3dapplettitle},
          {"sh3ddatafilename", &P::sh3ddatafilename},
          {"sh3dappletsize", &P::sh3dappletsize},
          {"sh3dincludegeneID", &P::sh3dincludegeneID},
          {"sh3dincludeannot", &P::sh3dincludeannot},
          {"sh3dautorotate", &P::sh3dautorotate}}},
        {"ClassMarkingSaveDialog",
         {{"scmdcsvincludeused", &P::scmdcsvincludeused},
          {"scmdcsvincluderejected", &P::scmdcsvincluderejected},
          {"scmdcsvusenormalized", &P::scmdcsvusenormalized},
          {"scmdincludeaddmarkers", &P::scmdincludeaddmarkers}}},
        {"ClassMarkingPrefsSection",
         {{"cmprshowcmname", &P::cmprshowcmname},
          {"cmprshowcmdesc", &P::cmprshowcmdesc},
          {"cmprslidename", &P::cmprslidename},
          {"cmprslidedescr", &P::cmprslidedescr}}},
        {"ClusteringPrefsSection",
         {{"prclshow3dclustersize", &P::prclshow3dclustersize},
          {"prclshowcenters", &P::prclshowcenters},
          {"prclnbrofkmeans", &P::prclnbrofkmeans},
          {"prclhorzsep", &P::prclhorzsep},
          {"prclvertsep", &P::prclvertsep},
          {"prclnonoiseallowed", &P::prclnonoiseallowed}}},
        {"SaveHeatMapSection",
         {{"shmslidex", &P::shmslidex},
          {"shmslidey", &P::shmslidey},
          {"shmslidesep", &P::shmslidesep},
          {"shmslidename", &P::shmslidename},
          {"shmslidedescr", &P::shmslidedescr},
          {"smhslidelegend", &P::smhslidelegend},
          {"shmusegrid", &P::shmusegrid},
          {"shmshowoutliers", &P::shmshowoutliers},
          {"shmshowdescription", &P::shmshowdescription},
          {"shmshowname", &P::shmshowname},
          {"shmusecolscheme", &P::shmusecolscheme},
          {"shmshowcolschemelegend", &P::shmshowcolschemelegend}}},
        {"PaletteColor", {}},
        {"ClustersColor", {}},
        {"CC2CCB", {}},
        {"SaveClusterDialog",
         {{"scdusecomma", &P::scdusecomma},
          {"scdusetab", &P::scdusetab},
          {"scdunasscb", &P::scdunasscb},
          {"scdcbresults", &P::scdcbresults},
          {"scdcbraw", &P::scdcbraw},
          {"scdcbused", &P::scdcbused}}},
        {"ExperimentTree",
         {{"treeshowname", &P::treeshowname},
          {"treeshowclassname", &P::treeshowclassname},
          {"treeshowgrid", &P::treeshowgrid},
          {"treeshoworfname", &P::treeshoworfname},
          {"treeshoworfdesc", &P::treeshoworfdesc},
          {"treehorzbar1", &P::treehorzbar1},
          {"treehorzbar2", &P::treehorzbar2},
          {"treedistancemeasure", &P::treedistancemeasure}}},
        {"ChooseCMPublish", {{"ccmtreecb", &P::ccmtreecb}, {"ccmheatcb", &P::ccmheatcb}, {"ccmnamecb", &P::ccmnamecb}}},
        {"FishPreferences",
         {{"fishslideglobalangle", &P::fishslideglobalangle},
          {"fishslideglobdistance", &P::fishslideglobdistance},
          {"fishslidesizename", &P::fishslidesizename},
          {"fishslidesizeclass", &P::fishslidesizeclass},
          {"fishshownamecb", &P::fishshownamecb},
          {"fishshowclasscb", &P::fishshowclasscb}}},
        {"RawWinPrefs",
         {{"rawwincb1", &P::rawwincb1}, {"rawwincb2", &P::rawwincb2}, {"rawwincurvesheight", &P::rawwincurvesheight}}},
        {"ProfileInspPrefs",
         {{"profinuseorgdatacb", &P::profinuseorgdatacb},
          {"profinshowaveragecb", &P::profinshowaveragecb},
          {"profinshowkeepcb", &P::profinshowkeepcb},
          {"profinshowminmaxcb", &P::profinshowminmaxcb},
          {"profinshowprofilescb", &P::profinshowprofilescb}}},
        {"ProjectExplorer", {}},
        {"SaveInOrganismPrefs", {{"siosizex", &P::siosizex}, {"siosizey", &P::siosizey}}},
    };
    return table;
}

// A section item has no quoting: a tab, CR or LF inside a text becomes a blank.
std::string itemtext(const std::string& text) {
    // Otherwise a line break inside a title would cut the value at the next load, as valuetext
    // stops there.
    std::string out = text;
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return out;
}

// A value up to its line end.
std::string valuetext(const char* value) { return std::string(value, std::strcspn(value, "\r\n")); }

// A decimal integer prefix (leading blanks and a sign allowed; no digits: 0),
// kept to 32 bits as the field's width would keep it.
int32_t integervalue(const char* value) {
    // Goes through unsigned types to keep the low 32 bits: 4294967295, which writearray writes for
    // -1, comes back as -1. A number beyond 64 bits is clamped by strtoll first.
    const long long v = std::strtoll(value, nullptr, 10);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(v)));
}

void writekey(FILE* f, const ZMPreferences& p, const keyspec& k) {
    std::visit(
        [&](auto member) {
            using T = std::remove_cv_t<std::remove_reference_t<decltype(p.*member)>>;
            // A byte of 255 is written as -1, and the cast in readkey turns it back into 255. A
            // fraction loses what lies past two decimals: 0.336 is stored as 0.34.
            if constexpr (std::is_same_v<T, int32_t>)
                secwritekey(f, k.key, "%d", static_cast<int>(p.*member));
            else if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, int8_t>)
                secwritekey(f, k.key, "%d", static_cast<int>(static_cast<int8_t>(p.*member)));
            else if constexpr (std::is_same_v<T, float>)
                secwritekey(f, k.key, "%.2f", static_cast<double>(p.*member));
            else
                secwritekey(f, k.key, "%s", itemtext(p.*member).c_str());
        },
        k.field);
}

void readkey(ZMPreferences& p, const keyspec& k, const char* value) {
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(p.*member)>;
            // Text without a number gives 0, not the default. A byte field keeps the low 8 bits,
            // so 300 becomes 44. Ranges are checked later, in readsections, for the fields that
            // have them.
            if constexpr (std::is_same_v<T, std::string>)
                p.*member = valuetext(value);
            else if constexpr (std::is_same_v<T, float>)
                p.*member = static_cast<float>(std::strtod(value, nullptr));
            else
                p.*member = static_cast<T>(integervalue(value));
        },
        k.field);
}

template <typename T>
void writearray(FILE* f, const char* name, const T* values, int32_t n) {
    secwritearraybegin(f, name, n);
    for (int32_t i = 0; i < n; ++i) secwriteitemf(f, i, "%u", static_cast<unsigned>(values[i]));
    secwritearrayend(f, name);
}

// Reads up to `most` items of an array; a missing item keeps its slot.
// Returns whether the array was present.
template <typename T>
bool readarray(const char* name, const KvString& text, T* values, int32_t most) {
    const int32_t size = secgetarraysize(name, text);
    if (size < 0) return false;
    // A longer stored array is cut to `most`, so values is not overrun; a shorter one leaves the
    // remaining slots as they were.
    const int32_t n = std::min(size, most);
    for (int32_t i = 0; i < n; ++i)
        if (const char* item = secgetarrayitem(name, i, text, nullptr, nullptr, false))
            values[i] = static_cast<T>(integervalue(item));
    return true;
}

// False for a NaN as well, since comparisons with it fail, so a stored "nan" gets the caller's
// replacement value.
bool within(float v, float lo, float hi) { return v >= lo && v <= hi; }

std::string withslash(std::string folder) {
    // Stays empty when userconfigfolder gives nothing, which the constructor takes as the sign to
    // use no files.
    if (folder.empty()) folder = userconfigfolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Runs `write` on a stream in memory and returns what it wrote.
template <typename W>
std::string writtentext(W write) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buffer, &size);
    // Empty text stands for a failure here, and replacepreferences refuses to put it over a file.
    if (!f) return std::string();
    write(f);
    // The stream sets buffer and size when it is flushed or closed, so they are read only after
    // this; the memory then has to be freed here.
    std::fclose(f);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// Replaces a preferences file; a failure keeps the old file and says so.
bool replacepreferences(const std::string& path, const std::string& text) {
    // The result is an error flag: false once the file is replaced, true otherwise. An empty path
    // also gives true, but without a message, as no file is in use.
    if (path.empty()) return true;
    if (!text.empty() && replacefilecontent(path.c_str(), text.data(), text.size())) return false;
    txtprintf(red, "Could not write the preferences file %s; the file there is unchanged.\n", path.c_str());
    return true;
}

}  // namespace

ZMPreferences::ZMPreferences(const std::string& folder) {
    // Has to come before Load, which changes a field only for what the file holds: a missing
    // section or key keeps the value set here.
    setdefaults();
    // Without a settings folder (no home, or it cannot be made) nothing is
    // read or written: the defaults serve the run.
    const std::string dir = withslash(folder);
    if (!dir.empty()) {
        prefspath_ = dir + prefsname;
        expprefspath_ = dir + expprefsname;
    }
    Load();
}

ZMPreferences::~ZMPreferences() {
    Save();
    // The explorer's file is read only when the explorer asks: a run that
    // never did writes it only when it is not there yet.
    bool stored = false;
    // SaveExpPrefs writes the whole file from two fields, so saving them empty and unread would
    // wipe what is stored. With no path, stored stays false and the save below writes nothing.
    if (!exploaded_ && !expprefspath_.empty()) {
        if (FILE* f = openinputfile(expprefspath_.c_str())) {
            stored = true;
            std::fclose(f);
        }
    }
    if (exploaded_ || !stored || !proexppathname.empty() || !proexpselectedorganism.empty()) SaveExpPrefs();
}

// A field added to the table needs its default here as well, because readkey runs only for keys
// found in the file.
void ZMPreferences::setdefaults() {
    sfhtmlsizex = 800, sfhtmlsizey = 400, sfhtmlquality = 2;
    sfhtmlincludepict = sfhtmlincludepictindex = sfhtmlinclude3dview = sfhtmlincludenotes = 1;
    lastcheckmon = lastcheckday = lastcheckyea = 0;
    vercheckperiod = 0;
    sh3dpagetitle = "My page title";
    sh3dapplettitle = "My viewer title";
    sh3ddatafilename = "dataname";
    sh3dappletsize = 600;
    sh3dincludegeneID = 0, sh3dincludeannot = 0, sh3dautorotate = 1;
    siosizex = 600, siosizey = 300;
    proexppathname.clear();
    proexpselectedorganism.clear();
    cmprshowcmname = cmprshowcmdesc = 1;
    cmprslidename = 80, cmprslidedescr = 160;
    prclshow3dclustersize = prclshowcenters = 1;
    prclnbrofkmeans = 5;
    prclhorzsep = prclvertsep = 0.33f;
    prclnonoiseallowed = 0;
    shmslidex = shmslidey = 12, shmslidesep = 5, shmslidename = 80, shmslidedescr = 200, smhslidelegend = 200;
    shmusegrid = shmshowoutliers = shmshowdescription = shmshowname = 1;
    shmusecolscheme = 0, shmshowcolschemelegend = 1;
    shmruns = 0;
    static constexpr uint8_t clipboxes[11] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0};
    // The member's size sets the number of bytes copied, so the local array must be no shorter
    // than the member; the same holds for treeslider below.
    std::memcpy(cc2ccb, clipboxes, sizeof cc2ccb);
    scdusecomma = 0, scdusetab = scdunasscb = scdcbresults = scdcbraw = 1, scdcbused = 0;
    scmdcsvincludeused = scmdcsvincluderejected = 0, scmdcsvusenormalized = 1, scmdincludeaddmarkers = 0;
    ccmtreecb = ccmheatcb = ccmnamecb = 1;
    treeshowname = treeshowclassname = treeshowgrid = treeshoworfname = treeshoworfdesc = 1;
    static constexpr int32_t sliders[7] = {16, 16, 100, 100, 100, 100, 100};
    std::memcpy(treeslider, sliders, sizeof treeslider);
    treehorzbar1 = treehorzbar2 = 0.33f;
    treedistancemeasure = 1;
    fishslideglobalangle = 0, fishslideglobdistance = 200, fishslidesizename = fishslidesizeclass = 50;
    fishshownamecb = fishshowclasscb = 1;
    rawwincb1 = rawwincb2 = 1;
    rawwincurvesheight = 200;
    profinuseorgdatacb = 0, profinshowaveragecb = 1, profinshowkeepcb = 0, profinshowminmaxcb = 1;
    profinshowprofilescb = 1;
}

std::string preferencestext(const ZMPreferences& p) {
    return writtentext([&](FILE* f) {
        for (const sectionspec& s : sections()) {
            secwritebegin(f, s.name);
            for (const keyspec& k : s.keys) writekey(f, p, k);
            // With a string_view, == compares the characters; on s.name itself it would compare
            // pointers.
            const std::string_view name = s.name;
            // p is not changed, so two saves in one run write the same count: a loaded 7 gives 8
            // both times, and 9 comes only after another load. The sum is unsigned because
            // 2147483647 plus one would overflow an int.
            if (name == "SaveHeatMapSection") {
                // Counts the saves: the stored value plus one, read back as written.
                secwritekey(f, "shmruns", "%d", static_cast<int>(static_cast<uint32_t>(p.shmruns) + 1u));
            } else if (name == "PaletteColor") {
                // Written from heatpalette, not from palettecolor, where readsections puts the
                // stored colours. A loaded palette reaches the next save only if it has been
                // copied over by then; grpalette and clusterscolor are split in the same way.
                writearray(f, "PaletteColorArray", heatpalette, 15);
            } else if (name == "ClustersColor") {
                writearray(f, "ClustersColorArray", grpalette, 15);
            } else if (name == "CC2CCB") {
                writearray(f, "CC2CCBArray", p.cc2ccb, 11);
            } else if (name == "ExperimentTree") {
                writearray(f, "TreeSliderArray", p.treeslider, 7);
            } else if (name == "ProjectExplorer" && !p.proexppathname.empty()) {
                secwritekey(f, "proexppathname", "%s", itemtext(p.proexppathname).c_str());
            }
            secwriteend(f, s.name);
        }
    });
}

// Passes on the error flag of replacepreferences, so false means written here, while false from
// Load means that no file was read.
bool ZMPreferences::Save() { return replacepreferences(prefspath_, preferencestext(*this)); }

bool ZMPreferences::Load(bool force) {
    if (loaded && !force) return true;
    // Set before the file is opened, so a missing file is not tried again without force. A forced
    // load does not call setdefaults: fields whose keys are missing keep their present values,
    // apart from prclnonoiseallowed.
    loaded = true;
    FILE* f = prefspath_.empty() ? nullptr : openinputfile(prefspath_.c_str());
    if (!f) return false;
    readsections(f);
    std::fclose(f);
    return true;
}

void ZMPreferences::readsections(FILE* f) {
    KvString text;
    for (const sectionspec& s : sections()) {
        // A section that cannot be read leaves its fields alone, and the later ones are still
        // tried.
        if (secread(f, s.name, text, false, false) != 0) continue;
        for (const keyspec& k : s.keys)
            if (const char* value = secgetkey(k.key, text)) readkey(*this, k, value);
        const std::string_view name = s.name;
        if (name == "SaveHeatMapSection") {
            if (const char* value = secgetkey("shmruns", text)) shmruns = integervalue(value);
        } else if (name == "PaletteColor") {
            // The flag is set only when the array was there, so that stored colours can be told
            // from an untouched palettecolor.
            if (readarray("PaletteColorArray", text, palettecolor, 15)) palettecolorread = true;
        } else if (name == "ClustersColor") {
            if (readarray("ClustersColorArray", text, clusterscolor, 15)) clusterscolorread = true;
        } else if (name == "CC2CCB") {
            readarray("CC2CCBArray", text, cc2ccb, 11);
        } else if (name == "ClusteringPrefsSection") {
            // Checked once all keys of the section are in. A stored prclvertsep of 1.2 becomes
            // 0.5, while at startup a file without the key leaves the 0.33 of setdefaults.
            if (!within(prclhorzsep, 0.0f, 0.9f)) prclhorzsep = 0.33f;
            if (!within(prclvertsep, 0.0f, 0.9f)) prclvertsep = 0.5f;
            if (!secgetkey("prclnonoiseallowed", text)) prclnonoiseallowed = 0;
        } else if (name == "ExperimentTree") {
            if (treedistancemeasure < 0 || treedistancemeasure > 2) treedistancemeasure = 0;
            if (!within(treehorzbar1, 0.0f, 0.95f)) treehorzbar1 = 0.33f;
            if (!within(treehorzbar2, 0.0f, 0.95f)) treehorzbar2 = 0.33f;
            // Taken only with exactly 7 items; readarray alone would accept 5 and leave the last
            // two sliders as they were.
            if (secgetarraysize("TreeSliderArray", text) == 7) readarray("TreeSliderArray", text, treeslider, 7);
        } else if (name == "SaveInOrganismPrefs") {
            // Only the lower end is bounded: a stored 250 by 150 becomes 400 by 200.
            siosizex = std::max(siosizex, 400);
            siosizey = std::max(siosizey, 200);
        }
        // This file's "proexppathname" is written for the record only: the
        // explorer's own file is the one read.
    }
}

bool ZMPreferences::LoadExpPrefs() {
    // Set even when there is no file, so that the destructor then writes one from the current
    // fields.
    exploaded_ = true;
    FILE* f = expprefspath_.empty() ? nullptr : openinputfile(expprefspath_.c_str());
    if (!f) return false;
    KvString text;
    if (secread(f, "ProjectExplorer", text, false, false) == 0) {
        if (const char* value = secgetkey("proexppathname", text)) {
            // The folder part, cut after the last '/' (a stored '\' path is
            // mapped first); a value without one names no folder.
            std::string path = valuetext(value);
            std::replace(path.begin(), path.end(), '\\', '/');
            // "data\sets\a.txt" is "data/sets/a.txt" by now; its last slash is at 9, so the 10
            // characters "data/sets/" are kept. A value without a slash leaves the present folder
            // unchanged, and a folder over 1023 characters is cut.
            const size_t slash = path.rfind('/');
            if (slash != std::string::npos) proexppathname = path.substr(0, std::min<size_t>(slash + 1, 1023));
        }
        if (const char* value = secgetkey("proexpselectedorganism", text))
            proexpselectedorganism = valuetext(value).substr(0, 255);
    }
    std::fclose(f);
    return true;
}

bool ZMPreferences::SaveExpPrefs() {
    const std::string text = writtentext([&](FILE* f) {
        secwritebegin(f, "ProjectExplorer");
        // An empty field writes no key. LoadExpPrefs changes a field only for a key it finds, so
        // in a new run the field simply stays empty.
        if (!proexppathname.empty()) secwritekey(f, "proexppathname", "%s", itemtext(proexppathname).c_str());
        if (!proexpselectedorganism.empty())
            secwritekey(f, "proexpselectedorganism", "%s", itemtext(proexpselectedorganism).c_str());
        secwriteend(f, "ProjectExplorer");
    });
    return replacepreferences(expprefspath_, text);
}

void ZMPreferences::KeepCurves(const float* a1, const float* a2, const float* a3, const float* a4,
                               const float* a5, const float* a6, int32_t n, const char* label) {
    // Clears first, so the arrays passed in must not lie in kept itself. With n of 0 or less
    // nothing is held afterwards, not even the label.
    FreeKeptCurves();
    if (n <= 0) return;
    const float* arrays[6] = {a1, a2, a3, a4, a5, a6};
    // A null array leaves its slot empty although keptlength becomes n, so a reader has to test
    // the slot before indexing it.
    for (int i = 0; i < 6; ++i)
        if (arrays[i]) kept[i].assign(arrays[i], arrays[i] + n);
    keptlength = n;
    // haskeptlabel tells an empty label from none at all.
    if (label) {
        keptlabel = label;
        haskeptlabel = true;
    }
}

// Resets the length, label and flag together with the arrays, so that keptlength never counts
// values that are gone.
void ZMPreferences::FreeKeptCurves() {
    for (auto& a : kept) a.clear();
    keptlength = 0;
    keptlabel.clear();
    haskeptlabel = false;
}
