// Exchange formats of gene groupings, read into and written from the
// colouring schemes (`ColorScheme`, color_scheme.h; the members are defined
// in classification_file.cpp).
//
// Classification file ".zmc": text, one line per gene, fields separated by
// one tab, lines ending in a line feed:
//   gene name  TAB  group number  TAB  "1.0"  TAB  unclassified flag  TAB  group name
// The flag is 1 for the group named "Unclassified", else 0; fit and flag are
// ignored when read.  Lines are written sorted by group number.  A reader
// numbers the groups 0, 1, 2 ... in order of appearance: a new group begins
// wherever the number differs from the previous accepted line's.  Lines are
// read whole, whatever their length; lines beginning with ';' are comments.
//
// Clipboard gene list: for each group a line ">>" followed by the group
// name, then one line per gene name of the group.  When read, any run of
// tabs, carriage returns and line feeds separates two entries.
//
// GeneSpring classification file: an XML file whose "Header" section names
// the classification (<Name>...</Name>) and whose "Classes" section holds
// class elements (... class name="X" ...) each followed by the gene
// elements of the class (... name="gene" ...).
//
// Project sections, in the tagged section format:
//   <ColorScheme>   isenabled, stripenabled, curnbrofschemes, curselscheme
//   <ColorScheme%d> colschemename, nofcluster, arrays
//                   "ColorScheme%dtablename" (group names) and
//                   "ColorScheme%dclusterobj" (group number of every gene)
//
// Gene names are matched against the dataset's names exactly (case-
// sensitive, whole name).
#pragma once

#include <string>
#include <vector>

// The entries of a clipboard list: the pieces between runs of tabs,
// carriage returns and line feeds.
std::vector<std::string> genelistentries(const char* text);
