// BaryGraph: the modal, resizable "Barycenter graph" (800 x 800).  Every
// gene of a clustering is a point inside a circle: the experiments are
// spread evenly on the circle (experiment 0 at the right, angles growing
// clockwise on the screen since y grows downwards), and each gene sits at
// the barycentre of the experiment points weighted by its used values above
// its own minimum, coloured by its cluster.
//
// Points are kept in unit-circle coordinates; the circle's radius is
// `scale` pixels and its centre (scale, scale).  Keys: "+" and "-" change
// the scale by 100 (never below 100), "t" toggles translucent points, "u"
// hides or shows the unassigned genes, Enter closes with 1.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"

class groupoide;

class BaryGraph : public KvDialog {
public:
    struct point {
        float x = 0.0f, y = 0.0f;
        uint32_t colour = 0;
        uint8_t unassigned = 0;
    };

    BaryGraph(const char* title, int32_t width, int32_t height);
    ~BaryGraph() override;

    // Both point arrays from the clustering's groups in order, then its
    // unassigned genes; a group the views hide sits at the centre in white.
    // A gene without any weight (all its values equal, or at most one
    // present) sits at the centre.
    void ComputePoints(const groupoide* clustering);

    void Resize(int32_t width, int32_t height, uint8_t flag) override;
    void FormCreate() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;
    // Drags do nothing (the base operations).

    // The whole client area (inside the caller's bracket); without the gene
    // points when fast.
    void DrawContents(bool fast);

    std::unique_ptr<KvButton> close;
    std::vector<point> experimentpoints;
    std::vector<point> genepoints;
    float scale = 300.0f;
    uint8_t translucent = 0;
    uint8_t showunassigned = 1;

private:
    void drawpoint(const point& p);
    void redraw();
};

// Opens the graph for the clustering (modal) and frees it.  The heat-map
// image publisher opens it when the user types "%".
void openbarygraph(const groupoide* clustering);
