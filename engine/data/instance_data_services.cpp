// Services of the expression-data instance on loaded data
// (instance_data_services.h): the save-data menu, the binary image, data
// for an outside caller and the thread work buffers.
#include "engine/data/instance_data_services.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/engine_random.h"
#include "engine/core/little_endian.h"
#include "engine/core/messages.h"
#include "engine/core/replacing_file.h"
#include "engine/core/text_cells.h"
#include "engine/data/chip_services.h"
#include "engine/data/chipinstance.h"
#include "engine/data/dataset_reader.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/run_settings.h"

namespace {

// The default makers report success with a null buffer, so allocthreadwork goes through when no
// other makers are installed; their free partners then have nothing to release.
bool nomean(meantype** out, uint32_t) {
    if (out) *out = nullptr;
    return true;
}
void nofreemean(meantype*) {}
bool nocache(G2Obuff** out, uint32_t, chipinstance*) {
    if (out) *out = nullptr;
    return true;
}
void nofreecache(G2Obuff*) {}

constexpr threadworkmakers defaultmakers{nomean, nofreemean, nocache, nofreecache};

// ---- save-data menu ----------------------------------------------------------------

void appendf(std::string& s, const char* fmt, double v) {
    // 64 characters hold the longest case: "%.9f" of the largest float, about 3.4e38, needs a
    // sign, 39 digits, the point and 9 decimals, 50 in all.
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    s += buf;
}

// ---- binary image --------------------------------------------------------------------

bool writeu32(FILE* f, uint32_t v) { return writele32(f, v); }
bool writef32(FILE* f, float v) { return writelefloat(f, v); }

bool writeu8(FILE* f, uint8_t v) { return std::fwrite(&v, 1, 1, f) == 1; }

bool readu32(FILE* f, uint32_t& v) { return readle32(f, v); }
bool readf32(FILE* f, float& v) { return readlefloat(f, v); }

bool readu8(FILE* f, uint8_t& v) { return std::fread(&v, 1, 1, f) == 1; }

bool writevector(FILE* f, const float* v, uint32_t n) {
    // A null vector is written as n missing marks, not left out: the reader takes a fixed number
    // of values per gene, and a shorter record would shift everything after it.
    for (uint32_t j = 0; j < n; ++j)
        if (!writef32(f, v ? v[j] : kv_missing)) return false;
    return true;
}

bool readvector(FILE* f, float* v, uint32_t n) {
    for (uint32_t j = 0; j < n; ++j)
        if (!readf32(f, v[j])) return false;
    return true;
}

bool writetext(FILE* f, const char* t) {
    // A null text and an empty one are both stored as length 0 without bytes, so the difference is
    // lost and readtext gives an empty string for either.
    const uint32_t n = t ? static_cast<uint32_t>(std::strlen(t)) : 0;
    return writeu32(f, n) && (n == 0 || std::fwrite(t, 1, n, f) == n);
}

// A name or description of at most kv_maxnamelength characters; null when
// the length is damaged, the file ends or memory is short (`damaged` tells).
char* readtext(FILE* f, bool& damaged) {
    uint32_t n;
    // Damage is assumed until the length and all its bytes have been read. A null result with
    // `damaged` false therefore means that copying failed for lack of memory. The length is
    // checked before the read because `buf` has a fixed size.
    damaged = true;
    if (!readu32(f, n) || n > kv_maxnamelength) return nullptr;
    char buf[kv_maxnamelength + 1];
    if (n && std::fread(buf, 1, n, f) != n) return nullptr;
    buf[n] = '\0';
    damaged = false;
    return copytext(buf);
}

// ---- thread work ------------------------------------------------------------------------

template <typename T>
T* zeroed(size_t count, size_t size = sizeof(T)) {
    // calloc may return null for a count of 0, which would look like a failure on an empty
    // dataset, so at least one item is requested. `size` replaces the item size for byte buffers
    // that hold records: zeroed<uint8_t>(10, 28) gives 280 bytes.
    return static_cast<T*>(std::calloc(count ? count : 1, size));
}

void freechipbuffers(chipthdata* rec) {
    if (rec->objtable) {
        // objcount must still be the count the table was allocated with, so a caller may change it
        // only after this function has run.
        for (uint32_t i = 0; i < rec->objcount; ++i) std::free(rec->objtable[i]);
        std::free(rec->objtable);
        rec->objtable = nullptr;
    }
    // These buffers go back through the makers installed now, not those that made them, so makers
    // must not be exchanged while a record still holds buffers.
    if (rec->g2obuff) threadworkmaker.freecache(rec->g2obuff);
    if (rec->g2obuff2) threadworkmaker.freecache(rec->g2obuff2);
    rec->g2obuff = rec->g2obuff2 = nullptr;
    if (rec->meanbuff1) threadworkmaker.freemean(rec->meanbuff1);
    if (rec->meanbuff2) threadworkmaker.freemean(rec->meanbuff2);
    rec->meanbuff1 = rec->meanbuff2 = nullptr;
    void* buffers[] = {rec->objbuff1,      rec->objbuff2,  rec->sizid,     rec->charbuff1,
                       rec->charbuff2,     rec->charbuff3, rec->odstbuff1, rec->objscore,
                       rec->zbufferlabels, rec->zbuff,     rec->zbuffpts,  rec->zbuffpts2};
    for (void* b : buffers) std::free(b);
    // Clearing the pointers lets this run twice on one record, as happens when freethreadwork is
    // followed by freethreaddata or by a new allocation.
    rec->objbuff1 = rec->objbuff2 = nullptr;
    rec->sizid = nullptr;
    rec->charbuff1 = rec->charbuff2 = rec->charbuff3 = nullptr;
    rec->odstbuff1 = rec->objscore = rec->zbufferlabels = rec->zbuff = rec->zbuffpts = rec->zbuffpts2 = nullptr;
    rec->objcount = 0;
}

}  // namespace

