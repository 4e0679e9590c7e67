// The services of neighbouring subsystems that the expression-data instance
// calls: the application object's preferences and dialogs, the clustering
// result window, the project reader, the clustering individual and the data
// preparation.  Those subsystems install their functions here when they are
// built; until then (and in headless tests) the defaults below keep the
// instance working without any window: no preferences file, dialogs that
// answer "continue" with the current values, no views to paint or free.
//
// Every entry is a plain function pointer, never null (a test or a layer
// that replaces one puts its own in place; `resetchipservices` restores the
// defaults).
//
// Threads: called on the run thread (the dialogs through the host, which
// marshals them to its GUI thread).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class chipinstance;
class population;

// One cluster's line of the group-averages export.
struct groupaverage {
    uint32_t number = 0;      // group number
    uint32_t size = 0;        // member count
    std::vector<float> mean;  // one value per experiment; 1e30 missing
};

struct chipservicestable {
    // ---- preferences of the application object ----
    // Reads the preferences file (once per session unless forced); false
    // when it cannot be opened.  Default: false.
    bool (*loadpreferences)(bool force);
    // Writes the preferences file.  Default: nothing.
    void (*savepreferences)();
    // The preferences' default number of clusters; 0 or less: none.
    // Default: 5, the preferences' own default.
    int32_t (*preferredclusters)();
    // The preferences' byte that adds 16-pixel rows to the "Clustering
    // parameters" dialog.  Default: 0.
    uint8_t (*parameterrows)();
    // Stores the split positions of the result window as fractions of
    // window 0's drawing size (the program quits).  Default: nothing.
    void (*storesplitpositions)();

    // ---- dialogs ----
    // The "Get Data From Clipboard" dialog (500 x 260): true to continue.
    // Default: true.
    bool (*beforeloadclip)();
    // The "Clustering parameters" dialog (width, height, help page, noise
    // availability, extra rows).  On confirmation fills the number of
    // clusters as text and the noise choice and returns true; false on
    // cancel.  Default: confirms the current values.
    bool (*chooseparameters)(chipinstance* inst, int32_t width, int32_t height, const char* helppage,
                             uint8_t noiseavailable, uint8_t rows, std::string* clusters, uint8_t* noise);
    // The application object's add-on launcher; its result.  Default: 0.
    intptr_t (*runaddon)();
    // Opens a folder in the file manager without waiting; 0, or -1 when it
    // could not be started.  Default: `xdg-open` with the path.
    int32_t (*openfolder)(const char* path);

    // ---- clustering result window and individuals ----
    // Paints the empty background of graphics window n (width x height).
    // Default: nothing.
    void (*drawbackground)(int32_t window, int32_t width, int32_t height);
    // Whether any group of the population's best solution has a name.
    // Default: false.
    bool (*bestgroupsnamed)(population* pop);
    // The groups of the population's best solution, in the order of its
    // group list, with their mean profiles.  Default: none.
    std::vector<groupaverage> (*bestgroupaverages)(population* pop);
    // Clears the stop-criterion flag of the clustering individual (random
    // data were made).  Default: nothing.
    void (*clearstopcriterion)();

    // ---- project reader and data preparation ----
    // Reads the run parameters of the clustering project at `path` into the
    // run settings; false when they cannot be read.  Default: false.
    bool (*readprojectparams)(chipinstance* inst, const char* path);
    // Releases the objects data preparation made, each pointer set to
    // null.  Stage 0: colour schemes, hulls, per-gene arrays, comparison
    // view, gene table and its scroll bar, raw-data window, header, footer,
    // imported class names, `globalmean`, `instwrkdata` and
    // `instwrkdata4mean`; stage 1 (after window 7 was detached): the
    // information and search tabs, the experiment-tree and project-notes
    // windows and the annotation database.  Default: nothing.
    void (*releaseprepared)(chipinstance* inst, int32_t stage);
    // Registers the host's tool entries that follow the GeneSpring one (the
    // add-on launcher, which tool 1 runs).  Default: nothing.
    void (*registertools)();
    // The data preparation of the statistics layer (`preparechipdata`,
    // data_preparation.h), which `chipinstance::preparedata` runs; start-up
    // installs it.  Default: nothing.
    void (*preparedata)(chipinstance* inst, population* pop, int32_t mode);
};

extern chipservicestable chipservices;

// Puts every entry back to its default.
void resetchipservices();
// The defaults themselves (a layer that removes its entries puts these back).
const chipservicestable& defaultchipservices();
