// GeneSpring data exchange (format in genespring_exchange.h) and the
// questions of the instance before new data replace the current ones.
#include "engine/data/genespring_exchange.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/input_file.h"
#include "engine/core/user_paths.h"
#include "engine/core/fitness.h"
#include "engine/core/individual.h"
#include "engine/core/kvstring.h"
#include "engine/core/line_readers.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/core/replacing_file.h"
#include "engine/core/startup_settings.h"
#include "engine/data/chip_services.h"
#include "engine/data/chipinstance.h"
#include "engine/data/dataset_reader.h"
#include "engine/data/run_settings.h"

// Set by gsreader::run when it reads the parameter file, so that later data files skip that read
// while the flag stays nonzero.
uint8_t gsparamsread = 0;

namespace {

constexpr uint32_t colred = 0xFF;
constexpr uint32_t colwarning = 0x10000FF;
constexpr uint32_t colmagenta = 0x17F007F;
// Smallest length a profile may have after the logarithm and the removal of the mean. readgenes
// rejects shorter ones as flat, which also keeps its division by the length away from zero.
constexpr double flatlimit = 1e-10;
// Rejections named one by one in the log; the next one prints a single warning and later ones are
// only counted.
constexpr uint32_t reportedrejections = 20;

// Closes the file on every return path and does nothing for a file that did not open. A copy would
// close the same handle again, so keep one instance per handle.
struct filecloser {
    FILE* f;
    ~filecloser() {
        if (f) std::fclose(f);
    }
};

// A byte 0xFF anywhere in a line marks the end of a block: first of the classification lines,
// later of the gene lines.
bool hasendbyte(const KvString& line) {
    return std::memchr(line.text(), 0xFF, static_cast<size_t>(line.length())) != nullptr;
}

// Returns at least one field, so callers may read element 0 unchecked: an empty text gives one
// empty field, and a, TAB, TAB, b gives "a", "" and "b". The views point into the caller's text
// and go stale when that line is read again.
std::vector<std::string_view> splittabs(std::string_view s) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t tab = s.find('\t', start);
        if (tab == std::string_view::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, tab - start));
        start = tab + 1;
    }
}

// An attribute line holds TAB "control" followed by the end, CR, LF or TAB.
bool isattributeline(std::string_view s) {
    // The search goes on behind a failed match, so a field such as "controlled" does not hide a
    // real control field later in the line. The 8 below is the length of the tab and the word.
    for (size_t p = s.find("\tcontrol"); p != std::string_view::npos; p = s.find("\tcontrol", p + 1)) {
        const size_t after = p + 8;
        if (after == s.size() || s[after] == '\r' || s[after] == '\n' || s[after] == '\t') return true;
    }
    return false;
}

// A value field: missing when it holds no number.
float gsvalue(std::string_view f) {
    // strtod needs a terminated text, which a view into the line does not offer, hence the copy.
    // Text behind a number is ignored: "2.5x" gives 2.5, while "NA" and an empty field give
    // missing.
    std::string text(f);
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return kv_missing;
    const float v = static_cast<float>(d);
    // Tested after narrowing to float, so a number beyond the float range, such as 1e50, becomes
    // missing just like "inf" and "nan".
    return std::isfinite(v) ? v : kv_missing;
}

// readgenes assigns these codes, 5 being a line damaged in reading. A new code there needs its
// text here.
const char* gsrejecttext(uint32_t code) {
    switch (code) {
        case 1: return "Missing value(s).\n";
        case 2: return "Can't get log of value(s)<=0.\n";
        case 3: return "Flat profile.\n";
        case 4: return "Too many NAs.\n";
        case 5: return "Bad data format.\n";
        default: return "Unknown reason.\n";
    }
}

// Classification records before they go into the matrix.
struct classrecord {
    std::string gene;
    std::string cls;
    bool unclassified = false;
};

// Sorts by class name (unclassified last), numbers the classes and stores
// the records in the matrix; unclassified records get class kv_gsdropped.
// Returns the number of classes.
uint32_t storeclassification(std::vector<classrecord>& recs, genematrix& m) {
    // Equal class names become neighbours, which the numbering below relies on, and genes of one
    // class keep their file order. Classes B, A, unclassified, A become A, A, B, unclassified and
    // get the numbers 0, 0, 1 and kv_gsdropped.
    std::stable_sort(recs.begin(), recs.end(), [](const classrecord& a, const classrecord& b) {
        if (a.unclassified != b.unclassified) return b.unclassified;
        return a.cls < b.cls;
    });
    // Frees the old texts before their pointers are overwritten below. The records must fit the
    // allocated gsclassif table; both callers stop collecting at kv_maxgenes.
    m.releasegsclassif();
    m.gsclassnames.clear();
    uint32_t classes = 0;
    for (size_t i = 0; i < recs.size(); ++i) {
        gsclassiftype& g = m.gsclassif[i];
        g.genename = copytext(recs[i].gene.c_str(), kv_maxnamelength);
        g.classname = copytext(recs[i].cls.c_str());
        g.mark = 0;
        g.row = 0;
        if (recs[i].unclassified) {
            g.classnr = kv_gsdropped;
            continue;
        }
        // The count is tested first because back() needs a non-empty list. Comparing with the last
        // name alone is enough after the sort.
        if (classes == 0 || m.gsclassnames.back() != recs[i].cls) {
            m.gsclassnames.push_back(recs[i].cls);
            ++classes;
        }
        g.classnr = classes - 1;
    }
    m.nbrgsclassif = static_cast<uint32_t>(recs.size());
    m.nbrgsclasses = classes;
    return classes;
}

