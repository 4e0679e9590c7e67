#include "engine/data/dataset_reader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/engine_random.h"
#include "engine/core/input_file.h"
#include "engine/core/kvstring.h"
#include "engine/core/line_readers.h"
#include "engine/core/messages.h"
#include "engine/core/quicksort.h"
#include "engine/data/feature_file_reader.h"
#include "engine/data/own_output_kind.h"

namespace {

constexpr uint32_t colred = 0xFF;
constexpr uint32_t colgreen = 0x7F00;
constexpr uint32_t colteal = 0x7F7F00;
constexpr uint32_t colwarning = 0x10000FF;
constexpr size_t maxfirstcell = 255;
constexpr uint32_t reportedrejections = 20;
// Below this a sum or a norm counts as zero: the profile is flat.
constexpr double flatlimit = 1e-10;

// A field of a line: `n` characters at `p`.  `doubled`: a quoted field
// holding doubled quotes, each of which stands for one quote.
struct field {
    const char* p;
    size_t n;
    bool doubled = false;
};

// The closing quote of a quoted field whose text starts at `start`: the
// first quote that is not doubled; null when there is none.
const char* closingquote(const char* start, const char* end, bool& doubled) {
    const char* q = start;
    for (;;) {
        q = static_cast<const char*>(std::memchr(q, '"', static_cast<size_t>(end - q)));
        if (!q) return nullptr;
        if (q + 1 < end && q[1] == '"') {
            doubled = true;
            q += 2;
            continue;
        }
        return q;
    }
}

// Splits a line into fields (rules in the header).
void splitfields(const char* line, size_t len, char sep, std::vector<field>& out) {
    out.clear();
    const char* end = line + len;
    const char* p = line;
    for (;;) {
        if (p < end && *p == '"') {
            const char* start = p + 1;
            bool doubled = false;
            const char* close = closingquote(start, end, doubled);
            if (!close) {
                out.push_back({start, static_cast<size_t>(end - start), doubled});
                return;
            }
            out.push_back({start, static_cast<size_t>(close - start), doubled});
            const char* s = static_cast<const char*>(std::memchr(close + 1, sep, end - (close + 1)));
            if (!s) return;
            p = s + 1;
        } else {
            const char* s = static_cast<const char*>(std::memchr(p, sep, end - p));
            if (!s) {
                out.push_back({p, static_cast<size_t>(end - p)});
                return;
            }
            out.push_back({p, static_cast<size_t>(s - p)});
            p = s + 1;
        }
    }
}

// TAB when the header holds more TABs than commas outside quoted fields.
char guessseparator(const char* line) {
    size_t tabs = 0, commas = 0;
    bool quoted = false;
    for (const char* p = line; *p; ++p) {
        if (*p == '"')
            quoted = !quoted;
        else if (!quoted && *p == '\t')
            ++tabs;
        else if (!quoted && *p == ',')
            ++commas;
    }
    return tabs > commas ? '\t' : ',';
}

// The value of a field; kv_missing for an empty field, one that does not
// start like a number, holds no number, or lies outside the float range.
float parsevalue(const char* p, size_t n) {
    if (n == 0) return kv_missing;
    const char c = p[0];
    if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) return kv_missing;
    const char* b = p;
    const char* e = p + n;
    if (*b == '+') {
        ++b;
        if (b == e || !((*b >= '0' && *b <= '9') || *b == '.')) return kv_missing;
    }
    double d = 0.0;
    auto r = std::from_chars(b, e, d);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small (to 0) or too large (missing): strtod tells which.
        char buf[128];
        const size_t m = std::min<size_t>(static_cast<size_t>(e - b), sizeof buf - 1);
        std::memcpy(buf, b, m);
        buf[m] = '\0';
        d = std::strtod(buf, nullptr);
    } else if (r.ec != std::errc()) {
        return kv_missing;
    }
    const float f = static_cast<float>(d);
    if (!std::isfinite(f)) return kv_missing;
    return f;
}

// The text of a field, a doubled quote taken as one, cut to `max`
// characters; true when it was cut.
bool fieldtext(const field& f, size_t max, std::string& out) {
    if (!f.doubled) {
        out.assign(f.p, f.n < max ? f.n : max);
        return f.n > max;
    }
    out.clear();
    for (size_t k = 0; k < f.n; ++k) {
        out += f.p[k];
        if (f.p[k] == '"' && k + 1 < f.n && f.p[k + 1] == '"') ++k;
    }
    if (out.size() <= max) return false;
    out.resize(max);
    return true;
}

std::string fieldtext(const field& f) {
    std::string s;
    fieldtext(f, std::string::npos, s);
    return s;
}

