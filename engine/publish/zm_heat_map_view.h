// ZMHeatMapView: the scrollable preview of the heat-map image publisher
// (zm_save_heat_map.h) and the painter of the saved picture.
//
// The content, top to bottom: the legends of the colouring schemes in use,
// then one band per visible cluster of the solution in display order
// (group-order position 0 first), the unclassified genes last as a band of
// their own when the publisher's outliers box is checked.  A band is a
// 30-pixel header and one row per member gene; a row holds, left to right,
// one cell per experiment (a separator gap before every experiment that
// starts a new experiment group in the raw-data pane), one cell per
// colouring scheme in use, the gene name and the gene description.
//
// Sizes are pixels, read from the publisher's sliders truncated to whole
// numbers: cell width cw, cell height ch, separator width sw, name width
// nw, description width dw, legend width lw.  Names and descriptions need
// ch > 11.  The content size (what the scroll bars scroll and what the
// export saves) comes from `UpdateLayout`.
//
// Colours: cells by the shared heat colour (engine/tree/heat_colour.h:
// contrast C of the clustering window, the missing value 1e30 in the
// missing colour); bands and scheme groups from the engine palette
// `grpalette` (E0..E15).
//
// Ownership: a member of its publisher, which it reads (never owned); the
// solution, the gene matrix and the colouring schemes are borrowed.
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/scroll_view.h"

class ZMSaveHeatMap;
struct group;

class ZMHeatMapView : public KvView {
public:
    ZMHeatMapView(int32_t x, int32_t y, int32_t width, int32_t height, ZMSaveHeatMap* owner);

    // Recomputes the counters and the content size, sets the enabled state
    // of the owner's text, separator and legend controls, and hands the size
    // to the scroll bars.  Called after every change of a slider, of a check
    // box other than the grid, or of the scheme flags.
    void UpdateLayout();
    // Paints the content with its origin at (x - hoffset, y - voffset),
    // skipping what lies outside x .. x + width, y .. y + height.  Fast: a
    // grey block per band with only a sample of its rows.
    void DrawContent(int32_t x, int32_t y, int32_t width, int32_t height, int32_t hoffset, int32_t voffset,
                     bool fast) override;
    // Legend `number` (its letter 'A' + number) of scheme `scheme` with its
    // top-left corner at (lx, ly).
    void DrawLegend(int32_t number, int32_t scheme, int32_t lx, int32_t ly);

    // One band of the content: a cluster or the unclassified genes.
    struct band {
        const uint32_t* members;  // gene numbers, `size` of them
        uint32_t size;
        uint32_t id;              // the group number
        const char* name;         // the cluster's name, or null
        bool unclassified;
    };
    // The bands laid out now: visible clusters in display order, then the
    // unclassified genes when the outliers box is checked and they exist.
    std::vector<band> Bands() const;
    // The colouring schemes in use (indices into ColorScheme), in order.
    std::vector<int32_t> SchemesInUse() const;
    // Per experiment whether a separator gap precedes it.
    std::vector<uint8_t> SeparatorMarks() const;

    // ---- state ---------------------------------------------------------------
    ZMSaveHeatMap* owner;
    int32_t separatorcount = 0;
    int32_t shownclusters = 0;
    int32_t showngenes = 0;
    int32_t contentwidth = 0;
    int32_t contentheight = 0;
    int32_t schemecount = 0;     // schemes in use
    int32_t legendheight = 0;    // 0 when no legends are drawn
    int32_t legendsperrow = 1;
    int32_t legendwidth = 200;
};
