// FilterDataset: the dataset filtering window over one dataset file of the
// project explorer.
//
// The user builds a filtering scenario (up to 128 steps, each a copy of a
// built-in filter or a step of a user filter file, with its own parameter,
// text and colour), previews it on the dataset (per-step rejection counts
// and the genes left), keeps it as a user filter, and saves the filtered
// dataset through the save options of the dataset tools.
//
// Left: the scenario view (`ZMFilterView`) at (10, 10); right: the table of
// the twenty built-in filters ("Internal Filters") and below it the table of
// user filter files ("User Filters") with their buttons.  Every change of
// the scenario invalidates the last preview (`ScenarioChanged`): the
// per-step counts become -1, Save is disabled and Preview invites a click.
// A preview always starts again from the values as read, so two previews of
// one scenario agree; the file is read once per window.
//
// User filter files live in the filter folder, "Filter/" in the per-user
// data folder, made when the window opens.
//
// GUI thread only; shown modally by the project explorer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/explorer/filter_class.h"
#include "engine/explorer/filter_matrix.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/kv_table.h"
#include "engine/graphics/progress_window.h"

class ChipDB;
class FilterDataset;
class FilterKvDirProjectExplorer;
class FilterDirProjectMember;
class ZMFilterView;

// Built-in filters: "Name" and "Description"; a double click adds a step.
class KvFilterTable : public KvTable {
public:
    KvFilterTable(FilterDataset* owner, int32_t left, int32_t top, int32_t width, int32_t height);
    int32_t DoubleClick(int32_t x, int32_t y) override;
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    FilterDataset* owner;
};

// User filter files: "Name", "Description", "Steps"; a double click appends
// the file's steps.
class KvUserFilterTable : public KvTable {
public:
    KvUserFilterTable(FilterDataset* owner, int32_t left, int32_t top, int32_t width, int32_t height);
    int32_t DoubleClick(int32_t x, int32_t y) override;
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    FilterDataset* owner;
};

// The preview's progress window ("Preview", "Working").
class FilterProgressWin : public StdProgressWin {
public:
    explicit FilterProgressWin(FilterDataset* owner);
    void Run() override;
    bool ran = false;

private:
    FilterDataset* owner_;
};

// A built-in filter's description in the lines it takes in a cell of
// `width` pixels on the current device, broken at its spaces; a word wider
// than the cell keeps a line of its own.  The lines are drawn
// `descriptionline` pixels apart, `descriptionmargin` pixels of the cell
// kept clear.
inline constexpr int32_t descriptionline = 12, descriptionmargin = 4;
std::vector<std::string> wrapdescription(const std::string& text, int32_t width);

// Paints one row of the dataset tools' tables: fill by the rules shared by
// these tables (selected, in a range, odd/even), a grey line at every cell's
// left edge.  Returns the text colour.
uint32_t paintfilterrow(const KvTable& table, int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                        uint32_t selectedfill);

class FilterDataset : public KvDialog {
public:
    static constexpr int32_t maxsteps = 128;

    // `path` the dataset file, `name` its file name, `controller` the
    // explorer (may be null: no organism folder to save into).
    FilterDataset(const char* title, int32_t width, int32_t height, const std::string& path, const std::string& name,
                  ChipDB* controller);
    ~FilterDataset() override;

    void Resize(int32_t width, int32_t height, uint8_t flag) override;
    // The first image and `Redraw` paint `DrawContents`.
    void DrawDialog() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    // ---- the scenario ----
    void AddFilterStep();
    void AddUserFilterSteps();
    void MoveStepUp(int32_t i);
    void MoveStepDown(int32_t i);
    void RemoveStep(int32_t i);
    // The step's parameter prompt, outside the window's drawing bracket.
    void EditStep(int32_t i);
    void ScenarioChanged();
    // Outer call: the progress window runs the inner call as its job.
    void RunPreview();
    // The valid result of the last preview: a matrix whose rejected total
    // is not -1.
    bool HasResult() const;

    // ---- user filter files ----
    void RefreshUserFilters();
    // Writes the scenario as a new user filter; true on failure.
    bool WriteUserFilter(const char* name, const char* description, int32_t colour);
    void DeleteUserFilter();
    void EditUserFilter();
    // The selected user filter file's member, or null.
    FilterDirProjectMember* SelectedUserFilter() const;

    // ---- saving ----
    // Flag 1: the filtered dataset's text through the save options.
    void SaveFilteredDataset(int32_t flag);

    void UpdateButtons(bool draw);
    void DrawContents();
    // Both tables' name column becomes as wide as the longest built-in
    // filter name needs on the current device (at least a fifth, at most
    // 45 % of the table); the description takes what is left, its rows as
    // tall as the longest description needs wrapped.
    void FitNameColumns();
    // Draws the view (inside the caller's bracket).
    void DrawView();

    // ---- state ----
    FilterProgressWin* progress = nullptr;
    std::unique_ptr<KvButton> save, close, addfilter, savescenario, adduserfilter, help, edituserfilter,
        deleteuserfilter;
    ChipDB* controller;
    std::unique_ptr<KvFilterTable> filtertable;
    std::unique_ptr<KvUserFilterTable> usertable;
    std::array<FilterClass, 64> filters;
    std::unique_ptr<ZMFilterView> view;
    int32_t stepcount = 0;
    int32_t filtercount = builtinfiltercount;
    std::array<std::unique_ptr<FilterStep>, maxsteps> steps;
    std::unique_ptr<KvButton> up, down, remove, edit, preview, validgenes, rejectedgenes;
    std::string filterfolder, datasetpath, datasetname;
    int32_t keyboardtable = 0;  // 0 built-in table, 1 user table
    std::unique_ptr<FilterKvDirProjectExplorer> userfilters;
    std::unique_ptr<ExtDatasetInterpreter> matrix;

private:
    void runpreviewjob();
    void layout();
};

// The explorer's "Filter dataset" on the dataset at `path` ("Dataset
// Filtering Window", 750 x 580).
void runfilterdataset(ChipDB* controller, const std::string& path, const std::string& name);

// The filter folder: "Filter/" in the per-user data folder; empty when there
// is no data folder.
std::string userfilterfolder();
