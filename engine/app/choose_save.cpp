/*
 * Offers the ways of saving a clustering result and runs the one picked. Each save button passes a
 * code to Writer, which stores the check boxes as preferences before anything else and then asks
 * for a path, builds the text and writes it, as the code requires. MouseDown closes the dialog
 * when Writer answers true, so true means finished with, not necessarily written. Cancel and the
 * close box use code 0, which stores the boxes and writes nothing. HTML output goes through the
 * replaceable clusterpublish table.
 */
#include "engine/app/choose_save.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/app/chip_application.h"
#include "engine/app/preference_boxes.h"
#include "engine/app/save_result_writer.h"
#include "engine/app/zm_preferences.h"
#include "engine/clustering/chipindi.h"
#include "engine/clustering/project_writer.h"
#include "engine/clustering/run_statistics.h"
#include "engine/core/engine_flags.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/core/replacing_file.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/stats/chipindi_hooks.h"

namespace {

constexpr uint32_t savedcolour = 0x17F0000;
constexpr size_t pathsize = 1024;

// The defaults mean no HTML output: the first answer disables the HTML button, the second ends the
// publishing loop in Writer at its first call.
bool nopublisher() { return false; }
bool nopublication(chipindi*) { return false; }
constexpr clusterpublishtable publishdefaults{nopublisher, nopublication};

struct section {
    int32_t y;
    const char* heading;
    const char* line1;
    const char* line2;
};
// The order matters: FormCreate pairs entry i with button i and draws the unclassified box along
// with entry 4. The last entry has a null button there, as the clipboard and file buttons are
// drawn afterwards.
constexpr section sections[6] = {
    {10, "Save as Zelmarinth Project", "This option will generate a Zelmarinth project",
     "file containing all the data and clustering results."},
    {67, "Save as HTML", "This option will generate HTML files", "with the current classification."},
    {123, "Save as GSC", "This option will generate a GeneSpring", "Classification file."},
    {180, "Save as ZMC", "This option will generate a Zelmarinth", "coloring scheme file."},
    {245, "Save as input CSV", "This option will generate a Zelmarinth input file", "with the selected clusters."},
    {330, "Save as text file", "This option will generate result data with the following ",
     "options to the clipboard or a file."},
};

void drawsection(const section& s) {
    grsetcolor(0x000000);
    grsetfill(grfillsolid, 0x000000);
    grcircle(10, s.y + 4, 5);
    grhalotext(20, s.y, s.heading, true);
    grsetcolor(0x000000);
    grouttext(30, s.y + 13, s.line1);
    grouttext(30, s.y + 29, s.line2);
}

// The host's save prompt from a start text; false when cancelled.
bool askpath(char (&path)[pathsize], const char* start, const char* extension) {
    // The parameter is a reference to the whole array, so sizeof gives 1024; with a plain pointer
    // it would give the pointer's size and cut the text short. The same buffer carries the start
    // text in and the chosen path out.
    std::snprintf(path, sizeof path, "%s", start);
    if (!hostcb.fname2write(path, extension)) return false;
    path[sizeof path - 1] = '\0';
    return true;
}

}  // namespace

clusterpublishtable clusterpublish = publishdefaults;
void resetclusterpublish() { clusterpublish = publishdefaults; }

