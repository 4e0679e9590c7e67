/*
 * Offers three ways to store a finished dataset text: the clipboard, a named file in the organism
 * folder, or a path picked in the save browser. MouseDown finds the pressed button and runs its
 * target. Both file targets close the dialog with 1 only after savedatasettext succeeds, and any
 * refusal or failure before that leaves it open for another try. Painting goes through the virtual
 * DrawContents, which passes one noun to drawsections.
 */
#include "engine/explorer/merger_save_dialog.h"

#include <sys/stat.h>

#include <cstdio>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/explorer/dataset_file_save.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/stats/chipindi_hooks.h"

// The text is held by reference, so the caller's string must outlive the dialog; the folder and
// the default name are copied.
ExpMergerSaveDialog::ExpMergerSaveDialog(const char* title_, int32_t width, int32_t height, const std::string& text,
                                         const std::string& folder, const char* defaultname)
    : KvDialog(title_, width, height, nullptr),
      text_(text),
      folder_(folder),
      defaultname_(defaultname ? defaultname : "Merged.csv") {
    // ToOrganism joins folder and name directly, so the separator is added here: "/data/Yeast"
    // becomes "/data/Yeast/". An empty folder stays empty rather than turning into the root.
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
    close = newbutton(70, "Close (ESC)", "Close");
    clipboard = newbutton(70, "Copy the results to clipboard", "Clipboard");
    organism = newbutton(70, "Create a new Dataset in \nthe current organism", "Organism");
    csvfile = newbutton(70, "Create a new Dataset", "CSV File");
    layout();
    hintbuttons = {close.get(), clipboard.get(), organism.get(), csvfile.get()};
}

ExpMergerSaveDialog::~ExpMergerSaveDialog() = default;

// Close is centred at the bottom, the other buttons keep to the right edge: a width of 400 puts
// Close at x 165 and the others at 320. It reads the current client size, so Resize must call it
// before painting.
void ExpMergerSaveDialog::layout() {
    const int32_t w = clientwidth, h = clientheight;
    close->SetBounds((w - 70) / 2, h - 24, 70, 16);
    clipboard->SetBounds(w - 80, 38, 70, 16);
    organism->SetBounds(w - 80, 98, 70, 16);
    csvfile->SetBounds(w - 80, 158, 70, 16);
}

void ExpMergerSaveDialog::Resize(int32_t, int32_t, uint8_t) {
    layout();
    DrawContents();
}

void ExpMergerSaveDialog::FormCreate() { DrawContents(); }

void ExpMergerSaveDialog::KeyDown(uint8_t, uint8_t, int32_t, int32_t) {}

void ExpMergerSaveDialog::DrawContents() { drawsections("merged"); }

// The white area stops 35 pixels above the bottom, where the gradient panel with Close begins.
// Buttons are drawn after the backgrounds, which would otherwise cover them.
void ExpMergerSaveDialog::drawsections(const char* noun) {
    const int32_t w = clientwidth, h = clientheight;
    BeginDraw();
    grsetcolor(0xFFFFFF);
    grsetfill(grfillsolid, 0xFFFFFF);
    grrectangle(0, 0, w, h - 35);
    char heading[3][96], lines[3][2][96];
    std::snprintf(heading[0], sizeof heading[0], "Copy results to clipboard");
    std::snprintf(heading[1], sizeof heading[1], "Save %s dataset in the current organism", noun);
    std::snprintf(heading[2], sizeof heading[2], "Save %s dataset", noun);
    std::snprintf(lines[0][0], sizeof lines[0][0], "This option will copy the %s dataset into", noun);
    std::snprintf(lines[0][1], sizeof lines[0][1], "the clipboard.");
    std::snprintf(lines[1][0], sizeof lines[1][0], "This option will save the %s dataset as", noun);
    std::snprintf(lines[1][1], sizeof lines[1][1], "a new dataset in the current organism directory.");
    std::snprintf(lines[2][0], sizeof lines[2][0], "This option will save the %s dataset as", noun);
    std::snprintf(lines[2][1], sizeof lines[2][1], "a new dataset.");
    for (int32_t i = 0; i < 3; ++i) {
        // Sections start at 10, 70 and 130; layout puts their buttons 28 pixels lower, at 38, 98
        // and 158, so the two must change together.
        const int32_t y = 10 + 60 * i;
        grsetcolor(0);
        grsetfill(grfillsolid, 0);
        grcircle(10, y + 4, 5);
        grhalotext(20, y, heading[i], true);
        grsetcolor(0);
        grouttext(30, y + 13, lines[i][0]);
        grouttext(30, y + 29, lines[i][1]);
    }
    clipboard->Draw();
    organism->Draw();
    csvfile->Draw();
    grgradientpanel(0, h - 35, w, h);
    close->Draw();
    EndDraw();
    Repaint();
}

// The dialog stays open afterwards, so the same text can still be saved to a file.
void ExpMergerSaveDialog::ToClipboard() {
    hostcb.txt2clipboard(text_.c_str());
    showmsg(-1, "Clipboard filled");
}

bool ExpMergerSaveDialog::ToOrganism() {
    char answer[512];
    // The buffer carries the suggestion in and the typed name out; a default name longer than 511
    // characters is cut.
    std::snprintf(answer, sizeof answer, "%s", defaultname_.c_str());
    if (!hostcb.gettext("Choose the dataset name", answer)) return false;
    answer[sizeof answer - 1] = '\0';
    const std::string name = answer;
    if (name.empty() || !validdatasetname(name)) return false;
    const std::string path = folder_ + name;
    struct stat st;
    // The question appears only when something already has this path; a "no" returns before
    // anything is written.
    if (stat(path.c_str(), &st) == 0 && !askyesno(-1, "File already exists. Overwrite ?")) return false;
    if (!savedatasettext(path, text_)) return false;
    Close(1);
    return true;
}

bool ExpMergerSaveDialog::ToCsvFile() {
    // The browser gets the default name as its starting text and overwrites this copy with the
    // chosen path, so the stored default serves again on the next try.
    std::string path = defaultname_;
    if (!chipviewhooks.runsavebrowser(&path, "csv", "Save data as csv dataset", nullptr) || path.empty()) return false;
    if (!savedatasettext(path, text_)) return false;
    Close(1);
    return true;
}

void ExpMergerSaveDialog::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    KvButton* hit = Pressed({close.get(), organism.get(), csvfile.get(), clipboard.get()}, x, y);
    if (!hit) {
        EndDraw();
        return;
    }
    if (hit == close.get()) Close(0);
    else if (hit == organism.get()) ToOrganism();
    else if (hit == csvfile.get()) ToCsvFile();
    else ToClipboard();
}
