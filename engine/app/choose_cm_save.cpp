/*
 * Offers three ways to save class-marker work: the project and the classification go through
 * `display3seam`, while the CSV dataset is built here. `SaveCSV` collects the experiment positions
 * of the master view, asks for a path, and has `DatasetText` turn the positions and the current
 * matrix into text, which replaces the target file only on commit. The check boxes start from the
 * preferences, steer the saves and are written back by `StoreChoices`. In `MouseDown` a save that
 * returns true also closes the dialog.
 */
#include "engine/app/choose_cm_save.h"

#include <algorithm>
#include <cstdio>

#include "engine/app/chip_application.h"
#include "engine/app/classmarker_view_seam.h"
#include "engine/app/preference_boxes.h"
#include "engine/app/save_result_writer.h"
#include "engine/app/zm_preferences.h"
#include "engine/core/engine_flags.h"
#include "engine/core/groupoide.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/core/replacing_file.h"
#include "engine/core/text_cells.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/stats/chipindi_hooks.h"

namespace {

constexpr const char* helptopic = "HowTo/HowToSaveSolution.htm";

// A text the view hands over; null reads as empty.
const char* viewtext(const char* t) { return t ? t : ""; }

void filledcircle(int32_t x, int32_t y, int32_t r) {
    grsetcolor(0x000000);
    grsetfill(grfillsolid, 0x000000);
    grcircle(x, y, r);
}

void blacktext(int32_t x, int32_t y, const char* text) {
    grsetcolor(0x000000);
    grouttext(x, y, text);
}

}  // namespace

ChooseCMSave::ChooseCMSave(const char* title_, int32_t width, int32_t height, const groupoide* indi_)
    : KvDialog(title_, width, height, nullptr), indi(indi_), view(display3seam.currentview()) {
    const int32_t w = width, h = height;
    // The classification needs a view with a positive result number; the master view has none, so
    // its button and the box for additional markers stay disabled there.
    const bool resultview = view && display3seam.resultnumber(view) > 0;
    cancel = newbutton(w / 2 - 25, h - 24, 50, "Close the dialog (ESC)", " Cancel");
    saveproject =
        newbutton(w - 80, 38, 70, "Save as Zelmarinth Project", "  Save ZMP", view ? kvbuttonnormal : kvbuttondisabled);
    savecsv = newbutton(w - 80, 163, 70, "Save as Zelmarinth Input File", "   Save CSV",
                        view ? kvbuttonnormal : kvbuttondisabled);
    saveclassification = newbutton(w - 80, 248, 70, "Save as Zelmarinth coloring scheme", "   Save ZMC",
                                   resultview ? kvbuttonnormal : kvbuttondisabled);
    help = newbutton(10, h - 24, 40, "Show Help", " Help");
    // Without preferences the boxes start with normalized data on and the other three off.
    const ZMPreferences* prefs = currentpreferences();
    onlyenabled = std::make_unique<KvCheckBox>(15, 123, 16, 16, prefs && prefs->scmdcsvincludeused,
                                               "Include only enabled classes", "Include only enabled classes");
    normalised = std::make_unique<KvCheckBox>(15, 143, 16, 16, prefs ? prefs->scmdcsvusenormalized != 0 : true,
                                              "Save normalized data", "Save normalized data");
    rejected = std::make_unique<KvCheckBox>(15, 163, 16, 16, prefs && prefs->scmdcsvincluderejected,
                                            "Include rejected genes", "Include rejected genes");
    addmarkers = std::make_unique<KvCheckBox>(15, 243, 16, 16, prefs && prefs->scmdincludeaddmarkers,
                                              "Include additional markers", "Include additional markers");
    addmarkers->enabled = resultview;
    // Rejected genes can be chosen only for data that is not normalized. `DatasetText` applies the
    // same rule, so a box that is checked but disabled has no effect.
    rejected->enabled = !normalised->checked;
    hintbuttons = {help.get(), cancel.get(), saveproject.get(), savecsv.get(), saveclassification.get()};
    hintboxes = {onlyenabled.get(), normalised.get(), rejected.get(), addmarkers.get()};
}

ChooseCMSave::~ChooseCMSave() = default;

// Runs when the dialog is left by Cancel or the close box, and after each save attempt whether or
// not it succeeded. Without preferences the choices are dropped.
void ChooseCMSave::StoreChoices() {
    ZMPreferences* prefs = currentpreferences();
    if (!prefs) return;
    storeboxes(*prefs, {{&ZMPreferences::scmdcsvincludeused, onlyenabled.get()},
                        {&ZMPreferences::scmdcsvusenormalized, normalised.get()},
                        {&ZMPreferences::scmdcsvincluderejected, rejected.get()},
                        {&ZMPreferences::scmdincludeaddmarkers, addmarkers.get()}});
}