ChooseSave::ChooseSave(const char* title_, int32_t width, int32_t height, chipindi* grouping_)
    : KvDialog(title_, width, height, nullptr), grouping(grouping_) {
    const int32_t w = width, h = height;
    cancel = newbutton(w / 2 - 25, h - 24, 50, "Close the dialog (ESC)", " Cancel");
    project = newbutton(w - 80, 38, 70, "Save as Zelmarinth Project", "  Save ZMG");
    html = newbutton(w - 80, 105, 70, "Save as html files", "Save HTML");
    genespring = newbutton(w - 80, 151, 70, "Save as GeneSpring Classification", "   Save GSC");
    scheme = newbutton(w - 80, 208, 70, "Save as Zelmarinth Coloring scheme", "   Save ZMC");
    dataset = newbutton(w - 80, 293, 70, "Save as Zelmarinth Input File", "   Save CSV");
    help = newbutton(10, h - 24, 40, "Show Help", " Help");
    clipboard = newbutton(w - 80, 415, 70, "Copy result to clipboard", " Clipboard");
    file = newbutton(w - 80, 435, 70, "Save results to file", "      File");
    // Asked once, at construction, so a publisher must be installed before the dialog is built for
    // its button to be enabled.
    if (!clusterpublish.available()) html->style = kvbuttondisabled;

    // Without an application object the preferences' own defaults hold.
    const ZMPreferences* p = currentpreferences();
    const bool unass = p ? p->scdunasscb : true, usetab = p ? p->scdusetab : true,
               usecomma = p ? p->scdusecomma : false, results = p ? p->scdcbresults : true,
               cbused = p ? p->scdcbused : false, cbraw = p ? p->scdcbraw : true;
    unclassified = std::make_unique<KvCheckBox>(15, 290, 16, 16, unass, "Include Unclassified", "Include Unclassified");
    tab = std::make_unique<KvCheckBox>(15, 375, 16, 16, usetab, "Use tab as delimiter", "Tab delimiter");
    comma = std::make_unique<KvCheckBox>(w / 2, 375, 16, 16, usecomma, "Use comma as delimiter", "Comma delimiter");
    tab->round = comma->round = 1;
    columns = std::make_unique<KvCheckBox>(15, 395, 16, 16, results, "Save clusters columns", "Save clusters columns");
    used = std::make_unique<KvCheckBox>(w / 2, 395, 16, 16, cbused, "Save used by the algorithm data\n(After normalization)",
                                        "Save used data");
    raw = std::make_unique<KvCheckBox>(15, 415, 16, 16, cbraw, "Save raw data\n(Before normalization)",
                                       "Save raw data");
    updatedatasetbutton();
    hintbuttons = {cancel.get(),  project.get(), html.get(),      genespring.get(), scheme.get(),
                   dataset.get(), help.get(),    clipboard.get(), file.get()};
    hintboxes = {unclassified.get(), tab.get(), comma.get(), columns.get(), used.get(), raw.get()};
}

ChooseSave::~ChooseSave() = default;

void ChooseSave::updatedatasetbutton() {
    // The dataset needs something to hold: at least one cluster or the unclassified genes. A null
    // grouping counts as having no clusters. Nothing is drawn here, so callers redraw the button.
    const bool anycluster = grouping && grouping->groupcount > 0;
    dataset->style = unclassified->checked || anycluster ? kvbuttonnormal : kvbuttondisabled;
}

void ChooseSave::FormCreate() {
    BeginDraw();
    grgradientpanel(0, 0, clientwidth, clientheight);
    KvButton* const buttons[6] = {project.get(), html.get(), genespring.get(), scheme.get(), dataset.get(), nullptr};
    for (int i = 0; i < 6; ++i) {
        drawsection(sections[i]);
        if (buttons[i]) buttons[i]->Draw();
        if (i == 4) unclassified->Draw();
    }
    for (KvCheckBox* b : {tab.get(), comma.get(), columns.get(), used.get(), raw.get()}) b->Draw();
    for (KvButton* b : {file.get(), clipboard.get(), cancel.get(), help.get()}) b->Draw();
    updatedatasetbutton();
    dataset->Draw();
    EndDraw();
    Repaint();
}

void ChooseSave::CloseBoxHit() { Writer(0); }

void ChooseSave::KeyDown(uint8_t, uint8_t, int32_t, int32_t) {}

