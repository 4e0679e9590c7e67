// The texts of a gene of the loaded matrix (`curmatrix`) as the inspectors
// and the result writer show them: its record, name and description by
// index, empty where the index names no gene or the text is missing.
//
// Threads: read while no load replaces the matrix, like every view.
#pragma once

#include <cstdint>

struct objdatatype;

// The gene record at index g, or null.
const objdatatype* generecord(uint32_t g);
const char* genename(uint32_t g);
const char* genedescription(uint32_t g);
