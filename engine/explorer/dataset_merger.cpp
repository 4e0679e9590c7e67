/*
 * Lists the csv files of a folder in a dialog, lets the user choose at least two and merges them.
 * The constructor reads the folder once into `files`, which the table paints from and the clicks
 * change through the `chosen` flags. Every handled click ends by updating the Merge button from
 * those flags and redrawing. Merging loads the chosen files in list order, builds the text with
 * mergedatasets and passes it to the save options dialog, whose result sets `saved`, the answer
 * given to the caller.
 */
#include "engine/explorer/dataset_merger.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/data/dataset_interpreter.h"
#include "engine/explorer/dataset_merge.h"
#include "engine/explorer/merger_save_dialog.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace fs = std::filesystem;

std::vector<mergerfile> listdatasetfiles(const std::string& folder) {
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::vector<mergerfile> list;
    std::error_code ec;
    // The error code forms are used so that a folder that can't be opened gives an empty list
    // instead of an exception.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        // At least five characters means a name before the extension, so ".csv" alone is skipped.
        // The comparison is case-sensitive: "a.CSV" isn't listed.
        if (name.size() < 5 || name.compare(name.size() - 4, 4, ".csv") != 0) continue;
        mergerfile f;
        f.name = name;
        const auto size = static_cast<int64_t>(it->file_size(ec));
        char text[64];
        // Units are decimal: 999 gives "999 B", 1500 gives "1.5 KB" and 2500000 gives "2.5 MB".
        if (size < 1000) std::snprintf(text, sizeof text, "%d B", static_cast<int>(size));
        else if (size < 1000000) std::snprintf(text, sizeof text, "%.1f KB", size * 0.001);
        else std::snprintf(text, sizeof text, "%.1f MB", size * 0.000001);
        f.sizetext = text;
        const auto stamp = it->last_write_time(ec);
        // File times may use a clock with another epoch, so the file's age is carried over to the
        // system clock: a file changed 60 seconds ago becomes the system time now minus 60
        // seconds. The two readings of now are taken moments apart, which is harmless for a date
        // shown by day.
        const std::time_t t = std::chrono::system_clock::to_time_t(
            std::chrono::time_point_cast<std::chrono::system_clock::duration>(stamp - fs::file_time_type::clock::now() +
                                                                              std::chrono::system_clock::now()));
        std::tm tm{};
        localtime_r(&t, &tm);
        std::snprintf(text, sizeof text, "%d %s %d", tm.tm_mday, months[tm.tm_mon % 12], tm.tm_year + 1900);
        f.datetext = text;
        list.push_back(std::move(f));
    }
    // This order is also the order of the sources in a merge, so it decides the order of the
    // experiment columns and which description is preferred.
    std::sort(list.begin(), list.end(), [](const mergerfile& a, const mergerfile& b) { return a.name < b.name; });
    return list;
}

// ---- table --------------------------------------------------------------------------

DatasetsTable::DatasetsTable(ExpMerger* merger, int32_t left_, int32_t top_, int32_t width_, int32_t height_)
    : KvTable(4, left_, top_, width_, height_), merger_(merger) {
    const char* titles[4] = {"#", "File", "Last modification", "Size"};
    // Shares of the row width, which DrawRow multiplies by the width it is given.
    const float widths[4] = {0.1f, 0.605f, 0.2f, 0.1f};
    for (int32_t c = 0; c < 4; ++c) {
        SetColumnTitle(c, titles[c]);
        columnwidths[c] = widths[c];
    }
    selectionmode = 0;
}

void DatasetsTable::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The table may ask for a row that has no file; nothing is painted for it.
    if (row < 0 || row >= static_cast<int32_t>(merger_->files.size())) return;
    const mergerfile& f = merger_->files[row];
    uint32_t fill, outline, ink;
    if (f.chosen) {
        fill = 0x109010;
        outline = 0x107010;
        ink = 0xFFFFFF;
    } else {
        fill = (row & 1) ? 0xD0D0D0 : 0xE0E0E0;
        outline = 0xB0B0B0;
        ink = 0;
    }
    const float span = static_cast<float>(x1 - x0 - 1);
    float pos = static_cast<float>(x0);
    char number[16];
    std::snprintf(number, sizeof number, "%3d", row + 1);
    const char* texts[4] = {number, f.name.c_str(), f.datetext.c_str(), f.sizetext.c_str()};
    for (int32_t c = 0; c < 4; ++c) {
        // The position stays a float and is cut to a pixel only for drawing, so rounding doesn't
        // add up, and each cell starts where the previous one ended. With a span of 499 the first
        // cell ends at 49.9, drawn at 49, and the second at 351.
        const float next = pos + span * columnwidths[c];
        const int32_t x = static_cast<int32_t>(pos), xn = static_cast<int32_t>(next);
        // Makes the number column a shade darker by taking 0x10 from each colour channel. Every
        // fill and outline above has at least 0x10 in each channel, so no channel borrows from its
        // neighbour.
        const uint32_t darker = c == 0 ? 0x101010 : 0;
        grsetcolor(outline - darker);
        grsetfill(grfillsolid, fill - darker);
        grrectangle(x, y0, xn, y1);
        grsetcolor(ink);
        grouttext(x + 2, y0 + 1, texts[c]);
        // Drawing the number again one pixel to the right makes it look bold.
        if (c == 0) grouttext(x + 3, y0 + 1, texts[c]);
        pos = next;
    }
}

// ---- window ---------------------------------------------------------------------------

