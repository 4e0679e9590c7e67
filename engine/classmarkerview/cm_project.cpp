// The class-marker project file ".zmp" (main_control.h).
//
// Sections in file order: ProjectNotes (when there are notes), FileParam,
// one "Tab%d" section per tab in use, the experiment-tree sections (when a
// tree exists) and RawData, which runs to the end of the file.  The dataset
// part is read back by the dataset reader before `LoadProject` reads the
// tab states.
//
// Reading is all or nothing: the whole file is read and checked into
// scratch records first (counts, indexes and lengths against the limits of
// a page), and only a file without fault is copied into the pages.  A fault
// gives one message, "Unable to open Project" with the path and the first
// fault found (section, key or item, why), and leaves every page as it was.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/classmarkerview/marker_tables.h"
#include "engine/clustering/project_reader.h"
#include "engine/clustering/project_writer.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/core/application.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/input_file.h"
#include "engine/core/messages.h"
#include "engine/core/replacing_file.h"
#include "engine/core/tagged_section_file.h"
#include "engine/core/text_cells.h"
#include "engine/core/timerclock.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/buttons.h"
#include "engine/stats/chipindi_hooks.h"

namespace {

// Saves the tabs of a class-marker control as a text project and restores them. Saving passes each
// page through writetab and the zmpout writer, which remembers a failure until SaveProject decides
// between commit and abandon. Loading runs in two stages: readfile and readtab parse and check the
// sections into a projectfile with one tabfile per tab, and applytab then copies those records
// into the pages and rebuilds what is derived from them. Writer and reader meet only through key
// and array names and the order of values in an item, so both sides must change together.
constexpr float kfileversion = 1.27f;
// Longest tab name that readfile accepts, in bytes: 254 pass, 255 are a fault.
constexpr size_t kmaxtitle = 254;
// Longest algversion text that readtab accepts, in bytes.
constexpr size_t kmaxalgversion = 511;

// ---- writing ---------------------------------------------------------------

// Writes lines and remembers the first failure.
class zmpout {
public:
    // The stream is borrowed and never closed here; SaveProject takes it from its replacingfile,
    // which has to outlive this object.
    explicit zmpout(FILE* f) : f_(f) {}
    bool ok() const { return ok_; }
    // The two overloads read their argument in opposite senses: an int32_t result is good when it
    // is 0, a bool when it is true. The argument's type alone picks the sense, so changing the
    // return type of a section writer would silently turn the test around.
    void check(int32_t r) { ok_ = ok_ && r == 0; }
    void check(bool good) { ok_ = ok_ && good; }
    void begin(const char* name) { check(secwritebegin(f_, name)); }
    void end(const char* name) { check(secwriteend(f_, name)); }
    // fputs reports failure as a negative number; the comparison makes a bool of it and so selects
    // the other overload of check.
    void blank() { check(std::fputs("\r\n", f_) >= 0); }
    // The format is printf-style, so callers pass each value in the type its conversion names: int
    // for %d, unsigned for %u, double for %f. Bytes and floats are cast at the call.
    template <typename... A>
    void key(const char* k, const char* fmt, A... a) {
        check(secwritekey(f_, k, fmt, a...));
    }
    void arraybegin(const char* name, int32_t n) { check(secwritearraybegin(f_, name, n)); }
    void arrayend(const char* name) { check(secwritearrayend(f_, name)); }
    void item(int32_t i, const std::string& v) { check(secwriteitem(f_, i, v.c_str())); }
    template <typename... A>
    void itemf(int32_t i, const char* fmt, A... a) {
        check(secwriteitemf(f_, i, fmt, a...));
    }
    // Gives the raw stream to the writers of the notes, the experiment tree and the raw data.
    // Their results come back through check, so that one flag covers the whole file.
    FILE* file() const { return f_; }

private:
    FILE* f_;
    // Can only go from true to false: check combines each result with the value already held, so a
    // later success does not hide an earlier failure.
    bool ok_ = true;
};

// Arrays are looked up by their full name, so the tab number is part of it: tab 2 and "marks" give
// "Tab2marks". readtab builds its names with the same function.
std::string arrayname(int32_t tab, const char* what) { return "Tab" + std::to_string(tab) + what; }

// Works for byte flags and 32-bit numbers alike, as each element is cast to int. The caller
// guarantees that n elements can be read from values; n = 0 writes an array without items.
template <typename T>
void intarray(zmpout& out, int32_t tab, const char* what, const T* values, int32_t n) {
    const std::string name = arrayname(tab, what);
    out.arraybegin(name.c_str(), n);
    for (int32_t i = 0; i < n; ++i) out.itemf(i, "%d", int(values[i]));
    out.arrayend(name.c_str());
}

// Six decimals are kept, so 0.12345678 is stored as 0.123457 and comes back slightly changed.
// Anything computed again from the values read can therefore differ a little from what was saved.
template <typename T>
void floatarray(zmpout& out, int32_t tab, const char* what, const T* values, int32_t n) {
    const std::string name = arrayname(tab, what);
    out.arraybegin(name.c_str(), n);
    for (int32_t i = 0; i < n; ++i) out.itemf(i, "%f", double(values[i]));
    out.arrayend(name.c_str());
}

// Writes page i as section "Tab<i>" from its live state. Failures are not tested line by line;
// they gather in out, and SaveProject looks at them before it starts the next tab. The control is
// needed for the page itself and for the instance's filter settings on the master page.
void writetab(zmpout& out, const KvMainControl& ctl, int32_t i) {
    const Display3& p = *ctl.page(i);
    const int32_t m = p.samplecount();
    const std::string section = "Tab" + std::to_string(i);
    out.begin(section.c_str());
    // The application object and its release name may both be null; the key is then written with
    // an empty value. It names the release that writes the file, not the algversion the page took
    // over from a project read earlier.
    const char* release = curapplication && curapplication->releasename() ? curapplication->releasename() : "";
    out.key("algversion", "%s", flatcell(release).c_str());
    out.key("maxvalidation", "%f", double(p.run.maxvalidation));
    out.key("validgenes", "%d", p.validgenes);
    out.key("minvalidation", "%.3f", double(p.run.minvalidation));
    out.key("avgvalidation", "%.3f", double(p.run.avgvalidation));
    out.key("maxnbrsubgroups", "%d", p.markers.maxnbrsubgroups);
    out.key("hasvalidationtag", "%d", int(p.run.hasvalidationtag));
    out.key("groupmagnifier", "%.2f", double(p.layout.groupmagnifier));
    out.key("curvemode", "%d", int(p.curvemode));
    out.key("tablemode", "%d", int(p.tablemode));
    out.key("cantrain", "%d", int(p.controls.cantrain));
    out.key("cancompute", "%d", int(p.controls.cancompute));
    out.key("iscomputed", "%d", int(p.iscomputed));
    out.key("dispmode", "%d", int(p.dispmode));
    out.key("curshownclagrp", "%d", p.input.curshownclagrp);
    out.key("curshownsubgroup", "%d", p.input.curshownsubgroup);
    out.key("maxminstate", "%d", int(p.layout.maxminstate));
    out.key("oldvertpos", "%d", p.layout.oldvertpos);
    // Not read back: applytab derives heatsizey from slidey, so the slider value is the one that
    // counts.
    out.key("heatsizey", "%d", p.layout.heatsizey);
    out.key("ID", "%d", p.ID);
    out.key("noflinklines", "%d", p.classes.noflinklines);
    // Drag state of the page: none while a project is saved.
    out.key("draglink", "%d", -1);
    // readtab asks for none of these fixed keys, so their values have no effect when the project
    // is opened here.
    out.key("selax", "%d", 0);
    out.key("droptarget", "%d", -1);
    out.key("popupparam0", "%d", 0);
    out.key("headh", "%d", p.layout.headh);
    out.key("vframepos0", "%d", p.layout.vframepos0);
    out.key("vframepos1", "%d", p.layout.vframepos1);
    out.key("nbrmarks", "%d", p.markers.nbrmarks);
    out.key("nbrclass", "%d", p.classes.nbrclass);
    out.key("selclass", "%d", p.classes.selclass);
    out.key("nofc2class", "%d", p.nofc2class);
    // The two sliders carry the cell sizes across a save. readtab accepts 1 to 50 for each, and
    // applytab sets cellsizex and heatsizey from them.
    out.key("slidex", "%f", double(p.controls.xslider->value));
    out.key("slidey", "%f", double(p.controls.yslider->value));
    out.key("nbrclassifs", "%d", p.markers.nbrclassifs);
    out.key("newmarkersok", "%d", int(p.markers.newmarkersok));
    out.key("tcTask", "%d", p.run.tcTask);
    out.key("quality", "%f", p.run.quality);
    out.key("allownegs", "%d", int(p.run.allownegs));
    out.key("allowmultis", "%d", int(p.run.allowmultis));
    out.key("usekNN", "%d", int(p.run.usekNN));
    out.key("stoprefineonok", "%d", int(p.run.stoprefineonok));
    out.key("didrefine", "%d", int(p.run.didrefine));
    // The master pane holds the instance's current filter settings, a
    // result tab those its run used.
    if (p.ID != 0) {
        // These eight keys have the same names in both branches, so readtab can read them without
        // knowing which kind of tab it has. Only their source differs.
        out.key("minmarks", "%u", unsigned(p.run.minmarks));
        out.key("maxmarks", "%u", unsigned(p.run.maxmarks));
        out.key("loghasbeenused", "%d", int(p.run.loghasbeenused));
        out.key("rejectNAData", "%d", int(p.run.rejectNAData));
        out.key("uppervalthres", "%f", double(p.run.uppervalthres));
        out.key("lowervalthres", "%f", double(p.run.lowervalthres));
        out.key("minabsolutevar", "%f", double(p.run.minabsolutevar));
        out.key("minrelativevar", "%f", double(p.run.minrelativevar));
    } else {
        // The conditional yields a temporary copy, which the reference keeps alive to the end of
        // the branch. Without an instance the default settings are written, because readtab treats
        // missing minmarks and maxmarks as a fault.
        const cmsettings& cmparams = ctl.instance ? ctl.instance->cmparams : cmsettings{};
        // The names differ between settings and file: markspercouple is stored as minmarks and
        // marksperclass as maxmarks. LoadProject applies the same pairing in reverse.
        out.key("minmarks", "%u", unsigned(cmparams.markspercouple));
        out.key("maxmarks", "%u", unsigned(cmparams.marksperclass));
        // The detour through int8_t writes a byte of 255 as -1, the value that readtab uses for
        // "not known".
        out.key("loghasbeenused", "%d", int(int8_t(cmparams.logtransform)));
        // The two flags are opposites: allownas 1 is stored as rejectNAData 0, and LoadProject
        // turns that 0 back into allownas 1.
        out.key("rejectNAData", "%d", cmparams.allownas ? 0 : 1);
        out.key("uppervalthres", "%f", double(cmparams.valceiling));
        out.key("lowervalthres", "%f", double(cmparams.valfloor));
        out.key("minabsolutevar", "%f", double(cmparams.valmindiff));
        out.key("minrelativevar", "%f", double(cmparams.valminratio));
    }
    out.key("dscreen", "%.3f", double(p.view3d.dscreen));
    out.key("teta1", "%.3f", double(p.view3d.teta1));
    out.key("teta2", "%.3f", double(p.view3d.teta2));
    out.key("teta3", "%.3f", double(p.view3d.teta3));
    out.key("normaxintensity", "%.3f", double(p.view3d.normaxintensity));
    out.key("norminintensity", "%.3f", double(p.view3d.norminintensity));
    out.key("norhomot", "%.3f", double(p.view3d.norhomot));
    out.key("norabsmaxintensity", "%.3f", double(p.view3d.norabsmaxintensity));
    out.key("selectx", "%d", p.view3d.selectx);
    out.key("selecty", "%d", p.view3d.selecty);
    out.key("selectz", "%d", p.view3d.selectz);
    out.key("showpcaaxiscb", "%d", int(p.controls.showpcaaxiscb->checked));
    out.key("showpointscb", "%d", int(p.controls.showpointscb->checked));
    out.key("showhullscb", "%d", int(p.controls.showhullscb->checked));
    out.key("showlegendcb", "%d", int(p.controls.showlegendcb->checked));
    out.key("showassigned", "%d", int(p.controls.showassigned->checked));
    out.key("showunusedcb", "%d", int(p.controls.showunusedcb->checked));

    // Written whether or not hasvalidationtag is set; readtab looks at the array only when that
    // key is not 0. Like the other arrays of length m it holds one item per sample.
    intarray(out, i, "validationtag", p.run.validationtag.data(), m);
    floatarray(out, i, "validationval", p.run.validationval.data(), m);
    intarray(out, i, "assignedclass", p.run.assignedclass.data(), m);
    intarray(out, i, "classes2c", p.classes.classes2c.data(), p.classes.nbrclass);
    floatarray(out, i, "clagrpmax", p.markers.clagrpmax.data(), std::min(p.markers.nbrclassifs, kv_maxpagesamples));
    {
        // flatcell turns tabs and line breaks into blanks, so that a class name cannot split its
        // item over several lines.
        const std::string name = arrayname(i, "classname");
        out.arraybegin(name.c_str(), p.classes.nbrclass);
        for (int32_t g = 0; g < p.classes.nbrclass; ++g) out.item(g, flatcell(p.classes.classname[size_t(g)]));
        out.arrayend(name.c_str());
    }
    intarray(out, i, "islinked", p.classes.islinked.data(), p.classes.nbrclass);
    intarray(out, i, "curstate", p.classes.curstate.data(), p.classes.nbrclass);
    intarray(out, i, "isused", p.classes.isused.data(), p.classes.nbrclass);
    {
        // The last item is the sample count.
        std::vector<int32_t> beg(p.classes.begclass.begin(), p.classes.begclass.begin() + p.classes.nbrclass + 1);
        // readtab refuses a tab unless these limits start at 0, rise, and end at the sample count.
        // With groups starting at samples 0, 4 and 7 out of 10, the array holds 0 4 7 10. The
        // change is made in a copy, as the page is const here.
        beg[size_t(p.classes.nbrclass)] = m;
        intarray(out, i, "begclass", beg.data(), p.classes.nbrclass + 1);
    }
    intarray(out, i, "ispersonvisible", p.ispersonvisible.data(), m);
    // A page without markers writes none of the next three arrays, and readtab does not ask for
    // them when nbrmarks is 0.
    if (!p.markers.marks.empty()) {
        std::string name = arrayname(i, "marks");
        out.arraybegin(name.c_str(), p.markers.nbrmarks);
        for (int32_t k = 0; k < p.markers.nbrmarks; ++k) {
            const markertype& mk = p.markers.marks[size_t(k)];
            // ReadMarkerLine depends on this order and on the single blanks between the values. A
            // line such as "17 2 -1 -1 -1 0.850000 1 0" is gene 17 with cls 2, three unused class
            // numbers, score 0.85, couple 1 and negative 0.
            out.itemf(k, "%d %d %d %d %d %f %d %d", int(mk.gene), mk.cls, mk.cls2, mk.cls3, mk.cls4, mk.score,
                      int(mk.couple), int(mk.negative));
        }
        out.arrayend(name.c_str());
        name = arrayname(i, "marksdata");
        out.arraybegin(name.c_str(), p.markers.nbrmarks);
        std::string line;
        char number[64];
        for (int32_t k = 0; k < p.markers.nbrmarks; ++k) {
            line.clear();
            // The value of a sample is looked for in two places: first in the marker's own row,
            // then, where that row is absent or too short, in the gene's markerview. If neither
            // has one, the sample counts as missing and is written as N.
            const std::vector<float>* row =
                size_t(k) < p.markers.marksdata.size() ? &p.markers.marksdata[size_t(k)] : nullptr;
            const uint32_t gene = p.markers.marks[size_t(k)].gene;
            const objdatatype* o = gene < curmatrix.objdata.size() ? curmatrix.objdata[gene] : nullptr;
            for (int32_t s = 0; s < m; ++s) {
                const float fromgene = o && o->markerview ? o->markerview[s] : kv_missing;
                const float v = row && size_t(s) < row->size() ? (*row)[size_t(s)] : fromgene;
                if (ismissing(v)) line += "N ";
                else {
                    // Five decimals are kept. Even the largest float fits: 39 digits, sign, point,
                    // five decimals and the blank make 47 characters, and the buffer holds 64.
                    std::snprintf(number, sizeof number, "%.5f ", double(v));
                    line += number;
                }
            }
            out.item(k, line);
        }
        out.arrayend(name.c_str());
        name = arrayname(i, "tabattribname");
        // One item is written per sample, empty where no name is held, because readtab discards
        // all the names of a tab as soon as one item is missing.
        out.arraybegin(name.c_str(), m);
        for (int32_t s = 0; s < m; ++s)
            out.item(s, flatcell(size_t(s) < p.tabattribname.size() ? p.tabattribname[size_t(s)] : std::string()));
        out.arrayend(name.c_str());
    }
    {
        // Declared with the block count; each block's line is followed by
        // the lines of its sub-blocks under one running number.
        const std::string name = arrayname(i, "clagrp");
        out.arraybegin(name.c_str(), p.markers.nbrclassifs);
        int32_t n = 0;
        for (const cmclassblock& b : p.markers.clagrp) {
            // The third number tells the reader how many sub-block lines follow. Two blocks, the
            // first with two sub-blocks and the second with one, give items 0 to 4: block, sub,
            // sub, block, sub, in an array declared with size 2.
            out.itemf(n++, "%d %d %d", b.first, b.last, int32_t(b.subs.size()));
            for (const cmsubblock& sb : b.subs) out.itemf(n++, "%d %d", sb.first, sb.last);
        }
        out.arrayend(name.c_str());
    }
    out.end(section.c_str());
    out.blank();
}

// ---- reading ---------------------------------------------------------------

// One tab as the file holds it.
struct tabfile {
    // Without the key the page keeps the algversion it already has, instead of taking an empty
    // one.
    bool hasalgversion = false;
    std::string algversion;
    // Stays -1 when the key is missing, and applytab copies it to the page in either case. For the
    // master page LoadProject counts the valid genes afterwards.
    int32_t validgenes = -1;
    float maxvalidation = 0, slidex = 0, slidey = 0;
    // The validation summary the tab shows; a file without them keeps 0.
    float minvalidation = 0, avgvalidation = 0;
    // The group fields are gathered in the form that the page's classes.restore takes, so they
    // reach the page in a single call.
    cmsavedgroups groups;
    int32_t curvemode = 0, tablemode = 0, cancompute = 0, cantrain = 0, curshownclagrp = 0, curshownsubgroup = 0,
            tcTask = 0, vframepos0 = 0, vframepos1 = 0, maxminstate = 0, dispmode = 0, oldvertpos = 0, iscomputed = 0,
            maxnbrsubgroups = 0, allownegs = 0;
    double quality = 0;
    uint32_t minmarks = 0, maxmarks = 0;
    // Tells an absent usekNN from a stored 0; when it is false, applytab leaves the page's own
    // setting alone. hasassigned and hasunused below do the same for their check boxes.
    bool hasknn = false;
    int32_t usekNN = 0, allowmultis = 0, stoprefineonok = 0, didrefine = 0;
    // Signed, so that -1 can stand for "not known" beside the ordinary 0 and 1.
    int8_t loghasbeenused = 0, rejectNAData = 0;
    float upper = 0, lower = 0, minabs = 0, minrel = 0;
    float dscreen = 0, teta1 = 0, teta2 = 0, teta3 = 0, normax = 0, normin = 0, norhomot = 0, norabsmax = 0;
    int32_t selectx = 0, selecty = 0, selectz = 0;
    int32_t showpca = 0, showpoints = 0, showhulls = 0, showlegend = 0;
    bool hasassigned = false, hasunused = false;
    int32_t showassigned = 0, showunused = 0;
    int32_t hasvalidationtag = 0;
    std::vector<int32_t> validationtag, ispersonvisible, assignedclass;
    std::vector<float> validationval, clagrpmax;
    int32_t nbrclassifs = 0;
    std::vector<cmclassblock> clagrp;
    int32_t nbrmarks = 0;
    std::vector<markertype> marks;
    std::vector<std::vector<float>> marksdata;  // empty: from the genes
    std::vector<std::string> tabattribname;     // empty: the experiment names
};

// Holds all that is taken from the sections FileParam and "Tab<i>" before a page is touched. Once
// readfile has returned, titles and tabs both have curnbroftab entries, and entry i of each
// belongs to page i.
struct projectfile {
    int32_t computecounter = 0, curnbroftab = 0, seltab = 0, selectedcol = 0;
    float grminval = 0, grmaxval = 0;
    bool hasfileversion = false, haspersonalversion = false;
    float fileversion = 0, personalversion = 0;
    std::vector<std::string> titles;
    std::vector<tabfile> tabs;
};

// A fault in the file: reading stops, nothing is applied.  `reason` names
// the place and the fault ("Tab1: marker 0 (gene) is out of range"), so that
// the one message of the refusal says why.
struct zmpfault {
    std::string reason;
};

// Ends the reading from any depth. insection adds the section's name on the way up and LoadProject
// catches the fault, so the functions between them return no error codes.
[[noreturn]] void fault(std::string reason) { throw zmpfault{std::move(reason)}; }

// `what` names the key or item checked.
void require(bool condition, const char* what) {
    if (!condition) fault(std::string(what) + " is out of range");
}

// Where long has 64 bits, a text such as 3000000000 would otherwise wrap to a negative number.
// Where it has 32 bits, strtol already stops at the limits and this test cannot fail.
int32_t fitint32(long v, const char* what) {
    if (v < INT32_MIN || v > INT32_MAX) fault(std::string(what) + " is out of range");
    return static_cast<int32_t>(v);
}

class sectionreader {
public:
    // Keeps a reference to the text, so the KvString has to outlive the reader; both callers
    // declare it just before, in the same scope. The arrays are indexed once here for all item
    // look-ups that follow.
    sectionreader(const KvString& text) : text_(text) { secindexarrays(index_, text_); }
    bool has(const char* key) const { return secgetkey(key, text_) != nullptr; }
    // A missing key is a fault raised by value(), while a key whose text does not start with a
    // number reads as 0. The result is a full long, for callers that narrow it themselves.
    long integer(const char* key) const { return std::strtol(value(key), nullptr, 10); }
    // A value held in 32 bits: one beyond them is a fault, not wrapped.
    int32_t int32(const char* key) const { return fitint32(integer(key), key); }
    // strtod also accepts "nan" and "inf", which is why readtab puts the view's numbers through
    // inrange or isfinite before they are used.
    double real(const char* key) const { return std::strtod(value(key), nullptr); }
    // The value up to its line end.
    std::string line(const char* key) const {
        // value() points into the text of the whole section, so the copy has to stop at the first
        // CR or LF, or at the end of the text.
        const char* v = value(key);
        return std::string(v, std::strcspn(v, "\r\n"));
    }
    const char* item(const std::string& array, int32_t i) {
        // The cache holds the state of one array only and is emptied when another name comes.
        // Reading an array from start to end before turning to the next keeps it useful; switching
        // between two arrays would reset it at every call.
        if (cache_.name != array) cache_ = {};
        return secgetarrayitem(array.c_str(), i, text_, &index_, &cache_, false);
    }
    // An item that must be there.
    const char* needitem(const std::string& array, int32_t i) {
        const char* v = item(array, i);
        if (!v) missingitem(array, i);
        return v;
    }
    // An item found by its number alone, whatever the declared size (the
    // class-block array holds more items than it declares).
    const char* looseitem(const std::string& array, int32_t i) {
        const char* v = secgetarrayitem(array.c_str(), i, text_, &index_, nullptr, false);
        if (!v) missingitem(array, i);
        return v;
    }
    std::vector<int32_t> ints(const std::string& array, int32_t n) {
        // A negative count would turn into a huge size_t; it is raised to 0 here, and the loop
        // then runs no times.
        std::vector<int32_t> r(size_t(std::max(n, 0)));
        for (int32_t i = 0; i < n; ++i) r[size_t(i)] = fitint32(std::strtol(needitem(array, i), nullptr, 10), array.c_str());
        return r;
    }
    std::vector<float> floats(const std::string& array, int32_t n) {
        std::vector<float> r(size_t(std::max(n, 0)));
        for (int32_t i = 0; i < n; ++i) r[size_t(i)] = float(std::strtod(needitem(array, i), nullptr));
        return r;
    }

private:
    // Here a missing key becomes a fault. An optional key has to be asked for with has() before
    // its value is fetched.
    const char* value(const char* key) const {
        const char* v = secgetkey(key, text_);
        if (!v) fault(std::string("the key ") + key + " is missing");
        return v;
    }
    [[noreturn]] static void missingitem(const std::string& array, int32_t i) {
        fault("item " + std::to_string(i) + " of the array " + array + " is missing");
    }

