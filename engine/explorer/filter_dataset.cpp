/*
 * Runs the filtering window: clicks and keys edit an ordered list of steps, and a preview applies
 * those steps to the dataset matrix. Adding a step copies a filter definition into the next slot
 * and calls ScenarioChanged, which marks the last result as stale. RunPreview opens a progress
 * window that calls back into it to do the work, and the outcome decides whether Save is offered.
 * Buttons, tables and view read the shared step list, selection and matrix when drawn, so state
 * must be updated before drawing. The matrix is loaded by the first preview and kept for later
 * ones.
 */
#include "engine/explorer/filter_dataset.h"

#include <algorithm>

#include <cstdio>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/explorer/filter_view.h"
#include "engine/explorer/make_dir_path.h"
#include "engine/explorer/user_filter_dialogs.h"
#include "engine/explorer/user_filter_file.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

constexpr uint32_t grey = 0xB0B0B0, white = 0xFFFFFF;

std::unique_ptr<KvButton> button(const char* label, const char* hint, int32_t width) {
    return newbutton(width, hint, label);
}

// Enabling changes a button only if it was disabled, so an emphasised button keeps its emphasis.
void setenabled(KvButton& b, bool enabled) {
    if (!enabled) b.style = kvbuttondisabled;
    else if (b.style == kvbuttondisabled) b.style = kvbuttonnormal;
}

// Column i of a row rectangle (the body widths of the table).
void columnspan(const KvTable& t, int32_t column, int32_t x0, int32_t x1, int32_t* left, int32_t* width) {
    // Column widths are shares of the row width less one pixel. With x0 330, x1 631 and shares 0.2
    // and 0.805, `cell` is 300: column 1 starts at 330 + 60 = 390 and is 241 wide, so it ends at
    // 631. The shares add up to slightly over 1 so that truncation leaves no gap at the right
    // edge.
    const float cell = static_cast<float>(x1 - x0 - 1);
    float at = static_cast<float>(x0);
    for (int32_t c = 0; c < column; ++c) at += cell * t.columnwidths[static_cast<size_t>(c)];
    *left = static_cast<int32_t>(at);
    *width = static_cast<int32_t>(cell * t.columnwidths[static_cast<size_t>(column)]);
}

// The name cell of both filter tables: the filter's colour, its name as
// dark halo text.
void namecell(const KvTable& t, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, const char* name) {
    int32_t left, width;
    columnspan(t, 0, x0, x1, &left, &width);
    grsetcolor(grey);
    grsetfill(grfillsolid, colour);
    grrectangle(left, y0, left + width, y1);
    grhalotext(left + 2, y0 + 3, name, false);
}

}  // namespace

// Lines are filled greedily, and an empty text gives no lines. If a character took 7 pixels and
// the width were 120, "Apply logarithm to the dataset" would break after "Apply logarithm" (105
// pixels), because adding " to" makes 126; "to the dataset" (98) is the second line.
std::vector<std::string> wrapdescription(const std::string& text, int32_t width) {
    const intptr_t device = hostcb.getgrdevice();
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        // The longest run of whole words from `at` that fits; a single word
        // wider than the cell stands alone on its line.
        size_t end = text.size(), fit = std::string::npos;
        // Each pass tries one more word, and `fit` remembers the last end that was narrow enough.
        // The loop's ++space steps past the space just found; without it the same space would be
        // found again without end.
        for (size_t space = at;; ++space) {
            space = text.find(' ', space);
            const size_t stop = space == std::string::npos ? text.size() : space;
            if (hostcb.getstringwidth(device, text.substr(at, stop - at).c_str()) > width) break;
            fit = stop;
            if (space == std::string::npos) break;
        }
        // `fit` is still npos when even the first word was too wide. The line then ends at the
        // next space, or at the end of the text for a last word.
        if (fit != std::string::npos) end = fit;
        else if (const size_t space = text.find(' ', at); space != std::string::npos) end = space;
        lines.push_back(text.substr(at, end - at));
        // Skipping the spaces after the break keeps them off the next line and moves `at` forward
        // on every pass, which ends the outer loop.
        at = text.find_first_not_of(' ', end);
        if (at == std::string::npos) break;
    }
    return lines;
}