// Rejections the refusal of a file without a kept gene names in its own
// message: a run without a window shows no log.
constexpr uint32_t toldrejections = 3;

void reject(uint32_t& rejected, std::string& first, const char* name, uint32_t code) {
    ++rejected;
    if (rejected <= toldrejections) {
        std::string why = rejecttext(code);
        if (!why.empty() && why.back() == '\n') why.pop_back();
        first += std::string("\nRejected: ") + name + " " + why;
    }
    if (rejected <= reportedrejections)
        txtprintf(colred, "Rejected: %s %s", name, rejecttext(code));
    else if (rejected == reportedrejections + 1)
        txtprintf(colwarning, "Warning: more than 20 genes were rejected.\n");
}

bool hasext(const char* name, const char* ext) {
    if (!name) return false;
    const size_t n = std::strlen(name);
    if (n <= 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        char c = name[n - 4 + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ext[i]) return false;
    }
    return true;
}

// The outside-caller record with `capacity` entries per table.
extdatatype* newextdata(uint32_t capacity) {
    extdatatype* ext = new (std::nothrow) extdatatype;
    if (!ext) {
        showmsg(-1, "Can't allocate extdata.");
        return nullptr;
    }
    ext->capacity = capacity;
    ext->values = static_cast<float**>(std::calloc(capacity, sizeof(float*)));
    if (!ext->values) {
        showmsg(-1, "Can't allocate genedata.");
        freeextdata(ext);
        return nullptr;
    }
    ext->groupnumbers = static_cast<int32_t*>(std::calloc(capacity, sizeof(int32_t)));
    if (!ext->groupnumbers) {
        showmsg(-1, "Can't allocate groupnumbers.");
        freeextdata(ext);
        return nullptr;
    }
    ext->names = static_cast<char**>(std::calloc(capacity, sizeof(char*)));
    if (!ext->names) {
        showmsg(-1, "Can't allocate orfs.");
        freeextdata(ext);
        return nullptr;
    }
    ext->descriptions = static_cast<char**>(std::calloc(capacity, sizeof(char*)));
    if (!ext->descriptions) {
        showmsg(-1, "Can't allocate names.");
        freeextdata(ext);
        return nullptr;
    }
    return ext;
}

struct spreadkey {
    float spread;
    uint32_t index;  // file order: the tie-break, so that equal spreads keep it
};

int comparespread(const void* a, const void* b) {
    const spreadkey& x = *static_cast<const spreadkey*>(a);
    const spreadkey& y = *static_cast<const spreadkey*>(b);
    if (x.spread != y.spread) return x.spread > y.spread ? -1 : 1;
    return x.index < y.index ? -1 : (x.index > y.index ? 1 : 0);
}

// Reduces the `kept` genes of `matrix` to the first `maxprof` by the user's
// choice of selection.
void reduce(genematrix& matrix, uint32_t kept, uint32_t maxprof, uint32_t nbrm) {
    int32_t choice = -1;
    menutype menu = menucreate("Zelmarinth", "Too many data reduction");
    if (menu) {
        menusetoptions(menu, "Highest variance around mean", "Largest max-min", "First data in file", "Random sample",
                       static_cast<const char*>(nullptr));
        choice = menuchoose(menu);
        menufree(menu);
    }
    std::vector<objdatatype*>& obj = matrix.objdata;
    if (choice == 0 || choice == 1) {
        std::vector<spreadkey> keys(kept);
        for (uint32_t i = 0; i < kept; ++i) {
            const float* v = obj[i]->origdata;
            double spread = 0.0;
            if (choice == 0) {
                double sum = 0.0;
                uint32_t n = 0;
                for (uint32_t j = 0; j < nbrm; ++j)
                    if (ispresent(v[j])) sum += v[j], ++n;
                const double mean = n ? sum / n : 0.0;
                for (uint32_t j = 0; j < nbrm; ++j)
                    if (ispresent(v[j])) spread += (v[j] - mean) * (v[j] - mean);
            } else {
                double lo = 0.0, hi = 0.0;
                bool any = false;
                for (uint32_t j = 0; j < nbrm; ++j) {
                    if (!ispresent(v[j])) continue;
                    if (!any || v[j] < lo) lo = v[j];
                    if (!any || v[j] > hi) hi = v[j];
                    any = true;
                }
                spread = hi - lo;
            }
            obj[i]->spread = static_cast<float>(spread);
            keys[i] = {obj[i]->spread, i};
        }
        quicksort(keys.data(), kept, sizeof(spreadkey), comparespread);
        std::vector<objdatatype*> sorted(kept);
        for (uint32_t i = 0; i < kept; ++i) sorted[i] = obj[keys[i].index];
        std::copy(sorted.begin(), sorted.end(), obj.begin());
        if (choice == 0)
            txtprintf(colred, "%u highest spread around mean data selected among %u items.\n", maxprof, kept);
        else
            txtprintf(colred, "%u largest max-min data selected among %u items.\n", maxprof, kept);
    } else if (choice == 2) {
        txtprintf(colred, "First %u data in the file selected among %u items.\n", maxprof, kept);
    } else {
        for (uint32_t i = 0; i + 1 < kept; ++i) {
            const uint32_t r = randomdraw(kept - i);
            std::swap(obj[i], obj[i + r]);
        }
        txtprintf(colred, "Random sample of %u selected among %u items.\n", maxprof, kept);
    }
}