// Opens no drawing bracket of its own; `FormCreate` supplies it.
void ChooseCMSave::drawcontents() {
    grgradientpanel(0, 0, clientwidth, clientheight);
    filledcircle(10, 14, 5);
    grhalotext(20, 10, "Save as Zelmarinth Project", true);
    blacktext(30, 23, "This option will generate a Zelmarinth project");
    blacktext(30, 39, "file containing all the data and class marking.");
    blacktext(30, 55, "results.");
    saveproject->Draw();

    filledcircle(10, 79, 5);
    grhalotext(20, 75, "Save as input CSV", true);
    blacktext(30, 88, "This option will generate a Zelmarinth input file");
    blacktext(30, 104, "with the master data.");
    savecsv->Draw();
    onlyenabled->Draw();
    normalised->Draw();
    rejected->Draw();

    filledcircle(10, 199, 5);
    grhalotext(20, 195, "Save as ZMC classification", true);
    blacktext(30, 208, "This option will generate a Zelmarinth Classification");
    // `snprintf` cuts the line at 319 characters. The fixed words take 35 of them, so a tab name
    // longer than 284 bytes loses its end and the closing bracket.
    char line[320];
    std::snprintf(line, sizeof line, "file with the current results. [ %s ]", viewtext(view ? display3seam.tabname(view) : ""));
    blacktext(30, 224, line);
    saveclassification->Draw();
    addmarkers->Draw();

    cancel->Draw();
    help->Draw();
}

void ChooseCMSave::FormCreate() {
    BeginDraw();
    drawcontents();
    EndDraw();
}

// Keys are ignored, so Enter starts no save from this handler.
void ChooseCMSave::KeyDown(uint8_t, uint8_t, int32_t, int32_t) {}

void ChooseCMSave::CloseBoxHit() { StoreChoices(); }

// ---- saving ---------------------------------------------------------------------------

bool ChooseCMSave::SaveProject() { return display3seam.SaveProject(nullptr); }

// The answer is always true, so the dialog closes after the call whatever came of the save.
bool ChooseCMSave::SaveClassification() {
    display3seam.SaveClassification(view, addmarkers->checked != 0);
    return true;
}

// `positions` are places in the master view's experiment order, not matrix columns. The header is
// built first, then one line for each accepted gene. The result is true only if at least one gene
// was written; a non-null `text` is filled in either case.
bool ChooseCMSave::DatasetText(const std::vector<int32_t>& positions, std::string* text) const {
    const intptr_t master = display3seam.masterview();
    // The header: each listed experiment as "class|experiment".
    std::vector<std::string> classof(positions.size());
    // A class runs from its block start to the start of the next one, the last class to the
    // experiment count. With starts 0 and 3 and 5 experiments, positions 0 to 2 belong to the
    // first class and 3 and 4 to the second. A position in no block keeps an empty class name.
    const int32_t classes = display3seam.classcount(master);
    for (int32_t k = 0; k < classes; ++k) {
        const int32_t first = display3seam.classblock(master, k);
        const int32_t end = k + 1 < classes ? display3seam.classblock(master, k + 1)
                                            : display3seam.experimentcount(master);
        for (size_t i = 0; i < positions.size(); ++i)
            if (positions[i] >= first && positions[i] < end) classof[i] = viewtext(display3seam.classname(master, k));
    }
    std::string out = "Name,Description";
    for (size_t i = 0; i < positions.size(); ++i) {
        const std::string cell = classof[i] + "|" + viewtext(display3seam.experimentname(master, positions[i]));
        out += ',';
        out += csvcell(cell.c_str());
    }
    out += '\n';

    // The flags are read once, before the loop. If either is set no gene is written, the result is
    // false, and `SaveCSV` keeps the old file.
    const bool aborting = abortflag.load() || fastabortflag.load();
    // The gene index is used directly on the matrix rows, so the smaller of the two counts bounds
    // it. A null `indi` gives no genes.
    const uint32_t genes = aborting || !indi ? 0 : std::min<uint32_t>(indi->nbrobj, uint32_t(curmatrix.objdata.size()));
    const bool usenormalised = normalised->checked != 0;
    const bool withrejected = !usenormalised && rejected->checked;
    const uint32_t m = curmatrix.nbrmeasures;
    uint32_t written = 0;
    for (uint32_t g = 0; g < genes; ++g) {
        const objdatatype* r = curmatrix.objdata[g];
        // A filter status other than 0 marks a rejected gene. Empty matrix slots are skipped even
        // when rejected genes are wanted.
        if (!r || (r->filterstatus != 0 && !withrejected)) continue;
        // Data that is not normalized comes from the original values where the gene has them and
        // otherwise from its working data. The pointer may still be null; the gene then gets a
        // line of missing values.
        const float* v = usenormalised ? r->markerview : (r->origdata ? r->origdata : r->data);
        out += csvcell(r->name);
        out += ',';
        out += csvcell(r->description);
        for (int32_t p : positions) {
            // The position is translated to a matrix column here. A column at or beyond the
            // measure count reads as missing, so every line keeps as many cells as the header.
            const uint32_t e = display3seam.experimentat(master, p);
            const float x = v && e < m ? v[e] : kv_missing;
            out += ',';
            out += datasetvaluetext(x);
        }
        out += '\n';
        ++written;
    }
    if (text) *text = std::move(out);
    return written > 0;
}

