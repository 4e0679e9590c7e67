// FilterClass: one dataset filter definition, and the content of one step of
// a filtering scenario (a copy of a definition with its own parameter, text
// and colour).
//
// The twenty built-in filters are identified by four ASCII letters held in a
// 32-bit integer, first letter in the lowest byte ("FLOG" is 0x474F4C46,
// 1196379206): the same integers name the filters in user filter files.
// `builtinfilters` gives their definitions in the order of the filtering
// window's table; `filterid` makes an id from its letters.
//
// param0 is the parameter of every numeric filter; param1 is stored and
// copied but read by no filter.  The text is the gene list of MATC and MARE
// and the pattern of STRI and STRO.  `listsize` is the number of names the
// last run of MATC or MARE found in the list (-1 until then).
//
// GUI thread (EditParameter prompts the user).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/kvstring.h"

constexpr int32_t filterid(const char (&letters)[5]) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(letters[0])) |
                                static_cast<uint32_t>(static_cast<uint8_t>(letters[1])) << 8 |
                                static_cast<uint32_t>(static_cast<uint8_t>(letters[2])) << 16 |
                                static_cast<uint32_t>(static_cast<uint8_t>(letters[3])) << 24);
}

enum : int32_t {
    FLOG = filterid("FLOG"), FRNA = filterid("FRNA"), FRVA = filterid("FRVA"), FLOW = filterid("FLOW"),
    FHIG = filterid("FHIG"), RLOW = filterid("RLOW"), RHIG = filterid("RHIG"), ADDI = filterid("ADDI"),
    MULT = filterid("MULT"), REJE = filterid("REJE"), FOLA = filterid("FOLA"), FOLR = filterid("FOLR"),
    AVG0 = filterid("AVG0"), NOR1 = filterid("NOR1"), SIGN = filterid("SIGN"), REST = filterid("REST"),
    MATC = filterid("MATC"), MARE = filterid("MARE"), STRI = filterid("STRI"), STRO = filterid("STRO"),
    UNKN = filterid("UNKN")
};

// The integer part of a parameter (param0 truncated toward zero) as a count
// limit: clamped to the 32-bit range, which holds every count a dataset can
// reach, so 3e9 stays above every count and -3e9 below; NaN has no integer
// part and counts as 0.
int32_t wholeparameter(float p);
// The integer part as shown and offered for editing: "%.0f" of it, "nan",
// "inf" or "-inf" for a value that has none.
std::string wholeparametertext(float p);

class FilterClass {
public:
    // id UNKN, no texts, no parameter, colour 255, list size -1.
    FilterClass() = default;
    // `text` null: no text.
    FilterClass(int32_t id, const char* name, const char* description, bool hasparameter, uint32_t colour,
                float param0, float param1, const char* text = nullptr);
    FilterClass(const FilterClass&) = delete;
    FilterClass& operator=(const FilterClass&) = delete;

    // Every field of `other`; the text copied into this definition's own
    // (or dropped when `other` has none).
    void CopyFrom(const FilterClass& other);
    // Replaces the text (made when missing).
    void SetText(const char* text);
    // The gene list or pattern as held; "" without a text.
    const char* Text() const { return text ? text->text() : ""; }

    // Asks the user for this step's parameter (the prompt of its filter);
    // a cancelled prompt or an empty answer changes nothing.
    void EditParameter();

    int32_t id = UNKN;
    std::string name, description;  // empty: none
    uint8_t hasparameter = 0;
    float param0 = 0.f;
    float param1 = 0.f;
    std::unique_ptr<KvString> text;  // null: none
    uint32_t colour = 255;
    int32_t listsize = -1;
};

// The built-in filters in table order; the count is `builtinfiltercount`.
constexpr int32_t builtinfiltercount = 20;
struct builtinfilter {
    int32_t id;
    const char* name;
    const char* description;
    bool hasparameter;
    float param0;
    uint32_t colour;
};
const builtinfilter* builtinfilters();
// The table index of a filter id, -1 when it is none of the twenty.
int32_t builtinfilterindex(int32_t id);
// A new definition of built-in filter `index` (0 .. 19).
void makebuiltinfilter(int32_t index, FilterClass& out);
