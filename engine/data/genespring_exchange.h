// GeneSpring data exchange: the program started by GeneSpring with a link
// word ("GSPRINGV", "GSPRING", "GSPRINGC": link modes 1, 2, 3) reads the
// data file GeneSpring wrote instead of a dataset file.
//
// GeneSpring data file (TAB-separated; lines end with LF, CR LF or CR;
// lines beginning with ';' are skipped):
//   classification block   link modes 1 and 3 only: "gene<TAB>class" lines
//                          ("unclassified"/"Unclassified": no class), ended
//                          by a line holding the byte 0xFF or by a line
//                          without TAB (that line is the experiment name);
//   experiment name        one line, taken whole;
//   attribute lines        "Name (units)<TAB>value<TAB>control..." - a line
//                          holding TAB "control" before a TAB or its end;
//                          one value per GeneSpring column (at most 511
//                          columns, at most 32 attributes);
//   data lines             "gene<TAB>value<TAB>control..." per column; an
//                          empty value is missing;
//   end                    a line holding the byte 0xFF, or the file's end.
// Each GeneSpring column maps to an engine column through `colorder`
// (-1, i.e. 0xFFFFFFFF: dropped); several columns mapped to one engine
// column give the mean of their present values.
//
// Column-translation file "gscolxlt.txt" (per-user settings folder): per
// experiment an entry of three lines - the key (experiment name, TAB,
// attribute names joined by '|', then per column a TAB and its attribute
// values joined by '|'), the order ("%d " per column) and 32 characters '0'
// or '1' (the `attrshown` flags).  Later entries with the same key win; a
// damaged entry is skipped.  New entries are added by rewriting the file.
//
// GeneSpring classification file (developer menu): line 1 a title, line 2
// and further lines up to an empty one ignored, then "gene<blanks>class"
// lines (the class after the last blank).
//
// Threads: the run thread.
#pragma once

#include <cstdint>
#include <string>

#include "engine/data/gene_matrix.h"

class chipinstance;

constexpr const char* kv_gstranslationname = "gscolxlt.txt";
constexpr uint32_t kv_gsdropped = 0xFFFFFFFFu;

// Set once the GeneSpring reader has read the parameter file: it does so
// the first time only in the program's life.
extern uint8_t gsparamsread;

// Reads the GeneSpring data file `name` (a bare name is taken in the
// program folder) into the process's gene matrix for `inst`; true when at
// least one gene, and no fewer than the requested clusters, were kept.
bool readgenespringdata(chipinstance& inst, const char* name);

// The path of the column-translation file; empty when there is no settings
// folder.
std::string gstranslationpath();

// The key of the experiment now in `matrix` (GeneSpring columns
// `ncolumns`).
std::string gstranslationkey(const std::string& experiment, const genematrix& matrix, uint32_t ncolumns);

// Looks `key` up in the translation file: true when an entry was found; its
// order is then in matrix.colorder (first `ncolumns` entries) and its flags
// in matrix.attrshown.  Not found: the order stays and every flag is set.
bool gscolumnlookup(const char* path, const std::string& key, uint32_t ncolumns, genematrix& matrix);

// Adds an entry with the key, the order and the flags of `matrix`; false
// when the file could not be written (it then stays as it was).
bool gscolumnappend(const char* path, const std::string& key, uint32_t ncolumns, const genematrix& matrix);

// Reads a GeneSpring classification file into matrix.gsclassif; the number
// of records (0 after a failure, shown).
uint32_t readgsclassification(const char* path, genematrix& matrix);