uint32_t paintfilterrow(const KvTable& t, int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                        uint32_t selectedfill) {
    const bool selected = row == t.selectedrow;
    // The row is checked against rowflags before it is used as an index, so a row without a flag
    // counts as outside the range.
    const bool inrange = row >= 0 && row < static_cast<int32_t>(t.rowflags.size()) && t.rowflags[static_cast<size_t>(row)];
    uint32_t fill = row % 2 == 1 ? 0xE0E0E0 : 0xF0F0F0, ink = 0;
    // Selection wins over the range colour. Both fills are dark and need white text; the two
    // alternating greys keep black.
    if (selected) fill = selectedfill, ink = white;
    else if (inrange) fill = 0xA08080, ink = white;
    grsetcolor(fill);
    grsetfill(grfillsolid, fill);
    grrectangle(x0, y0, x1, y1);
    grsetcolor(grey);
    // The grid lines come after the fill, which would otherwise cover them. Callers draw their
    // cells on top, using the returned ink.
    for (int32_t c = 0; c < t.columncount; ++c) {
        int32_t left, width;
        columnspan(t, c, x0, x1, &left, &width);
        grline(left, y0, left, y1);
    }
    return ink;
}

// ---- tables ------------------------------------------------------------------------------

KvFilterTable::KvFilterTable(FilterDataset* owner_, int32_t left_, int32_t top_, int32_t width_, int32_t height_)
    : KvTable(2, left_, top_, width_, height_), owner(owner_) {
    // These shares are starting values; FitNameColumns replaces them each time DrawContents runs.
    SetColumns({{"Name", 0.2f}, {"Description", 0.805f}});
    selectionmode = 0;
}

int32_t KvFilterTable::DoubleClick(int32_t, int32_t) {
    // The click position is not used: the step comes from the selected row. The view and buttons
    // are drawn afterwards because the new step changes the view and can enable "Add >>".
    owner->AddFilterStep();
    owner->DrawView();
    owner->UpdateButtons(true);
    return 0;
}

void KvFilterTable::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const uint32_t ink = paintfilterrow(*this, row, x0, y0, x1, y1, 0x007F00);
    // The background is already painted, so a row past the last filter shows as an empty striped
    // row.
    if (row < 0 || row >= owner->filtercount) return;
    const FilterClass& f = owner->filters[static_cast<size_t>(row)];
    namecell(*this, x0, y0, x1, y1, f.colour, f.name.c_str());
    int32_t left, width;
    columnspan(*this, 1, x0, x1, &left, &width);
    grsetcolor(ink);
    int32_t y = y0;
    // The margin must match the one in FitNameColumns, which sets the row height from the same
    // wrapping. A different width here could give more lines than the row has room for.
    for (const std::string& line : wrapdescription(f.description, width - descriptionmargin)) {
        grouttext(left + 2, y, line.c_str());
        y += descriptionline;
    }
}

KvUserFilterTable::KvUserFilterTable(FilterDataset* owner_, int32_t left_, int32_t top_, int32_t width_,
                                     int32_t height_)
    : KvTable(3, left_, top_, width_, height_), owner(owner_) {
    SetColumns({{"Name", 0.2f}, {"Description", 0.705f}, {"Steps", 0.105f}});
    selectionmode = 0;
}

int32_t KvUserFilterTable::DoubleClick(int32_t, int32_t) {
    owner->AddUserFilterSteps();
    owner->DrawView();
    owner->UpdateButtons(true);
    return 0;
}

void KvUserFilterTable::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The member is looked up before anything is painted, so a row without one stays untouched,
    // unlike in the built-in table.
    const FilterDirProjectMember* m = owner->userfilters ? owner->userfilters->Filter(row) : nullptr;
    if (!m) return;
    const uint32_t ink = paintfilterrow(*this, row, x0, y0, x1, y1, 0x007F00);
    namecell(*this, x0, y0, x1, y1, static_cast<uint32_t>(m->colour), m->filtername.c_str());
    int32_t left, width;
    columnspan(*this, 1, x0, x1, &left, &width);
    grsetcolor(ink);
    grouttext(left + 2, y0, m->filterdescription.c_str());
    columnspan(*this, 2, x0, x1, &left, &width);
    char steps[32];
    std::snprintf(steps, sizeof steps, "%d", m->steps);
    grouttext(left + 2, y0, steps);
}