threadworkmakers threadworkmaker = defaultmakers;
void resetthreadworkmakers() { threadworkmaker = defaultmakers; }

// ---- save-data menu ----------------------------------------------------------------------

bool chipinstance::saveinstance(intptr_t argument, population* pop) {
    const char* path = reinterpret_cast<const char*>(argument);
    if (!path) path = "";
    menutype menu = menucreate("Zelmarinth", "Save Data Menu");
    menusetoptions(menu, "All data in comma-delimited CSV", "All data in tab-delimited TXT",
                   "Raw data in comma-delimited CSV", "Raw data in tab-delimited TXT",
                   "Group averages as data points, CSV", "Quit", static_cast<const char*>(nullptr));
    const int32_t choice = menuchoose(menu);
    menufree(menu);
    // "Quit" writes nothing, and the file at the path stays as it was.
    if (choice < 0 || choice > 4) return true;

    replacingfile out;
    if (!out.open(path)) {
        showmsg(-1, "Can't open %s for writing.", path);
        return false;
    }
    const genematrix& m = curmatrix;
    const uint32_t nbrm = m.nbrmeasures;
    // A dataset with fewer names than columns gets empty headings, which keeps the headings above
    // their values.
    auto expname = [&](uint32_t e) { return e < m.expnames.size() ? m.expnames[e].c_str() : ""; };
    std::string line;
    if (choice <= 3) {
        // Choices 0 to 3 pair format and source: even ones are CSV and odd ones TAB-separated,
        // while 2 and 3 take `origdata` instead of the prepared `data`. Choice 2 is thus raw CSV.
        // A new menu entry must keep this numbering or change these tests.
        const bool comma = choice == 0 || choice == 2;
        const bool raw = choice >= 2;
        if (comma) {
            line = "ORF,Description";
            for (uint32_t e = 0; e < nbrm; ++e) line += "," + csvcell(expname(e));
            line += '\n';
            out.write(line);
        }
        for (uint32_t i = 0; i < nbrobj && i < m.objdata.size(); ++i) {
            const objdatatype* g = m.objdata[i];
            if (!g) continue;
            const float* v = raw ? g->origdata : g->data;
            if (comma) {
                line = csvcell(g->name) + "," + csvcell(g->description);
            } else {
                line = flatcell(g->name);
                line += '\t';
                line += flatcell(g->description);
            }
            for (uint32_t e = 0; e < nbrm; ++e) {
                // The separator is written before the test for a value, so a missing one leaves an
                // empty cell and later columns keep their place: 1, missing, 3 gives "1.0000", two
                // TABs and "3.0000".
                line += comma ? ',' : '\t';
                if (v && ispresent(v[e])) appendf(line, comma ? "%.9f" : "%.4f", v[e]);
            }
            line += '\n';
            if (!out.write(line)) break;
        }
    } else {
        line = "Zelmarinth Cluster,Cluster size";
        for (uint32_t e = 0; e < nbrm; ++e) line += "," + csvcell(expname(e));
        line += '\n';
        out.write(line);
        for (const groupaverage& g : chipservices.bestgroupaverages(pop)) {
            if (g.size <= 1) continue;  // singletons are not data points
            char head[32];
            std::snprintf(head, sizeof head, "%u,%u", g.number, g.size);
            line = head;
            for (uint32_t e = 0; e < nbrm; ++e) {
                line += ',';
                // An average with fewer entries than there are columns is filled up with empty
                // cells, as missing means are.
                if (e < g.mean.size() && ispresent(g.mean[e])) appendf(line, "%g", g.mean[e]);
            }
            line += '\n';
            if (!out.write(line)) break;
        }
    }
    // A failed row above only ends its loop; the result reported to the user depends on this
    // commit alone.
    if (!out.commit()) {
        showmsg(-1, "Can't write %s.", path);
        return false;
    }
    txtprintf(0, "Data saved in %s.\n", path);
    return true;
}

