// The files the program writes, told apart by their first line.
//
// The save options write tables, classification lists and sectioned files
// that a dataset reader would take for a dataset (a result table's Cluster
// and Fit columns read as experiments, a coloring scheme's group numbers as
// values).  Each has a first line of its own; the readers ask here before
// they read a file as something it is not, and refuse it saying what it is.
#pragma once

#include <string>
#include <string_view>

enum class ownoutput {
    none,             // not one of the program's own outputs (perhaps a dataset)
    resulttable,      // the save-and-quit table: "GROUP by Zelmarinth...,Prob,ORF,DESCRIPTION,..."
    resulttext,       // Save Option "File" / clipboard with the cluster columns
    coloringscheme,   // ".zmc": gene, group number, 1.0, outlier flag[, group name]
    genespringlist,   // ".gsc": gene, class (tab list for GeneSpring)
    experimenttree,   // ".zmt": the "<ExperimentTree>" section
    project,          // ".zmg" / ".zmp": a sectioned project file
};

// The kind of a file whose first line (without its line end) is `line`.
ownoutput ownoutputkind(std::string_view line);

// What a file of kind `k` is, as a phrase ("a coloring scheme (.zmc) that
// Zelmarinth saved"); empty for none.
const char* ownoutputname(ownoutput k);

// Why `path`, a file of kind `k` (not none), is not read as a dataset: one
// sentence or two naming what it is and where the program opens it.
std::string notadatasetreason(ownoutput k, const char* path);
