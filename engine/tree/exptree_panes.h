// The three panes of the tree window, all scrolled views that only paint
// their content; they share the name pane's horizontal position so that
// the columns line up.  Content coordinates: leaf column s starts at
// x = W s + 10 (W the leaf column width); the tree pane's node positions
// are those of `ExpTreeWindow::LayoutTree`.
#pragma once

#include <cstdint>

#include "engine/graphics/scroll_view.h"

class ExpTreeWindow;

// The dendrogram.
class ExpTreeHeaderView : public KvView {
public:
    ExpTreeHeaderView(int32_t x, int32_t y, int32_t width, int32_t height, ExpTreeWindow* tree);
    void DrawContent(int32_t x, int32_t y, int32_t width, int32_t height, int32_t hoffset, int32_t voffset,
                     bool fast) override;
    ExpTreeWindow* tree;
};

// One column per leaf, one row per gene; gene names and descriptions to the
// right.
class ExpTreeHeatView : public KvView {
public:
    ExpTreeHeatView(int32_t x, int32_t y, int32_t width, int32_t height, ExpTreeWindow* tree);
    void DrawContent(int32_t x, int32_t y, int32_t width, int32_t height, int32_t hoffset, int32_t voffset,
                     bool fast) override;
    ExpTreeWindow* tree;
};

// A colour strip with the leaf's input position, then the class and
// experiment names written upwards.
class ExpTreeNameView : public KvView {
public:
    ExpTreeNameView(int32_t x, int32_t y, int32_t width, int32_t height, ExpTreeWindow* tree);
    void DrawContent(int32_t x, int32_t y, int32_t width, int32_t height, int32_t hoffset, int32_t voffset,
                     bool fast) override;
    ExpTreeWindow* tree;
};