// The reader of one GeneSpring data file.
class gsreader {
public:
    // Fills the process's matrix and borrows the open file, which the caller closes. The private
    // steps run in a fixed order, each handing its successor the current line and the column
    // counts through the members.
    gsreader(chipinstance& inst, FILE* f) : inst_(inst), m_(curmatrix), f_(f) {}
    bool run();

private:
    bool next() {
        // The result is kept in got_ so that code behind a loop can tell the end of the file from
        // a damaged line.
        got_ = fgetwholeline(line_, f_);
        return got_ == 1;
    }
    bool readclassification();
    bool readheader();
    void translate();
    void readgenes();
    bool finish();
    void reject(const std::string& name, uint32_t code);
    bool keep(const std::string& name, const std::vector<float>& orig, const std::vector<float>& ctrl,
              const std::vector<double>& y);

    chipinstance& inst_;
    genematrix& m_;
    FILE* f_;
    KvString line_;
    int got_ = 0;
    bool pending_ = false;  // line_ holds the experiment name already
    bool classified_ = false;
    std::unordered_map<std::string, uint32_t> classindex_;  // gene name -> first record
    uint32_t ncol_ = 0;                                     // GeneSpring columns
    uint32_t k_ = 0;                                        // engine columns
    uint32_t kept_ = 0;
    uint32_t rejected_ = 0;
    uint32_t namescut_ = 0;  // kept genes whose name was cut, said once
    // Set when the gene lines ended at a 0xFF line; it selects the closing message in finish.
    bool endbyte_ = false;
};

bool gsreader::readclassification() {
    std::vector<classrecord> recs;
    bool warned = false;
    for (;;) {
        // The block must end with a 0xFF line or the experiment name; running out of lines inside
        // it fails the whole load.
        if (!next()) {
            reportlinefault(got_, inst_.gsdatapath.c_str());
            txtprintf(0, "End of Data.\n");
            return false;
        }
        // The end line is used up here, so pending_ stays false and readheader reads the
        // experiment name itself.
        if (hasendbyte(line_)) break;
        const std::string_view s(line_.text(), static_cast<size_t>(line_.length()));
        const size_t tab = s.find('\t');
        if (tab == std::string_view::npos) {
            // The block is over and this line is the experiment name.
            pending_ = true;
            break;
        }
        // Excess lines are still read, so that the end of the block is found and the header starts
        // at the right line.
        if (recs.size() >= kv_maxgenes) {
            if (!warned) showmsg(-1, "The maximum allowed number of ORFs is %u.\nExcess items ignored.", kv_maxgenes);
            warned = true;
            continue;
        }
        classrecord r;
        r.gene.assign(s.substr(0, std::min<size_t>(tab, kv_maxnamelength)));
        std::string_view cls = s.substr(tab + 1);
        // Without a second tab find gives npos and the whole rest is the class; with one, whatever
        // follows it is ignored.
        cls = cls.substr(0, cls.find('\t'));
        r.cls.assign(cls);
        r.unclassified = cls == "unclassified" || cls == "Unclassified";
        recs.push_back(std::move(r));
    }
    const uint32_t unclassified = static_cast<uint32_t>(
        std::count_if(recs.begin(), recs.end(), [](const classrecord& r) { return r.unclassified; }));
    // With no class at all the genes stay unclassified: there is nothing to
    // compare a clustering with.
    if (!recs.empty() && unclassified == recs.size()) txtprintf(colred, "All items are unclassified.\n");
    const uint32_t classes = storeclassification(recs, m_);
    if (unclassified)
        txtprintf(colmagenta, "%u ORFs classified into %u cluster(s) and %u unclassified read in.\n", m_.nbrgsclassif,
                  classes, unclassified);
    else
        txtprintf(colmagenta, "%u ORFs classified into %u cluster(s) read in.\n", m_.nbrgsclassif, classes);
    // Built after storing, because the sort has moved the records. For a gene listed twice emplace
    // keeps the first record, so only that one can be marked in readgenes. Names are cut to the
    // same length here and there, so long ones still match.
    for (uint32_t i = 0; i < m_.nbrgsclassif; ++i)
        if (m_.gsclassif[i].genename) classindex_.emplace(m_.gsclassif[i].genename, i);
    return true;
}