    const KvString& text_;
    secindextype index_;
    seccachetype cache_;
};

// Runs `body`, naming the section in the reason of a fault it finds.
template <typename F>
void insection(const std::string& name, F body) {
    // The fault is caught by reference and passed on with a bare throw, so the longer reason
    // travels with it: "nbrclass is out of range" leaves as "Tab2: nbrclass is out of range".
    try {
        body();
    } catch (zmpfault& e) {
        e.reason = name + ": " + e.reason;
        throw;
    }
}

// How far from the pane's top a frame row or the remembered splitter row may
// lie, either way: far beyond any screen, far below where adding the pane's
// margins could overflow.
constexpr int32_t kmaxviewrow = 1 << 16;

// True for a number from lo to hi (NaN is none).
bool inrange(double v, double lo, double hi) { return v >= lo && v <= hi; }

// Fills tab from section "Tab<t>" or throws a zmpfault; it never touches a page. samples and genes
// are the sizes of the loaded dataset, which the arrays and marker genes must fit. The order of
// the checks matters: a count is tested before it sizes an array or limits a later value. t names
// the section and its arrays, id serves the warnings and tells the master (0) from a result tab;
// readfile passes the same number for both.
void readtab(FILE* f, int32_t t, tabfile& tab, int32_t id, int32_t samples, int32_t genes) {
    KvString text;
    const std::string section = "Tab" + std::to_string(t);
    if (secread(f, section.c_str(), text, false, false) != 0) fault("the section is missing or not closed");
    sectionreader r(text);
    // a., b.
    if (r.has("algversion")) {
        tab.hasalgversion = true;
        tab.algversion = r.line("algversion");
        require(tab.algversion.size() <= kmaxalgversion, "algversion is too long");
    }
    if (r.has("validgenes")) tab.validgenes = r.int32("validgenes");
    else txtprintf(0, "*** Warning : validgenes not accessible Tab %d\n", t);
    // c.
    tab.maxvalidation = float(r.real("maxvalidation"));
    if (r.has("minvalidation")) tab.minvalidation = float(r.real("minvalidation"));
    if (r.has("avgvalidation")) tab.avgvalidation = float(r.real("avgvalidation"));
    tab.slidex = float(r.real("slidex"));
    tab.slidey = float(r.real("slidey"));
    tab.groups.nbrclass = r.int32("nbrclass");
    tab.curvemode = r.int32("curvemode");
    tab.tablemode = r.int32("tablemode");
    tab.cancompute = r.int32("cancompute");
    tab.cantrain = r.int32("cantrain");
    tab.curshownclagrp = r.int32("curshownclagrp");
    tab.curshownsubgroup = r.int32("curshownsubgroup");
    tab.tcTask = r.int32("tcTask");
    tab.groups.selclass = r.int32("selclass");
    tab.groups.noflinklines = r.int32("noflinklines");
    tab.vframepos0 = r.int32("vframepos0");
    tab.vframepos1 = r.int32("vframepos1");
    tab.maxminstate = r.int32("maxminstate");
    tab.dispmode = r.int32("dispmode");
    tab.oldvertpos = r.int32("oldvertpos");
    tab.iscomputed = r.int32("iscomputed");
    tab.quality = r.real("quality");
    // Written as unsigned, so int32() would refuse the values above 2147483647 that a uint32_t can
    // hold.
    tab.minmarks = uint32_t(r.integer("minmarks"));
    tab.maxmarks = uint32_t(r.integer("maxmarks"));
    tab.maxnbrsubgroups = r.int32("maxnbrsubgroups");
    tab.allownegs = r.int32("allownegs");
    // Has to come before the group arrays are read, since nbrclass gives their length. A tab has
    // at least one group; selclass may be -1 besides a valid group number.
    require(tab.groups.nbrclass >= 1 && tab.groups.nbrclass <= kv_maxpagegroups, "nbrclass");
    require(tab.groups.selclass >= -1 && tab.groups.selclass < tab.groups.nbrclass, "selclass");
    // The view's own ranges: the cell sliders run 1 .. 50 pixels, the frame
    // rows and the remembered splitter row lie within kmaxviewrow of the
    // pane's top (a window smaller than its panes puts the splitter above
    // it), the curve and max/min states are the view's few modes.
    require(inrange(tab.slidex, 1.0, 50.0), "slidex");
    require(inrange(tab.slidey, 1.0, 50.0), "slidey");
    require(std::isfinite(tab.maxvalidation), "maxvalidation");
    // The key travels with its value so that the message can name it. A row of 65536 or -65536
    // passes, 65537 is a fault.
    for (const auto& [key, row] : {std::pair<const char*, int32_t>{"vframepos0", tab.vframepos0},
                                   {"vframepos1", tab.vframepos1}, {"oldvertpos", tab.oldvertpos}})
        require(row >= -kmaxviewrow && row <= kmaxviewrow, key);
    require(tab.maxminstate >= 0 && tab.maxminstate <= 2, "maxminstate");
    require(tab.curvemode >= 0 && tab.curvemode <= 1, "curvemode");
    require(tab.dispmode >= 0 && tab.dispmode <= 4, "dispmode");
    require(tab.tablemode >= 0 && tab.tablemode <= 2, "tablemode");
    // Besides being stored, this number limits the sub-block count of each class block further
    // down, so it has to be sound by then.
    require(tab.maxnbrsubgroups >= 0 && tab.maxnbrsubgroups < kv_maxpagesamples, "maxnbrsubgroups");
    require(tab.groups.noflinklines >= 0 && tab.groups.noflinklines <= kv_maxpagegroups, "noflinklines");
    // d., e.
    tab.hasknn = r.has("usekNN");
    if (tab.hasknn) tab.usekNN = r.int32("usekNN");
    else txtprintf(0, "*** Warning : Missing use KNN value for tab %d\n", id);
    tab.allowmultis = r.int32("allowmultis");
    tab.stoprefineonok = r.int32("stoprefineonok");
    tab.didrefine = r.int32("didrefine");
    // f., g.  Signed bytes: 255 reads back as -1, "not known".
    if (r.has("loghasbeenused")) {
        // Once this key is present the four limits must be there too, and a missing one is a
        // fault. Only rejectNAData may be absent; it then stays 0 with a warning.
        tab.loghasbeenused = int8_t(r.integer("loghasbeenused"));
        if (r.has("rejectNAData")) tab.rejectNAData = int8_t(r.integer("rejectNAData"));
        else if (id) txtprintf(0, "Warning : Misssing rejectNA for slave %d\n", id);
        else txtprintf(0, "Warning : Misssing rejectNA for master\n");
        tab.upper = float(r.real("uppervalthres"));
        tab.lower = float(r.real("lowervalthres"));
        tab.minabs = float(r.real("minabsolutevar"));
        tab.minrel = float(r.real("minrelativevar"));
    } else if (id) {
        // A result tab only reports the settings of its run, so settings that are not in the file
        // are marked as missing (limits) and -1 (flags) instead of being given plausible numbers.
        tab.upper = tab.lower = tab.minabs = tab.minrel = kv_missing;
        tab.rejectNAData = tab.loghasbeenused = -1;
        txtprintf(0, "*** Warning : Additional Run Parameters not accessible for tab %d\n", id);
    } else {
        // The master's values become the instance's filter settings in LoadProject, so they must
        // be usable numbers: limits of -16000 and 16000, no least variation, no logarithm, and
        // missing values allowed, because rejectNAData 0 gives allownas 1.
        tab.upper = 16000, tab.lower = -16000, tab.minabs = 0, tab.minrel = 0;
        tab.rejectNAData = tab.loghasbeenused = 0;
        txtprintf(0, "*** Warning : Master Filter Parameters not accessible\n");
    }
    // h., i.
    tab.dscreen = float(r.real("dscreen"));
    tab.teta1 = float(r.real("teta1"));
    tab.teta2 = float(r.real("teta2"));
    tab.teta3 = float(r.real("teta3"));
    tab.normax = float(r.real("normaxintensity"));
    tab.normin = float(r.real("norminintensity"));
    tab.norhomot = float(r.real("norhomot"));
    tab.norabsmax = float(r.real("norabsmaxintensity"));
    // The zoom slider runs 120 .. 3600; angles and intensities are finite.
    require(inrange(tab.dscreen, 120.0, 3600.0), "dscreen");
    for (const auto& [key, v] : {std::pair<const char*, float>{"teta1", tab.teta1}, {"teta2", tab.teta2},
                                 {"teta3", tab.teta3}, {"normaxintensity", tab.normax},
                                 {"norminintensity", tab.normin}, {"norhomot", tab.norhomot},
                                 {"norabsmaxintensity", tab.norabsmax}})
        require(std::isfinite(v), key);
    tab.selectx = r.int32("selectx");
    tab.selecty = r.int32("selecty");
    tab.selectz = r.int32("selectz");
    tab.showpca = r.int32("showpcaaxiscb");
    tab.showpoints = r.int32("showpointscb");
    tab.showhulls = r.int32("showhullscb");
    tab.showlegend = r.int32("showlegendcb");
    tab.hasassigned = r.has("showassigned");
    if (tab.hasassigned) tab.showassigned = r.int32("showassigned");
    else txtprintf(0, "*** Warning : missing assigned check value\n");
    tab.hasunused = r.has("showunusedcb");
    if (tab.hasunused) tab.showunused = r.int32("showunusedcb");
    else txtprintf(0, "*** Warning : missing show unused check value Tab %d\n", id);
    // k., l.
    tab.hasvalidationtag = r.int32("hasvalidationtag");
    // With the flag at 0 the vector stays empty and applytab leaves the page's tags as they are.
    if (tab.hasvalidationtag) tab.validationtag = r.ints(arrayname(t, "validationtag"), samples);
    // There is one limit more than there are groups: group g covers the samples from begclass[g]
    // up to, but not including, begclass[g + 1].
    tab.groups.begclass = r.ints(arrayname(t, "begclass"), tab.groups.nbrclass + 1);
    require(tab.groups.begclass[0] == 0 && tab.groups.begclass[size_t(tab.groups.nbrclass)] == samples,
            "begclass");
    // Strictly rising limits rule out empty groups. Together with the fixed ends they keep each
    // limit within the samples, which applytab relies on when it walks the groups. For 10 samples
    // 0 4 7 10 passes, while 0 4 4 10 is a fault.
    for (int32_t g = 0; g < tab.groups.nbrclass; ++g)
        require(tab.groups.begclass[size_t(g)] < tab.groups.begclass[size_t(g) + 1], "begclass");
    tab.groups.islinked = r.ints(arrayname(t, "islinked"), tab.groups.nbrclass);
    tab.groups.curstate = r.ints(arrayname(t, "curstate"), tab.groups.nbrclass);
    tab.groups.isused = r.ints(arrayname(t, "isused"), tab.groups.nbrclass);
    tab.ispersonvisible = r.ints(arrayname(t, "ispersonvisible"), samples);
    tab.validationval = r.floats(arrayname(t, "validationval"), samples);
    tab.assignedclass = r.ints(arrayname(t, "assignedclass"), samples);
    for (int32_t g = 0; g < tab.groups.nbrclass; ++g) {
        tab.groups.classname.emplace_back(r.needitem(arrayname(t, "classname"), g));
    }
    // m.
    tab.nbrclassifs = r.int32("nbrclassifs");
    require(tab.nbrclassifs >= 0 && tab.nbrclassifs <= kv_maxpagegroups, "nbrclassifs");
    tab.nbrmarks = r.int32("nbrmarks");
    require(tab.nbrmarks >= 0, "nbrmarks");
    {
        const std::string name = arrayname(t, "clagrp");
        // Counts block and sub-block lines together, as writetab numbers them. It therefore runs
        // past the declared size, and the items are fetched with looseitem.
        int32_t n = 0;
        for (int32_t b = 0; b < tab.nbrclassifs; ++b) {
            const char* v = r.looseitem(name, n++);
            int32_t head[3] = {0, 0, 0};
            require(std::sscanf(v, "%d %d %d", &head[0], &head[1], &head[2]) == 3, "clagrp");
            // The count decides how many lines are taken as sub-blocks, so it is tested before the
            // loop. With maxnbrsubgroups 3 a count of 4 passes and 5 is a fault; 0 is allowed.
            require(head[2] >= 0 && head[2] <= tab.maxnbrsubgroups + 1, "clagrp");
            cmclassblock blk{head[0], head[1], {}, 0};
            for (int32_t k = 0; k < head[2]; ++k) {
                const char* sv = r.looseitem(name, n++);
                int32_t sub[2] = {0, 0};
                require(std::sscanf(sv, "%d %d", &sub[0], &sub[1]) == 2, "clagrp");
                // Separators are not in the file: each sub-block starts with -1 and 0, and
                // applytab calls FindSeparatorMarkers once the markers are in place.
                blk.subs.push_back(cmsubblock{sub[0], sub[1], -1, 0});
            }
            tab.clagrp.push_back(blk);
        }
        // Blocks index the marker list, so each must lie within 0 to nbrmarks - 1 and each
        // sub-block within its block. With 20 markers a block "5 19" passes and "5 20" is a fault;
        // with no markers no block can pass.
        for (const cmclassblock& b : tab.clagrp) {
            require(0 <= b.first && b.first <= b.last && b.last < tab.nbrmarks, "clagrp");
            for (const cmsubblock& sb : b.subs)
                require(b.first <= sb.first && sb.first <= sb.last && sb.last <= b.last, "clagrp");
        }
    }
    // n.
    tab.groups.classes2c = r.ints(arrayname(t, "classes2c"), tab.groups.nbrclass);
    for (int32_t c : tab.groups.classes2c) require(c >= -1 && c < kv_maxpagegroups, "classes2c");
    tab.clagrpmax = r.floats(arrayname(t, "clagrpmax"), tab.nbrclassifs);
    // o.
    if (tab.nbrmarks) {
        for (int32_t k = 0; k < tab.nbrmarks; ++k) {
            const char* v = r.needitem(arrayname(t, "marks"), k);
            markertype mk;
            // The result, which tells whether the line ended early, is not used here; the gene and
            // class numbers are judged by the test that follows.
            KvMainControl::ReadMarkerLine(mk, v);
            // A negative gene number arrives as 4294967295, since the field is unsigned, so this
            // single comparison refuses both ends.
            bool sound = mk.gene < uint32_t(genes);
            for (int32_t c : {mk.cls, mk.cls2, mk.cls3, mk.cls4}) sound = sound && c >= -1 && c < kv_maxpagegroups;
            if (!sound)
                fault("item " + std::to_string(k) + " of the array " + arrayname(t, "marks") +
                      " names a gene or class out of range");
            tab.marks.push_back(std::move(mk));
        }
        for (int32_t k = 0; k < tab.nbrmarks; ++k) {
            const char* v = r.item(arrayname(t, "marksdata"), k);
            // The rows are taken all or none: at the first missing item those already read are
            // dropped, and applytab then fills every row from the genes. An incomplete array is
            // thus no fault.
            if (!v) {
                txtprintf(0, "*** Warning : Old File Version for Tab %d will be fixed on next save\n", id);
                tab.marksdata.clear();
                break;
            }
            // The row starts out as missing values, so a sample for which the list gives no number
            // is not left at 0.
            std::vector<float> row(size_t(samples), kv_missing);
            if (samples > 0) parsefloatlist(v, row.data(), samples);
            tab.marksdata.push_back(std::move(row));
        }
        for (int32_t s = 0; s < samples; ++s) {
            const char* v = r.item(arrayname(t, "tabattribname"), s);
            // The names follow the same rule as the rows: one missing item drops them all, and
            // applytab falls back on the experiment names.
            if (!v) {
                txtprintf(0, "*** Warning : Old File Version for Tab %d [2] will be fixed on next save\n", id);
                tab.tabattribname.clear();
                break;
            }
            tab.tabattribname.emplace_back(v);
        }
    }
    // Axes: a marker index, or a component number (at most one per marker).
    const int32_t axes = std::max(tab.nbrmarks, 3);
    // Tested last because the limit depends on nbrmarks. A tab with no markers or only one still
    // accepts 0, 1 and 2; with 40 markers the highest value is 39.
    for (const auto& [key, a] : {std::pair<const char*, int32_t>{"selectx", tab.selectx},
                                 {"selecty", tab.selecty}, {"selectz", tab.selectz}})
        require(a >= 0 && a < axes, key);
}

// Reads FileParam first, since it gives the number of tab sections to expect, then the tabs in
// order. A fault leaves pf partly filled, and the caller must then discard it.
void readfile(FILE* f, projectfile& pf, int32_t samples, int32_t genes) {
    insection("FileParam", [&] {
        KvString text;
        if (secread(f, "FileParam", text, false, false) != 0) fault("the section is missing or not closed");
        txtprintf(0, "\n");
        sectionreader r(text);
        pf.hasfileversion = r.has("fileversion");
        if (pf.hasfileversion) {
            pf.fileversion = float(r.real("fileversion"));
            txtprintf(0x1FF0000, "File version %.2f\n", double(pf.fileversion));
        } else {
            txtprintf(0, "*** Warning : File version not accessible\n");
        }
        pf.computecounter = r.int32("computecounter");
        pf.curnbroftab = r.int32("curnbroftab");
        pf.seltab = r.int32("seltab");
        pf.grminval = float(r.real("grminval"));
        pf.grmaxval = float(r.real("grmaxval"));
        pf.selectedcol = r.int32("selectedcol");
        // LoadProject uses this count to index pages, so the number of pages is its upper limit.
        // At least one tab is needed because tab 0 supplies the master settings.
        require(pf.curnbroftab >= 1 && pf.curnbroftab <= KvMainControl::pagecount, "curnbroftab");
        require(pf.seltab >= 0 && pf.seltab < pf.curnbroftab, "seltab");
        // The lower bound of 1 lets column 0 pass even when the dataset has no samples.
        require(pf.selectedcol >= 0 && pf.selectedcol < std::max(samples, 1), "selectedcol");
        require(pf.computecounter >= 0, "computecounter");
        // The data part runs to the end of the file without an end line: a
        // file cut there reads as a smaller dataset, which only the counts
        // the file was written with show (older files have none).
        if (r.has("NBROBJ") && r.integer("NBROBJ") != genes)
            fault("NBROBJ says " + r.line("NBROBJ") + " genes, the data part holds " + std::to_string(genes) +
                  " (a cut file?)");
        // The whole long is compared, without narrowing, so that a number beyond 32 bits cannot
        // match by wrapping round.
        if (r.has("nbrmeasures") && r.integer("nbrmeasures") != samples)
            fault("nbrmeasures says " + r.line("nbrmeasures") + " samples, the data part holds " +
                  std::to_string(samples));
        if (!pf.hasfileversion) txtprintf(0, "*** Warning : ZMFileVersion not accessible\n");
        pf.haspersonalversion = r.has("personalversion");
        if (pf.haspersonalversion) pf.personalversion = float(r.real("personalversion"));
        else txtprintf(0, "*** Warning : personalversion not accessible\n");
        for (int32_t i = 0; i < pf.curnbroftab; ++i) {
            const char* v = r.needitem("TabName", i);
            if (std::strlen(v) > kmaxtitle)
                fault("tab name " + std::to_string(i) + " is longer than " + std::to_string(kmaxtitle) + " characters");
            pf.titles.emplace_back(v);
        }
    });
    // All records exist before the loop starts, so each readtab call fills an element that does
    // not move while later tabs are read.
    pf.tabs.resize(size_t(pf.curnbroftab));
    for (int32_t i = 0; i < pf.curnbroftab; ++i)
        insection("Tab" + std::to_string(i), [&] { readtab(f, i, pf.tabs[size_t(i)], i, samples, genes); });
}

// Copies a checked record into its page and has no way to refuse it, so whatever could fail must
// have been tested in readtab. Plain values come first, then groups and markers, then what is
// derived from them (sample use, maxima, separators, layout). The view mode is last.
void applytab(Display3& p, const tabfile& t, int32_t samples) {
    if (t.hasalgversion) p.algversion = t.algversion;
    p.validgenes = t.validgenes;
    p.run.maxvalidation = t.maxvalidation;
    p.run.minvalidation = t.minvalidation;
    p.run.avgvalidation = t.avgvalidation;
    p.controls.xslider->value = t.slidex;
    p.controls.yslider->value = t.slidey;
    p.curvemode = uint8_t(t.curvemode);
    p.tablemode = uint8_t(t.tablemode);
    p.controls.cancompute = uint8_t(t.cancompute);
    p.controls.cantrain = uint8_t(t.cantrain);
    p.input.curshownclagrp = t.curshownclagrp;
    p.input.curshownsubgroup = t.curshownsubgroup;
    p.run.tcTask = t.tcTask;
    p.layout.vframepos0 = t.vframepos0;
    p.layout.vframepos1 = t.vframepos1;
    p.layout.maxminstate = uint8_t(t.maxminstate);
    p.layout.oldvertpos = t.oldvertpos;
    p.iscomputed = uint8_t(t.iscomputed);
    p.run.quality = t.quality;
    p.run.minmarks = t.minmarks;
    p.run.maxmarks = t.maxmarks;
    p.markers.maxnbrsubgroups = t.maxnbrsubgroups;
    p.run.allownegs = uint8_t(t.allownegs);
    if (t.hasknn) p.run.usekNN = uint8_t(t.usekNN);
    p.run.allowmultis = uint8_t(t.allowmultis);
    p.run.stoprefineonok = uint8_t(t.stoprefineonok);
    p.run.didrefine = uint8_t(t.didrefine);
    p.run.loghasbeenused = t.loghasbeenused;
    p.run.rejectNAData = t.rejectNAData;
    p.run.uppervalthres = t.upper, p.run.lowervalthres = t.lower;
    p.run.minabsolutevar = t.minabs, p.run.minrelativevar = t.minrel;
    p.view3d.dscreen = t.dscreen;
    // The slider gets the same number as view3d.dscreen, so that the control and the 3D view
    // agree.
    p.controls.zoomslider->value = t.dscreen;
    p.view3d.teta1 = t.teta1, p.view3d.teta2 = t.teta2, p.view3d.teta3 = t.teta3;
    p.view3d.normaxintensity = t.normax, p.view3d.norminintensity = t.normin, p.view3d.norhomot = t.norhomot,
    p.view3d.norabsmaxintensity = t.norabsmax;
    p.view3d.selectx = t.selectx, p.view3d.selecty = t.selecty, p.view3d.selectz = t.selectz;
    // The check box and the view's own start value are set together, and the comparison reduces
    // whatever number the file holds to 0 or 1.
    p.controls.showpcaaxiscb->checked = p.view3d.initpca = uint8_t(t.showpca != 0);
    p.controls.showpointscb->checked = p.view3d.initpoints = uint8_t(t.showpoints != 0);
    p.controls.showhullscb->checked = p.view3d.inithulls = uint8_t(t.showhulls != 0);
    p.controls.showlegendcb->checked = p.view3d.initlegend = uint8_t(t.showlegend != 0);
    if (t.hasassigned) p.controls.showassigned->checked = uint8_t(t.showassigned != 0);
    if (t.hasunused) p.controls.showunusedcb->checked = uint8_t(t.showunused != 0);
    // j. The 3D data is rebuilt when next shown.
    p.view3d.pcavalid = 0;
    if (p.view3d.hull) p.view3d.hull->Reset();
    // k., l.
    p.run.hasvalidationtag = uint8_t(t.hasvalidationtag != 0);
    if (t.hasvalidationtag) copyinto(p.run.validationtag, t.validationtag);
    // Has to run before the loop over the groups further down, which reads begclass and isused
    // from the page and no longer from the record.
    p.classes.restore(t.groups);
    copyinto(p.ispersonvisible, t.ispersonvisible);
    for (size_t s = 0; s < t.validationval.size() && s < p.run.validationval.size(); ++s)
        p.run.validationval[s] = t.validationval[s];
    copyinto(p.run.assignedclass, t.assignedclass);
    // m., n.
    p.markers.nbrclassifs = t.nbrclassifs;
    p.markers.clagrp = t.clagrp;
    // o.
    p.markers.marks = t.marks;
    p.markers.nbrmarks = t.nbrmarks;
    p.markers.marksdata.clear();
    if (t.nbrmarks) {
        if (!t.marksdata.empty()) {
            p.markers.marksdata = t.marksdata;
        } else {
            // Without stored rows each marker gets the values its gene holds in the loaded
            // dataset. A gene without markerview leaves a row of missing values, so there is still
            // one row of full length per marker. The gene numbers used as an index were compared
            // with the gene count in readtab.
            p.markers.marksdata.resize(size_t(t.nbrmarks));
            for (int32_t k = 0; k < t.nbrmarks; ++k) {
                const objdatatype* o = curmatrix.objdata[t.marks[size_t(k)].gene];
                p.markers.marksdata[size_t(k)].assign(size_t(samples), kv_missing);
                if (o && o->markerview)
                    std::copy(o->markerview, o->markerview + samples, p.markers.marksdata[size_t(k)].begin());
            }
        }
        if (!t.tabattribname.empty()) {
            for (int32_t s = 0; s < samples; ++s) p.tabattribname[size_t(s)] = t.tabattribname[size_t(s)];
        } else {
            // The loaded dataset's experiment names take the place of names the file does not
            // hold.
            for (int32_t s = 0; s < samples; ++s) p.tabattribname[size_t(s)] = curmatrix.expnames[size_t(s)];
        }
        // Notes for each marker gene the class of its marker. If a gene occurs twice in the list,
        // the later marker decides.
        for (const markertype& mk : p.markers.marks)
            if (mk.gene < p.markers.geneclass.size()) p.markers.geneclass[mk.gene] = mk.cls;
    }
    // The row counts have to follow the new marker number before the layout and scroll calls below
    // make use of them.
    p.markerrows = p.markers.nbrmarks;
    p.marktable->SetRowCount(p.markers.nbrmarks);
    // p.
    for (int32_t g = 0; g < p.classes.nbrclass; ++g)
        for (int32_t s = p.classes.begclass[size_t(g)]; s < p.classes.begclass[size_t(g) + 1]; ++s)
            p.sampleused[size_t(s)] = p.ispersonvisible[size_t(s)] ? p.classes.isused[size_t(g)] : 0;
    // q.
    p.layout.cellsizex = p.controls.xslider->value;
    // Cut to whole pixels: a slider at 12.7 gives rows of 12. The lower limit of 1 in readtab
    // keeps the height from becoming 0.
    p.layout.heatsizey = int32_t(p.controls.yslider->value);
    // r.
    p.ComputeMarkerMaxima();
    // The block maxima stay those the file holds: they were taken from the
    // values before these were rounded into the file.
    for (size_t b = 0; b < t.clagrpmax.size() && b < p.markers.clagrpmax.size(); ++b)
        p.markers.clagrpmax[b] = t.clagrpmax[b];
    p.PruneClassLinks();
    // Completes the sub-blocks, which came from the file without separators; it needs both the
    // markers and the blocks in place.
    p.FindSeparatorMarkers();
    // readtab lets frame rows through that lie far outside a page, so they are fitted here before
    // the controls are laid out.
    p.layout.clampsplitter();
    p.LayoutControls();
    // The scroll bars span what was read: without them a page of many
    // markers could not be scrolled after the project was opened.
    p.UpdateVerticalExtent();
    p.UpdateHorizontalExtent();
    p.LayoutRows();
    if (p.ID == 0) p.ResetOrder();
    // The view mode after the arrays it depends on.
    p.SetViewMode(t.dispmode, false);
}

// The clock's count is multiplied before it is divided, or the fraction of a second would be lost:
// 1500 gives 90, while dividing first would give 60. LoadProject divides differences by 60.0 to
// print seconds.
int64_t sixtieths() { return timerclock::now() * 60 / 1000; }

}  // namespace

