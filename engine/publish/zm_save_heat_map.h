// ZMSaveHeatMap: the dialog "Save Heat Map As Image" (750 x 550) that turns
// the shown clustering result into one picture: the heat map of the genes
// in cluster bands, with optional colouring-scheme columns, gene names,
// descriptions and scheme legends (zm_heat_map_view.h lays it out and
// paints it).
//
// Left: the live preview at (10, 10), W - 250 x H - 36.  Right: six size
// sliders (cell width and height, separator, name, description and legend
// widths, in "pxls"), six check boxes (grid, outliers, descriptions, names,
// colouring schemes, legends), the Edit button of the schemes in use, the
// contrast box, the Color Preferences button and the statistics panel.
// Save renders the whole content (at most 2000 x 8000 pixels) into an
// off-screen image of window 0 and hands it to the host's image saver.
//
// Settings come from the preferences section "SaveHeatMapSection" and go
// back there through `SavePreferences`, which the openers call after every
// close.  The contrast is written through at once to the clustering
// window's heat colours.  The changed flag tells the opener that the
// clustering view needs a redraw (an image saved, colours or contrast
// changed).
//
// Close codes: 1 after a save, 0 by Cancel.  Ownership: the opener owns the
// dialog; the dialog owns its widgets; the solution, the gene matrix and
// the colouring schemes stay the caller's.  GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/scroll_bar.h"
#include "engine/publish/zm_heat_map_view.h"

class chipindi;
class ColorScheme;

class ZMSaveHeatMap : public KvDialog {
public:
    // Slider table order (and the order of `sliders`).
    enum : int32_t { sizex = 0, sizey, separator, namewidth, descrwidth, legendwidth, slidercount };

    ZMSaveHeatMap(const char* title, int32_t width, int32_t height, chipindi* solution);
    ~ZMSaveHeatMap() override;

    void FormCreate() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    // The toolkit's hints, then the contrast box's.
    const char* MouseHint(int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;
    // Over the contrast box the wheel changes the contrast; elsewhere it
    // goes to the preview, then the sliders.
    void MouseWheel(int32_t x, int32_t y, int32_t delta) override;

    // Asks the host's image saver for the picture and saves it; false when
    // the user cancelled (or refused the clipping).
    bool SaveImage();
    // The six slider values (whole numbers) and the six check boxes into
    // the preferences record (nothing without one).
    void SavePreferences();
    // The statistics panel and the contrast box (inside a drawing bracket).
    void DrawStatistics();
    void DrawContrastBox();
    bool HitContrastBox(int32_t x, int32_t y) const;

    // A slider's value as the layout reads it (truncated).
    int32_t SliderValue(int32_t slider) const { return int32_t(sliders[size_t(slider)]->value); }
    // The colouring schemes of the dataset, or null.
    const ColorScheme* Schemes() const;
    int32_t SchemeTotal() const { return int32_t(schemeflags.size()); }
    // Stores contrast c (floored at 0.3) as the heat colours' contrast.
    void SetContrast(float c);

    // ---- state, in the order of the dialog's record ---------------------------------
    uint8_t changed = 0;
    std::unique_ptr<KvButton> save, cancel, colorprefs, edit, help;
    std::unique_ptr<ZMHeatMapView> preview;
    std::array<std::unique_ptr<KvSlider>, slidercount> sliders;
    chipindi* solution;
    std::unique_ptr<KvCheckBox> grid, outliers, descriptions, names, schemes, legends;
    std::vector<uint8_t> schemeflags;  // one per colouring scheme: drawn

protected:
    // A slider moved: the layout, what depends on it and the preview (fast
    // while a thumb is dragged).
    void SlidersMoved(slidermove what, KvSlider& slider) override;

private:
    // Lays the preview out again and redraws the statistics; with
    // `textcontrols` also the name and description sliders and check boxes,
    // whose enabled state follows the cell height.
    void relayout(bool textcontrols);
    // After a change of the schemes in use or of a check box other than the
    // grid: (the box,) the layout, the preview, the slider that depends on
    // it (may be null) and the statistics.
    void relaid(KvSlider* slider);
    void boxchanged(KvCheckBox& box, KvSlider* slider);
    // A typed value for a slider whose value box was hit; true when handled.
    bool askslidervalue(int32_t x, int32_t y);
    void askcontrast();
    // The heat colours changed (contrast or palette): the changed flag, the
    // contrast box and the preview.
    void colourschanged();
};

// The openers' road: runs the publisher on the solution (the caller has
// refused while a run is active), stores its settings in the preferences
// and, when its changed flag is set, empties the 3D hull list.  True when
// the clustering view is to be redrawn.
bool runheatmappublisher(chipindi* solution);