// Takes the experiment name, then attribute lines until a line fails the test. That line, normally
// the first gene, stays in line_ for readgenes to start with, so nothing may call next() in
// between.
bool gsreader::readheader() {
    if (!pending_ && !next()) {
        txtprintf(0, "End of Data.\n");
        showmsg(-1, "No valid data found in the file.");
        return false;
    }
    pending_ = false;
    inst_.gsexperimentname.assign(line_.text(), static_cast<size_t>(line_.length()));
    txtprintf(0x7F007F, "Experiment name: '%s'\n", inst_.gsexperimentname.c_str());

    m_.attrnames.clear();
    m_.attrunits.clear();
    m_.attrvalues.clear();
    m_.expnames.clear();
    ncol_ = 0;
    while (next()) {
        const std::string_view s(line_.text(), static_cast<size_t>(line_.length()));
        if (!isattributeline(s)) break;
        const std::vector<std::string_view> fields = splittabs(s);
        std::vector<std::string_view> values;
        // The fields Time, 0, control, 10, control leave the values 0 and 10. The control fields
        // only stand for the control column that follows each value in the gene lines.
        for (size_t i = 1; i < fields.size(); ++i)
            if (fields[i] != "control") values.push_back(fields[i]);
        const uint32_t a = static_cast<uint32_t>(m_.attrnames.size());
        // attrshown has kv_maxattributes entries and is indexed by attribute below, so one
        // attribute too many ends the load.
        if (a >= kv_maxattributes) {
            showmsg(-1, "There are more attributes than the maximum of %u.", kv_maxattributes);
            return false;
        }
        // The first attribute line fixes the number of columns. Later lines are fitted to it:
        // values they lack stay empty and surplus ones are dropped.
        if (a == 0) {
            if (values.size() > kv_maxmeasures) {
                showmsg(-1, "There are more measures than the maximum of %u.", kv_maxmeasures);
                return false;
            }
            ncol_ = static_cast<uint32_t>(values.size());
            m_.expnames.assign(ncol_, std::string());
        }
        const std::string_view first = fields[0];
        // "Time (min)" gives the name "Time" and the units "min"; the 2 added below skips the
        // blank and the parenthesis.
        const size_t paren = first.find(" (");
        std::string name(first.substr(0, paren));
        std::string units;
        bool hasunits = false;
        if (paren != std::string_view::npos) {
            const size_t close = first.find(')', paren + 2);
            if (close != std::string_view::npos) {
                units.assign(first.substr(paren + 2, close - (paren + 2)));
                hasunits = true;
            }
        }
        if (hasunits)
            txtprintf(0, "Attribute %u: '%s', units '%s'\n", a, name.c_str(), units.c_str());
        else
            txtprintf(0, "Attribute %u: '%s', no units\n", a, name.c_str());
        std::vector<std::string> row(ncol_);
        for (uint32_t j = 0; j < ncol_ && j < values.size(); ++j) {
            row[j].assign(values[j]);
            if (name != "File Name") {
                if (!m_.expnames[j].empty()) m_.expnames[j] += '|';
                m_.expnames[j] += row[j];
            }
        }
        m_.attrnames.push_back(std::move(name));
        m_.attrunits.push_back(std::move(units));
        m_.attrvalues.push_back(std::move(row));
    }
    // Reached with no attribute line at all, or with a first one that held no values.
    if (ncol_ == 0) {
        showmsg(-1, "No valid data found in the file.");
        return false;
    }
    m_.attrshown.fill(0);
    for (size_t a = 0; a < m_.attrnames.size(); ++a) m_.attrshown[a] = 1;
    m_.nbrmeasures = ncol_;
    inst_.gscolumncount = ncol_;
    return true;
}

// Settles which engine column each GeneSpring column feeds: colorder[j] is the engine column of
// GeneSpring column j, or kv_gsdropped. Several columns may share one engine column, and readgenes
// then averages them. It sets k_, which sizes the buffers there, so it has to run between
// readheader and readgenes.
void gsreader::translate() {
    const std::string key = gstranslationkey(inst_.gsexperimentname, m_, ncol_);
    const std::string path = gstranslationpath();
    if (path.empty()) {
        showmsg(-1, "Can't get path from %s.", startdirectory.c_str());
    } else if (inst_.gscolumnorderstate == 2) {
        // In state 2 the order already in colorder is the one to use: it is stored under the key
        // and no earlier entry is looked up.
        gscolumnappend(path.c_str(), key, ncol_, m_);
    } else if (gscolumnlookup(path.c_str(), key, ncol_, m_)) {
        inst_.gscolumnorderstate = 1;
    } else {
        // An experiment met for the first time keeps GeneSpring's order (not
        // whatever order an earlier experiment left behind).
        for (uint32_t j = 0; j < ncol_; ++j) m_.colorder[j] = j;
        gscolumnappend(path.c_str(), key, ncol_, m_);
    }

    // The engine columns in use must be 0 .. k-1 without a gap.
    std::vector<uint8_t> used(kv_maxmeasures, 0);
    bool faulty = false;
    uint32_t k = 0;
    // With four columns the order 0, 0, 1, dropped gives k = 2 and passes. The order 0, 2, 2, 0
    // gives k = 3 but leaves column 1 unused, so it is faulty. The range test has to come before
    // used[t] is written.
    for (uint32_t j = 0; j < ncol_; ++j) {
        const uint32_t t = m_.colorder[j];
        if (t == kv_gsdropped) continue;
        if (t >= ncol_) {
            faulty = true;
            break;
        }
        used[t] = 1;
        k = std::max(k, t + 1);
    }
    for (uint32_t t = 0; t < k && !faulty; ++t) faulty = !used[t];
    // An order that drops every column passes the gap test, since there is nothing to test, but
    // would leave no data.
    if (k == 0) faulty = true;
    if (faulty) {
        txtprintf(colred, "Faulty column translation ignored.\n");
        for (uint32_t j = 0; j < ncol_; ++j) m_.colorder[j] = j;
        k = ncol_;
    }
    txtprintf(0x7F00, "GS-adjustment: number of columns %u -> %u.\n", ncol_, k);
    k_ = k;

    std::vector<std::string> names(k_);
    std::vector<uint8_t> done(k_, 0);
    // Where columns share an engine column, the first of them provides the header and done skips
    // the others. Shown attributes with the values 10 and 5 give the header "10|5".
    for (uint32_t j = 0; j < ncol_; ++j) {
        const uint32_t t = m_.colorder[j];
        if (t == kv_gsdropped || done[t]) continue;
        done[t] = 1;
        for (size_t a = 0; a < m_.attrnames.size(); ++a) {
            if (!m_.attrshown[a]) continue;
            if (!names[t].empty()) names[t] += '|';
            names[t] += m_.attrvalues[a][j];
        }
    }
    // Replaces the headers readheader made per GeneSpring column by one per engine column, built
    // from the shown attributes only.
    m_.expnames = std::move(names);
}