// ---- data for an outside caller --------------------------------------------------------------

intptr_t chipinstance::randinstance4ext() {
    constexpr uint32_t objects = 2500, noise = 500, clusters = 25, measures = 2;
    auto* ext = new (std::nothrow) extdatatype;
    if (!ext) {
        txtprintf(255, "Can't allocate thedata.\n");
        return 0;
    }
    ext->nbrmeasures = measures;
    ext->nbrobj = objects;
    ext->capacity = objects;
    const char* failure = nullptr;
    // The chain stops at the first failed allocation and keeps its message. The gene loop below is
    // then skipped, and the partly filled record is freed in one place.
    if (!(ext->values = zeroed<float*>(objects)))
        failure = "Can't allocate genedata.\n";
    else if (!(ext->groupnumbers = zeroed<int32_t>(objects)))
        failure = "Can't allocate groupnumbers.\n";
    else if (!(ext->names = zeroed<char*>(objects)))
        failure = "Can't allocate orfs.\n";
    else if (!(ext->descriptions = zeroed<char*>(objects)))
        failure = "Can't allocate names.\n";
    for (uint32_t i = 0; i < objects && !failure; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "ExtObj %u", i);
        ext->values[i] = allocvalues(measures);
        ext->names[i] = copytext(name);
        ext->descriptions[i] = copytext(name);
        if (!ext->values[i] || !ext->names[i] || !ext->descriptions[i]) failure = "Can't allocate genedata.\n";
    }
    if (failure) {
        txtprintf(255, "%s", failure);
        freeextdata(ext);
        return 0;
    }

    randominstance = 0;
    // The first 500 objects are background points that belong to no cluster; the clusters fill the
    // indexes from 500 on.
    for (uint32_t i = 0; i < noise; ++i) {
        ext->values[i][0] = static_cast<float>(randomdraw(580) + 10);
        ext->values[i][1] = static_cast<float>(randomdraw(580) + 10);
    }
    randominstance = 1;
    txtprintf(0, "Random instance %ld\n", static_cast<long>(static_cast<int32_t>(getrandseed())));
    // (2500 - 500) / 25 = 80 points per cluster, which ends exactly at index 2499. Other constants
    // must still divide evenly, or the last objects keep the values they were allocated with.
    const uint32_t percluster = (objects - noise) / clusters;
    uint32_t i = noise;
    for (uint32_t c = 0; c < clusters; ++c) {
        const uint32_t r = randomdraw(40) + 10;
        // The radius is added to the drawn centre, so a wide cluster is moved further from the
        // zero edges than a narrow one. This is why `r` has to be drawn before `x` and `y`.
        const double x = randomdraw(540) + r;
        const double y = randomdraw(540) + r;
        workprintf("%u: %g %g, %u", c, x, y, r);
        for (uint32_t k = 0; k < percluster; ++k, ++i) {
            const double d = randomdraw(r);
            // The angle is a whole-number draw scaled to radians: 31415 * 0.0002 = 6.283, about
            // one full turn.
            const double a = randomdraw(31415) * 0.0002;
            ext->values[i][0] = static_cast<float>(x + d * std::sin(a));
            ext->values[i][1] = static_cast<float>(y + d * std::cos(a));
        }
    }
    // The caller receives the record as an integer word and owns it until it hands the same word
    // to freedata4ext.
    return reinterpret_cast<intptr_t>(ext);
}

