// The clustering project writer: a ".zmg" file holds everything needed to
// reopen a clustering without the data file it was made from.
//
// Format: the tagged section file (tagged_section_file.h), lines ending in
// CR LF, sections in this order (optional ones left out when their source
// is absent):
//   ProjectNotes     the notes, quoted line by line (">" in front of every
//                    line; an empty line is written as "> "), then a line end
//                    and the closing tag on its own line
//   FileParam        hasclusteringdata=1, then (with an instance) the run
//                    counters, the view settings (`chipview`), NBROBJ,
//                    nbrmeasures, rejecttotal, the comparison settings (when
//                    the comparison exists) and POPSIZE
//   ClassCompare ... the classification comparison (hook)
//   ColorScheme ...  the colouring schemes (hook)
//   KvGGAParam       the run parameters (instgmixcorr, maxitems2read,
//                    clusteringtype, [usenoise, noisep, singletonp],
//                    nbrofkmeans, disttype, logfirst)
//   ClustersName     array ClustersNameArray: "<group>|<name>" per group
//   ClustersVisible  array ClustersVisibleArray: "<group>|<0|1>" per group
//   IndiCluster<i>   for i = 0 (the best copy) .. POPSIZE - 1 (member i):
//                    array IndiCluster<i>table of N items, the item index
//                    being the object number, the value "<object> <group>"
//                    (group -1: unassigned); items in group order
//   ExperimentTree.. the experiment tree (hook)
//   RawData          "<RawData>", then the dataset as comma-separated text
//                    to the end of the file (no closing tag): header
//                    Name,Description,"<experiment>"..., then per gene
//                    "<name>","<description>",<value>... with the values as
//                    read in "%.9g" (so that a float reads back exactly), an
//                    empty field for a missing value.
//
// The file is written to a temporary file in the same folder, every write
// is checked, and only a complete file replaces the target: a failed save
// says so and leaves the previous file.
//
// Threads: the run thread (the save dialog's thread).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class chipindi;

// "%.5f" of the value with trailing zeros and then a trailing point removed
// (1.50000 -> "1.5", 2.00000 -> "2").  The text lies in a buffer of the
// calling thread, overwritten by its next call.
const char* shortfloattext(double value);

// The notes as the project stores them: line ends made LF, an LF directly
// followed by another LF written as LF and one blank, every line quoted
// with ">", and one LF at the end (before the closing tag).
std::string quotenotes(const std::string& notes);

// The ProjectNotes section of a project (nothing for empty notes) and the
// RawData section of its first `genes` genes, written to `f` at its
// position as the clustering project writes them; false when a write
// failed.  The class-marker project shares both.
bool writeprojectnotes(FILE* f, const std::string& notes);
bool writeprojectrawdata(FILE* f, uint32_t genes);

// Writes the clustering project of `best` (the population's best copy) to
// `path`; without a path the save browser is asked for one ("zmg", "Save
// Project", "Project Name", proposing "Project.zmg").  Returns false when
// the project was written, true when nothing was written (cancelled, or the
// file could not be opened or written, which has been shown).  After a
// save: "Data saved as Zelmarinth Clustering Project.\n" and "File '%s'.\n"
// on the text log, the path becomes the instance's project path and goes to
// the host's recent files.
bool saveclusteringproject(chipindi* best, const char* path);