// Reads one marker line as writetab writes it and returns false when all eight values were there,
// true when the line ended early. couple and negative are set to 0 just before their turn; other
// fields behind an early end keep what the caller had in marker. The values must be parted by
// exactly one blank.
bool KvMainControl::ReadMarkerLine(markertype& marker, const char* text) {
    // The cursor stays at the start of the value just read (or the blank
    // before it); after each value it moves one character and then on to
    // the next blank.  True when the text ends there.
    const char* p = text;
    // In "17 2" the cursor goes from the 1 to the blank, and strtol then skips that blank and
    // reads 2. The next call starts on the blank, and its first step takes it to the 2; without
    // that step it would stay where it is and read the same value again.
    auto next = [&p]() {
        // At the end of the text the cursor must not step over the terminating zero.
        if (*p) ++p;
        while (*p && *p != ' ' && *p != '\r' && *p != '\n') ++p;
        return *p == '\0' || *p == '\r' || *p == '\n';
    };
    // Pass 0 of the loop fills gene, passes 1 to 4 fill these in order.
    int32_t* const ints[4] = {&marker.cls, &marker.cls2, &marker.cls3, &marker.cls4};
    for (int i = 0; i < 5; ++i) {
        long v = std::strtol(p, nullptr, 10);
        // Any negative number becomes -1, the only one that readtab accepts as a class: -5 is read
        // as -1.
        if (v < 0) v = -1;
        if (i == 0) marker.gene = uint32_t(int32_t(v));
        else *ints[i - 1] = int32_t(v);
        if (next()) return true;
    }
    marker.score = double(std::strtof(p, nullptr));
    marker.couple = 0;
    if (next()) return true;
    marker.couple = uint16_t(std::strtol(p, nullptr, 10));
    marker.negative = 0;
    if (next()) return true;
    marker.negative = uint8_t(std::strtol(p, nullptr, 10));
    return false;
}