intptr_t chipinstance::readinstance4ext(intptr_t handle) {
    const char* path = reinterpret_cast<const char*>(handle);
    extdatatype* ext = nullptr;
    if (!readexprdata(path, &ext, datasetfile)) {
        // A failed read may leave a partly filled record behind; it is released here, since the
        // caller gets only 0 and could not free it.
        freeextdata(ext);
        return 0;
    }
    return reinterpret_cast<intptr_t>(ext);
}

void chipinstance::freedata4ext(intptr_t word) { freeextdata(reinterpret_cast<extdatatype*>(word)); }

bool chipinstance::setdata4ext(intptr_t data) {
    const auto* ext = reinterpret_cast<const extdatatype*>(data);
    // These tests come before the release below, so a refused record leaves the loaded dataset as
    // it was. A capacity of 0 means that none was stated and skips its test; with capacity 8, 10
    // objects are refused.
    if (!ext || !ext->values || ext->nbrmeasures == 0 || ext->nbrmeasures > kv_maxmeasures ||
        ext->nbrobj > kv_maxgenes || (ext->capacity && ext->nbrobj > ext->capacity)) {
        showmsg(-1, "Can't take %u objects of %u values.", ext ? ext->nbrobj : 0u, ext ? ext->nbrmeasures : 0u);
        return false;
    }
    genematrix& m = curmatrix;
    m.release();
    if (!m.allocate()) {
        showmsg(-1, "Can't allocate objdata[%u].", 0u);
        return false;
    }
    const uint32_t nbrm = ext->nbrmeasures;
    nbrobj = 0;
    m.nbrmeasures = nbrm;
    m.expnames.assign(nbrm, std::string());
    // Rows are scaled to unit length only from three columns on. Pairs, such as the points
    // randinstance4ext makes, keep their coordinates.
    m.unitnormactive = nbrm > 2 ? 1 : 0;
    const bool unit = m.unitnormactive != 0;
    for (uint32_t i = 0; i < ext->nbrobj; ++i) {
        auto* g = new (std::nothrow) objdatatype;
        if (!g) {
            showmsg(-1, "Can't allocate objdata[%u].", i);
            return false;
        }
        m.objdata[i] = g;
        // The count grows with each stored gene, so after a failed allocation further down it
        // still matches the rows present in the matrix.
        nbrobj = i + 1;
        g->origdata = allocvalues(nbrm);
        if (!g->origdata) return showmsg(-1, "Can't allocate origdata[%u].", i), false;
        g->control = allocvalues(nbrm);
        g->data = allocvalues(nbrm);
        if (!g->control || !g->data) return showmsg(-1, "Can't allocate data[%u].", i), false;
        g->squares = allocvalues(nbrm);
        if (!g->squares) return showmsg(-1, "Can't allocate squares[%u].", i), false;
        // Presence counts exist only for scaled data, which is why the loop below tests `count`
        // before each use.
        if (unit && !(g->count = alloccounts(nbrm))) return showmsg(-1, "Can't allocate count[%u].", i), false;
        if (ext->names && ext->names[i]) g->name = copytext(ext->names[i], kv_maxnamelength);
        if (ext->descriptions && ext->descriptions[i])
            g->description = copytext(ext->descriptions[i], kv_maxnamelength);
        const float* v = ext->values[i];
        double norm2 = 0.0;
        for (uint32_t j = 0; j < nbrm; ++j) {
            g->control[j] = 1.0f;
            // The outside caller's missing mark differs from the engine's and is translated here,
            // before any arithmetic. An object without a row of values becomes a gene with every
            // value missing.
            const float x = v ? v[j] : kv_extmissing;
            g->origdata[j] = x == kv_extmissing ? kv_missing : x;
            if (ispresent(g->origdata[j])) norm2 += double(g->origdata[j]) * g->origdata[j];
        }
        // A profile without length has no direction: it stays unscaled
        // rather than becoming a row of NaNs.
        const double norm = std::sqrt(norm2);
        // With three columns, the profile 3, 4, 0 has length 5 and scale 0.2, giving 0.6, 0.8, 0.
        // Missing values add nothing to the length. `origdata` keeps the unscaled numbers.
        const double scale = unit && norm > 0.0 ? 1.0 / norm : 1.0;
        for (uint32_t j = 0; j < nbrm; ++j) {
            const float x = g->origdata[j];
            if (ismissing(x)) {
                g->data[j] = kv_missing;
                // A missing value gets square 0 and count 0, so sums over either array need no
                // test for it.
                g->squares[j] = 0.0f;
                if (g->count) g->count[j] = 0;
                continue;
            }
            g->data[j] = static_cast<float>(x * scale);
            g->squares[j] = g->data[j] * g->data[j];
            if (g->count) g->count[j] = 1;
        }
    }
    return true;
}