void gsreader::reject(const std::string& name, uint32_t code) {
    ++rejected_;
    if (rejected_ <= reportedrejections)
        txtprintf(colred, "Rejected: %s. %s", name.c_str(), gsrejecttext(code));
    else if (rejected_ == reportedrejections + 1)
        txtprintf(colwarning, "Warning more than 20 genes were rejected.\n");
}

bool gsreader::keep(const std::string& name, const std::vector<float>& orig, const std::vector<float>& ctrl,
                    const std::vector<double>& y) {
    // The record is completed before the matrix is touched, so a failed allocation leaves the
    // entry at kept_ as it was. The destructor frees whatever was allocated up to then, since the
    // other members are still null.
    auto* rec = new (std::nothrow) objdatatype;
    if (!rec || !(rec->name = copytext(name.c_str())) || !(rec->description = copytext(name.c_str()))) {
        delete rec;
        txtprintf(colred, "Can't allocate objdata[%u].\n", kept_);
        return false;
    }
    auto fail = [&](const char* what) {
        txtprintf(colred, "Can't allocate %s for obj[%u].\n", what, kept_);
        delete rec;
        return false;
    };
    if (!(rec->pcadata = allocvalues(k_))) return fail("pcadata");
    if (!(rec->origdata = allocvalues(k_))) return fail("origdata");
    if (!(rec->control = allocvalues(k_))) return fail("control");
    if (!(rec->data = allocvalues(k_))) return fail("data");
    if (!(rec->squares = allocvalues(k_))) return fail("squares");
    if (!(rec->count = alloccounts(k_))) return fail("count");
    for (uint32_t t = 0; t < k_; ++t) {
        rec->origdata[t] = orig[t];
        rec->control[t] = ctrl[t];
        // For a missing value squares and count keep the zeros of their allocation. y[t] must not
        // be used then: readgenes does not set it, so it may still hold an earlier gene's value.
        if (ispresent(orig[t])) {
            const float v = static_cast<float>(y[t]);
            rec->data[t] = v;
            rec->squares[t] = v * v;
            rec->count[t] = 1;
        } else {
            rec->data[t] = kv_missing;
        }
    }
    // Frees a gene left here by an earlier load before its pointer is replaced; deleting null does
    // nothing.
    delete m_.objdata[kept_];
    m_.objdata[kept_] = rec;
    return true;
}