// ---- progress -------------------------------------------------------------------------------

FilterProgressWin::FilterProgressWin(FilterDataset* owner)
    : StdProgressWin("Preview", "Working", 200, 50, nullptr), owner_(owner) {}

void FilterProgressWin::Run() {
    // Set before the job starts, so RunPreview does not run it a second time, even when the job
    // returns early.
    ran = true;
    owner_->RunPreview();
}

// ---- window ---------------------------------------------------------------------------------

FilterDataset::FilterDataset(const char* title_, int32_t width, int32_t height, const std::string& path,
                             const std::string& name, ChipDB* controller_)
    : KvDialog(title_, width, height, nullptr),
      save(button("Save", "Save results to file", 70)),
      close(button("Close", "Close the dialog (ESC)", 70)),
      addfilter(button("<< Add", "Add selected filter", 50)),
      savescenario(button("Add >>", "Save current filter scenario\nin user filters", 50)),
      adduserfilter(button("<< Add", "Add selected filter scenario", 50)),
      help(button("Help", "Help", 50)),
      edituserfilter(button("Edit", "Edit selected filter", 55)),
      deleteuserfilter(button("Delete", "Delete selected filter", 55)),
      controller(controller_),
      filtertable(std::make_unique<KvFilterTable>(this, 330, 20, 300, 200)),
      usertable(std::make_unique<KvUserFilterTable>(this, 330, 250, 300, 200)),
      view(std::make_unique<ZMFilterView>(10, 50, 250, height - 80, this)),
      up(button("Up", nullptr, 50)),
      down(button("Down", nullptr, 50)),
      remove(button("Remove", nullptr, 55)),
      edit(button("Edit", nullptr, 55)),
      preview(button("Preview", "Apply filtering", 70)),
      validgenes(button("Valid genes", nullptr, 100)),
      rejectedgenes(button("Rejected genes", nullptr, 100)),
      datasetpath(path),
      datasetname(name) {
    // Save stays disabled until a preview leaves at least one gene.
    save->style = kvbuttondisabled;
    view->SetWScrollBarVisible(false);
    view->SetContentSize(400, 100);
    // Fills the first 20 of the 64 slots. The rest keep the default id UNKN, and filtercount keeps
    // them out of the table.
    for (int32_t i = 0; i < builtinfiltercount; ++i) makebuiltinfilter(i, filters[static_cast<size_t>(i)]);
    filtertable->SetRowCount(filtercount);
    filtertable->SelectRow(0);
    SetMinSize(500, 300);
    filterfolder = userfilterfolder();
    if (!filterfolder.empty()) {
        // makedirpath takes a writable buffer, so it gets a copy and filterfolder keeps its value.
        std::string made = filterfolder;
        makedirpath(made.data());
    }
    // The user filters are loaded before UpdateButtons, which asks for the selected one. Nothing
    // is drawn yet, hence the false.
    RefreshUserFilters();
    UpdateButtons(false);
    preview->style = kvbuttonemphasised;
    // Replaces the positions given in the initialiser list with ones computed from the client
    // area.
    layout();
    // These lists hold plain pointers to objects owned by the window's unique_ptr members, so
    // replacing one of those objects means updating its list too.
    hintbuttons = {save.get(),    close.get(),          addfilter.get(),        savescenario.get(), adduserfilter.get(),
                   preview.get(), edituserfilter.get(), deleteuserfilter.get(), help.get()};
    forwardtables = {usertable.get(), filtertable.get()};
    forwardparts = {view.get()};
    forward.bracketok4drag = true;
}

// Defined here because the header merely forward-declares some of the owned types, and unique_ptr
// needs the complete type to delete its object.
FilterDataset::~FilterDataset() = default;