// ---- binary image ------------------------------------------------------------------------

bool chipinstance::savebinary(FILE* file) {
    // The base class part goes first and loadbinary reads it first; the order of the fields below
    // is likewise the file format and must change in both methods together.
    if (!file || !groupinstance::savebinary(file)) return false;
    const genematrix& m = curmatrix;
    const uint32_t nbrm = m.nbrmeasures;
    const objdatatype* first = nbrobj > 0 && !m.objdata.empty() ? m.objdata[0] : nullptr;
    // The first gene decides for the whole image whether original and control values are stored. A
    // later gene lacking such an array is written as missing marks, so that each gene record has
    // the same parts.
    const uint8_t hasorig = first && first->origdata ? 1 : 0;
    const uint8_t hascontrol = first && first->control ? 1 : 0;
    bool ok = writeu32(file, nbrm) && writef32(file, maxdeviation) && writef32(file, averagedistance) &&
              writef32(file, minnormdistance) && writef32(file, maxnormdistance) && writeu8(file, hasorig) &&
              writeu8(file, hascontrol);
    for (uint32_t i = 0; ok && i < nbrobj; ++i) {
        const objdatatype* g = i < m.objdata.size() ? m.objdata[i] : nullptr;
        // A gap in the table ends the save as failed, because the reader expects one record for
        // each counted gene.
        if (!g) return false;
        // Squares and presence counts are not stored; loadbinary works them out again from `data`.
        ok = writetext(file, g->name) && writetext(file, g->description) &&
             (!hasorig || writevector(file, g->origdata, nbrm)) &&
             (!hascontrol || writevector(file, g->control, nbrm)) && writevector(file, g->data, nbrm);
    }
    return ok;
}

