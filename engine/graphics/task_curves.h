// TaskCurves: the chart of the run-progress window - a title bar, a bar
// meter of the latest values at the left and a scrolling history plot of all
// values at the right.
//
// Data: n curves; the history keeps the first 1024 updates of n floats each
// (curve i of update k at k * n + i); later updates are ignored.  The plot
// shows the updates up to `displayend` (a float index, a multiple of n),
// which follows the newest update until the user drags the plot back.
//
// Geometry (pixels, window coordinates): the chart covers x .. x + width,
// y .. y + height; `side` = min(height, 140) is the width of the meter part.
// A chart whose sizes leave no room for a part (no LED rows, no plot height,
// no curves) simply leaves that part out.
//
// Threads: GUI thread (drawing, mouse) or the run thread while the GUI
// waits (AddValues); no lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TaskCurves {
public:
    static constexpr int32_t maxupdates = 1024;

    // curves: number of curves (n, at least 1 to store anything); window:
    // the host graphics window drawn into; fixedtop: the upper bound starts
    // at 200 and values above it are cut to it; fixedbottom: the lower bound
    // is 0 for good.  The title is cut to 255 characters.
    TaskCurves(int32_t curves, int32_t width, int32_t height, int32_t window, int32_t x, int32_t y,
               uint32_t titlecolour, const char* title, bool fixedtop, bool fixedbottom, const char* unit);

    // Appends one update of n values (v[0..n-1]).
    void AddValues(const float* v);
    // Paints the chart into its window; background only: frames and unlit
    // meters.  The caller's clip rectangle is kept.
    void Draw(bool backgroundonly);
    // Stores the size and recomputes every layout field.
    void SetSize(int32_t width, int32_t height);
    // Moves the chart; the layout follows at the next SetSize.
    void SetOrigin(int32_t x, int32_t y);
    // True, and a drag starts, when (x, y) lies strictly inside the plot's
    // black area.
    bool MouseOk4Drag(int32_t x, int32_t y);
    // While dragging: moves the display end back by one update per 2 pixels
    // dragged to the right, kept within one update .. the newest; true.
    bool MouseDrag(int32_t startx, int32_t currentx);
    void MouseDrop();
    // Shows the same update as another chart with `othercount` curves whose
    // display end is `otherend` (kept within what this chart stored).
    void SyncView(int32_t otherend, int32_t othercount);

    int32_t curvecount() const { return n_; }
    int32_t stored() const { return stored_; }
    int32_t displayend() const { return displayend_; }
    float upperbound() const { return upper_; }
    float lowerbound() const { return lower_; }
    int32_t ticks() const { return ticks_; }
    bool dragging() const { return dragging_; }

    // Layout, recomputed by SetSize.
    int32_t meterleft() const { return meterleft_; }
    int32_t meterright() const { return meterright_; }
    int32_t metertop() const { return metertop_; }
    int32_t meterbottom() const { return meterbottom_; }
    int32_t ledrows() const { return ledrows_; }
    int32_t side() const { return side_; }

private:
    void drawleds(int32_t curve, int32_t rows, bool lit);

    int32_t n_;
    int32_t width_ = 0, height_ = 0;
    int32_t x_, y_;
    std::string title_;
    uint32_t titlecolour_;
    int32_t window_;
    std::string unit_;
    bool fixedtop_, fixedbottom_;
    float upper_, lower_;
    std::vector<float> history_;
    int32_t stored_ = 0;
    int32_t displayend_ = 0;
    int32_t dragstartend_ = 0;
    bool dragging_ = false;
    int32_t ticks_ = 0;
    int32_t meterleft_ = 0, meterright_ = 0, metertop_ = 0, meterbottom_ = 0;
    int32_t ledrows_ = 0;
    float columnwidth_ = 0;
    int32_t side_ = 0;
    float gridstep_ = 0;
    float plotheight_ = 0;
    int32_t showncurve_ = 0;
};