// Returns true only once the file is committed. It returns false when the user leaves the file
// browser, the file cannot be opened or a write fails. An empty or null path asks the user for
// one, and the stored project path and the recent-files menu change only after success.
bool KvMainControl::SaveProject(const char* path) {
    // 1.
    std::string target = path ? path : "";
    if (target.empty()) {
        target = "Project.zmp";
        // The browser receives "Project.zmp" as its proposal and puts the chosen path in its
        // place. Giving up is no error, so no message follows.
        if (!chipviewhooks.runsavebrowser(&target, "zmp", "Save as project", nullptr)) return false;
    } else {
        txtprintf(0x1007F00, "Saving project %s\n", target.c_str());
    }
    // 2.
    replacingfile file;
    if (!file.open(target.c_str())) {
        showmsg(-1, "Can't open %s for writing.", target.c_str());
        return false;
    }
    zmpout out(file.file());
    // 3.
    out.check(writeprojectnotes(out.file(), chipviewhooks.notestext()));
    // 4.
    out.begin("FileParam");
    out.key("fileversion", "%.2f", double(kfileversion));
    out.key("hasclasspredictordata", "%d", 1);
    out.key("computecounter", "%d", computecounter);
    out.key("curnbroftab", "%d", curnbroftab);
    out.key("seltab", "%d", int(current));
    out.key("hascoloringtab", "%d", 0);
    out.key("grminval", "%f", double(grminval));
    out.key("grmaxval", "%f", double(grmaxval));
    out.key("selectedcol", "%d", selectedcol);
    out.key("selectedgene", "%u", unsigned(chipview.selectedgene));
    if (instance) {
        // readfile compares both counts with the dataset it finds and so notices a data part that
        // was cut. Without an instance they are left out, and the comparison is skipped on
        // reading.
        out.key("NBROBJ", "%d", int(instance->nbrobj));
        out.key("nbrmeasures", "%d", int(curmatrix.nbrmeasures));
    }
    // The revision of the file grows by 0.1 with every save of a project
    // read back; saving does not change the stored one.
    out.key("personalversion", "%.2f", double(personalversion) + 0.1);
    out.key("OSused", "%u", unsigned(OSused));
    out.arraybegin("TabName", curnbroftab);
    // Each tab gets an item, empty if names is shorter than the tab count, because a missing one
    // would be a fault in readfile.
    for (int32_t i = 0; i < curnbroftab; ++i)
        out.item(i, flatcell(size_t(i) < names.size() ? names[size_t(i)] : std::string()));
    out.arrayend("TabName");
    out.end("FileParam");
    out.blank();
    // 5.
    for (int32_t i = 0; i < curnbroftab && out.ok(); ++i) writetab(out, *this, i);
    // 6.
    out.check(chipviewhooks.writeexperimenttree(out.file()));
    // 7.
    out.check(writeprojectrawdata(out.file(), instance ? instance->nbrobj : 0));
    // commit is reached only when no write has failed. Both kinds of failure end in the same
    // branch, which abandons the new file and tells the user.
    if (!out.ok() || !file.commit()) {
        file.abandon();
        showmsg(-1, "Can't write data to\n%s.", target.c_str());
        return false;
    }
    // 8.
    txtprintf(0x17F0000, "Project saved to '%s'.\n", target.c_str());
    if (instance) instance->classmarkerprojectpath = target;
    hostcb.addonerecentmenu(target.c_str());
    return true;
}

