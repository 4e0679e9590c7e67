// The add-on input file: tagged sections of the current analysis, chosen by
// an add-on's key list (its keys joined by '+').  A section is written when
// one of its keys occurs anywhere in the list, so "CLSELECTEDCLUSTER" is
// also found inside "CLSELECTEDCLUSTERID".  Sections always come in one
// fixed order, whatever the order of the keys.
//
// Values are "%5g" in the C locale, "NaN" for the missing value; genes are
// written in the gene matrix's order, up to the master individual's gene
// count; fields are separated by tabs except in CSV DATA, whose texts are
// quoted cells of the csv writers (text_cells.h).
//
// The text is streamed to the file as it is made: its size does not depend
// on memory.
//
// Threads: GUI thread, while no run is active.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct addoninputkey {
    const char* key;
    const char* description;  // as the editor shows it
};
// The clustering keys and the class-marking keys, in the editor's order.
extern const addoninputkey addonclusteringkeys[20];
extern const addoninputkey addonclassmarkingkeys[20];

// Writes the sections of `keys` to `out`; 0, or 1 with "NO INDI" shown when
// the engine has no master individual (nothing written).
int32_t writeaddoninput(const std::string& keys, FILE* out);
