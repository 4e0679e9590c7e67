// CurvesInspector: the modal, resizable profile inspector.  It plots the
// expression profiles of a list of genes over the experiments (one curve
// per gene), with the list's per-experiment average and minimum-maximum
// band, an optional reference band kept from an earlier list (kept in the
// preferences through `ZMPreferences::KeepCurves`), attribute group bands
// of the raw-data pane, and picking of a gene curve or an experiment axis.
//
// Data: gene indices into `curmatrix.objdata`; per gene two kinds of values
// with one float per experiment (1e30 = missing): the original values
// (`origdata`, the values as read; `data` when a record has none) shown with
// "Show original data", and the used values (`data`, after preparation).
//
// Plot geometry: the plot box runs from L = 10 to R = w - 10 and from
// T = top + 5 to B = bottom - 5; experiment i stands at
// x(i) = 10 + i (w - 20) / (n - 1) (a single experiment in the middle); a
// value v of the shown kind lies at y = T + (max - v) (B - T) / (max - min),
// max at T and min at B.
//
// The gene list and label stay the opener's.  GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"

// Per-experiment statistics of a gene list, for one kind of values.
struct curvekindstats {
    std::vector<float> average, minimum, maximum;  // 1e30 where no gene has a value
    // Over all genes and experiments; the float extremes when no value exists.
    float rangemin = 3.4028235e38f;
    float rangemax = -3.4028235e38f;
    bool rangevalid() const;
};

struct curvestats {
    curvekindstats used;      // the used values (`data`)
    curvekindstats original;  // the original values
};

// Computes both kinds over the first `experiments` values of every listed
// gene (missing values and absent records skipped).
void computecurvestats(const uint32_t* genes, int32_t count, uint32_t experiments, curvestats* out);

class CurvesInspector : public KvDialog {
public:
    // Takes the check-box states from the preferences and computes the
    // statistics of the list over the current dataset's experiments.
    CurvesInspector(const char* title, int32_t width, int32_t height, const uint32_t* genes, int32_t count,
                    const char* label);
    // Stores the size into the preferences' profile-inspector size.
    ~CurvesInspector() override;

    void Resize(int32_t width, int32_t height, uint8_t flag) override;
    // Stores the check-box states; true.
    bool CanAutoClose() override;
    void FormCreate() override;
    // Enter stores the check-box states and closes with 0.
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;
    // Drags and the wheel do nothing (the base operations).

    // The experiment positions for the current width.
    void ComputePositions();
    // The whole client area (inside the caller's bracket).
    void DrawContents(bool fast);
    // The plot between the rows top and bottom over the current width.
    void DrawPlot(int32_t top, int32_t bottom, bool fast);
    // The heading: "Curves viewer.", the label, or "%s (Kept %s)".
    std::string Heading() const;
    // The gene (position in the list) whose curve passes within the hit
    // distances of (x, y) in the interactive plot, starting the search at
    // list position `from`; -1 for none.
    int32_t GeneAt(int32_t x, int32_t y, int32_t from) const;
    // Stores the five check-box states into the preferences.
    void StoreChoices();

    // ---- state ------------------------------------------------------------------------
    const uint32_t* genes;
    int32_t count;
    const char* label;
    uint32_t experiments;
    std::vector<float> positions;  // x of each experiment axis
    uint8_t useoriginal = 0;
    int32_t selectedexperiment = -1;
    int32_t selectedgene = -1;
    curvestats stats;
    std::unique_ptr<KvButton> help, publish, keep, close;
    std::unique_ptr<KvCheckBox> original, average, kept, minmax, profiles;

private:
    void layout();
    void positionsfor(int32_t width);
    void redrawplot();
    int32_t plotwidth = 0;  // the width the plot is drawn for (an image's while saving)
    const curvekindstats& shown() const { return useoriginal ? stats.original : stats.used; }
    const float* values(uint32_t gene) const;
    void saveimage();
};

// Opens the inspector (modal) at the remembered profile-inspector size and
// frees it when it closes.  The clustering window's header opens it with
// the title "Profiles Inspector".
void opencurvesinspector(const char* title, const uint32_t* genes, int32_t count, const char* label);
