// Data preparation of the expression-data instance: after a dataset was
// read and before the population is initialised, the gene matrix is
// completed (unique gene names, weights, principal components, the
// missing-value flag) and the data the clustering result needs are
// computed: display scales, per-gene work arrays, the profile tables, the
// mean of all genes, the run-progress charts, hull objects, colouring
// schemes, the result window's layout and view settings
// (result_window_parts.h), the windows beside it (information_windows.h)
// and the annotation database.  The result window then makes its own parts
// from them (`resultwindow.buildparts`, engine/clusterview/view_parts.h).
//
// `chipinstance::preparedata` (population, mode) runs `preparechipdata`
// once `installdatapreparation` put it in the instance's services;
// mode 0 is new data, a non-zero mode (the population keeping its counters)
// is "quiet": the extremes of the data as read are not printed.
// Preparation never fails: the population sees an empty instance (object
// count 0) when the per-gene tables cannot be made.
//
// Everything made here is process-wide (there is one dataset at a time),
// null or empty before the first preparation, and released with the data:
// preparation installs `releasechipprepared` as the instance's release
// service, which `chipinstance::freedata` calls in two stages.
//
// Display scales.  The working values map onto a 580-pixel plotting range
// starting at pixel 10: pixel = value x scale + offset, scale = 580 /
// (max - min).  A dataset whose values are all equal (or that has none
// present) is given a range of 1 around its value, so the scales stay
// finite; the same holds for the PCA coordinates and for the profile scale
// 1 / (1.05 A), A = max(max, |min|), taken as 1 when A is 0.
//
// Threads: the run thread that loads or re-runs the data, while no run is
// active; the abort flags are polled during the duplicate check.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/convex_hull2d.h"
#include "engine/graphics/convex_hull3d.h"
#include "engine/data/annotation_db.h"
#include "engine/stats/color_scheme.h"
#include "engine/data/information_windows.h"
#include "engine/stats/result_window_parts.h"

class chipinstance;
class population;

// The objects of the prepared dataset beside the result window's parts.
struct chippreparedtype {
    std::unique_ptr<ColorScheme> colorschemes;
    std::unique_ptr<ConvexHull3D> hull3dlist;  // the 3D views' hulls
    std::unique_ptr<ConvexHull> hull2d;        // outline work object of the flat view
    // The imported classification as a per-gene group array (-1: no class).
    std::vector<int32_t> importedgroups;
    // Per-gene work storage of the clustering layer: two byte arrays, six
    // arrays of 8, 8, 12, 8, 8 and 16 bytes per gene, two index arrays.
    std::vector<uint8_t> genebytes[2];
    std::vector<uint8_t> genework[6];
    std::vector<uint32_t> geneindex[2];
    std::vector<uint32_t> closestobj;  // per gene its closest object
    std::unique_ptr<ExpTreeHolder> exptree;
    std::unique_ptr<ProjectNotesWin> notes;
    std::unique_ptr<KvAnnotDB> annotdb;

    uint32_t shownattributes = 0;  // experiment attributes shown in the views
    uint8_t readyforrun = 0;       // the data were prepared since the last load
    uint8_t keepweights = 0;       // the genes keep the weights they were given
};
extern chippreparedtype chipprepared;

// Per gene its working profile (`data`): the tables the clustering takes
// distances and means from.  std::malloc'ed arrays of object-count
// pointers into the gene records (not owned); null before preparation.
extern float** instwrkdata;
extern float** instwrkdata4mean;

// Services of neighbouring subsystems that preparation calls; defaults keep
// it headless.
struct preparationservicestable {
    // The preferences' gene-list width and split fractions of window 0;
    // false when there are no preferences.  Default: false.
    bool (*splitfractions)(float* genelist, float* split);
    // Shows a pending version-update note.  Default: nothing.
    void (*shownewversion)();
};
extern preparationservicestable preparationservices;
void resetpreparationservices();
const preparationservicestable& defaultpreparationservices();

// The whole preparation (see above).
void preparechipdata(chipinstance& inst, population* pop, int32_t mode);
// Makes `preparechipdata` the instance's preparation
// (`chipservices.preparedata`); start-up calls it.
void installdatapreparation();

// Makes the first n gene names of the matrix unique: the last occurrence of
// a name keeps it, the earlier ones become name_Dup1, name_Dup2 ... from
// the end backwards (a number is skipped when that name is taken already).
// While reporting, each rename is announced with a question that can turn
// reporting off.  Polls the abort flags.
void renameduplicates(uint32_t n);

// Frees what preparation made: stage 0 the schemes, hulls, per-gene arrays,
// the result window's parts (`resultwindow.releaseparts`), `globalmean`
// and the profile tables; stage 1 the windows beside the result window and
// the annotation database.
void releasechipprepared(chipinstance* inst, int32_t stage);

// Display scale of a value range onto the 580-pixel plotting range from
// pixel 10: scale and offset, finite for every range (see above).
void displayscale(float min, float max, float& scale, float& offset);