// For a client area of 750 by 580, h2 is 290 and h4 is 145: the built-in table covers y 20 to 270
// and the user table 295 to 535. Edit and Delete sit at 2 * h2 - 44 = 536, one pixel below the
// user table; using h instead of 2 * h2 would shift them by a pixel at odd heights.
void FilterDataset::layout() {
    const int32_t w = clientwidth, h = clientheight, h2 = h / 2, h4 = h / 4;
    help->SetBounds(10, h - 20, 50, 16);
    preview->SetBounds(95, h - 20, 70, 16);
    close->SetBounds(w - 170, h - 20, 70, 16);
    save->SetBounds(w - 90, h - 20, 70, 16);
    filtertable->SetBounds(330, 20, w - 340, h2 - 40);
    usertable->SetBounds(330, h2 + 5, w - 340, h2 - 50);
    addfilter->SetBounds(270, h4 - 4, 50, 16);
    adduserfilter->SetBounds(270, h2 + h4 - 39, 50, 16);
    savescenario->SetBounds(270, h2 + h4 - 19, 50, 16);
    edituserfilter->SetBounds(330, 2 * h2 - 44, 55, 16);
    deleteuserfilter->SetBounds(385, 2 * h2 - 44, 55, 16);
    view->SetBounds(10, 10, 240, h - 40);
}

void FilterDataset::Resize(int32_t, int32_t, uint8_t) {
    // The arguments are ignored: layout reads clientwidth and clientheight, which must already
    // hold the new size.
    layout();
    BeginDraw();
    DrawContents();
    EndDraw();
    Repaint();
}

void FilterDataset::DrawDialog() { DrawContents(); }

void FilterDataset::DrawView() { view->Draw(false); }

void FilterDataset::UpdateButtons(bool draw) {
    // Four buttons get their state from the step count and the selected user filter. Save and
    // Preview are just redrawn below; their styles are set by ScenarioChanged and the preview job.
    setenabled(*savescenario, stepcount > 0);
    const bool selected = SelectedUserFilter() != nullptr;
    setenabled(*edituserfilter, selected);
    setenabled(*deleteuserfilter, selected);
    setenabled(*adduserfilter, selected);
    if (!draw) return;
    for (KvButton* b : {savescenario.get(), edituserfilter.get(), deleteuserfilter.get(), adduserfilter.get(),
                        preview.get(), save.get()})
        b->Draw();
}

void FilterDataset::FitNameColumns() {
    const intptr_t device = hostcb.getgrdevice();
    int32_t widest = 0;
    for (int32_t i = 0; i < filtercount && i < static_cast<int32_t>(filters.size()); ++i)
        widest = std::max(widest, hostcb.getstringwidth(device, filters[static_cast<size_t>(i)].name.c_str()));
    // The row's cells share the table's width less its scroll bar; the
    // name is drawn 2 pixels in, its halo takes one more on each side.
    const float body = static_cast<float>(std::max(filtertable->width - 17, 1));
    // With a table 410 wide, `body` is 393; a widest name of 100 gives 108 / 393, about 0.275. The
    // description then gets 0.730, and in the user table 0.625 beside 0.105 for the steps, so both
    // rows of shares add up to 1.005. The user table uses the same `body` because layout gives
    // both tables one width.
    const float name = std::clamp(static_cast<float>(widest + 8) / body, 0.2f, 0.45f);
    filtertable->columnwidths = {name, 1.005f - name};
    usertable->columnwidths = {name, 0.9f - name, 0.105f};
    // A description wider than its cell is wrapped at its words, every row
    // of the table tall enough for the longest one.
    const int32_t cell = static_cast<int32_t>(body * filtertable->columnwidths[1]) - descriptionmargin;
    // Starting at 1 keeps `lines - 1` from wrapping around when every description is empty. A
    // longest description of three lines adds 24 pixels to the row height.
    size_t lines = 1;
    for (int32_t i = 0; i < filtercount && i < static_cast<int32_t>(filters.size()); ++i)
        lines = std::max(lines, wrapdescription(filters[static_cast<size_t>(i)].description, cell).size());
    filtertable->SetRowPitch(KvTable::rowheight + descriptionline * static_cast<int32_t>(lines - 1));
}

void FilterDataset::DrawContents() {
    const int32_t h = clientheight;
    // Column shares and row height must be settled before the tables draw, and the background
    // panel must come before everything it would cover.
    FitNameColumns();
    grgradientpanel(0, 0, clientwidth, h);
    grhalotext(330, 6, "Internal Filters", true);
    grhalotext(330, h / 2 - 7, "User Filters", true);
    save->Draw();
    close->Draw();
    filtertable->Draw();
    usertable->Draw();
    addfilter->Draw();
    UpdateButtons(true);
    DrawView();
    preview->Draw();
    edituserfilter->Draw();
    deleteuserfilter->Draw();
    help->Draw();
}