// The '|' parts of a header, at most `cap`: the last part then holds the
// rest of the header, its '|' characters included.
std::vector<std::string_view> splitparts(std::string_view text, size_t cap) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        if (parts.size() + 1 == cap) {
            parts.push_back(text.substr(start));
            return parts;
        }
        const size_t bar = text.find('|', start);
        if (bar == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
}

// The attribute tables from the experiment headers and the first header cell.
void buildattributes(genematrix& matrix, const std::string& firstcell) {
    const uint32_t nbrm = matrix.nbrmeasures;
    size_t count = 1;
    bool capped = false;
    for (uint32_t e = 0; e < nbrm; ++e) {
        size_t bars = 0;
        for (char c : matrix.expnames[e]) bars += c == '|';
        if (bars + 1 > kv_maxattributes) capped = true;
        count = std::max(count, std::min<size_t>(bars + 1, kv_maxattributes));
    }
    if (capped)
        txtprintf(colred,
                  "Experiment headers hold more than %u attributes: the further parts are kept with attribute %u.\n",
                  kv_maxattributes, kv_maxattributes);
    for (uint32_t e = 0; e < nbrm; ++e) {
        const size_t have = splitparts(matrix.expnames[e], kv_maxattributes).size();
        for (size_t a = have; a < count; ++a) {
            char part[48];
            std::snprintf(part, sizeof part, "|Att%u_Val%u", static_cast<unsigned>(a + 1), e + 1);
            matrix.expnames[e] += part;
        }
    }
    matrix.attrvalues.assign(count, std::vector<std::string>(nbrm));
    for (uint32_t e = 0; e < nbrm; ++e) {
        const std::vector<std::string_view> parts = splitparts(matrix.expnames[e], kv_maxattributes);
        for (size_t a = 0; a < count && a < parts.size(); ++a) matrix.attrvalues[a][e].assign(parts[a]);
    }
    const std::vector<std::string_view> names = splitparts(firstcell, kv_maxattributes);
    matrix.attrnames.clear();
    for (size_t a = 0; a < count; ++a) {
        if (names.size() == count) {
            matrix.attrnames.emplace_back(names[a]);
        } else {
            char name[32];
            std::snprintf(name, sizeof name, "Attrib%u", static_cast<unsigned>(a + 1));
            matrix.attrnames.emplace_back(name);
        }
    }
    matrix.attrshown.fill(0);
    for (size_t a = 0; a < count; ++a) matrix.attrshown[a] = 1;
    matrix.attrunits.assign(count, std::string());
}

struct filecloser {
    FILE* f;
    ~filecloser() {
        if (f) std::fclose(f);
    }
};

// Reads the value fields of a gene line into `values` (missing entries and
// those behind the last field 1e30) and checks them: the reject code, or 0.
uint32_t readvalues(const std::vector<field>& fields, uint32_t nbrm, bool uselog, const datareadsettings& settings,
                    float* values) {
    uint32_t nvalues = 0, nmissing = 0;
    for (uint32_t j = 0; j < nbrm && j + 2 < fields.size(); ++j, ++nvalues) {
        const float v = parsevalue(fields[j + 2].p, fields[j + 2].n);
        values[j] = v;
        if (ismissing(v))
            ++nmissing;
        else if (uselog && v <= 0.0f)
            return rejectlog;
    }
    for (uint32_t j = nvalues; j < nbrm; ++j) values[j] = kv_missing;
    const uint32_t npresent = nvalues - nmissing;

    // Flat as read: equal values for correlation, zeros otherwise.
    bool flat = true;
    float first = kv_missing;
    for (uint32_t j = 0; j < nvalues && flat; ++j) {
        const float v = values[j];
        if (ismissing(v)) continue;
        if (settings.zeromean && settings.unitnorm) {
            if (ismissing(first))
                first = v;
            else if (std::fabs(static_cast<double>(v) - first) > flatlimit)
                flat = false;
        } else if (std::fabs(static_cast<double>(v)) > flatlimit) {
            flat = false;
        }
    }
    if (nvalues < nbrm) return rejectincomplete;
    if (nmissing > nbrm / 2) return rejectmanyNAs;
    if (settings.unitnorm && settings.logtransform && npresent < 2) return rejectincomplete;
    if (flat) return rejectflat;
    return 0;
}