void ChooseSave::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    // A button's action runs after the bracket closed: its prompts and
    // messages are host dialogs that may take the drawing device.
    auto pressed = [&](KvButton& b) {
        b.Draw();
        EndDraw();
        Repaint();
    };
    // A false answer, as after a cancelled path prompt, leaves the dialog open so that another way
    // of saving can be picked.
    auto writeandclose = [&](int32_t code) {
        if (Writer(code)) Close(1);
    };
    if (help->Click(x, y)) {
        pressed(*help);
        hostcb.showhelp(helptopic);
        return;
    }
    if (cancel->Click(x, y)) {
        pressed(*cancel);
        Writer(0);
        // Cancel closes with 1 just as a finished save does, so the dialog's result does not tell
        // them apart; choosesavedialog ignores it.
        Close(1);
        return;
    }
    // The codes must match the cases in Writer. The clipboard, file and dataset buttons further
    // down use 4, 5 and 6.
    const struct {
        KvButton* button;
        int32_t code;
    } files[4] = {{project.get(), 1}, {html.get(), 8}, {genespring.get(), 2}, {scheme.get(), 3}};
    for (const auto& f : files) {
        if (f.button->Click(x, y)) {
            pressed(*f.button);
            writeandclose(f.code);
            return;
        }
    }
    if (unclassified->Click(x, y)) {
        unclassified->Draw();
        // This box decides whether the dataset button is enabled when there are no clusters, so
        // the button is updated and redrawn with it.
        updatedatasetbutton();
        dataset->Draw();
    } else if (clipboard->Click(x, y)) {
        pressed(*clipboard);
        writeandclose(4);
        return;
    } else if (file->Click(x, y)) {
        pressed(*file);
        writeandclose(5);
        return;
    } else if (dataset->Click(x, y)) {  // a disabled button is never hit
        pressed(*dataset);
        writeandclose(6);
        return;
    } else if (comma->Click(x, y)) {
        // Sets the partner to the opposite, so after a click exactly one delimiter is checked;
        // unticking comma ticks tab. Writer reads only the comma box, so this pairing is what
        // keeps the tab box truthful.
        tab->checked = comma->checked ? 0 : 1;
        comma->Draw();
        tab->Draw();
    } else if (tab->Click(x, y)) {
        comma->checked = tab->checked ? 0 : 1;
        comma->Draw();
        tab->Draw();
    } else if (columns->Click(x, y)) {
        columns->Draw();
    } else if (used->Click(x, y)) {
        used->Draw();
    } else if (raw->Click(x, y)) {
        raw->Draw();
    } else {
        EndDraw();
        return;
    }
    EndDraw();
    Repaint();
}

void ChooseSave::StoreBoxes() {
    ZMPreferences* p = currentpreferences();
    if (!p) return;
    // Pairs each preference member with its box; a wrong pairing would still compile, since the
    // members are used alike. Without a preferences record the choices are dropped.
    storeboxes(*p, {{&ZMPreferences::scdunasscb, unclassified.get()},
                    {&ZMPreferences::scdusetab, tab.get()},
                    {&ZMPreferences::scdusecomma, comma.get()},
                    {&ZMPreferences::scdcbresults, columns.get()},
                    {&ZMPreferences::scdcbused, used.get()},
                    {&ZMPreferences::scdcbraw, raw.get()}});
}

bool ChooseSave::writefile(const char* path, const std::string& text) {
    replacingfile out;
    // The order of the chain matters: commit is reached only after open and write have both
    // succeeded. A failure of any of the three gives the same message.
    if (!out.open(path) || !out.write(withcrlf(text)) || !out.commit()) {
        showmsg(0, "Can't open %s for writing.", path);
        return false;
    }
    return true;
}