// ---- the scenario ----------------------------------------------------------------------------

bool FilterDataset::HasResult() const { return matrix && matrix->rejectedtotal != -1; }

void FilterDataset::AddFilterStep() {
    const int32_t row = filtertable->GetSelectedRow();
    if (row < 0 || row >= filtercount) return;
    if (stepcount >= maxsteps) {
        ScenarioChanged();
        showmsg(-1, "Too many filtering steps");
        return;
    }
    // The step gets its own copy of the definition, so editing its parameter leaves the table's
    // filter alone. The slot is filled as stepcount grows, which keeps steps 0 to stepcount - 1
    // non-null, as the other loops expect.
    auto step = std::make_unique<FilterStep>(this);
    step->content->CopyFrom(filters[static_cast<size_t>(row)]);
    steps[static_cast<size_t>(stepcount++)] = std::move(step);
    ScenarioChanged();
}

void FilterDataset::MoveStepUp(int32_t i) {
    if (i <= 0 || i >= stepcount) return;
    // Just the contents trade places; the step objects and their rejected counts stay in their
    // slots. The move does not mark the preview as stale, so that is left to the caller, as it is
    // in MoveStepDown, RemoveStep and EditStep.
    std::swap(steps[static_cast<size_t>(i)]->content, steps[static_cast<size_t>(i - 1)]->content);
}

void FilterDataset::MoveStepDown(int32_t i) {
    if (i < 0 || i + 1 >= stepcount) return;
    std::swap(steps[static_cast<size_t>(i)]->content, steps[static_cast<size_t>(i + 1)]->content);
}

void FilterDataset::RemoveStep(int32_t i) {
    if (i < 0 || i >= stepcount) return;
    // Later steps are copied one slot down, in rising order so that each is read before it is
    // overwritten. Removing step 1 of 4 copies 2 to 1 and 3 to 2, then frees slot 3 and leaves
    // stepcount at 3.
    for (int32_t j = i + 1; j < stepcount; ++j) steps[static_cast<size_t>(j - 1)]->CopyFrom(*steps[static_cast<size_t>(j)]);
    steps[static_cast<size_t>(--stepcount)].reset();
}

void FilterDataset::EditStep(int32_t i) {
    if (i >= 0 && i < stepcount) steps[static_cast<size_t>(i)]->content->EditParameter();
}

void FilterDataset::ScenarioChanged() {
    save->style = kvbuttondisabled;
    preview->style = kvbuttonemphasised;
    // The content height grows by 90 pixels a step: three steps give 138 + 270 = 408.
    view->SetContentSize(400, 138 + 90 * stepcount);
    // The matrix is kept so that the next preview need not read the file again.
    if (matrix) matrix->rejectedtotal = -1;
    for (int32_t i = 0; i < stepcount; ++i) steps[static_cast<size_t>(i)]->rejected = -1;
}

void FilterDataset::RunPreview() {
    // A non-null `progress` means the progress window is calling back, so this call does the job.
    // The outer call finds it null and creates the window.
    if (progress) return runpreviewjob();
    {
        FilterProgressWin window(this);
        progress = &window;
        // Without a window for the progress the job runs at once.
        if (window.HasWindow()) window.Show();
        // Covers both a missing window and one that closed without starting the job. `progress` is
        // still set here, so Run reaches the job and does not open another window.
        if (!window.ran) window.Run();
        // Cleared before the local window is destroyed; a pointer left behind would make the next
        // preview skip its window and use a dead one.
        progress = nullptr;
    }
    BeginDraw();
    DrawView();
    save->Draw();
    preview->Draw();
    EndDraw();
    Repaint();
}