// The working values `y` of a checked profile (at least one present value):
// log transform, then zero mean or division by the sum (count data), then
// unit length.  A profile whose sum or norm vanishes only after the
// transform has no direction: rejectflat instead of a division by zero.
uint32_t normalise(const float* values, uint32_t nbrm, bool uselog, const datareadsettings& settings, double* y,
                   double& ratiosum) {
    uint32_t npresent = 0;
    for (uint32_t j = 0; j < nbrm; ++j)
        if (ispresent(values[j])) {
            y[j] = uselog ? std::log(static_cast<double>(values[j])) : values[j];
            ++npresent;
        }
    double norm2 = 0.0;
    if (settings.zeromean) {
        double sum = 0.0;
        for (uint32_t j = 0; j < nbrm; ++j)
            if (ispresent(values[j])) sum += y[j];
        const double m = sum / npresent;
        for (uint32_t j = 0; j < nbrm; ++j)
            if (ispresent(values[j])) y[j] -= m, norm2 += y[j] * y[j];
    } else if (settings.sagemode) {
        double s = 0.0;
        for (uint32_t j = 0; j < nbrm; ++j)
            if (ispresent(values[j])) s += y[j];
        if (std::fabs(s) < flatlimit) return rejectflat;
        ratiosum = s;
        for (uint32_t j = 0; j < nbrm; ++j)
            if (ispresent(values[j])) y[j] /= s, norm2 += y[j] * y[j];
    } else {
        for (uint32_t j = 0; j < nbrm; ++j)
            if (ispresent(values[j])) norm2 += y[j] * y[j];
    }
    if (settings.unitnorm) {
        const double norm = std::sqrt(norm2);
        if (!(norm >= flatlimit)) return rejectflat;
        for (uint32_t j = 0; j < nbrm; ++j)
            if (ispresent(values[j])) y[j] /= norm;
    }
    return 0;
}

// Builds the record of a kept gene in the matrix; false (after its
// message) when memory ran out.  `y` holds the normalised values.
bool makerecord(genematrix& matrix, uint32_t genenr, const std::string& name, const std::string& desc,
                const float* values, const double* y, uint32_t nbrm, bool classmarker, double ratiosum) {
    objdatatype* rec = new (std::nothrow) objdatatype;
    if (rec) {
        rec->name = copytext(name.c_str(), kv_maxnamelength);
        rec->description = copytext(desc.c_str(), kv_maxnamelength);
    }
    if (!rec || !rec->name || !rec->description) {
        delete rec;
        txtprintf(colred, "Can't allocate objdata[%u].\n", genenr);
        return false;
    }
    auto fail = [&](const char* what) {
        txtprintf(colred, "Can't allocate %s for obj[%u].\n", what, genenr);
        delete rec;
        return false;
    };
    if (!(rec->origdata = allocvalues(nbrm))) return fail("origdata");
    std::memcpy(rec->origdata, values, nbrm * sizeof(float));
    if (!classmarker) {
        if (!(rec->pcadata = allocvalues(nbrm))) return fail("pcadata");
        if (!(rec->control = allocvalues(nbrm))) return fail("control");
        if (!(rec->data = allocvalues(nbrm))) return fail("data");
        if (!(rec->squares = allocvalues(nbrm))) return fail("squares");
        if (!(rec->count = alloccounts(nbrm))) return fail("count");
        rec->ratiosum = ratiosum;
        for (uint32_t j = 0; j < nbrm; ++j) {
            rec->control[j] = 1.0f;
            if (ispresent(values[j])) {
                const float v = static_cast<float>(y[j]);
                rec->data[j] = v;
                rec->squares[j] = v * v;
                rec->count[j] = 1;
            } else {
                rec->data[j] = kv_missing;
                rec->squares[j] = 0.0f;
                rec->count[j] = 0;
            }
        }
    }
    delete matrix.objdata[genenr];  // only when the caller left a dataset behind
    matrix.objdata[genenr] = rec;
    return true;
}