// Turns gene lines into records: values are checked per GeneSpring column, averaged into engine
// columns, then optionally logged, centred and scaled. A line that gets a code is rejected and
// reading goes on, whereas a failed allocation ends the reading with the genes kept so far.
void gsreader::readgenes() {
    // The class-marker mode takes the values without logarithm, whatever the setting says.
    const bool uselog = runsettings.logfirst && !classmarkermode;
    std::vector<float> vals(ncol_), ctrls(ncol_), orig(k_), ctrl(k_);
    std::vector<double> y(k_);
    bool warned = false;
    // The first pass uses the line readheader left in line_; later passes read their own. A
    // damaged line does not end the loop, so one bad gene costs only itself.
    for (bool first = true; first || next() || got_ == wholelinedamaged; first = false) {
        if (got_ == wholelinedamaged) {
            // The text before the NUL names the line; nothing behind it is used.
            const std::string_view s(line_.text(), static_cast<size_t>(line_.length()));
            reject(std::string(splittabs(s)[0].substr(0, kv_maxnamelength)), 5);
            continue;
        }
        // Happens on the first pass, when the header already ran into the end of the file.
        if (got_ != 1) break;
        if (hasendbyte(line_)) {
            endbyte_ = true;
            break;
        }
        const std::string_view s(line_.text(), static_cast<size_t>(line_.length()));
        const std::vector<std::string_view> fields = splittabs(s);
        const std::string name(fields[0].substr(0, kv_maxnamelength));

        // Stays kv_gsdropped for a gene without a classification record, so that no record is
        // marked for it below.
        uint32_t record = kv_gsdropped;
        if (classified_) {
            auto it = classindex_.find(name);
            if (it == classindex_.end()) {
                txtprintf(colred, "Unclassified: %s\n", name.c_str());
                // Without noisedetectavailable an unclassified gene is left out here and does not
                // count as rejected; with it the gene is read like the others.
                if (!noisedetectavailable) continue;
            } else {
                record = it->second;
            }
        }
        if (kept_ >= kv_maxgenes) {
            if (!warned) showmsg(-1, "The maximum number of ORFs is %u.\nExcess items ignored.", kv_maxgenes);
            warned = true;
            continue;
        }

        // Values and controls per GeneSpring column; a line that ends early
        // leaves its remaining columns empty.
        uint32_t code = 0, missing = 0, present = 0;
        double sum = 0.0;
        for (uint32_t j = 0; j < ncol_ && !code; ++j) {
            // Field 0 is the name, so column j has its value at 1 + 2j and its control right
            // behind: column 0 uses fields 1 and 2, column 3 fields 7 and 8.
            const size_t vf = 1 + 2 * size_t(j), cf = vf + 1;
            const std::string_view v = vf < fields.size() ? fields[vf] : std::string_view();
            ctrls[j] =
                cf < fields.size() ? static_cast<float>(std::strtod(std::string(fields[cf]).c_str(), nullptr)) : 1.0f;
            if (v.empty() && !runsettings.acceptmissing) {
                code = 1;
                break;
            }
            vals[j] = v.empty() ? kv_missing : gsvalue(v);
            if (ismissing(vals[j])) {
                ++missing;
                continue;
            }
            // Once every present value is known to be positive, so is each mean of them, and the
            // logarithm of orig further down is defined.
            if (uselog && vals[j] <= 0.0f) {
                code = 2;
                break;
            }
            sum += uselog ? std::log(static_cast<double>(vals[j])) : vals[j];
            ++present;
        }
        // Whole-number division: with 5 columns 2 missing values pass and 3 reject the gene; with
        // 4 columns 2 still pass.
        if (!code && missing > ncol_ / 2) code = 4;

        if (!code) {
            // Engine columns: means of the present values mapped to them.
            for (uint32_t t = 0; t < k_; ++t) orig[t] = ctrl[t] = 0.0f;
            std::vector<uint32_t> n(k_, 0);
            std::vector<double> vs(k_, 0.0), cs(k_, 0.0);
            for (uint32_t j = 0; j < ncol_; ++j) {
                const uint32_t t = m_.colorder[j];
                // Missing values enter neither the sums nor the count, so 2, missing and 4 sharing
                // an engine column give the mean 3. The control of a missing value is left out
                // with it.
                if (t == kv_gsdropped || t >= k_ || ismissing(vals[j])) continue;
                vs[t] += vals[j];
                cs[t] += ctrls[j];
                ++n[t];
            }
            for (uint32_t t = 0; t < k_; ++t) {
                orig[t] = n[t] ? static_cast<float>(vs[t] / n[t]) : kv_missing;
                ctrl[t] = n[t] ? static_cast<float>(cs[t] / n[t]) : kv_missing;
            }
            const double m = present ? sum / present : 0.0;
            double norm2 = 0.0;
            for (uint32_t t = 0; t < k_; ++t) {
                if (ismissing(orig[t])) continue;
                double x = uselog ? std::log(static_cast<double>(orig[t])) : orig[t];
                if (runsettings.zeromean) x -= m;
                y[t] = x;
                norm2 += x * x;
            }
            const double norm = std::sqrt(norm2);
            // The negated comparison also rejects a length that is not a number. A gene with the
            // values 5, 5, 5 becomes 0, 0, 0 when the mean is removed and ends here; with zeromean
            // off it passes.
            if (!(norm >= flatlimit)) {
                code = 3;
            } else if (runsettings.unitnorm) {
                // Scales the profile to length 1: the values 3 and 4 have the length 5 and become
                // 0.6 and 0.8.
                for (uint32_t t = 0; t < k_; ++t)
                    if (ispresent(orig[t])) y[t] /= norm;
            }
        }
        if (code) {
            reject(name, code);
            continue;
        }
        if (!keep(name, orig, ctrl, y)) break;
        // Tells finish that this classification record has a gene in the matrix.
        if (record != kv_gsdropped) m_.gsclassif[record].mark = 1;
        ++kept_;
        namescut_ += fields[0].size() > kv_maxnamelength;
    }
}