// Returns true on failure and false on success, the reverse of SaveProject. The dataset must have
// been loaded before, since the master page's sample and gene counts are what the file is checked
// against.
bool KvMainControl::LoadProject(const char* path) {
    // 1.
    int64_t start = sixtieths();
    FILE* f = openinputfile(path);
    if (!f) {
        // errno is looked at first, before another call can change it. EINVAL is reported as a
        // path that is not a regular file.
        const char* why = errno == EINVAL ? "not a regular file" : std::strerror(errno);
        showmsg(-1, "Unable to open Project\nCan't open %s for reading: %s.", path ? path : "", why);
        return true;
    }
    // Closes the file on the early return after a fault; on success the reset further down does it
    // as soon as the records are complete.
    std::unique_ptr<FILE, int (*)(FILE*)> closer(f, &std::fclose);
    // 2.
    readprojectnotes(f);
    // 3. .. 8. into scratch records.
    const int32_t samples = pages[0]->samplecount();
    const int32_t genes = pages[0]->GetGeneCount();
    projectfile pf;
    try {
        readfile(f, pf, samples, genes);
    } catch (const zmpfault& e) {
        showmsg(-1, "Unable to open Project\n%s\n%s.", path, e.reason.c_str());
        return true;
    }
    closer.reset();
    // The whole file is sound: it becomes the view.
    computecounter = pf.computecounter;
    curnbroftab = pf.curnbroftab;
    // Holds the same count as curnbroftab in a byte, so both have to be set together.
    tabcount = uint8_t(pf.curnbroftab);
    grminval = pf.grminval;
    grmaxval = pf.grmaxval;
    selectedcol = pf.selectedcol;
    if (pf.hasfileversion) fileversion = pf.fileversion;
    if (pf.haspersonalversion) personalversion = pf.personalversion;
    for (int32_t i = 0; i < pf.curnbroftab; ++i) SetTabName(i, pf.titles[size_t(i)].c_str());
    // Record i goes to page i, with the master first. Pages beyond the file's tab count are not
    // touched.
    for (int32_t i = 0; i < pf.curnbroftab; ++i) applytab(*pages[size_t(i)], pf.tabs[size_t(i)], samples);
    // 10.
    const tabfile& master = pf.tabs[0];
    cmsettings unattached;  // a control without an instance keeps them nowhere
    // The master tab's fields become the settings in use. They must be in place before
    // filterandnormalize runs below.
    cmsettings& cmparams = instance ? instance->cmparams : unattached;
    cmparams.valceiling = master.upper;
    cmparams.valfloor = master.lower;
    cmparams.valmindiff = master.minabs;
    cmparams.valminratio = master.minrel;
    // A stored -1 becomes 255 in the byte, which writetab turns back into -1 on the next save.
    cmparams.logtransform = uint8_t(master.loghasbeenused);
    // Only a 0 allows missing values; 1 and the "not known" -1 both switch them off.
    cmparams.allownas = master.rejectNAData == 0 ? 1 : 0;
    cmparams.multiclass = uint8_t(master.allowmultis);
    cmparams.marksperclass = master.maxmarks;
    cmparams.markspercouple = master.minmarks;
    txtprintf(0x1FF0000, "Valceiling...........%.3f\n", double(cmparams.valceiling));
    txtprintf(0x1FF0000, "Valfloor.............%.3f\n", double(cmparams.valfloor));
    txtprintf(0x1FF0000, "Min abs var..........%.3f\n", double(cmparams.valmindiff));
    txtprintf(0x1FF0000, "Min rel var..........%.3f\n", double(cmparams.valminratio));
    txtprintf(0x1FF0000, "Log..................%d\n", int(cmparams.logtransform));
    txtprintf(0x1FF0000, "Allow NAs............%d\n", int(cmparams.allownas));
    txtprintf(0x1FF0000, "MultiClass...........%d\n", int(cmparams.multiclass));
    txtprintf(0x1FF0000, "Max marks............%d\n", int(cmparams.marksperclass));
    txtprintf(0x1FF0000, "Min marks............%d\n", int(cmparams.markspercouple));
    // 11.
    txtprintf(0x7F7F00, "ZMP information extracted [%.1f secs].\n", double(sixtieths() - start) / 60.0);
    // The clock starts again, so that the second message gives the time of the filtering alone.
    start = sixtieths();
    // The order counts: the data is filtered with the settings just read, then the master page
    // rejects flat samples and counts its valid genes on the result, and the buttons are updated
    // last.
    if (instance) instance->filterandnormalize();
    pages[0]->RejectFlatSamples();
    pages[0]->CountValidGenes();
    pages[0]->UpdateTaskButtons(false);
    txtprintf(0x7F7F00, "Data normalized [%.1f secs].\n", double(sixtieths() - start) / 60.0);
    // The tab is chosen only now that its page is complete; readfile has made sure that the number
    // is below the tab count.
    SelectTab(pf.seltab);
    // The tab names have changed, so this mark is cleared before Draw is called.
    namesmeasured = 0;
    redrawpending = 1;
    Draw(false);
    hostcb.repaint();
    return false;
}