// Puts a kept gene into the outside-caller record; false when memory ran out.
bool makeextentry(extdatatype* ext, uint32_t genenr, const std::string& name, const std::string& desc,
                  const float* values, uint32_t nbrm, bool uselog) {
    float* v = allocvalues(nbrm);
    char* n = copytext(name.c_str(), kv_maxnamelength);
    char* d = copytext(desc.c_str(), kv_maxnamelength);
    if (!v || !n || !d) {
        std::free(v);
        std::free(n);
        std::free(d);
        txtprintf(colred, "Can't allocate objdata[%u].\n", genenr);
        return false;
    }
    for (uint32_t j = 0; j < nbrm; ++j) {
        if (ismissing(values[j]))
            v[j] = kv_extmissing;
        else
            v[j] = uselog ? static_cast<float>(std::log(static_cast<double>(values[j]))) : values[j];
    }
    ext->values[genenr] = v;
    ext->names[genenr] = n;
    ext->descriptions[genenr] = d;
    return true;
}

// A gene line and what parsing it found.
struct parsedline {
    bool damaged = false;     // it held a NUL: only the text before it is there
    bool skip = false;        // empty, or without a name field
    bool fewfields = false;   // fewer than two fields
    bool emptyvalue = false;  // an empty value field
    bool extra = false;       // a value behind the header's columns
    bool namecut = false, desccut = false;
    uint32_t code = 0;        // the reject code of its values, or 0
    double ratiosum = 0.0;
    std::string name, desc;
};

// Parses a gene line: its name and description, its values into `values`
// (and, when `normalising`, their working values into `y`) and the checks
// of each; nothing here depends on other lines.
void parseline(const std::string& text, bool damaged, char sep, size_t columns, uint32_t nbrm, bool uselog,
               const datareadsettings& settings, bool normalising, std::vector<field>& fields, parsedline& out,
               float* values, double* y) {
    out.damaged = damaged;
    out.skip = out.fewfields = out.emptyvalue = out.extra = out.namecut = out.desccut = false;
    out.code = 0;
    out.ratiosum = 0.0;
    out.desc.clear();
    if (damaged) {
        splitfields(text.data(), text.size(), sep, fields);
        fieldtext(fields[0], kv_maxnamelength, out.name);
        return;
    }
    if (text.empty() || text[0] == sep) {
        out.skip = true;
        return;
    }
    splitfields(text.data(), text.size(), sep, fields);
    out.namecut = fieldtext(fields[0], kv_maxnamelength, out.name);
    for (size_t k = 2; k < fields.size() && k < nbrm + 2u; ++k) out.emptyvalue |= fields[k].n == 0;
    if (fields.size() < 2) {
        out.fewfields = true;
        return;
    }
    out.desccut = fieldtext(fields[1], kv_maxnamelength, out.desc);
    out.code = readvalues(fields, nbrm, uselog, settings, values);
    if (out.code == 0 && normalising) out.code = normalise(values, nbrm, uselog, settings, y, out.ratiosum);
    for (size_t k = columns; k < fields.size(); ++k)
        if (fields[k].n > 0) {
            out.extra = true;
            break;
        }
}

// Lines of the dataset read ahead, with their parses.
class linebatch {
public:
    // The lines come from `f` from here on: the reader reads ahead.
    linebatch(FILE* f, uint32_t nbrm)
        : reader_(f), nbrm_(nbrm), maxlines_(std::clamp<uint32_t>((1u << 20) / std::max(1u, nbrm), 64u, 4096u)) {}

    // Reads up to a batch of lines; `got` is left with the status of the
    // last line read (the end or a fault when it stopped the batch).
    uint32_t read(int& got) {
        uint32_t n = 0;
        size_t bytes = 0;
        while (n < maxlines_ && bytes < maxbytes) {
            if (n == text_.size()) {
                text_.emplace_back();
                damaged_.push_back(0);
            }
            got = reader_.next(text_[n]);
            if (got != wholelineok && got != wholelinedamaged) break;
            damaged_[n] = got == wholelinedamaged;
            bytes += text_[n].size();
            ++n;
        }
        bytes_ = bytes;
        return n;
    }