void FilterDataset::runpreviewjob() {
    // Save is disabled first, so the early return below leaves it disabled.
    save->style = kvbuttondisabled;
    preview->style = kvbuttonnormal;
    if (!matrix) {
        progress->Tick();
        matrix = std::make_unique<ExtDatasetInterpreter>();
        matrix->Load(datasetpath.c_str(), 0);
        matrix->BuildMatrix();
        progress->Tick();
    }
    if (matrix->genecount < 2) {
        // An unreadable file was reported by its reader; a readable one
        // would otherwise leave Preview doing nothing visible.
        if (matrix->loaded) showmsg(-1, "The dataset %s holds fewer than two genes: nothing to filter.", datasetname.c_str());
        return;
    }
    // The matrix still holds the effects of the previous preview, so it is reset before the steps
    // run again.
    matrix->Reset();
    for (int32_t i = 0; i < stepcount; ++i) {
        progress->Tick();
        FilterStep& s = *steps[static_cast<size_t>(i)];
        // The steps share one matrix and run in list order, so each works on what the earlier ones
        // left, and moving a step can change the counts.
        s.Apply(*matrix);
        matrix->rejectedtotal += s.rejected;
    }
    // With 1000 genes, a total of 250 rejected enables Save, while 1000 leaves nothing to write
    // and keeps it disabled.
    if (matrix->rejectedtotal < matrix->genecount) save->style = kvbuttonemphasised;
}

// ---- events ---------------------------------------------------------------------------------

void FilterDataset::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    auto redrawview = [&] {
        BeginDraw();
        DrawView();
        UpdateButtons(true);
        EndDraw();
        Repaint();
    };
    if (Pressed(*help, x, y)) {
        hostcb.showhelp("ProjectExplorer/FilterDataset.htm");
    } else if (Pressed(*deleteuserfilter, x, y)) {
        // FormCreate runs after either answer; the deletion alone depends on the question.
        if (askyesno(-1, "Are you sure to want to delete the selected filter ?")) DeleteUserFilter();
        FormCreate();
    } else if (Pressed(*edituserfilter, x, y)) {
        EditUserFilter();
        FormCreate();
    } else if (Pressed(*preview, x, y)) {
        RunPreview();
    } else if (Pressed(*addfilter, x, y)) {
        AddFilterStep();
        redrawview();
    } else if (Pressed(*adduserfilter, x, y)) {
        AddUserFilterSteps();
        redrawview();
    } else if (Pressed(*savescenario, x, y)) {
        NewUserFilter dialog("New User Filter", 450, 100, this, 0);
        if (dialog.Show() == 1) FormCreate();
    } else if (Pressed(*save, x, y)) {
        SaveFilteredDataset(1);
    } else if (Pressed(*close, x, y)) {
        Close(0);
    } else {
        int32_t row = -1;
        bool handled = true;
        // The tables are tried first, then the view's own MouseDown, and a click becomes a step
        // click when none of them takes it. The clicked table also becomes the one that KeyDown
        // drives.
        if (filtertable->MouseDown(x, y, &row) != kvtablemissed) {
            keyboardtable = 0;
            filtertable->Draw();
        } else if (usertable->MouseDown(x, y, &row) != kvtablemissed) {
            keyboardtable = 1;
            usertable->Draw();
            // Edit, Delete and "<< Add" depend on the selected user filter, so a click in this
            // table must refresh them; the built-in table has no such buttons.
            UpdateButtons(true);
        } else if (view->MouseDown(x, y)) {
            // The view area is tested with 16 extra pixels on the right: at x 10 and width 240 it
            // accepts x from 10 to 266.
            DrawView();
        } else if (x >= view->x && x <= view->x + view->width + 16 && y >= view->y && y <= view->y + view->height) {
            view->ClickStep(x, y);
            UpdateButtons(true);
        } else {
            handled = false;
        }
        // The bracket is closed even for a click that hit nothing; the repaint is skipped then.
        EndDraw();
        if (handled) Repaint();
    }
}

void FilterDataset::KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
    // Enter is dropped before the drawing bracket opens, so this return has nothing to close.
    if (key == 13) return;
    KvTable& t = keyboardtable == 0 ? static_cast<KvTable&>(*filtertable) : static_cast<KvTable&>(*usertable);
    BeginDraw();
    const bool changed = t.KeyDown(key, modifiers, x, y) != 0;
    if (changed) {
        t.Draw();
        // A key may have moved the selection in the user table, which decides whether its buttons
        // are enabled.
        UpdateButtons(true);
    }
    EndDraw();
    if (changed) Repaint();
}

void runfilterdataset(ChipDB* controller, const std::string& path, const std::string& name) {
    // The window is a local object, so its steps and loaded matrix are gone when Show returns; a
    // scenario lasts longer only if it was saved as a user filter.
    FilterDataset window("Dataset Filtering Window", 750, 580, path, name, controller);
    window.SetCanResize(true);
    window.Show();
}
