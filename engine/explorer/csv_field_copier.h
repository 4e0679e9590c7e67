// copycsvfields: copies fields of one line of a comma-separated dataset
// into a new text, the way the dataset tools (merger, filtered-dataset
// writer, attribute rewriter, exclusion writer) build their lines.
//
// Fields are numbered from 0.  A field that begins with '"' is quoted: it
// ends at the first '"' that is followed by ',', CR, LF or the end of the
// text; a doubled quote inside it is part of the text and is kept doubled.
// Any other field ends at the next ',' or the line end.  The copier never
// reads past the end of the line it starts on: fields a short line lacks are
// written empty.
#pragma once

#include <cstdint>
#include <string>

// Appends fields first .. end - 1 of the line at `line`, each followed by
// ','.  A quoted field is written quoted (its inner text as found); with a
// `suffix` (null for none) every field is written quoted with the suffix
// added inside the quotes -- the suffix is a text, its quotes get doubled
// and a tab or line break in it becomes a blank.  A field the line lacks is
// written as a lone ',' (or the quoted suffix alone).  The caller removes the
// last ',' and ends the line.
void copycsvfields(const char* line, int32_t first, int32_t end, std::string& out, const char* suffix);

// The text of field `index` of the line at `line`, without its enclosing
// quotes (doubled inner quotes left doubled); empty when the line lacks it.
std::string csvfieldtext(const char* line, int32_t index);

// The number of fields of the line at `line` (0 for an empty line).
int32_t csvfieldcount(const char* line);
