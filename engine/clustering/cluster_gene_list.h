// The gene list of one cluster as clipboard text: `copyclustergenelist`,
// which start-up installs as `chipinfoservices.copytoclipboard`
// (cluster_statistics.h).
//
// The rows come from the clustering window's current gene list (one row per
// member gene: name, description, in and out distance, fit, object number,
// nearest other group); the user picks the columns in the format dialog.
// Both belong to the result window, which installs its functions in
// `genelistservices`; the defaults (no dialog: cancelled, no list, no
// colouring scheme) keep the engine headless.
//
// Text: tab-separated, one line per gene ending in "\n", the line's last
// tab removed; values from the gene matrix in "%f" (C locale), "NA" for a
// missing value.
//
// Threads: the GUI's request, through the host, while the run thread waits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The check boxes of the format dialog.
struct genecopychoices {
    uint8_t header = 0;       // "Use header row"
    uint8_t clusterid = 0;    // "Cluster ID"
    uint8_t closest = 0;      // "Closest Cluster"
    uint8_t invalue = 0;      // "In Value"
    uint8_t outvalue = 0;     // "Out Value"
    uint8_t fit = 0;          // "Fit Value"
    uint8_t genename = 0;     // "Gene Name"
    uint8_t description = 0;  // "Description"
    uint8_t useddata = 0;     // "Gene used data"
    uint8_t rawdata = 0;      // "Gene raw data"
    uint8_t colorscheme = 0;  // "Coloring Scheme"
};

// One row of the clustering window's gene list.
struct genelistrow {
    std::string name;
    std::string description;
    float indistance = 0.0f;
    float outdistance = 0.0f;
    float fit = 0.0f;      // (out - in) / (out + in)
    uint32_t object = 0;   // gene number
    int32_t nearest = -1;  // nearest other group, -1 none
};

struct genelistservicestable {
    // Shows the format dialog ("Specify format", 300 x 175) modally; on
    // "Copy" fills the choices, keeps them for next time and answers true.
    // Default: false (cancelled).
    bool (*choosecopyformat)(genecopychoices* choices);
    // The rows of the clustering window's current gene list.  Default: none.
    std::vector<genelistrow> (*currentgenelist)();
    // Whether a colouring scheme is active.  Default: false.
    bool (*schemeactive)();
    // The name of gene `object`'s group in the active colouring scheme.
    // Default: "".
    std::string (*schemegroupname)(uint32_t object);
    // The name of group g in the displayed individual, or "" when unnamed.
    // Default: "".
    std::string (*displayedgroupname)(int32_t g);
};
extern genelistservicestable genelistservices;
// Every entry back to its default.
void resetgenelistservices();

// The clipboard text of a cluster's rows.  `phantom`: the unassigned
// genes; otherwise the cluster is called `clustername` when it is not empty,
// else by its number.
std::string genelisttext(const genecopychoices& choices, const std::vector<genelistrow>& rows, bool phantom,
                         const std::string& clustername, uint32_t groupnumber);

class chipinfo;
// Copies the gene list of `info`'s cluster to the clipboard: the format
// dialog, then the rows of the current gene list when they are still the
// cluster's members ("Solution changed during operation.\nPlease retry."
// otherwise), and a note of what was copied.
void copyclustergenelist(chipinfo* info);
