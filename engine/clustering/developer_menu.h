// The developer user menu of the clustering individual, its save entry
// point, the comma-separated solution export, the hand-over of a solution to
// the classification comparison and the methods paragraph of reports
// (operations of `chipindi`, defined in developer_menu.cpp).
//
// Comma-separated solution export (`chipindi::savesolution`):
//   header  "GROUP by Zelmarinth<notice>,Prob,ORF,DESCRIPTION" and
//           ",\"Norm(<experiment>)\"" per experiment;
//   lines   the groups by decreasing size (equal sizes: higher group number
//           first), rank r from 0: "r,<probability %f, empty under the classic
//           criterion>,\"<name>\",\"<desc>\""
//           and ",%g" per used value (an empty field when missing); then the
//           unassigned genes with rank -1.  A leading double quotation mark
//           of a name or description is dropped.
//
// Test grouping file ("Save best in .bin"), little-endian: u32 N; per
// object two f32, its first two raw values; u32 1 (groupings); per object
// one byte, the position of its group in the group order (low byte).
//
// Threads: the run thread (user-function export); prompts and questions go
// through the host.
#pragma once

#include <cstdint>
#include <cstdio>

class chipindi;

// Configuration values of the reports: the maker named in the methods
// paragraph with the product's web page, and the notice that ends the first
// header cell of the solution export.
constexpr const char* kv_makername = "the Zelmarinth developers";
constexpr const char* kv_productwebpage = "https://zelmarinth.invalid";
constexpr const char* kv_exportnotice = " - Zelmarinth clustering result";

// Writes the test grouping file of `indi` to `path`; false (after "Can't
// open %s for writing.\n" or "Can't write %s.\n", colour 255) when it could
// not be written.
bool savetestgrouping(chipindi* indi, const char* path);

// The solution export into an open file; false when a write failed.
bool writesolutioncsv(chipindi* indi, FILE* file);
