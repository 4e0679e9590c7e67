// What the clustering individual asks of the views, dialogs and tools of
// later subsystems (the clustering result window, the save dialog, the
// classification comparison, publishing, the save browser, the project
// notes, the colouring schemes and the experiment tree).
//
// Those subsystems install their functions here when they are built; the
// defaults keep the individual headless: no window is shown, displayed or
// redrawn, dialogs are not shown, the notes are empty and no optional
// project section is written or read.  Every entry is a plain function
// pointer, never null but `graphdisplay` (`resetchipviewhooks` restores the
// defaults).
//
// Threads: called on the thread that runs the individual's operation; the
// installed functions marshal to the GUI thread themselves.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/stats/result_window_parts.h"

class individual;
class chipindi;
class KvString;

struct chipviewhookstable {
    // ---- the clustering window (graphics window 0) ----
    // The individual drawn in the window, or null.  Default: null.
    individual* (*displayed)();
    // Forgets the displayed individual.  Default: nothing.
    void (*forgetdisplayed)();
    // Resets the window's 3D hull, its display caches and the selected
    // cluster.  Default: nothing.
    void (*resetdisplay)();
    // Recreates the window's 3D hull object for n objects and k groups.
    // Default: nothing.
    void (*rebuildhull)(uint32_t n, uint32_t k);
    // The cluster list view: the per-gene size setting and the scroll
    // range.  Defaults: 0 and nothing.
    int32_t (*genelistrowsize)();
    void (*setlistscroll)(int32_t range);
    // The individual the window compares the displayed one with.
    // Defaults: null and nothing.
    individual* (*compared)();
    void (*setcompared)(individual* indi);
    // Clears and redraws the graphics window.  Default: nothing.
    void (*clearredraw)();
    // Per-object display marks (N bytes), or null.  Default: null.
    uint8_t* (*displaymarks)();
    // Draws a line in the current graphics window.  Default: nothing.
    void (*drawline)(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // Clears the window's record of the solution and value it drew last.
    // Default: nothing.
    void (*forgetdrawn)();
    // Lays out the lower row of the graph header (best individual or null).
    // Default: nothing.
    void (*layoutheader)(individual* best);

    // ---- dialogs and publishing ----
    // The save-option dialog "Choose Save Option" (360 x 485) for the
    // individual, modal.  Default: nothing.
    void (*choosesave)(chipindi* indi);
    // Writes the clustering result as HTML pages; false on failure.
    // Default: false.
    bool (*writehtmlpages)(chipindi* indi, FILE* file);
    // The save browser over the data folder: fills `path` and returns true,
    // false when cancelled.  Default: false.
    bool (*runsavebrowser)(std::string* path, const char* extension, const char* title, const char* label);

    // ---- classification comparison ----
    // Adds a classification column; its index, or -1 when refused.
    // Default: -1.
    int32_t (*addclassification)(void* comparison, const uint32_t* groupof, uint32_t unassigned, uint32_t n,
                                 const char* label, uint32_t colour, chipindi* indi, double quality);
    // Lays every column out again.  Default: nothing.
    void (*spreadcolumns)(void* comparison);
    // Whether the comparison exists, and its settings of a project.
    // Defaults: false, 0, 0.
    bool (*comparisonexists)();
    int32_t (*shownoiseval)();
    float (*filterval)();
    void (*setcomparisonsettings)(int32_t shownoise, float filter);
    // The classification chosen for the GeneSpring hand-back: its label and,
    // per item, gene name, class number and exclusion mark.  False when the
    // clustering itself goes back.  Default: false.
    bool (*handbackitem)(uint32_t i, const char** label, const char** gene, uint32_t* classnr, uint8_t* excluded);

    // ---- application and mixture layer ----
    // The application's release name and full release name, or null when
    // there is no application object.  Defaults: null.
    const char* (*releasename)();
    const char* (*globalreleasename)();
    // The mixture model's noise settings for a project: false when the
    // individual is not a mixture model.  Default: false.
    bool (*mixtureparams)(chipindi* indi, int32_t* usenoise, double* noisep, double* singletonp);

    // ---- optional sections of a clustering project ----
    // The project notes text; empty when there is no notes editor.
    // Defaults: empty, nothing.
    std::string (*notestext)();
    void (*setnotestext)(const std::string& text);
    // Whether a notes window exists (the reader fills it only then).
    // Default: false.
    bool (*noteswindowexists)();
    // Writers of the comparison, colouring-scheme and experiment-tree
    // sections (each false when a write failed) and their readers (the
    // schemes' reader false, after its message, when the section is
    // damaged).  Defaults: write nothing (true), read nothing (true).
    bool (*writecomparison)(FILE* file);
    bool (*writecolorschemes)(FILE* file);
    bool (*writeexperimenttree)(FILE* file);
    void (*readcomparison)(FILE* file, KvString& text);
    bool (*readcolorschemes)(FILE* file, KvString& text);
    // ---- painters of the clustering window ----
    // Draws the individual in the clustering window.  Null until the
    // result window installs its painter: the clustering individual then
    // only marks that a display was wanted (the base individual's
    // behaviour) and returns 0.
    intptr_t (*graphdisplay)(chipindi* indi);
    // A graphics window of the given kind was resized (interim: the user is
    // still dragging).  Default: nothing.
    void (*winsize)(chipindi* indi, int32_t kind, int32_t width, int32_t height, bool interim);
    // The run status after the status line (charts, redraw request).
    // Default: nothing.
    void (*runstatus)(chipindi* indi);
    // The data preparation finished: the next display of a solution is the
    // first one for these data.  Default: nothing.
    void (*dataprepared)();
};

extern chipviewhookstable chipviewhooks;

// The events of the graphics windows as the clustering individual receives
// them (graphics-window exports), handed to the result window's event code.
// Defaults: nothing, no hint, no drag, no menu.
struct chipeventhookstable {
    intptr_t (*mousedn)(chipindi* indi, int32_t x, int32_t y, int32_t window);
    intptr_t (*mousehint)(chipindi* indi, int32_t x, int32_t y, int32_t window);
    void (*mousewheel)(chipindi* indi, int32_t x, int32_t y, int32_t window, int32_t delta);
    void (*keydn)(chipindi* indi, uint8_t key, uint8_t modifiers, int32_t x, int32_t y, int32_t window);
    int32_t (*cmdkeydn)(chipindi* indi, uint8_t key, uint8_t modifiers);
    bool (*mouseok4drag)(chipindi* indi, int32_t x, int32_t y, int32_t window);
    void (*mousedrag)(chipindi* indi, int32_t x0, int32_t y0, int32_t x, int32_t y, int32_t window);
    void (*mousedrop)(chipindi* indi, int32_t x0, int32_t y0, int32_t x, int32_t y, int32_t window);
    // Fills `items` (up to 32 texts, null-ended); 1 when there are items.
    int32_t (*popup)(chipindi* indi, int32_t x, int32_t y, int32_t window, const char** items);
    void (*popupcommand)(chipindi* indi, int32_t x, int32_t y, int32_t window, int32_t option);
    void (*spendtime)(chipindi* indi);
};
extern chipeventhookstable chipeventhooks;
void resetchipeventhooks();

// Puts every entry back to its default.
void resetchipviewhooks();
// Whether a publisher of HTML pages is installed.
bool htmlpagesavailable();
