/*
 * Turns loaded csv lines into per-gene arrays of floats and runs filter steps over them.
 * BuildMatrix makes one record per data line and sizes the value arrays; Reset then restores the
 * load state and sets rejectedtotal, which BuildMatrix leaves alone. Each FilterStep::Apply works
 * on the values and kept flags that the steps before it left in the matrix, so the order of steps
 * changes the result. Apply counts only its own rejections and does not touch rejectedtotal.
 */
#include "engine/explorer/filter_matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/data/gene_matrix.h"
#include "engine/explorer/csv_field_copier.h"

namespace {

bool emptyline(const datasetline& l) {
    return !l.start || *l.start == '\0' || *l.start == '\r' || *l.start == '\n';
}

bool present(float v) { return v != kv_missing; }

// Byte-wise order of unsigned characters, as strcmp.
bool bytesless(std::string_view a, std::string_view b) {
    // The cast matters where char is signed: bytes from 0x80 up would otherwise sort before ASCII.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

// The names of a gene list: a line ends at LF or at a CR not followed by
// LF and is taken up to its first CR or LF; empty lines are dropped.
std::vector<std::string_view> genelist(const char* text) {
    // The views point into the caller's text, which must outlive them and stay unchanged.
    // Duplicates are kept, so they count in the size of the list.
    std::vector<std::string_view> names;
    const char* p = text;
    while (*p) {
        const char* end = p;
        while (*end && *end != '\n' && !(*end == '\r' && end[1] != '\n')) ++end;
        // For a CR LF ending, end stands on the LF and cut on the CR, so the name loses both.
        // "A\r\nB\rC" gives A, B and C.
        const char* cut = p;
        while (cut < end && *cut != '\r' && *cut != '\n') ++cut;
        if (cut > p) names.emplace_back(p, static_cast<size_t>(cut - p));
        p = *end ? end + 1 : end;
    }
    // binary_search in Apply needs this same order, so both must use bytesless.
    std::sort(names.begin(), names.end(), bytesless);
    return names;
}

}  // namespace

void parsefiltervalues(const char* fields, float* values, int32_t n) {
    const char* p = fields;
    int32_t j = 0;
    for (; j < n && p; ++j) {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        const float f = static_cast<float>(v);
        // Nothing converted, or no finite float: missing.
        values[j] = (end == p || !std::isfinite(f)) ? kv_missing : f;
        // The search starts at the field's own start, not at end, so text after a number is
        // skipped: "12abc," gives 12.
        const char* comma = std::strchr(p, ',');
        p = comma ? comma + 1 : nullptr;
        // A field counts only with its closing comma: "1.5,2" read for two values gives 1.5 and a
        // missing value.
        if (!comma) values[j] = kv_missing;
    }
    for (; j < n; ++j) values[j] = kv_missing;
}

bool ExtDatasetInterpreter::BuildMatrix() {
    genes.clear();
    genecount = 0;
    rejectedatload = 0;
    // Only trailing empty lines are dropped. An empty line between data rows still becomes a gene,
    // so that gene i stays on line i + 1.
    int32_t n = loaded ? linecount : 0;
    while (n > 0 && emptyline(lines[static_cast<size_t>(n - 1)])) --n;
    if (n < 2) return true;
    // The experiments are the columns some data row reaches: a header with
    // more fields than any row sizes nothing.
    int32_t widest = 0;
    for (int32_t i = 1; i < n; ++i) {
        const datasetline& l = lines[static_cast<size_t>(i)];
        if (l.start) widest = std::max(widest, csvfieldcount(l.start));
    }
    // The first two fields are the name and the description. A header of 6 columns whose widest
    // row has 5 fields gives min(6, 5) - 2 = 3 experiments; the floor at 0 covers narrower files.
    experiments = std::max(0, std::min(columncount, widest) - 2);
    genecount = n - 1;
    genes.resize(static_cast<size_t>(genecount));
    std::string scratch;
    for (int32_t i = 0; i < genecount; ++i) {
        filtergene& g = genes[static_cast<size_t>(i)];
        // This points into lines, so the vector must not be resized or reloaded while the genes
        // are in use.
        g.line = &lines[static_cast<size_t>(i + 1)];
        g.read.assign(static_cast<size_t>(experiments), kv_missing);
        scratch.clear();
        if (g.line->start && experiments > 0) {
            // Takes fields 2 up to but not including experiments + 2. A shorter row leaves its
            // last values missing.
            copycsvfields(g.line->start, 2, experiments + 2, scratch, nullptr);
            parsefiltervalues(scratch.c_str(), g.read.data(), experiments);
        }
        g.work = g.read;
        g.validatload = hasvalidvalue(g.read.data(), experiments) ? 1 : 0;
        g.kept = g.validatload;
        if (!g.validatload) ++rejectedatload;
    }
    return false;
}

void ExtDatasetInterpreter::Reset() {
    for (filtergene& g : genes) {
        g.kept = g.validatload;
        g.work = g.read;
    }
    rejectedtotal = rejectedatload;
}

// Copies into the content object this step already has, so the two steps never share one.
void FilterStep::CopyFrom(const FilterStep& other) {
    owner = other.owner;
    content->CopyFrom(*other.content);
}

// A gene rejected earlier is skipped, so it is counted by one step only. An unknown id, a gene
// list filter without text or a pattern filter without a pattern ends early with rejected at 0,
// and all genes pass through.
int32_t FilterStep::Apply(ExtDatasetInterpreter& m) {
    rejected = 0;
    FilterClass& c = *content;
    const int32_t id = c.id;
    if (builtinfilterindex(id) < 0) return 0;
    const float p = c.param0;
    const int32_t whole = wholeparameter(p);
    const int32_t n = m.experiments;

    std::vector<std::string_view> names;
    if (id == MATC || id == MARE) {
        if (!c.text) return 0;
        names = genelist(c.text->text());
        // The view shows this count beside the step. Text without a single name gives 0, and MATC
        // then rejects every gene still kept.
        c.listsize = static_cast<int32_t>(names.size());
    }
    if ((id == STRI || id == STRO) && (!c.text || c.text->length() == 0)) return 0;
    const std::string_view pattern = c.text ? std::string_view(c.text->text()) : std::string_view();
    std::string scratch;

    auto reject = [&](filtergene& g) {
        g.kept = 0;
        ++rejected;
    };

    for (filtergene& g : m.genes) {
        if (!g.kept) continue;
        float* x = g.work.data();
        switch (id) {
            case FLOG:
            case FRNA:
            case FRVA:
                for (int32_t j = 0; j < n; ++j) {
                    if (id == FLOG) {
                        // Natural logarithm. Zero and negative values have none and become
                        // missing, while 1 becomes 0.
                        if (present(x[j])) x[j] = x[j] > 0 ? static_cast<float>(std::log(static_cast<double>(x[j]))) : kv_missing;
                    } else if (id == FRNA) {
                        if (!present(x[j])) x[j] = p;
                    } else if (present(x[j]) && x[j] == p) {
                        x[j] = kv_missing;
                    }
                }
                // FLOG and FRVA can remove a gene's last value; a gene left with none is rejected
                // here.
                if (!DatasetInterpreter::hasvalidvalue(x, n)) reject(g);
                break;
            case FLOW:
                for (int32_t j = 0; j < n; ++j)
                    if (present(x[j]) && x[j] < p) x[j] = p;
                break;
            case FHIG:
                for (int32_t j = 0; j < n; ++j)
                    if (present(x[j]) && x[j] > p) x[j] = p;
                break;
            case RLOW:
            case RHIG:
                for (int32_t j = 0; j < n; ++j)
                    if (present(x[j]) && (id == RLOW ? x[j] <= p : x[j] >= p)) {
                        reject(g);
                        break;
                    }
                break;
            case ADDI:
            case MULT:
                for (int32_t j = 0; j < n; ++j)
                    if (present(x[j])) x[j] = id == ADDI ? x[j] + p : x[j] * p;
                break;
            case REJE: {
                int32_t missing = 0;
                for (int32_t j = 0; j < n; ++j) missing += present(x[j]) ? 0 : 1;
                // The limit itself is allowed: with whole = 2, two missing values pass and three
                // reject.
                if (missing > whole) reject(g);
                break;
            }
            case FOLA:
            case FOLR: {
                // The start values are the lowest and highest finite float, so the first present
                // value replaces both.
                float hi = -3.4028235e38f, lo = 3.4028235e38f;
                for (int32_t j = 0; j < n; ++j)
                    if (present(x[j])) {
                        hi = std::max(hi, x[j]);
                        lo = std::min(lo, x[j]);
                    }
                if (id == FOLA) {
                    // A difference equal to p passes: 5 and 2 with p = 3 stay. The subtraction is
                    // done in double because the span of two floats can exceed the float range.
                    if (!(std::fabs(static_cast<double>(hi) - static_cast<double>(lo)) >= p)) reject(g);
                } else if (hi > 0 && lo > 0) {
                    // Here the ratio must exceed p: 8 and 4 with p = 2 give exactly 2 and reject.
                    // When the extremes have different signs or one is 0, neither branch runs and
                    // the gene stays.
                    if (!(static_cast<double>(hi) / lo > p)) reject(g);
                } else if (hi < 0 && lo < 0) {
                    // For negative values lo has the larger magnitude, so the quotient is turned
                    // round: -8 / -2 = 4.
                    if (!(static_cast<double>(lo) / hi > p)) reject(g);
                }
                break;
            }
            case AVG0:
            case NOR1: {
                float sum = 0.f;
                int32_t count = 0;
                for (int32_t j = 0; j < n; ++j)
                    if (present(x[j])) {
                        sum = id == AVG0 ? sum + x[j] : sum + x[j] * x[j];
                        ++count;
                    }
                if (count == 0) {
                    reject(g);
                    break;
                }
                // AVG0 subtracts the mean, so 1 and 3 become -1 and 1. NOR1 divides by the root of
                // the sum of squares, so 3 and 4 become 0.6 and 0.8.
                const float norm = id == AVG0 ? sum / static_cast<float>(count) : std::sqrt(sum);
                // A gene whose values are all 0 has no length to divide by.
                if (id == NOR1 && norm == 0.f) {
                    reject(g);
                    break;
                }
                for (int32_t j = 0; j < n; ++j)
                    if (present(x[j])) x[j] = id == AVG0 ? x[j] - norm : x[j] / norm;
                break;
            }
            case SIGN: {
                int32_t changes = 0, last = -1;
                for (int32_t j = 0; j < n; ++j) {
                    if (!present(x[j])) continue;
                    // Zero counts as positive and missing values are passed over: 2, NA, -1, 0 has
                    // two changes, which is enough for whole = 2.
                    const int32_t cls = x[j] >= 0 ? 0 : 1;
                    if (last >= 0 && cls != last) ++changes;
                    last = cls;
                }
                if (changes < whole) reject(g);
                break;
            }
            case REST:
                // Undoes the value changes of earlier steps but not their rejections, since
                // rejected genes never get here.
                g.work = g.read;
                break;
            case MATC:
            case MARE: {
                const char* key = g.line ? g.line->key : nullptr;
                const bool listed = key && std::binary_search(names.begin(), names.end(), std::string_view(key), bytesless);
                // A gene without a name counts as not listed: MATC rejects it and MARE keeps it.
                if (id == MATC ? !listed : listed) reject(g);
                break;
            }
            case STRI:
            case STRO: {
                scratch.clear();
                if (g.line && g.line->start) copycsvfields(g.line->start, 1, 2, scratch, nullptr);
                // Byte-wise, case-sensitive search in the description field. With no text copied
                // the pattern counts as not found, so STRI rejects the gene and STRO keeps it.
                const bool found = !scratch.empty() && scratch.find(pattern) != std::string::npos;
                if (id == STRI ? !found : found) reject(g);
                break;
            }
            default:
                break;
        }
    }
    return 0;
}
