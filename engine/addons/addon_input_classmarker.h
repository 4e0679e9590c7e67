// The add-on input file's sections of the class-marker view: the current
// tab's name, the master pane's and the current result tab's experiment
// attributes, the result tab's markers and its run parameters.  They read
// the loaded class-marker tab control; without one, the master pane counts
// as current.
//
// GUI thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The places of these sections among the others of the file.
enum class cmsections {
    tabname,     // SELECTED TAB NAME
    attributes,  // SELECTED TAB ATTRIBUTES, MASTER ATTRIBUTES
    markers,     // SELECTED TAB MARKERS, SELECTED TAB PARAMETERS
    values,      // SELECTED TAB MARKERS ORIGINAL VALUES (`genes`: the genes written)
};

// Writes the sections of one place whose keys occur in `keys`.
void writeclassmarkersections(const std::string& keys, FILE* out, cmsections place, uint32_t genes = 0);
