/*
 * Holds the built-in filters as a constant table and implements the value object that each
 * scenario step carries. A table row becomes a FilterClass through makebuiltinfilter; further
 * copies go through CopyFrom, since plain copying is deleted, and each copy owns its text.
 * EditParameter then changes one copy through a host prompt or the gene list dialog and leaves the
 * table as it was. Two helpers turn a float parameter into a whole count limit or into the text
 * offered for editing.
 */
#include "engine/explorer/filter_class.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <cstdlib>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/explorer/gene_list_dialog.h"

int32_t wholeparameter(float p) {
    if (std::isnan(p)) return 0;
    // Compared as doubles before any conversion: every int32_t is exact there.
    const double t = std::trunc(static_cast<double>(p));
    // The bounds are tested first because converting an out-of-range double to int32_t is
    // undefined. 5e9 gives 2147483647 and -5e9 gives -2147483648, while -2.7 has become -2 and
    // passes both tests.
    if (t >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (t <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(t);
}

std::string wholeparametertext(float p) {
    char text[64];
    // Adding 0.0 turns a negative zero into a plain one: -0.4 truncates to -0.0, which would print
    // as "-0". The largest float has 39 digits, so 64 bytes hold every result.
    if (std::isfinite(p))
        std::snprintf(text, sizeof text, "%.0f", std::trunc(static_cast<double>(p)) + 0.0);
    else
        std::snprintf(text, sizeof text, "%s", std::isnan(p) ? "nan" : p > 0 ? "inf" : "-inf");
    return text;
}

namespace {

// A row's position is the index that makebuiltinfilter takes and builtinfilterindex returns, so
// reordering rows renumbers the filters. A new filter needs a row here, an id in the enum and a
// higher builtinfiltercount.
constexpr builtinfilter table[builtinfiltercount] = {
    {FLOG, "Logarithm", "Apply logarithm to the dataset", false, 0.f, 0x004080},
    {FRNA, "Replace NAs", "Replace NA's by a specified value", true, 0.f, 0x00007f},
    {FRVA, "Value to NAs", "Replace a value by NA", true, 0.f, 0x1020b0},
    {FLOW, "Low-Pass", "Replace threshold by a specified value", true, 0.f, 0x2020a0},
    {FHIG, "High-Pass", "Replace threshold by a specified value", true, 60000.f, 0x4000a0},
    {RLOW, "Low-Pass Reject", "Reject genes with values lesser or equal to threshold", true, 0.f, 0x4040c0},
    {RHIG, "High-Pass Reject", "Reject genes with values greater or equal to threshold", true, 60000.f, 0x2000c0},
    {ADDI, "Add value", "Add specified value to each gene experiment", true, 1.f, 0x2020ff},
    {MULT, "Multiply value", "Multiply by a specified value each gene experiment", true, 2.f, 0x4000ff},
    {REJE, "Reject NAs", "Reject Genes with too many NAs", true, 2.f, 0x800020},
    {FOLA, "Absolut Fold", "Reject genes without the necessary fold change", true, 100.f, 0xff4040},
    {FOLR, "Relative Fold", "Reject genes without the necessary fold change", true, 3.f, 0x7f7f00},
    {AVG0, "Average to 0", "Average genes toward 0", false, 0.f, 0xffa000},
    {NOR1, "Norm 1", "Normalize gene toward 1", false, 0.f, 0xffa040},
    {SIGN, "Sign checker", "Reject genes without enough sign changes", true, 2.f, 0xff8080},
    {REST, "Restore data", "Replace filtered data by original data", false, 0.f, 0x408080},
    {MATC, "Gene List Matcher", "Reject genes not included in clipboard", true, 0.f, 0x00ff00},
    {MARE, "Gene List Rejecter", "Reject genes included in clipboard", true, 0.f, 0x40c000},
    {STRI, "Text Matcher", "Reject genes without a particular string pattern in the description field", true, 0.f,
     0x40c0c0},
    {STRO, "Text Rejecter", "Reject genes with a particular string pattern in the description field", true, 0.f,
     0x40e0e0},
};

// The host's one-line prompt; the answer, or empty when cancelled.
std::string ask(const char* prompt, const char* initial) {
    char value[256];
    // The buffer carries the initial text in and the answer out; an initial text over 255
    // characters is cut to fit.
    std::snprintf(value, sizeof value, "%s", initial);
    if (!hostcb.gettext(prompt, value)) return std::string();
    value[sizeof value - 1] = '\0';
    return value;
}

}  // namespace

const builtinfilter* builtinfilters() { return table; }

int32_t builtinfilterindex(int32_t id) {
    for (int32_t i = 0; i < builtinfiltercount; ++i)
        if (table[i].id == id) return i;
    return -1;
}

void makebuiltinfilter(int32_t index, FilterClass& out) {
    // The index is not checked here. CopyFrom overwrites all of `out`, so a text or list size from
    // earlier use is dropped: the result has no text and a list size of -1.
    const builtinfilter& b = table[index];
    FilterClass made(b.id, b.name, b.description, b.hasparameter, b.colour, b.param0, 0.f);
    out.CopyFrom(made);
}

FilterClass::FilterClass(int32_t id_, const char* name_, const char* description_, bool hasparameter_,
                         uint32_t colour_, float param0_, float param1_, const char* text_)
    : id(id_),
      name(name_ ? name_ : ""),
      description(description_ ? description_ : ""),
      hasparameter(hasparameter_ ? 1 : 0),
      param0(param0_),
      param1(param1_),
      colour(colour_) {
    // A null text_ leaves the pointer null, while "" makes an empty KvString; Text() returns ""
    // for both.
    if (text_) SetText(text_);
}

void FilterClass::SetText(const char* t) {
    if (!text) text = std::make_unique<KvString>();
    // The old text is cleared before `t` is read, so `t` must not point into this object's own
    // text.
    text->Clear();
    text->Append(t ? t : "");
}

void FilterClass::CopyFrom(const FilterClass& other) {
    // Without this test a self-copy would hand SetText its own text, which is cleared before it is
    // read.
    if (&other == this) return;
    id = other.id;
    name = other.name;
    description = other.description;
    hasparameter = other.hasparameter;
    param0 = other.param0;
    param1 = other.param1;
    if (other.text) SetText(other.text->text());
    else text.reset();
    colour = other.colour;
    listsize = other.listsize;
}

void FilterClass::EditParameter() {
    const char* prompt = nullptr;
    // Filters that take a real number share one prompt and one parse. The others leave `prompt`
    // null and go on to the second switch, where an id without a case, such as FLOG, changes
    // nothing.
    switch (id) {
        case FLOW: case FHIG: case RLOW: case RHIG: prompt = "Threshold value:"; break;
        case FOLA: prompt = "Absolute fold value:"; break;
        case FOLR: prompt = "Fold change value:"; break;
        case FRNA: prompt = "Replace NA's by:"; break;
        case FRVA: prompt = "Value to replace by NA:"; break;
        case ADDI: prompt = "Value to add:"; break;
        case MULT: prompt = "Value to multiply by:"; break;
        default: break;
    }
    char initial[64];
    if (prompt) {
        std::snprintf(initial, sizeof initial, "%.2f", static_cast<double>(param0));
        const std::string answer = ask(prompt, initial);
        // strtod reads as far as the number goes: "2.5x" stores 2.5, and an answer with no number
        // stores 0.
        if (!answer.empty()) param0 = static_cast<float>(std::strtod(answer.c_str(), nullptr));
        return;
    }
    switch (id) {
        case SIGN: {
            std::snprintf(initial, sizeof initial, "%.2f", static_cast<double>(param0));
            const std::string answer = ask("Minimum changes of signs:", initial);
            if (answer.empty()) return;
            // strtol stops at the decimal point, so the offered "2.00" reads back as 2. An answer
            // without digits reads as 0 and is refused, which leaves param0 unchanged.
            const long n = std::strtol(answer.c_str(), nullptr, 10);
            if (n < 1) showmsg(-1, "Value must be greater than 0");
            else param0 = static_cast<float>(n);
            return;
        }
        case REJE: {
            std::snprintf(initial, sizeof initial, "%s", wholeparametertext(param0).c_str());
            const std::string answer = ask("Maximum number of NAs:", initial);
            if (answer.empty()) return;
            // Here 0 is a valid limit, so just negative numbers are refused.
            const long n = std::strtol(answer.c_str(), nullptr, 10);
            if (n < 0) showmsg(-1, "Value can not be negative");
            else param0 = static_cast<float>(n);
            return;
        }
        case STRI:
        case STRO: {
            const std::string answer = ask("Text pattern to match:", text && text->length() ? text->text() : "Pattern");
            if (!answer.empty()) SetText(answer.c_str());
            return;
        }
        case MATC:
        case MARE: {
            // The dialog edits a local copy, so any result other than 1 keeps the old list. An
            // emptied list is not stored either.
            KvString list;
            if (text) list.Append(text->text());
            EditGeneMatcher dialog("Gene List to Match", 500, 260, &list);
            if (dialog.Show() == 1 && list.length() > 0) SetText(list.text());
            return;
        }
        default:
            return;
    }
}
