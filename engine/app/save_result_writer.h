// The texts the save dialog ("Choose Save Option", choose_save.h) writes for
// a clustering result: a GeneSpring classification, a colouring-scheme
// classification (".zmc"), the result table (clipboard or file) and the
// dataset file of the selected clusters.
//
// Data: the grouping's clusters in group order (cluster i is the group at
// position i, numbered from 0), each with its members in member order, its
// name (`chipinfo::name`, or none) and its selected flag (the cluster is
// shown in the views, `chipinfo::visible`); then the unassigned genes (the
// phantom group, "Unclassified").  Genes, experiment names and values come
// from the process's gene matrix (`curmatrix`); 1e30 marks a missing value.
//
// Every text ends its lines with "\n"; the files get CR LF from the dialog
// (`withcrlf`).  Outside text: tab-separated outputs (.gsc, .zmc, tab
// table) turn a tab, CR or LF inside a name into a blank; comma outputs
// quote text cells with inner quotes doubled.  Numbers in the C locale.
//
// Threads: the GUI thread, while no run changes the grouping.
#pragma once

#include <cstdint>
#include <string>

class chipindi;

// The boxes of the dialog's text-file section.
struct resulttableoptions {
    bool comma = false;           // "Comma delimiter" (else tab)
    bool clustercolumns = true;   // "Save clusters columns"
    bool used = false;            // "Save used data"
    bool raw = true;              // "Save raw data"
};

// One line per clustered gene: "<gene>\t<cluster name>" or, for an
// unnamed cluster, "<gene>\tZM %02u" with its position.  Unassigned genes
// are left out.
std::string genespringclassificationtext(const chipindi* c);

// One line per clustered gene "<gene>\t<n>\t1.0\t0" plus "\t<name>" for a
// named cluster (n its position), then every unassigned gene
// "<gene>\t<k>\t1.0\t1\tUnclassified" with k the number of clusters.
std::string schemeclassificationtext(const chipindi* c);

// The result table: header, then every gene of every cluster in order and
// the unassigned genes.  With cluster columns the per-gene in, out and fit
// values come from `chipindi::getobjectinfo` (the caller brings the
// statistics up to date first).  Values "%f", "NA" when missing; distances
// and fit "%.4f", "NA" when there is no distance.
std::string resulttabletext(chipindi* c, const resulttableoptions& options);

// The dataset file of the selected clusters (and, with
// `includeunclassified`, the unassigned genes): "Name,Description" and the
// quoted experiment names, then per gene its quoted name and description
// and its raw values.  `genes` receives the number of gene lines.
std::string selecteddatasettext(const chipindi* c, bool includeunclassified, uint32_t* genes);

// A value of a dataset file: "%f" when that text reads back as the same
// float, else "%.9g" ("%f" would write 1e-7 as 0); "NA" when missing.
std::string datasetvaluetext(float v);