bool chipinstance::loadbinary(FILE* file) {
    if (!file) return false;
    readparamfile(0);
    if (!groupinstance::loadbinary(file)) return false;
    genematrix& m = curmatrix;
    m.release();
    // The gene count comes from the base class part. It is set aside and nbrobj held at 0 until
    // every gene has been read, so a failed load does not leave a count for genes that are not
    // there.
    const uint32_t count = nbrobj;
    nbrobj = 0;
    auto damaged = [&]() {
        txtprintf(255, "Damaged data image.\n");
        m.release();
        nbrobj = 0;
        return false;
    };
    if (!m.allocate()) {
        txtprintf(255, "Can't allocate objdata[%u].\n", 0u);
        return false;
    }
    uint32_t nbrm;
    float stats[4];
    uint8_t hasorig, hascontrol;
    // The column count sizes the allocations and reads that follow, so one out of range is refused
    // before it is used.
    if (!readu32(file, nbrm) || nbrm == 0 || nbrm > kv_maxmeasures) return damaged();
    m.unitnormactive = nbrm > 2 ? 1 : 0;
    for (float& s : stats)
        if (!readf32(file, s)) return damaged();
    maxdeviation = stats[0];
    averagedistance = stats[1];
    minnormdistance = stats[2];
    maxnormdistance = stats[3];
    txtprintf(0, "Average distance is %g. Extreme normalized distances are %g and %g.\n",
              static_cast<double>(averagedistance), static_cast<double>(minnormdistance),
              static_cast<double>(maxnormdistance));
    txtprintf(0x7F007F, "Maxdeviation is %g.\n", static_cast<double>(maxdeviation));
    if (!readu8(file, hasorig) || !readu8(file, hascontrol)) return damaged();
    m.nbrmeasures = nbrm;
    m.expnames.assign(nbrm, std::string());
    for (uint32_t i = 0; i < count; ++i) {
        auto* g = new (std::nothrow) objdatatype;
        if (!g) {
            txtprintf(255, "Can't allocate objdata[%u].\n", i);
            m.release();
            return false;
        }
        // The gene enters the matrix before its fields are filled, so that the release on an early
        // return can reach it.
        m.objdata[i] = g;
        bool bad = false;
        g->name = readtext(file, bad);
        // The flag is tested before the pointer: it means a damaged file, while a null name
        // without it means a lack of memory, which is caught and reported separately below.
        if (bad) return damaged();
        g->description = readtext(file, bad);
        if (bad) return damaged();
        if (!g->name || !g->description || !(g->data = allocvalues(nbrm)) || !(g->squares = allocvalues(nbrm)) ||
            !(g->count = alloccounts(nbrm))) {
            txtprintf(255, "Can't allocate objdata[%u].\n", i);
            m.release();
            return false;
        }
        if (hasorig) {
            if (!(g->origdata = allocvalues(nbrm))) {
                txtprintf(255, "Can't allocate objdata[%u].\n", i);
                m.release();
                return false;
            }
            if (!readvector(file, g->origdata, nbrm)) return damaged();
        }
        if (hascontrol) {
            if (!(g->control = allocvalues(nbrm))) {
                txtprintf(255, "Can't allocate control[%u].\n", i);
                m.release();
                return false;
            }
            if (!readvector(file, g->control, nbrm)) return damaged();
        }
        if (!readvector(file, g->data, nbrm)) return damaged();
        for (uint32_t j = 0; j < nbrm; ++j) {
            const bool present = ispresent(g->data[j]);
            // The derived arrays are rebuilt as setdata4ext fills them: 0.5 gives square 0.25 and
            // count 1, a missing value gives 0 and 0.
            g->squares[j] = present ? g->data[j] * g->data[j] : 0.0f;
            g->count[j] = present ? 1 : 0;
        }
    }
    nbrobj = count;
    // This replaces the provisional flag set from the column count alone: the run setting must now
    // be on as well. With two columns the result is 0 whatever the setting.
    m.unitnormactive = runsettings.unitnorm && nbrm >= 3 ? 1 : 0;
    return true;
}