bool gsreader::finish() {
    if (endbyte_)
        txtprintf(colmagenta, "%u profiles received from GeneSpring.\n", kept_);
    else
        txtprintf(0, "End of Data.\n");
    // Until here nbrmeasures held the GeneSpring column count; from now on it is the number of
    // merged columns, which is the size of every record's arrays.
    m_.nbrmeasures = k_;
    inst_.nbrobj = kept_;
    // Replaces the provisional value set in run, now that the final column count is known: with 2
    // engine columns the flag is 0 even when the setting is on.
    m_.unitnormactive = runsettings.unitnorm && !runsettings.forceeuclid && k_ >= 3 ? 1 : 0;
    if (kept_ == 0) {
        // No gene at all is no question of the cluster count.
        showmsg(-1, "No valid data found in the file.");
        return false;
    }
    if (kept_ < runsettings.nbrclusters) {
        showmsg(-1, "Requested number of clusters (%u)\nexceeds the number of available\nexpression profiles (%u).",
                runsettings.nbrclusters, kept_);
        return false;
    }
    inst_.rejectedcount = rejected_;
    if (rejected_) {
        txtprintf(colwarning, "Warning: %u genes were rejected.\n", rejected_);
        showmsg(-1,
                "Warning: of the %u ORFs received,\n%u were rejected because of\nincompatible data.\nSee Log "
                "window for details",
                kept_ + rejected_, rejected_);
    }
    if (classified_) {
        // The keys point into names owned by the gene records, which stay in place here. If
        // several genes share a name, the first row is taken.
        std::unordered_map<std::string_view, uint32_t> rows;
        for (uint32_t i = 0; i < kept_; ++i) rows.emplace(m_.objdata[i]->name, i);
        for (uint32_t i = 0; i < m_.nbrgsclassif; ++i) {
            gsclassiftype& g = m_.gsclassif[i];
            // A record finds its row only if readgenes marked it; the others get kv_gsdropped.
            auto it = g.mark && g.genename ? rows.find(g.genename) : rows.end();
            g.row = it != rows.end() ? it->second : kv_gsdropped;
        }
        // Brings the valid records into the order of the genes. The indices in classindex_ no
        // longer fit afterwards, so it must not be used from here on.
        std::stable_sort(m_.gsclassif.begin(), m_.gsclassif.begin() + m_.nbrgsclassif,
                         [](const gsclassiftype& a, const gsclassiftype& b) { return a.row < b.row; });
    }
    return true;
}

bool gsreader::run() {
    // In modes 1 and 3 a classification block is expected ahead of the experiment name.
    classified_ = gslinkmode == 1 || gslinkmode == 3;
    // The old classification goes even when this file brings none, or its records would be taken
    // for the new genes.
    m_.releasegsclassif();
    m_.gsclassnames.clear();
    m_.nbrgsclasses = 0;
    if (classified_ && !readclassification()) return false;

    // The flag is set before the read, so the file is not tried again whatever the outcome. The
    // settings have to be in place before readgenes, which uses them for each line.
    if (!gsparamsread) {
        gsparamsread = 1;
        inst_.readparamfile(0);
    }
    m_.unitnormactive = runsettings.unitnorm;

    if (!readheader()) return false;
    translate();
    readgenes();
    // got_ still holds the result of the last read in readgenes, so a fault that stopped the gene
    // lines is reported here.
    reportlinefault(got_, inst_.gsdatapath.c_str());
    if (namescut_ > 0)
        txtprintf(colwarning, "Warning: %u gene names were cut to %u characters.\n", namescut_,
                  static_cast<unsigned>(kv_maxnamelength));
    return finish();
}

}  // namespace

bool readgenespringdata(chipinstance& inst, const char* name) {
    gmixnoisemode = 1;
    const std::string path = inprogramfolder(name ? name : "");
    inst.gsdatapath = path;
    if (gmixcorrelated) runsettings.acceptmissing = askyesno(-1, "Allow NAs?") ? 1 : 0;
    inst.rejectedcount = 0;
    // Declared ahead of the reader, so the file stays open for as long as the reader exists.
    filecloser file{openinputfile(path.c_str())};
    if (!file.f) {
        showmsg(-1, "Can't open data in\n%s.", path.c_str());
        return false;
    }
    // The tables need their full size first, since storeclassification and keep write entries by
    // index.
    if (!curmatrix.allocate()) {
        showmsg(-1, "Out of memory.");
        return false;
    }
    gsreader reader(inst, file.f);
    return reader.run();
}

std::string gstranslationpath() {
    const std::string folder = userconfigfolder();
    // An empty path tells translate that there is no place for stored column orders, so it neither
    // looks one up nor stores one.
    if (folder.empty()) return {};
    return folder + "/" + kv_gstranslationname;
}

// Identifies an experiment by its name, its attribute names and the attribute values of each
// column. Experiment Heat with the attributes Time and Dose and two columns gives Heat,
// "Time|Dose", "0|5" and "10|5", joined by tabs. A change in any of them, or in the column order,
// makes another key.
std::string gstranslationkey(const std::string& experiment, const genematrix& m, uint32_t ncolumns) {
    std::string key = experiment;
    key += '\t';
    for (size_t a = 0; a < m.attrnames.size(); ++a) {
        if (a) key += '|';
        key += m.attrnames[a];
    }
    for (uint32_t j = 0; j < ncolumns; ++j) {
        key += '\t';
        for (size_t a = 0; a < m.attrvalues.size(); ++a) {
            if (a) key += '|';
            if (j < m.attrvalues[a].size()) key += m.attrvalues[a][j];
        }
    }
    return key;
}