    // Parses the first n lines read, on several threads when they are many;
    // false when memory ran out.
    bool parse(uint32_t n, char sep, size_t columns, bool uselog, const datareadsettings& settings,
               bool normalising) {
        try {
            if (parsed.size() < n) parsed.resize(n);
            values_.resize(size_t(n) * nbrm_);
            y_.resize(size_t(n) * nbrm_);
        } catch (const std::bad_alloc&) {
            return false;
        }
        std::atomic<uint32_t> next{0};
        std::atomic<bool> ok{true};
        constexpr uint32_t step = 16;
        auto work = [&]() {
            try {
                std::vector<field> fields;
                for (uint32_t first; (first = next.fetch_add(step)) < n;)
                    for (uint32_t i = first; i < std::min(n, first + step); ++i)
                        parseline(text_[i], damaged_[i] != 0, sep, columns, nbrm_, uselog, settings, normalising,
                                  fields, parsed[i], valuesof(i), yof(i));
            } catch (const std::bad_alloc&) {
                ok = false;
            }
        };
        // A small batch is parsed here alone: threads would cost more than
        // they save.
        const unsigned threads =
            bytes_ < parallelbytes ? 1u : std::min(std::max(1u, std::thread::hardware_concurrency()), maxthreads);
        std::vector<std::thread> pool;
        for (unsigned t = 1; t < threads; ++t) {
            try {
                pool.emplace_back(work);
            } catch (const std::system_error&) {
                break;  // fewer threads: this one takes what is left
            }
        }
        work();
        for (std::thread& t : pool) t.join();
        return ok;
    }

    float* valuesof(uint32_t i) { return values_.data() + size_t(i) * nbrm_; }
    double* yof(uint32_t i) { return y_.data() + size_t(i) * nbrm_; }

    std::vector<parsedline> parsed;

private:
    static constexpr size_t maxbytes = size_t(8) << 20;
    static constexpr size_t parallelbytes = size_t(256) << 10;
    static constexpr unsigned maxthreads = 8;
    blocklinereader reader_;
    uint32_t nbrm_, maxlines_;
    size_t bytes_ = 0;
    std::vector<std::string> text_;
    std::vector<uint8_t> damaged_;
    std::vector<float> values_;
    std::vector<double> y_;
};

}  // namespace

const char* rejecttext(uint32_t code) {
    static const char* const texts[] = {
        "Unknown reason.\n",  "Missing value(s).\n",  "Can't get log of value(s)<=0.\n",
        "Flat profile.\n",    "Unclassified item.\n", "Bad data format.\n",
        "Incomplete data.\n", "Too many NAs.\n",
    };
    return texts[code < 8 ? code : 0];
}

bool hasfourcharext(const char* name, const char* ext) { return ext && std::strlen(ext) == 4 && hasext(name, ext); }
bool haszmgext(const char* name) { return hasext(name, ".zmg"); }
bool haszmpext(const char* name) { return hasext(name, ".zmp"); }
bool haszmsext(const char* name) { return hasext(name, ".zms"); }

