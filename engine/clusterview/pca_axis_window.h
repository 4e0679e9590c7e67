// ShowPCAWindow: the dialog window that shows the principal axes of the
// prepared dataset (`pcatable`, pca.h) as curves over the experiments.
//
// The curves are the components of one axis (the selected axis, chosen
// with Previous / Next), or of every axis whose weight x 100 is at least
// the threshold of the slider (Show All).  They are drawn like expression
// profiles, on the profile scale s of the expression instance (the plot's
// top edge stands for +1/s, its bottom edge for -1/s), over coloured bands
// of the experiment attribute groups of the raw-data pane.  Draw Inverse
// adds each axis negated, thin, under the bold curve.
//
// Data: d = `curmatrix.nbrmeasures` experiments and as many axes, read from
// `pcatable` at every drawing (sorted by weight, largest first; weights are
// shares of the variance, 0..1).  Without a table the window shows an
// empty plot and offers no axis.  The copied values table is
//   "PCA\tValue" "\t<experiment name>"... "\n"
//   per axis i: "PCA <i>\t<weight x 100, %.2f>" "\t<component, %f or NA>"... "\n"
//
// Layout (client pixels, width w, height h; the window is not resizable):
// the graph in (10, 10, w - 20, h - 60) with its caption bar at its bottom;
// below it Previous (15, h - 66), Next (75, h - 66), the Draw Inverse and
// Show All check boxes and the threshold slider (310, h - 45, 215 wide,
// value box right of it) on the row h - 45, and the buttons Help, Copy,
// Save Image and Close on the row h - 22.
//
// Ownership: the creator constructs the window, shows it (modal) and
// destroys it; the instance and the population stay the creator's and must
// outlive the window.  The two check-box states are kept in
// `pcawindowprefs`, read at construction and written at every drawing.
//
// Threads: the host's GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/kvstring.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/scroll_bar.h"

class chipinstance;
class population;

// The PCA window's two flags of the user preferences: draw each axis also
// inverted, and show all axes above the threshold.  Process-wide; the
// preferences file saves and restores them.
struct pcawindowprefstype {
    uint8_t drawinverse = 0;
    uint8_t showall = 0;
};
extern pcawindowprefstype pcawindowprefs;

class ShowPCAWindow : public KvDialog {
public:
    static constexpr const char* helptopic = "Dialogs/PCAWindow.htm";
    static constexpr const char* sliderhint = "Mouse wheel, drag or click to change value";

    // inst: whose profile scale the curves use (null: scale 1); pop: whose
    // master individual is handed to the curve painter (may be null).
    ShowPCAWindow(const char* title, int32_t width, int32_t height, chipinstance* inst, population* pop);
    ~ShowPCAWindow() override;

    // Paints the whole client area: background panel, graph with Previous
    // and Next, check boxes, slider and the four lower buttons.
    void FormCreate() override;
    // Nothing is handled.
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    // The hint of the first control under the point, in the order Previous,
    // Next, Close, Copy, Show All, Draw Inverse, Save Image, Help; then the
    // slider's; else null.
    const char* MouseHint(int32_t x, int32_t y) override;
    // The first control hit acts (Help, Save Image, Copy, Close, Previous,
    // Next, Draw Inverse, Show All, the slider's value box); then the
    // window is repainted.
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;
    // Starts a slider drag when the pointer is on its thumb (1), else 0.
    int32_t MouseOk4Drag(int32_t x, int32_t y, uint8_t modifiers) override;
    // A drag moves the thumb and redraws only the slider; its drop, or the
    // wheel (0.25 per notch while the slider is enabled and under the
    // pointer), redraws slider and graph.
    void SlidersMoved(slidermove what, KvSlider& slider) override;

    // Paints the graph into (x, y, width, height) on the current device
    // (the caller holds the drawing bracket); with `withbuttons` also
    // Previous and Next.  Stores both check-box states in the preferences.
    void DrawGraph(int32_t x, int32_t y, int32_t width, int32_t height, bool withbuttons);

    // ---- what the graph shows (read by DrawGraph; tests ask them too) -----------
    // Number of axes (and experiments): d with a table, else 0.
    uint32_t AxisCount() const;
    // The axes drawn now, in drawing order: with Show All every axis from
    // the first while its weight x 100 is at least the threshold, else the
    // selected one alone.
    std::vector<uint32_t> ShownAxes() const;
    // The caption: "All PCAs with weigth > %.2f %%" (threshold) with Show
    // All, else "PCA %d Value %.2f %%" (selected axis, its weight x 100).
    std::string CaptionText() const;
    // Appends the values table (see above) to `text`; false when storage
    // ran short.
    bool ValuesTable(KvString& text) const;
    // The profile scale s of the instance (1 when there is none usable).
    float ProfileScale() const;

    // ---- state ------------------------------------------------------------------
    uint8_t lastmodifiers = 0;      // modifier flags of the last may-drag test
    chipinstance* inst;             // not owned
    population* pop;                // not owned
    std::unique_ptr<KvButton> previous, next, close, copy, save, help;
    std::unique_ptr<KvCheckBox> drawinverse, showall;
    std::unique_ptr<KvSlider> threshold;  // weight threshold in percent
    int32_t selectedaxis = 0;

private:
    // Previous and Next disabled while Show All is checked.
    void updatebuttonstates();
    void redrawgraph();
    void copyvalues();
    void askthreshold();
    void saveimage();
};