// False leaves the dialog open for another try, for instance after the user cancels the file
// prompt.
bool ChooseCMSave::SaveCSV() {
    txtprintf(0x10000FF, "Create experiment index\n");
    const intptr_t master = display3seam.masterview();
    std::vector<int32_t> positions;
    const int32_t classes = display3seam.classcount(master);
    const int32_t count = display3seam.experimentcount(master);
    for (int32_t k = 0; k < classes; ++k) {
        if (onlyenabled->checked && !display3seam.classenabled(master, k)) continue;
        // The block is clamped to the experiments that exist: with a start of 4, a next start of 7
        // and 6 experiments, positions 4 and 5 are taken. A start at or past the end adds nothing.
        const int32_t first = std::max(display3seam.classblock(master, k), 0);
        const int32_t end = std::min(k + 1 < classes ? display3seam.classblock(master, k + 1) : count, count);
        for (int32_t p = first; p < end; ++p) positions.push_back(p);
    }
    // Tested before the prompt, so no file name is asked for when there is nothing to write.
    if (positions.empty()) {
        showmsg(0, "Unable to process : No enabled experiments.");
        return false;
    }
    // The string carries the proposed name in and the chosen path out.
    std::string path = "Myfile.csv";
    if (!chipviewhooks.runsavebrowser(&path, "csv", "Save as csv dataset", nullptr)) return false;

    replacingfile file;
    if (!file.open(path.c_str())) {
        showmsg(0, "Can't open %s for writing.", path.c_str());
        return true;
    }
    std::string text;
    // A file without genes would replace a good one with nothing: it is
    // abandoned and the old file stays.
    if (!DatasetText(positions, &text)) {
        file.abandon();
        showmsg(0, "Warning: No genes present in the file.");
        return false;
    }
    // The text is complete before anything is written, and the target is replaced only if the
    // commit succeeds.
    file.write(text);
    if (!file.commit()) {
        showmsg(-1, "Can't write data to\n%s.", path.c_str());
        return false;
    }
    // Reached only after a successful commit, so a failed save adds no entry to the recent files.
    hostcb.addonerecentmenu(path.c_str());
    txtprintf(0x17F0000, "Data saved as Zelmarinth input file.\n");
    txtprintf(0x17F0000, "File '%s'.\n", path.c_str());
    return true;
}

// ---- events ---------------------------------------------------------------------------

void ChooseCMSave::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    if (Pressed(*help, x, y)) {
        hostcb.showhelp(helptopic);
        return;
    }
    // Cancel closes with 1, just as a finished save does, so the dialog's result does not tell the
    // two apart.
    if (Pressed(*cancel, x, y)) {
        StoreChoices();
        Close(1);
        return;
    }
    for (KvButton* b : {saveproject.get(), savecsv.get(), saveclassification.get()}) {
        if (!Pressed(*b, x, y)) continue;
        const bool done = b == saveproject.get() ? SaveProject()
                          : b == savecsv.get()   ? SaveCSV()
                                                 : SaveClassification();
        // The choices are stored before the dialog can close, and also when the save failed.
        StoreChoices();
        if (done) Close(1);
        return;
    }
    for (KvCheckBox* c : {onlyenabled.get(), normalised.get(), rejected.get(), addmarkers.get()}) {
        if (!c->Click(x, y)) continue;
        c->Draw();
        // Switching normalized data changes whether rejected genes may be chosen, so that box is
        // updated and redrawn at once, by the constructor's rule.
        if (c == normalised.get()) {
            rejected->enabled = !normalised->checked;
            rejected->Draw();
        }
        break;
    }
    EndDraw();
    Repaint();
}

// `indi` is borrowed and read when a CSV is saved, so it must stay alive until `Show` returns.
void openchoosecmsave(const groupoide* indi) {
    ChooseCMSave dialog("Choose Save Option", 360, 300, indi);
    dialog.Show();
}
