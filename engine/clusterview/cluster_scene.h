// The 3D scene of a clustering result: every gene as a marker at its
// position on three chosen axes, inside a wire room with coloured axes, with
// cluster centres, labels, gene-to-centre lines, variance boxes and convex
// hulls per cluster.
//
// The painter works on a plain description of the scene (`clusterscene`),
// which `draw3dview` builds from the displayed clustering individual; tests
// build it directly.  Box coordinates run 0..600 on each axis: a value v
// lands at offset + scale x v.  The renderer receives world coordinates
// (bx - 300, by - 300, bz + 500), so the box is centred on depth 800.
//
// View settings are those of the result window (`chipview`, chipindi_hooks.h);
// the window size, separators and header height come from `resultlayout`
// and the header (result_window_parts.h).  Colours are COLORREF.
//
// Threads: GUI thread only (one painter at a time, grenv.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/convex_hull3d.h"

class chipindi;

// One cluster as the scene shows it.
struct scenecluster {
    std::vector<uint32_t> members;  // gene indices
    int32_t id = 0;                 // identity number; colour = id mod 15 (15 for a singleton)
    bool visible = true;
    std::string name;               // empty: none
    std::vector<float> mean;        // one per axis source (experiment), 1e30 missing
    float spread = 0.0f;            // half size of the variance cube, in data units
    // Gaussian-mixture model: standard deviation on the x, y and z axes shown
    // (half extents of the variance box); empty otherwise.
    std::vector<float> sigma;
};

struct clusterscene {
    uint32_t nbrmeasures = 0;
    // Per gene its profile (nbrmeasures floats, 1e30 missing; borrowed).
    std::vector<const float*> profiles;
    std::vector<std::string> genenames;        // may be empty
    std::vector<std::string> descriptions;     // may be empty (the scene text's mode 2)
    std::vector<std::string> experimentnames;  // axis titles
    std::vector<scenecluster> clusters;        // in display order
    std::vector<uint32_t> unassigned;          // genes in no cluster
    bool nomissing = false;                    // no value is missing: skip the tests
    const int32_t* schemegroups = nullptr;     // active colouring scheme, per gene, or null
    // The axes are principal components: profiles and means hold principal
    // coordinates, taken as they are (no missing-value replacement), and the
    // PCA scaling applies.
    bool pca = false;
    // "Fit Color" (`chipview.showvalactivities`): per gene its fit colour
    // (COLORREF) and fit shade (ramp colour number 16..47), fit_colours.h;
    // null when the option is off.
    const uint32_t* fitcolours = nullptr;
    const int32_t* fitshades = nullptr;
};

// Data scaling and drawing results of the 3D view (display globals).
struct clusterdisplaytype {
    float axismax = 1.0f, axismin = 0.0f;  // largest and smallest prepared value
    float scale = 580.0f, offset = 10.0f;  // box = offset + scale x value
    float axismaxpca = 1.0f, axisminpca = 0.0f;  // the same over principal coordinates
    float scalepca = 580.0f, offsetpca = 10.0f;
    bool showclustersize = false;          // labels carry the member count
    bool decorations = true;               // screen decorations (off for saved pictures)
    // Per gene where its marker was last drawn, (0, 0) when not drawn.
    std::vector<int16_t> screenpoints;     // x, y per gene
    uint32_t drawticks = 0;                // duration of the last drawing, 1/60 s
    // Per-gene fit colours and shades of the last `fitcolors` run.
    std::vector<uint32_t> fitcolours;
    std::vector<int32_t> fitsizes;
    // The rotation pane's held button (0 none, 1 up, 2 down, 3 left, 4
    // right) and its step (the held arrow grows with it); set by the mouse
    // code of the 3D view.
    int32_t rotationbutton = 0;
    int32_t rotationstep = 0;
};
extern clusterdisplaytype clusterdisplay;

// scale = 580 / (max - min), offset = 10 - min x scale: the data range fills
// box coordinates 10..590.  A range of 0 keeps scale 580.
void setscenescaling(float minvalue, float maxvalue);
void setscenescalingpca(float minvalue, float maxvalue);

// The engine-wide hull display list of the 3D view (made on first use for
// `objects` vertices); `resetclusterhull` empties it.
ConvexHull3D& clusterhull(int32_t objects = 0, int32_t groups = 0);
void resetclusterhull();

// Colour number of a cluster: id mod 15 with two or more members, else 15.
int32_t sceneclustercolour(const scenecluster& c);

// The renderer set up as the view draws: centre, focal length (dscreen
// clamped to 120..3600 and stored back), angles and perspective; voffset
// receives the vertical screen offset V.
void setupscenerender(class Render3D& r, int32_t* voffset);

// Paints the scene on the current drawing device.  fast: the user is
// dragging (hulls only, no gene markers or lines); cleared when exactly Shift
// and Alt are held.  Ends with the colouring-scheme strip and the rotation
// pane.
//
// With `text` the same pass appends the 3D scene text of the published 3D
// page: "NBRCOLORS", one "COLOR map r g b" per visible cluster (map numbers
// 0, 1, ... in list order, keyed by identity number; hidden clusters -1;
// the view's colour rule), "NBRPOINTS" and a "P map x y z" line per drawn
// gene in gene order (with `idmode` 1 its quoted name, 2 also its quoted
// description when it has one), the hull facets ("NBRFACETS", "F map p q
// r" over the point numbers: genes numbered in order, skipping hidden
// clusters and, when they are not shown, the unassigned genes), then
// "NBRLABELS", the three "A" axis lines, "MIN" and an "L" line per labelled
// cluster far to near.  Coordinates are world coordinates (box - 300, box -
// 300, box + 500); quoted texts get a blank for '"', TAB, CR and LF.
void drawclusterscene(const clusterscene& scene, int32_t selectx, int32_t selecty, int32_t selectz, bool fast,
                      class KvString* text = nullptr, int32_t idmode = 0);

// The scene of a clustering individual (its clusters in display order, the
// unassigned genes, the gene profiles; principal coordinates, brought up to
// date first, while `chipview.showpca` is on; the mixture model's standard
// deviations on the three axes) and the painting of it.  It also sets the
// data scaling (`setscenescaling` or its PCA twin) from the range of the
// genes' values.  With "Fit Color" on it runs `fitcolors` into
// `clusterdisplay.fitcolours`/`fitsizes` and points the scene at them.
// With `descriptions` the genes' descriptions too (for the scene text).
clusterscene scenefromchipindi(chipindi* indi, int32_t selectx, int32_t selecty, int32_t selectz,
                               bool descriptions = false);
void draw3dview(chipindi* indi, int32_t selectx, int32_t selecty, int32_t selectz, bool fast,
                class KvString* text = nullptr, int32_t idmode = 0);
