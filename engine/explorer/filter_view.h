// ZMFilterView: the scenario of the dataset filtering window drawn as a
// column of boxes: the dataset box (name, genes, experiments), one box per
// step (title bar in the step's colour, Up, Down, Remove, Edit and the
// parameter) joined by arrows that carry the number of genes the step above
// rejected, and the result box (genes left, Valid genes, Rejected genes).
//
// Geometry (window pixels; top = the view's top minus its scroll offset,
// x positions absolute with the view at x = 10): dataset box (20, top + 5)
// to (240, top + 58); step i's connector from top + 58 + 90 i (30 high, at
// x = 100) and its box from (view left + 10, top + 88 + 90 i) to (240,
// top + 148 + 90 i); the result box from (20, r) to (240, r + 40), r = top +
// 88 + 90 x step count.  The window sets the content size to 400 x (138 +
// 90 x step count).
//
// The step and list buttons belong to the window and are shared by all
// boxes: each is moved to the box being drawn or tested.  GUI thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/scroll_view.h"

class FilterClass;
class FilterDataset;

class ZMFilterView : public KvView {
public:
    ZMFilterView(int32_t x, int32_t y, int32_t width, int32_t height, FilterDataset* owner);

    void DrawContent(int32_t x, int32_t y, int32_t width, int32_t height, int32_t hoffset, int32_t voffset,
                     bool fast) override;
    void DrawStep(const FilterClass& content, int32_t x, int32_t y, bool first, bool last);
    void DrawConnector(int32_t x, int32_t y, const char* label, uint32_t colour, bool first);
    // A click on a step button (its action done, the view redrawn) or on an
    // enabled list button (the list inspector shown): true.
    bool ClickStep(int32_t x, int32_t y);

    // The connector label below step i - 1 (i = step count: the final one).
    void ConnectorLabel(int32_t i, char* label, size_t size) const;
    // The caption and value shown for a step's parameter; `red` when only the
    // caption is shown, in red.
    static void ParameterText(const FilterClass& content, char* caption, size_t csize, char* value, size_t vsize,
                              bool* red);

    FilterDataset* owner;

private:
    int32_t top() const;
    void placesteps(int32_t i, int32_t y);
    void placelists(int32_t r);
};