bool ChooseSave::Writer(int32_t code) {
    StoreBoxes();
    // Code 0 has done its work once the boxes are stored and answers true. A null grouping with
    // any other code answers false, so the dialog stays open.
    if (code == 0 || !grouping) return code == 0;
    // Nothing to write: no file is created and nothing is asked.
    const bool nothing = abortflag.load() || fastabortflag.load() || grouping->nbrobj == 0;
    char path[pathsize];
    // Cases 2 to 6 answer true when there is nothing to write, which closes the dialog without a
    // prompt. Cases 1 and 8 do not look at that flag.
    switch (code) {
        case 1:
            // The answer is inverted: a zero or false result from the project writer closes the
            // dialog, anything else leaves it open.
            return !saveclusteringproject(grouping, nullptr);
        case 2:
        case 3: {
            if (nothing) return true;
            const bool gsc = code == 2;
            // The path is asked before the text is built, so a cancelled prompt costs no
            // formatting work.
            if (!askpath(path, gsc ? "*.gsc" : "*.zmc", gsc ? "gsc" : "zmc")) return false;
            const std::string text =
                gsc ? genespringclassificationtext(grouping) : schemeclassificationtext(grouping);
            // writefile has already shown its message, so a failed write skips the success lines
            // but still closes the dialog.
            if (!writefile(path, text)) return true;
            txtprintf(savedcolour, gsc ? "Data saved as GeneSpring Classification.\n"
                                       : "Data saved as Zelmarinth Coloring Scheme.\n");
            txtprintf(savedcolour, "File '%s'.\n", path);
            return true;
        }
        case 4:
        case 5: {
            if (nothing) return true;
            // Runs before the table text is built, for clipboard and file alike; cancelling the
            // path prompt below does not undo it.
            grouping->refreshobjectstats();
            resulttableoptions o;
            o.comma = comma->checked;
            o.clustercolumns = columns->checked;
            o.used = used->checked;
            o.raw = raw->checked;
            // Only the file variant asks for a path, and the delimiter picks the extension: csv
            // for comma, otherwise txt.
            if (code == 5 && !askpath(path, o.comma ? "*.csv" : "*.txt", o.comma ? "csv" : "txt")) return false;
            const std::string text = resulttabletext(grouping, o);
            if (code == 4) {
                hostcb.txt2clipboard(text.c_str());
                showmsg(0, "Clipboard filled.");
            } else {
                // The result is not used: after a failed write the message has been shown and the
                // dialog closes all the same.
                writefile(path, text);
            }
            return true;
        }
        case 6: {
            if (nothing) return true;
            // Goes in as the suggested name and comes back as the chosen path.
            std::string chosen = "Mydataset.csv";
            if (!chipviewhooks.runsavebrowser(&chosen, "csv", "Save as csv dataset", nullptr)) return false;
            uint32_t genes = 0;
            // Fills the gene count along with the text, so the count can be tested only after this
            // call and before anything is written.
            const std::string text = selecteddatasettext(grouping, unclassified->checked, &genes);
            // A file without genes is no dataset: the old file stays.
            if (genes == 0) {
                showmsg(0, "Warning: No genes present in the file.");
                // Keeps the dialog open, so the user can for instance tick the unclassified box
                // and try again.
                return false;
            }
            if (!writefile(chosen.c_str(), text)) return true;
            // Reached only after a successful write, so a failed save adds no entry to the recent
            // files.
            hostcb.addonerecentmenu(chosen.c_str());
            txtprintf(savedcolour, "Data saved as Zelmarinth input file.\n");
            txtprintf(savedcolour, "File '%s'.\n", chosen.c_str());
            return true;
        }
        case 8:
            // Publishes again for as long as the call answers true. Whatever happens, the answer
            // to MouseDown is false, so the dialog stays open after HTML output.
            while (clusterpublish.publish(grouping)) {
            }
            return false;
        default:
            return false;
    }
}

// The dialog keeps only the pointer, so the grouping must stay alive until Show returns. The
// dialog object and its controls are freed on leaving this function.
void choosesavedialog(chipindi* grouping) {
    ChooseSave dialog("Choose Save Option", 360, 485, grouping);
    dialog.Show();
}
