/*
 * Each result is a new string; the pointer overloads swap null for an empty literal first, since
 * building a string_view from a null pointer is undefined.
 */
#include "engine/core/text_cells.h"

std::string csvcell(std::string_view text) {
    std::string s;
    s.reserve(text.size() + 2);
    s += '"';
    for (char c : text) {
        if (c == '"') s += '"';
        s += c;
    }
    s += '"';
    return s;
}

std::string csvcell(const char* text) { return csvcell(std::string_view(text ? text : "")); }

std::string flatcell(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return s;
}

std::string flatcell(const char* text) { return flatcell(std::string_view(text ? text : "")); }