ExpMerger::ExpMerger(const char* title_, int32_t width, int32_t height, const std::string& folder_, std::string* log)
    : KvDialog(title_, width, height, nullptr), folder(folder_), log_(log) {
    // Must come before the listing and before Merge, which forms paths by putting the file name
    // straight after the folder.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    files = listdatasetfiles(folder);
    // Starts disabled because no file is chosen yet; updatemerge enables it later.
    merge = newbutton(50, "Merge Experiments (RETURN)", "Merge", kvbuttondisabled);
    cancel = newbutton(50, "Close the dialog (ESC)", "Cancel");
    help = newbutton(50, "Help", "Help");
    table = std::make_unique<DatasetsTable>(this, 0, 30, width, height - 65);
    forwardtable = table.get();
    table->SetRowCount(static_cast<int32_t>(files.size()));
    SetCanResize(true);
    SetMinSize(500, 150);
    layout();
    hintbuttons = {merge.get(), cancel.get(), help.get()};
}

ExpMerger::~ExpMerger() = default;

void ExpMerger::layout() {
    const int32_t w = clientwidth, h = clientheight;
    merge->SetBounds(w - 70, h - 23, 50, 16);
    cancel->SetBounds(w - 130, h - 23, 50, 16);
    help->SetBounds(10, h - 23, 50, 16);
    // The table fills what the 30 pixel top panel and the 35 pixel bottom panel leave: at a height
    // of 300 it runs from 30 to 265, where draw starts the bottom panel.
    table->SetBounds(0, 30, w, h - 65);
}

void ExpMerger::draw() {
    const int32_t w = clientwidth, h = clientheight;
    BeginDraw();
    grgradientpanel(0, 0, w, 30);
    grgradientpanel(0, h - 35, w, h);
    merge->Draw();
    cancel->Draw();
    help->Draw();
    table->Draw();
    grhalotext(10, 10, "Choose datasets to merge by clicking on it while keeping the 'Shift' key down", true);
    EndDraw();
    Repaint();
}

void ExpMerger::Resize(int32_t, int32_t, uint8_t) {
    layout();
    draw();
}

void ExpMerger::FormCreate() { draw(); }

int32_t ExpMerger::ChosenCount() const {
    return static_cast<int32_t>(std::count_if(files.begin(), files.end(), [](const mergerfile& f) { return f.chosen; }));
}

void ExpMerger::updatemerge() { merge->style = ChosenCount() >= 2 ? kvbuttonnormal : kvbuttondisabled; }

void ExpMerger::KeyDown(uint8_t key, uint8_t, int32_t, int32_t) {
    // The button's style is tested so that Return obeys the same rule of two chosen files as the
    // button.
    if (key == 13 && merge->style != kvbuttondisabled) {
        Merge();
        Close(1);
    }
}

void ExpMerger::MouseDown(int32_t x, int32_t y, int32_t, uint8_t modifiers) {
    BeginDraw();
    if (KvButton* hit = Pressed({help.get(), cancel.get(), merge.get()}, x, y)) {
        if (hit == help.get()) hostcb.showhelp("ProjectExplorer/PExplorerMerge.htm");
        else if (hit == cancel.get()) Close(0);
        else {
            Merge();
            Close(1);
        }
        return;
    }
    EndDraw();
    // The title row is excluded, so a click on it can't change the choice.
    const bool body = table->HitTest(x, y) && y > table->top + KvTable::headerheight;
    if (modifiers && body) {
        // A click with a modifier adds the row to the choice or takes it out.
        const int32_t row = table->RowAt(y);
        if (row >= 0 && row < static_cast<int32_t>(files.size())) files[row].chosen = !files[row].chosen;
    } else {
        int32_t row = -1;
        BeginDraw();
        const int32_t r = table->MouseDown(x, y, &row);
        EndDraw();
        if (r == kvtablerow && body) {
            const int32_t under = table->RowAt(y);
            // A plain click leaves only the row under the mouse chosen, which also disables Merge
            // until a click with a modifier adds another.
            for (int32_t i = 0; i < static_cast<int32_t>(files.size()); ++i) files[i].chosen = i == under;
        } else if (r == kvtablemissed) {
            // The click hit nothing in the table, so neither the choice nor the picture has to be
            // renewed.
            return;
        }
    }
    updatemerge();
    draw();
}

void ExpMerger::Merge() {
    if (ChosenCount() < 2) return;
    // Owns the interpreters while `sources` holds plain pointers to them. Growth of this vector
    // moves the owners, not the objects, so the pointers stay valid until the merge is done.
    std::vector<std::unique_ptr<DatasetInterpreter>> data;
    std::vector<mergesource> sources;
    int32_t number = 0;
    for (const mergerfile& f : files) {
        if (!f.chosen) continue;
        const std::string path = folder + f.name;
        if (log_) {
            char line[64];
            std::snprintf(line, sizeof line, "#255# %d -> ", number);
            *log_ += line + path + "\n";
        }
        ++number;
        auto d = std::make_unique<DatasetInterpreter>();
        // One unreadable file ends the whole merge before the save dialog appears, and `saved`
        // stays as it was.
        if (d->Load(path.c_str(), 0) != 0) {
            showmsg(-1, "Error while decoding %s", path.c_str());
            return;
        }
        // The pointer has to be taken before the next line moves the owner away, after which d
        // would be null.
        sources.push_back({d.get(), f.name});
        data.push_back(std::move(d));
    }
    std::string merged;
    mergedatasets(sources, merged, log_);
    ExpMergerSaveDialog options("Save Merged Dataset Option", 360, 220, merged, folder, nullptr);
    if (options.Show() == 1) saved = true;
}

bool runexpmerger(const std::string& folder, std::string* log) {
    ExpMerger merger("Dataset Merger", 500, 300, folder, log);
    merger.Show();
    // The close code can't serve as the answer: the dialog also closes with 1 when the save
    // options dialog was left without saving.
    return merger.saved;
}
