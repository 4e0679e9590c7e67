// The windows beside the clustering result window that data preparation
// creates: the experiment-tree window (window 5) and the project-notes
// window (window 6).  (The information and search tabs, windows 7 and 8,
// are the result window's: engine/clusterview/view_parts.h.)
//
// They are built as far as the model layer needs them: the experiment
// tree's load and save of its project sections; its painting and events
// belong to the tree layer, which makes the real window; the notes pane is
// whole (project_notes_win.h).
//
// Ownership: data preparation owns one of each (data_preparation.h) and
// frees them with the dataset.  Threads: built on the run thread while no
// run is active; used on the GUI thread afterwards.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/kvstring.h"
#include "engine/data/project_notes_win.h"

// The experiment-tree window (window 5) as data preparation and the
// project files see it: the tree layer (engine/tree) derives the real window
// from it and installs `makeexptreewindow`.
class ExpTreeHolder {
public:
    explicit ExpTreeHolder(int32_t window) : window(window) {}
    virtual ~ExpTreeHolder() = default;
    // Reads the tree sections of the open file (a project or a tree file);
    // the caller closes the file.  0 when a tree was read.
    virtual int32_t LoadTree(FILE* file) = 0;
    // Writes the tree sections into the open file: 0 written, 3 no tree
    // (nothing written), any other value a failed write.
    virtual int32_t SaveTree(FILE* file) = 0;
    virtual bool HasTree() const = 0;

    int32_t window;
};

// Without the tree layer a tree read from a project is kept as the text of
// its three sections and written back unchanged, so that saving a project
// never loses it.
class ExpTreeSections : public ExpTreeHolder {
public:
    explicit ExpTreeSections(int32_t window) : ExpTreeHolder(window) {}
    // Prints "Loading Experiment Tree\n"; 0 when a tree was read, 1 when
    // the file holds none.
    int32_t LoadTree(FILE* file) override;
    // Writes "ExperimentTree", "ExperimentTreeOrfName" and
    // "ExperimentTreeOrfDescription" (when a tree is held); 0, 3 when no
    // tree is held, or 1 when a write failed.
    int32_t SaveTree(FILE* file) override;
    bool HasTree() const override { return !tree.empty(); }

    // The bodies of the three sections as read (lines with line feeds).
    std::string tree, orfnames, orfdescriptions;
};

// Makes the window 5 object of a prepared dataset.  Default: the kept
// sections above; the tree layer installs the real window.
extern std::unique_ptr<ExpTreeHolder> (*makeexptreewindow)(int32_t window);
