// What the application layer's class-marker dialogs (publish and save) use
// of the class-marker view (`Display3`, the view of one class-marker
// result, the current tab of the class-marker main control) and of the
// class-marker main control and tables.  The view subsystem installs its
// functions here when it exists; until then the defaults say "no view":
// no current or master view, every fact empty, every operation nothing.
//
// A view is named by an opaque handle (0 = none) that stays the view
// subsystem's.  Positions are the view's experiment positions (classes in
// blocks); `experimentat` maps a position to the experiment's column in the
// gene matrix.
//
// Every entry is a plain function pointer, never null;
// `resetdisplay3seam` restores the defaults.  GUI thread only.
#pragma once

#include <cstdint>

struct display3seamtable {
    // ---- which views exist ----
    // The view shown now, 0 for none.
    intptr_t (*currentview)();
    // The master view (result 0) of the analysis, 0 for none.
    intptr_t (*masterview)();

    // ---- facts of a view ----
    // 0 heat map, 1 curves, 3 3D view of the samples, other values other
    // modes.  Default: -1.
    int32_t (*viewmode)(intptr_t view);
    // 0 the master view, n the n-th result.  Default: 0.
    int32_t (*resultnumber)(intptr_t view);
    // The tab name.  Default: "".
    const char* (*tabname)(intptr_t view);
    // Of the master view: the classes in order, each with its first
    // experiment position (a class holds the positions up to the next
    // class's first, the last up to `experimentcount`), name and enabled
    // flag, and the experiment names by position.  Defaults: none.
    int32_t (*classcount)(intptr_t view);
    int32_t (*classblock)(intptr_t view, int32_t cls);
    const char* (*classname)(intptr_t view, int32_t cls);
    bool (*classenabled)(intptr_t view, int32_t cls);
    int32_t (*experimentcount)(intptr_t view);
    const char* (*experimentname)(intptr_t view, int32_t position);
    uint32_t (*experimentat)(intptr_t view, int32_t position);
    // Set when the view changed since the flag was last cleared.
    bool (*viewchanged)(intptr_t view);

    // ---- operations of a view ----
    void (*SetViewMode)(intptr_t view, int32_t mode);
    void (*SelectGene)(intptr_t view, int32_t gene, int32_t flag);
    void (*Draw)(intptr_t view);
    bool (*MouseOk4Drag)(intptr_t view, int32_t x, int32_t y);
    void (*MouseDrag)(intptr_t view, int32_t x0, int32_t y0, int32_t x, int32_t y);
    void (*MouseDrop)(intptr_t view, int32_t x0, int32_t y0, int32_t x, int32_t y);
    void (*MouseWheel)(intptr_t view, int32_t x, int32_t y, int32_t delta);
    bool (*PopupMenu)(intptr_t view, int32_t x, int32_t y, char** list);
    void (*PopupCommand)(intptr_t view, int32_t x, int32_t y, int32_t item);
    // Pictures: each asks for the size and the file itself.
    void (*SaveHeatMapImage)(intptr_t view);
    void (*SaveCurvesImage)(intptr_t view);
    // The 3D publishing dialog of the view, run when confirmed.
    void (*Generate3D)(intptr_t view);
    // The markers of the view's result as a classification file (".zmc").
    void (*SaveClassification)(intptr_t view, bool additionalmarkers);

    // ---- the view's tables and the main control ----
    // Tab-separated copies to the clipboard: the experiment table, the
    // marker table of a result, the gene table of the master view.
    void (*CopyExperimentTable)(intptr_t view);
    void (*CopyMarkerTable)(intptr_t view);
    void (*CopyGeneTable)(intptr_t view);
    // Writes the class-marker project; without a path it asks for one.
    // True on success.  Default: false.
    bool (*SaveProject)(const char* path);
};
extern display3seamtable display3seam;

void resetdisplay3seam();