// An entry is a key line, a line of column numbers and a line of attribute flags. The search runs
// on to the end of the file and later entries override earlier ones, because gscolumnappend adds
// an entry instead of changing the old one.
bool gscolumnlookup(const char* path, const std::string& key, uint32_t ncolumns, genematrix& m) {
    filecloser file{openinputfile(path)};
    if (!file.f) return false;
    if (ncolumns > kv_maxmeasures) ncolumns = kv_maxmeasures;
    const auto saved = m.colorder;
    m.attrshown.fill(1);
    bool found = false;
    bool reuse = false;
    KvString line;
    // Numbers are parsed into this buffer first, so a damaged line cannot leave colorder half
    // changed.
    std::vector<uint32_t> order(ncolumns);
    while (reuse || fgetwholeline(line, file.f) == 1) {
        reuse = false;
        if (key != std::string_view(line.text(), static_cast<size_t>(line.length()))) continue;
        if (fgetwholeline(line, file.f) != 1) break;
        // One integer per column, each followed by a blank; -1 drops the
        // column.  A damaged entry is passed over: the last complete one
        // stays in force.
        const char* p = line.text();
        bool complete = true;
        for (uint32_t j = 0; j < ncolumns && complete; ++j) {
            char* end = nullptr;
            const long v = std::strtol(p, &end, 10);
            // "0 1 -1 " maps the first two of three columns and drops the third. The blank is
            // required behind the last number too, so a line cut off inside a number is refused
            // instead of giving a wrong column.
            if (end == p || *end != ' ' || v < -1 || v >= static_cast<long>(kv_maxmeasures)) {
                complete = false;
                break;
            }
            order[j] = v < 0 ? kv_gsdropped : static_cast<uint32_t>(v);
            p = end + 1;
        }
        if (!complete) continue;
        for (uint32_t j = 0; j < ncolumns; ++j) m.colorder[j] = order[j];
        found = true;
        m.attrshown.fill(1);
        if (fgetwholeline(line, file.f) != 1) break;
        // The flag line may be absent. The line just read may then be the key of the next entry,
        // so reuse sends it through the comparison again instead of losing it, and the attributes
        // stay shown.
        bool flags = line.length() >= static_cast<int32_t>(kv_maxattributes);
        for (uint32_t a = 0; a < kv_maxattributes && flags; ++a) flags = line.text()[a] == '0' || line.text()[a] == '1';
        if (flags)
            for (uint32_t a = 0; a < kv_maxattributes; ++a) m.attrshown[a] = line.text()[a] == '1';
        else
            reuse = true;
    }
    if (!found) m.colorder = saved;
    return found;
}

bool gscolumnappend(const char* path, const std::string& key, uint32_t ncolumns, const genematrix& m) {
    if (!path) return false;
    if (ncolumns > kv_maxmeasures) ncolumns = kv_maxmeasures;
    std::string content;
    // A file that does not open counts as empty, and the new entry becomes its whole content.
    if (FILE* f = openinputfile(path)) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) content.append(buf, n);
        const bool bad = std::ferror(f) != 0;
        std::fclose(f);
        // Stops before the file is replaced, since entries that could not be read would be lost.
        if (bad) return false;
        // Without a line end the new key would be joined to the last line, and gscolumnlookup
        // would not find it.
        if (!content.empty() && content.back() != '\n' && content.back() != '\r') content += '\n';
    }
    content += key;
    content += '\n';
    char number[16];
    for (uint32_t j = 0; j < ncolumns; ++j) {
        // Each number gets its blank, the last one included, because gscolumnlookup insists on it.
        // The longest result, a sign, ten digits, the blank and the terminator, takes 13 of the 16
        // characters.
        std::snprintf(number, sizeof number, "%d ", static_cast<int32_t>(m.colorder[j]));
        content += number;
    }
    content += '\n';
    // All 32 flags are written, whatever the number of attributes, as gscolumnlookup does not
    // accept a shorter line as flags.
    for (uint32_t a = 0; a < kv_maxattributes; ++a) content += m.attrshown[a] ? '1' : '0';
    content += '\n';
    return replacefilecontent(path, content.data(), content.size());
}

uint32_t readgsclassification(const char* path, genematrix& m) {
    filecloser file{openinputfile(path)};
    if (!file.f) {
        showmsg(-1, "Can't open %s for reading.", path ? path : "");
        return 0;
    }
    if (!m.allocate()) {
        showmsg(-1, "Out of memory.");
        return 0;
    }
    constexpr size_t maxline = 256;
    KvString line;
    if (fgetwholeline(line, file.f) != 1) line.Clear();
    txtprintf(0, "Reading GeneSpring classification %s\n", line.text());
    // The second line, then everything up to the first empty line.
    if (fgetwholeline(line, file.f) == 1)
        while (fgetwholeline(line, file.f) == 1 && line.length() > 0) {
        }
    std::vector<classrecord> recs;
    int got;
    while ((got = fgetwholeline(line, file.f)) == 1) {
        if (recs.size() >= kv_maxgenes) {
            showmsg(-1, "The maximum number of ORFs is %u.\nExcess items ignored.", kv_maxgenes);
            break;
        }
        std::string s(line.text(), std::min<size_t>(static_cast<size_t>(line.length()), maxline));
        // The last blank separates gene and class, so a gene name may contain blanks but a class
        // may not. "YAL001C   7" gives the class "7" and, once the padding is removed, the gene
        // "YAL001C".
        const size_t blank = s.rfind(' ');
        // Such a line ends the reading, but the records collected before it are still stored.
        if (blank == std::string::npos) {
            txtprintf(colred, "Line with no blank: %s\n", s.c_str());
            break;
        }
        classrecord r;
        r.cls = s.substr(blank + 1);
        size_t end = blank;
        while (end > 0 && s[end - 1] == ' ') --end;
        r.gene = s.substr(0, std::min(end, kv_maxnamelength));
        recs.push_back(std::move(r));
    }
    reportlinefault(got, path);
    // unclassified is not set for these records, so every class name gets a number, whatever its
    // text.
    const uint32_t classes = storeclassification(recs, m);
    txtprintf(colmagenta, "%u ORFs classified into %u clusters read in.\n", m.nbrgsclassif, classes);
    return m.nbrgsclassif;
}