// ---- thread data and work buffers ------------------------------------------------------------

bool chipinstance::allocthreaddata(threaddatatype** out) {
    if (!out) return false;
    *out = new (std::nothrow) chipthdata();
    return *out != nullptr;
}

void chipinstance::freethreaddata(threaddatatype* record) {
    // Work buffers must go before the record that points to them. A record of another type fails
    // the cast and is only deleted.
    if (auto* rec = dynamic_cast<chipthdata*>(record)) freethreadwork(rec);
    delete record;
}

bool chipinstance::allocthreadwork(threaddatatype* record) {
    auto* rec = dynamic_cast<chipthdata*>(record);
    if (!rec || !groupinstance::allocthreadwork(rec)) return false;
    // Buffers from an earlier call are dropped first, so a record can be allocated again after the
    // dataset has changed size. This has to precede the new objcount, since the old one bounds the
    // table being freed.
    freechipbuffers(rec);
    const size_t n = nbrobj;
    const uint32_t nbrm = curmatrix.nbrmeasures;
    rec->objcount = nbrobj;
    // Reports a failed allocation by name and turns the pointer into a yes or no. After a failure
    // the buffers made so far stay in the record until freethreadwork or the next allocation
    // releases them.
    auto made = [](const void* p, const char* what) {
        if (!p) showmsg(-1, "Cannot allocate %s.", what);
        return p != nullptr;
    };
    // Lengths follow the number of objects, some with extra room: for 100 objects objbuff1 has 101
    // entries and sizid 200.
    if (!made(rec->objbuff1 = zeroed<int32_t>(n + 1), "objbuff1")) return false;
    if (!made(rec->objbuff2 = zeroed<int32_t>(n), "objbuff2")) return false;
    if (!made(rec->sizid = zeroed<uint32_t>(2 * n), "sizid")) return false;
    if (!made(rec->charbuff1 = zeroed<uint8_t>(n), "charbuff1")) return false;
    if (!made(rec->charbuff2 = zeroed<uint8_t>(n), "charbuff2")) return false;
    if (!made(rec->charbuff3 = zeroed<uint8_t>(n), "charbuff3")) return false;
    // The maker's answer is tested, not the pointer, because the default makers succeed with null.
    if (!threadworkmaker.makemean(&rec->meanbuff1, nbrm)) return made(nullptr, "meanbuff1");
    if (!threadworkmaker.makemean(&rec->meanbuff2, nbrm)) return made(nullptr, "meanbuff2");
    // This and the buffers below are raw bytes, given as a record count and a record size: 100
    // objects take 2800 bytes here. Only zbufferlabels has a fixed count, 255, whatever the
    // dataset.
    if (!made(rec->odstbuff1 = zeroed<uint8_t>(n, 28), "odstbuff1")) return false;
    if (!made(rec->objscore = zeroed<uint8_t>(n, 24), "objscore")) return false;
    if (!made(rec->zbufferlabels = zeroed<uint8_t>(255, 28), "zbufferlabels")) return false;
    if (!made(rec->zbuff = zeroed<uint8_t>(n, 8), "zbuff")) return false;
    if (!made(rec->zbuffpts = zeroed<uint8_t>(n, 24), "zbuffpts")) return false;
    if (!made(rec->zbuffpts2 = zeroed<uint8_t>(n + 1, 24), "zbuffpts2")) return false;
    // The slots start as null, so freechipbuffers can free the whole table even when few or none
    // were filled.
    if (!made(rec->objtable = zeroed<void*>(n), "objtable")) return false;
    return threadworkmaker.makecache(&rec->g2obuff, nbrobj, this);
}

void chipinstance::freethreadwork(threaddatatype* record) {
    auto* rec = dynamic_cast<chipthdata*>(record);
    if (!rec) return;
    // Buffers are released in the reverse order of allocthreadwork: those of this class first,
    // then the base class part.
    freechipbuffers(rec);
    groupinstance::freethreadwork(rec);
}