bool readexprdata(const char* path, int32_t kind, const datareadsettings& settings, genematrix& matrix,
                  datareadresult& result, extdatatype** ext) {
    result = datareadresult{};
    result.nbrclusters = settings.nbrclusters;
    if (ext) *ext = nullptr;
    if (!path) path = "";
    {
        const char* slash = std::strrchr(path, '/');
        result.datafilename = slash ? slash + 1 : path;
        result.datafolder = slash ? std::string(path, slash - path) : std::string();
    }

    // A folder opens for reading here but holds no text.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        result.reason = std::string(path) + " is a folder, not a dataset file.";
        return false;
    }
    filecloser file{openinputfile(path)};
    if (!file.f && errno == EINVAL) {
        // A device, FIFO or socket: no end to read up to.
        result.reason = std::string(path) + " is not a regular file, not a dataset file.";
        return false;
    }
    if (!file.f) {
        showmsg(-1, "Can't open %s on reading.", path);
        result.reported = true;
        return false;
    }
    if (!matrix.allocate()) {
        showmsg(-1, "Out of memory.");
        result.reported = true;
        return false;
    }

    // Why a line stopped the read, in the caller's dialog and the log.
    auto linefault = [&](int got) {
        result.reason = std::string("Reading ") + path + " stopped: " + wholelinefault(got) + ".";
        txtprintf(colred, "%s\n", result.reason.c_str());
        return false;
    };

    KvString line;
    // The first line decides between a text dataset and a feature file.
    int got = fgetwholeline(line, file.f);
    if (got < 0) return linefault(got);
    if (got == wholelineok && std::strcmp(line.text(), "STRUT_1A") == 0) {
        std::fclose(file.f);
        file.f = nullptr;
        const bool ok = readfeaturefile(path, settings, matrix, result);
        // Its failures show their own dialog (a cancelled selection is the
        // user's own), or leave their reason.
        if (!ok && result.reason.empty()) result.reported = true;
        if (ok) matrix.unitnormactive = settings.unitnorm && !settings.forceeuclid && matrix.nbrmeasures >= 3;
        return ok;
    }
    if (got == wholelineok && kind == datasetfile) {
        // The program's own results and lists are refused here, saying what
        // they are, before their columns pass for experiments.
        if (const ownoutput own = ownoutputkind(line.text()); own != ownoutput::none) {
            result.reason = notadatasetreason(own, path);
            txtprintf(colred, "%s\n", result.reason.c_str());
            return false;
        }
    }
    std::rewind(file.f);
    {
        unsigned char bom[2] = {0, 0};
        if (std::fread(bom, 1, 2, file.f) == 2 && ((bom[0] == 0xFF && bom[1] == 0xFE) || (bom[0] == 0xFE && bom[1] == 0xFF))) {
            result.reason = "The file holds UTF-16 text: save it as 8-bit text (UTF-8).";
            txtprintf(colred, "%s\n", result.reason.c_str());
            return false;
        }
        std::rewind(file.f);
    }

    const bool classmarker = settings.classmarkermode;
    uint32_t maxprof = settings.maxprof;
    if (maxprof == 0 || maxprof > kv_maxgenes || classmarker) maxprof = kv_maxgenes;

    extdatatype* record = nullptr;
    if (ext) {
        record = newextdata(maxprof);
        if (!record) {
            result.reported = true;
            return false;
        }
    }
    struct extguard {
        extdatatype*& r;
        ~extguard() { freeextdata(r); }
    } guard{record};

    txtprintf(colgreen, "Reading up to %u items from %s...\n", maxprof, path);

    if (kind == datasetproject || kind == datasetproject2) {
        bool found = false;
        while ((got = fgetwholeline(line, file.f)) == wholelineok || got == wholelinedamaged)
            if (got == wholelineok && std::strcmp(line.text(), "<RawData>") == 0) {
                found = true;
                break;
            }
        if (got < 0) return linefault(got);
        if (!found) {
            // A file cut before its data, or another kind of file.
            showmsg(-1, "Can't find data in the project.\n%s has no <RawData> section.", path);
            result.reported = true;
            return false;
        }
    }

    // Header.
    std::vector<field> fields;
    got = fgetwholeline(line, file.f);
    if (got < 0) return linefault(got);
    if (got == wholelinedamaged) {
        result.reason = "The header line holds a NUL character: the file is no 8-bit text (UTF-16?).";
        txtprintf(colred, "%s\n", result.reason.c_str());
        return false;
    }
    if (got != wholelineok) return false;
    const char sep = guessseparator(line.text());
    splitfields(line.text(), static_cast<size_t>(line.length()), sep, fields);
    if (fields.size() < 3) return false;
    const size_t columns = fields.size();
    const uint32_t nbrm = columns - 2 > kv_maxmeasures ? kv_maxmeasures + 1 : static_cast<uint32_t>(columns - 2);
    txtprintf(colteal, "%u columns in file, assuming %u expression data per item.\n", static_cast<unsigned>(columns),
              static_cast<unsigned>(columns - 2));
    if (nbrm > kv_maxmeasures) {
        txtprintf(colred, "There are more measures than the maximum of %u.\n", kv_maxmeasures);
        char why[80];
        std::snprintf(why, sizeof why, "There are more measures than the maximum of %u.", kv_maxmeasures);
        result.reason = why;
        return false;
    }
    std::string firstcell;
    fieldtext(fields[0], maxfirstcell, firstcell);
    matrix.nbrmeasures = nbrm;
    matrix.unitnormactive = settings.unitnorm && nbrm >= 3;
    matrix.expnames.resize(nbrm);
    for (uint32_t e = 0; e < nbrm; ++e) matrix.expnames[e] = fieldtext(fields[e + 2]);
    if (record) record->nbrmeasures = nbrm;

    // Gene names of an imported classification, first record of a name first.
    std::unordered_map<std::string_view, uint32_t> classified;
    const uint32_t nbrclassified =
        std::min<uint32_t>(matrix.nbrgsclassif, static_cast<uint32_t>(matrix.gsclassif.size()));
    for (uint32_t i = 0; i < nbrclassified; ++i)
        if (matrix.gsclassif[i].genename) classified.emplace(matrix.gsclassif[i].genename, i);

    const bool uselog = settings.logtransform && !classmarker;
    const bool normalising = !classmarker && !record;
    // The gene lines are read in batches: the lines of a batch are parsed
    // on several threads (each line on its own), then taken in file order
    // here, so rejections, messages and records are those of a line by line
    // read.
    linebatch batch(file.f, nbrm);
    uint32_t kept = 0, rejected = 0;
    std::string firstrejections;
    // Changes made to kept lines, said once at the end.
    uint32_t namescut = 0, descscut = 0, extravalues = 0;
    bool stopped = false;
    while (!stopped) {
        const uint32_t n = batch.read(got);
        if (n == 0) break;
        if (!batch.parse(n, sep, columns, uselog, settings, normalising)) {
            got = wholelinenomemory;
            break;
        }
        for (uint32_t i = 0; i < n && !stopped; ++i) {
            const parsedline& l = batch.parsed[i];
            if (l.damaged) {
                // Only the text before the NUL is there: its first field
                // names the line in the log.
                reject(rejected, firstrejections, l.name.c_str(), rejectformat);
                continue;
            }
            if (l.skip) continue;
            // An empty value field is a missing value; quoted commas are text.
            if (!settings.acceptmissing && l.emptyvalue) {
                reject(rejected, firstrejections, l.name.c_str(), rejectmissing);
                continue;
            }
            uint32_t classrecord = UINT32_MAX;
            if (matrix.nbrgsclassif > 0) {
                auto it = classified.find(l.name);
                if (it == classified.end()) {
                    reject(rejected, firstrejections, l.name.c_str(), rejectunclassified);
                    continue;
                }
                classrecord = it->second;
            }
            if (l.fewfields) {
                reject(rejected, firstrejections, l.name.c_str(), rejectformat);
                continue;
            }
            if (l.code != 0) {
                reject(rejected, firstrejections, l.name.c_str(), l.code);
                continue;
            }
            const float* values = batch.valuesof(i);
            if (record) {
                if (kept >= maxprof) {
                    txtprintf(colred, "Data beyond %u-th item ignored.\n", maxprof);
                    stopped = true;
                    break;
                }
                if (!makeextentry(record, kept, l.name, l.desc, values, nbrm, uselog)) {
                    stopped = true;
                    break;
                }
            } else {
                if (kept >= kv_maxgenes) {
                    txtprintf(colred, "Data beyond %u-th item ignored.\n", kv_maxgenes);
                    stopped = true;
                    break;
                }
                if (!makerecord(matrix, kept, l.name, l.desc, values, batch.yof(i), nbrm, classmarker,
                                l.ratiosum)) {
                    stopped = true;
                    break;
                }
            }
            if (classrecord != UINT32_MAX) matrix.gsclassif[classrecord].row = kept;
            ++kept;
            namescut += l.namecut;
            descscut += l.desccut;
            extravalues += l.extra;
        }
        // A stop on a line leaves the lines read behind it unused, as a
        // line by line read that never reached them.
        if (stopped) got = wholelineok;
        if (got != wholelineok && got != wholelinedamaged) break;
    }
    if (got == wholelinetoolong) return linefault(got);
    if (got < 0) txtprintf(colred, "Out of memory.\n");
    if (extravalues > 0)
        txtprintf(colwarning, "Warning: %u lines hold more values than the header has experiments; the extra values were ignored.\n",
                  extravalues);
    if (namescut + descscut > 0)
        txtprintf(colwarning, "Warning: %u gene names and %u descriptions were cut to %u characters.\n", namescut,
                  descscut, static_cast<unsigned>(kv_maxnamelength));

    uint32_t objcount = kept;
    if (!record && kept > maxprof) {
        reduce(matrix, kept, maxprof, nbrm);
        objcount = maxprof;
    }
    std::fclose(file.f);
    file.f = nullptr;

    txtprintf(colteal, "%u gene expression data read in.\n", record ? kept : objcount);
    result.kept = kept;
    result.rejected = rejected;
    if (rejected > 0) txtprintf(colwarning, "Warning: %u genes were rejected.\n", rejected);
    // Without a kept gene the one dialog says so; the log lists the rejections.
    if (rejected > 0 && kept > 0) {
        showmsg(-1,
                "Warning: of the %u ORFs received,\n%u were rejected because of\nincompatible data.\nSee Log "
                "Window for details.",
                kept + rejected, rejected);
    }
    if (kept == 0) {
        if (rejected > toldrejections)
            firstrejections += "\n(and " + std::to_string(rejected - toldrejections) + " more)";
        showmsg(-1, "No valid data found in the file.%s", firstrejections.c_str());
        result.reported = true;
        return false;
    }
    if (objcount < result.nbrclusters) result.nbrclusters = objcount;
    if (record) {
        record->nbrobj = kept;
        objcount = 0;
    }
    result.objcount = objcount;
    if (settings.forceeuclid) matrix.unitnormactive = 0;

    buildattributes(matrix, firstcell);
    if (ext) {
        *ext = record;
        record = nullptr;  // handed over
    }
    return true;
}