// ---- questions before new data replace the current ones ------------------------

int32_t chipinstance::confirmdiscard(population* pop) {
    // Returns 0 to stay with the current data, 1 to go ahead and -1 to leave the question to the
    // population. closereason decides which steps apply, and their order matters, since step 2 can
    // clear the link mode that step 4 looks at.
    if (!pop) return -1;
    const int32_t action = pop->closereason;
    const char* value = pop->closevalue ? reinterpret_cast<const char*>(pop->closevalue) : "";

    // 1. Quit: the result window's layout goes into the preferences.
    if (action == 0) chipservices.storesplitpositions();

    // 2. New data during a GeneSpring session end the link.
    if (gslinkmode && (action == 1 || action == 3 || action == 6)) {
        if (!askyesnohelp("GenInfo/NewDataInGS.htm",
                          "You are about to load a dataset while running\nZelmarinth on data sent from "
                          "GeneSpring.\n\nYour current results will be discarded and will\nNOT be sent back to "
                          "GeneSpring automatically.\n\nO.k. to load the new dataset?"))
            return 0;
        gslinkmode = 0;
    }

    // 3. A project brings its own parameters.
    if (action == 2) {
        // With no file given, the name of the current instance decides.
        const char* loaded = value[0] ? value : pop->instname.c_str();
        if (haszmgext(loaded) || haszmpext(loaded)) {
            showmsg(-1, "Parameters were loaded with the\ndata file and cannot be changed.");
            return 0;
        }
    }

    // 4. A file to load: readable, results given up, parameters read.
    if (action == 1 || action == 2 || action == 6) {
        // Step 2 has cleared gslinkmode for the actions 1 and 6, so only action 2 can still go
        // through inprogramfolder here.
        const std::string file = gslinkmode ? inprogramfolder(value) : std::string(value);
        FILE* f = openinputfile(file.c_str());
        if (!f) {
            showmsg(-1, "Can't open\n%s\nfor reading.", file.c_str());
            return 0;
        }
        // The file was opened only to see that it can be read, before the user is asked to give up
        // any results.
        std::fclose(f);
        if (pop->unsavedresult() && !askyesno(-1, "Results not saved. Lose them?")) return 0;
        // The project paths are cleared only once the user has agreed, so a refusal leaves them as
        // they were.
        clusteringprojectpath.clear();
        classmarkerprojectpath.clear();
        if (!haszmgext(file.c_str()) && !haszmpext(file.c_str())) {
            // A result of 2 calls off the load. Otherwise paramsreadforload notes that the
            // parameters were already read here.
            if (readparamfile(1) == 2) return 0;
            paramsreadforload = 1;
        }
        return 1;
    }

    // 5. Quit during a GeneSpring session: the results go back to it.
    if (action == 0 && gslinkmode) {
        // These two cases get the plain question and skip the checks of the optimizer's progress
        // below.
        if (gslinkmode == 1 || classmarkermode)
            return askyesno(-1, "Quit Zelmarinth and return to GeneSpring?") ? 1 : 0;
        // The null test comes first, because the generation test below makes sense only with a
        // master that is initialised.
        if (!pop->master || !pop->master->initialised)
            return askyesnohelp("HowTo/HowToPerformClustering.htm",
                                "WARNING: the optimizing algorithm was\nnot started yet, the data was only "
                                "loaded.\n\nNo clustering result is available yet.\nQuit Zelmarinth and return to "
                                "GeneSpring?")
                       ? 1
                       : 0;
        if (pop->generation == 0 || pop->generation == -1) {
            return askyesnohelp("HowTo/HowToPerformClustering.htm",
                                "WARNING: the optimizing algorithm was not\nrun yet, only its initialization took "
                                "place.\nLeaving now will yield suboptimal results.\n\nQuit Zelmarinth and return "
                                "to GeneSpring?")
                       ? 1
                       : 0;
        }
        return askyesnohelp("HowTo/HowToPerformClustering.htm",
                            "Quit Zelmarinth and pass your\nresult back to GeneSpring?")
                   ? 1
                   : 0;
    }

    // 6. Anything else: the population asks its own question.
    return -1;
}
