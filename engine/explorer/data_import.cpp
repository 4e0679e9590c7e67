/*
 * Runs an eight-page wizard that turns pasted or loaded text into a dataset. intake hands the text
 * to the model, split cuts it into cells by the chosen delimiters, and the later pages mark in the
 * model the numerical block, the name and description columns, the header rows and the experiments
 * to keep; Save or CopyToClipboard then has the model write the result. The number in step decides
 * which widgets are visible, which table is drawn and how clicks are read. Next prepares the
 * following page before it raises step, and layout must run after each change of step.
 */
#include "engine/explorer/data_import.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <vector>

#include "engine/app/chip_application.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/input_file.h"
#include "engine/core/messages.h"
#include "engine/data/instance_tools.h"
#include "engine/explorer/dataset_file_save.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/stats/chipindi_hooks.h"

namespace {

constexpr uint32_t bold = 1;
constexpr uint8_t shiftalone = 2;  // modifier word of dialog events

struct stepface {
    uint32_t badge;
    const char* headline;
    const char* line1;
    const char* line2;
};

// Indexed by step, so the order of the entries is the order of the pages. The same numbers are
// tested in layout, the draw methods, Next, gridclick, MouseDown and KeyDown; a page put in
// between shifts them there as well.
const stepface faces[8] = {
    {0xFFFFFF, "Select Data Source.", "Paste your data from the clipboard or open a data file.",
     "Click the Next button to continue."},
    {0xFFFFFF, "Select the column and text delimiters.", "Use the appropriate checkboxes to decode your data.",
     "Click the Next button to continue."},
    {0x007F00, "Select the upper left part of the numerical part of your data.",
     "Maintain the shift key down and select the lower right part of your data.",
     "You will be able to exclude columns later."},
    {0x7F0000, "Select the gene name column.", "Click on the \"None\" button if you don't have a gene name column.",
     "Or click on any cell of the gene name column."},
    {0x0080FF, "Select the gene description column.",
     "Click on the \"None\" button if you don't have a gene description column.",
     "Or click on any cell of the gene description column."},
    {0x00007F, "Select your data headers.", "Click on the \"None\" button if you don't have an experiment header.",
     "Or click on any cell of the experiment header.Use the shift key to select multiple headers."},
    {0xFFFFFF, "Exclude experiments.", "Click on the checkboxes to include exclude experiments.",
     "Click the Next button to continue."},
    {0xFFFFFF, "Save imported data.", "Choose one of the following options.", ""},
};

const char* const columnlabels[5] = {"Comma", "Space", "Semicolon", "Tab", "Other"};
const char* const columnhints[5] = {"Use comma as column delimiter", "Use space as column delimiter",
                                    "Use semicolon as column delimiter", "Use tab as column delimiter",
                                    "Use a specified column delimiter"};
const char* const textlabels[3] = {"None", "Double quotes", "Other"};
const char* const texthints[3] = {"Use no text delimiter", "Use double quotes as text delimiter",
                                  "Use a specified text delimiter"};

// Two modifier values count as Ctrl. The test is for equality, so Ctrl together with another
// modifier does not match.
bool ctrlalone(uint8_t modifiers) { return modifiers == 8 || modifiers == 16; }

// Sets the colour on each call, since the drawing colour stays as the previous drawing step left
// it.
void text(int32_t x, int32_t y, const char* s, uint32_t colour = 0) {
    grsetcolor(colour);
    grouttext(x, y, s);
}

// The left and top edges belong to the box, the right and bottom ones do not.
bool inside(int32_t x, int32_t y, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}

}  // namespace

DataImport::DataImport(const char* title_, int32_t width, int32_t height, const char* selected, const char* organism)
    : KvDialog(title_, width, height, nullptr) {
    if (selected) selectedfile = selected;
    if (organism && organism[0]) {
        organismfolder = organism;
        // The file name is appended directly to this folder in Save, so the closing '/' must be
        // there.
        if (organismfolder.back() != '/') organismfolder += '/';
    }
    next = newbutton(60, "Next (Right arrow)", "Next");
    previous = newbutton(60, "Previous (Left arrow)", "Previous");
    close = newbutton(50, "Close the dialog (ESC)", "Close");
    help = newbutton(50, "Help", "Help");
    autoguess = newbutton(90, "Auto guess numerical part", "Auto guess");
    none = newbutton(50, "Don't use any column", "None");
    getclipboard = newbutton(140, "Get Data From Clipboard", "Get Data From Clipboard");
    loadfile = newbutton(140, "Load From File", "Load From File");
    loadselected = newbutton(140, "Load previously selected file", "Load Selected File");
    clipboard = newbutton(100, "Copy imported data into clipboard", "Clipboard");
    savecsv = newbutton(100, "Save imported data as a CSV file", "Save CSV");
    // The third save button has two roles. With an organism folder it saves there; without one it
    // saves to a path the user picks and hands that path back to the caller. MouseDown makes the
    // same choice when it passes the target to Save.
    if (!organismfolder.empty())
        saveorganismbutton = newbutton(100, "Save imported data as a CSV in current organism", "Organism");
    else
        saveorganismbutton =
            newbutton(100, "Save imported data as a CSV file\nand load it into Zelmarinth", "Save CSV and Run");
    next->style = previous->style = kvbuttondisabled;
    loadselected->style = kvbuttonemphasised;
    for (int32_t i = 0; i < 5; ++i) {
        // Comma and double quotes start out ticked. intake ticks the column box again once it has
        // a guess from the text; the text delimiter is left as the user set it.
        columnboxes[i] = std::make_unique<KvCheckBox>(0, 0, 16, 16, i == 0, columnhints[i], columnlabels[i]);
        columnboxes[i]->round = 1;
    }
    for (int32_t i = 0; i < 3; ++i) {
        textboxes[i] = std::make_unique<KvCheckBox>(0, 0, 16, 16, i == 1, texthints[i], textlabels[i]);
        textboxes[i]->round = 1;
    }
    preview = std::make_unique<KvDataImporterTable>(this, 0, 60, width, height - 114);
    grid = std::make_unique<KvDataImporterFullTable>(this, 0, 60, width, height - 134);
    exptable = std::make_unique<KvDataImporterExpTable>(this, 0, 60, width, height - 94);
    SetCanResize(true);
    SetMinSize(610, 200);
    // Comes last because layout touches each button, box and table created above.
    layout();
}

DataImport::~DataImport() = default;

// Places the widgets for the current client size and shows those the current step uses. It has to
// run after a resize and after a change of step, otherwise the buttons of the previous page would
// stay visible.
void DataImport::layout() {
    const int32_t w = clientwidth, h = clientheight;
    next->SetBounds(w - 80, h - 23, 60, 16);
    previous->SetBounds(w - 150, h - 23, 60, 16);
    close->SetBounds(w - 220, h - 23, 50, 16);
    help->SetBounds(10, h - 23, 50, 16);
    autoguess->SetBounds(w - 340, h - 23, 90, 16);
    none->SetBounds(w - 300, h - 23, 50, 16);
    getclipboard->SetBounds(w - 160, h - 43, 140, 16);
    loadfile->SetBounds(w - 310, h - 43, 140, 16);
    loadselected->SetBounds(w - 470, h - 43, 140, 16);
    clipboard->SetBounds(400, 69, 100, 16);
    savecsv->SetBounds(400, 89, 100, 16);
    saveorganismbutton->SetBounds(400, 109, 100, 16);
    for (int32_t i = 0; i < 5; ++i) {
        columnboxes[i]->x = 120 + 100 * i;
        // These positions go with the boxes drawn in drawbottom for the user's own delimiters: box
        // 4 starts at x = 520 with its character field at 580, and text box 2 at 320 with its
        // field at 380.
        columnboxes[i]->y = h - 69 + 1;
        columnboxes[i]->visible = step == 1;
    }
    for (int32_t i = 0; i < 3; ++i) {
        textboxes[i]->x = 120 + 100 * i;
        textboxes[i]->y = h - 49 + 1;
        textboxes[i]->visible = step == 1;
    }
    preview->SetBounds(0, 60, w, h - 114);
    // The bottom panel is taller on the delimiter page. With a client height of 544 the grid ends
    // at 60 + 410 = 470 there and at 60 + 450 = 510 on later pages, where drawbottom starts its
    // panel (h - 74 and h - 34).
    grid->SetBounds(0, 60, w, step <= 1 ? h - 134 : h - 94);
    exptable->SetBounds(0, 60, w, h - 94);
    next->visible = step < 7;
    autoguess->visible = step == 2;
    none->visible = step >= 3 && step <= 5;
    getclipboard->visible = loadfile->visible = step == 0;
    loadselected->visible = step == 0 && !selectedfile.empty();
    clipboard->visible = savecsv->visible = saveorganismbutton->visible = step == 7;
}

void DataImport::Resize(int32_t, int32_t, uint8_t) {
    layout();
    DrawAll();
}

void DataImport::FormCreate() { DrawAll(); }

void DataImport::drawheader() {
    const stepface& f = faces[step];
    grgradientpanel(0, 0, clientwidth, 60);
    grsetcolor(0);
    grsetfill(grfillsolid, f.badge);
    grrectangle(15, 5, 60, 23);
    char name[32];
    std::snprintf(name, sizeof name, "Step %d", step + 1);
    grhalotext(20, 10, name, f.badge == 0xFFFFFF);
    hostcb.fontstyle(bold);
    text(step == 0 ? 90 : 70, 7, f.headline);
    // On step 2 the first line belongs to the instruction begun in the headline, so it stays bold;
    // the style is reset before the second line on each page.
    if (step != 2) hostcb.fontstyle(0);
    text(20, 23, f.line1);
    hostcb.fontstyle(0);
    text(20, 39, f.line2);
}

void DataImport::drawpage() {
    const int32_t w = clientwidth, h = clientheight;
    if (step == 0) {
        preview->Draw();
    } else if (step <= 5) {
        grid->Draw();
    } else if (step == 6) {
        exptable->Draw();
    } else {
        grsetcolor(0xB0B0B0);
        grsetfill(grfillsolid, 0xFFFFFF);
        // Reaches below the start of the bottom panel at h - 34. drawbottom runs after this and
        // paints over the overlap, so the order in DrawAll matters.
        grrectangle(0, 60, w, h - 18);
        const char* lines[3] = {"Copy imported data into clipboard", "Save imported data as a csv file",
                                organismfolder.empty() ? "Save imported data as a csv file and load it into Zelmarinth"
                                                       : "Save imported data as a csv file in current organism"};
        for (int32_t i = 0; i < 3; ++i) {
            grsetcolor(0);
            grsetfill(grfillsolid, 0);
            grcircle(10, 72 + 20 * i, 5);
            text(20, 65 + 20 * i, lines[i]);
        }
        clipboard->Draw();
        savecsv->Draw();
        saveorganismbutton->Draw();
    }
}

void DataImport::drawbottom() {
    const int32_t w = clientwidth, h = clientheight;
    // The upper edge meets the lower edge of the page's table as set in layout, so a height
    // changed in one place must change in the other.
    const int32_t top = step == 0 ? h - 54 : step == 1 ? h - 74 : h - 34;
    grgradientpanel(0, top, w, h);
    if (step == 0) {
        getclipboard->Draw();
        loadfile->Draw();
        loadselected->Draw();
    } else if (step == 1) {
        grhalotext(10, h - 66, "Column separator", true);
        grhalotext(10, h - 46, "Text separator", true);
        for (auto& b : columnboxes) b->Draw();
        for (auto& b : textboxes) b->Draw();
        // Draws the field with the user's own delimiter character, greyed unless the matching
        // "Other" box is ticked. MouseDown tests clicks against the same coordinates as literal
        // numbers, so both places must be changed together.
        auto ownbox = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool active, char c) {
            grsetcolor(active ? 0xFFFFFF : 0xB0B0B0);
            grsetfill(grfillsolid, active ? 0xFFFFFF : 0xB0B0B0);
            grrectangle(x0, y0, x1, y1);
            if (active) grbevelinverse(x0, y0, x1, y1);
            const char s[2] = {c, 0};
            text(x0 + 6, y0 + 1, s);
        };
        ownbox(580, h - 69, 600, h - 53, columnboxes[4]->checked, owncolumndelimiter);
        ownbox(380, h - 49, 400, h - 33, textboxes[2]->checked, owntextdelimiter);
    } else if (step == 2) {
        autoguess->Draw();
    } else if (step <= 5) {
        none->Draw();
    }
    close->Draw();
    help->Draw();
    next->Draw();
    previous->Draw();
}

void DataImport::DrawAll() {
    BeginDraw();
    drawheader();
    drawpage();
    drawbottom();
    EndDraw();
    Repaint();
}

void DataImport::setnext(bool on) { next->style = on ? kvbuttonnormal : kvbuttondisabled; }
void DataImport::setprevious(bool on) { previous->style = on ? kvbuttonnormal : kvbuttondisabled; }

// Cuts the text again with the current delimiters and fits the grid to the outcome. It must follow
// a change of either delimiter, because the grid's column and row counts come from the new cells.
void DataImport::split() {
    model.SplitCells(columndelimiter, textdelimiter);
    grid->SetGridColumns(model.widest);
    grid->SetRowCount(model.LineCount());
}

// Common end of loading from a file and from the clipboard. The model takes over the text and
// returns its guess for the column delimiter; the cells are only cut when Next leaves the first
// page. Next stays disabled for a text without lines.
void DataImport::intake(std::string source) {
    const char guessed = model.SetIntake(std::move(source));
    preview->SetRowCount(model.LineCount());
    grid->SetRowCount(model.LineCount());
    setnext(model.LineCount() > 0);
    columndelimiter = guessed;
    // A guess other than ',' ticks Tab, box 3.
    for (int32_t i = 0; i < 5; ++i) columnboxes[i]->checked = i == (guessed == ',' ? 0 : 3);
}

// A null path asks the user for a file. The text reaches the model only after the whole file has
// been read, so a file that is too long, fails while reading or runs out of memory leaves the data
// loaded before in place.
bool DataImport::ReadFile(const char* path) {
    std::string chosen;
    if (path) {
        chosen = path;
    } else {
        std::vector<std::string> files;
        if (!askfilestoread(1, "Load your data file", "*.*", files)) return false;
        chosen = files[0];
    }
    FILE* f = openinputfile(chosen.c_str());
    if (!f) {
        showmsg(-1, "Could not open %s for reading", chosen.c_str());
        return false;
    }
    // The clipboard's bound: a text as long as the largest clipboard
    // buffer less its terminator and one, read in steps, never more.
    std::string source;
    bool toolong = false;
    try {
        char block[1 << 16];
        for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) {
            // Tested before the block is appended, so source does not grow past the bound.
            // importlimit - 2 is also the longest text ReadClipboard accepts with a buffer of
            // importlimit bytes.
            if (source.size() + n > size_t(importlimit - 2)) {
                toolong = true;
                break;
            }
            source.append(block, n);
        }
    } catch (const std::bad_alloc&) {
        // The file handle has no owner that would close it on an exception, so it is closed here
        // as well as on the normal path.
        std::fclose(f);
        showmsg(-1, "Out of memory.");
        return false;
    }
    // Must be asked before fclose, after which the stream may no longer be used. fread returns 0
    // both at the end of the file and on an error, and only ferror tells them apart.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (toolong) {
        showmsg(-1, "Data exceeds max size of 10MB.");
        return false;
    }
    if (failed) {
        showmsg(-1, "Could not open %s for reading", chosen.c_str());
        return false;
    }
    intake(std::move(source));
    DrawAll();
    return true;
}

// The host does not tell in advance how long the text is, so the buffer grows by 1 MiB and the
// whole text is fetched again until it fits with room to spare.
bool DataImport::ReadClipboard() {
    constexpr int32_t stepsize = 1 << 20;
    constexpr int32_t limit = importlimit;
    int32_t capacity = stepsize;
    std::vector<char> buffer;
    int32_t length = 0;
    for (;;) {
        try {
            buffer.assign(static_cast<size_t>(capacity), '\0');
        } catch (const std::bad_alloc&) {
            showmsg(-1, "Out of memory.");
            return false;
        }
        // The host copies at most capacity - 1 characters: a text that
        // fills them may have been cut.
        length = hostcb.clipboard2txt(buffer.data(), capacity);
        // With the first buffer of 1048576 bytes a text of 1048574 characters is accepted. A
        // length of 1048575 might be a cut text and leads to another round.
        if (length < capacity - 1) break;
        if (capacity >= limit) {
            showmsg(-1, "Data exceeds max size of 10MB.");
            return false;
        }
        capacity += stepsize;
    }
    // A negative length is taken as an empty text, since the cast to size_t below would turn it
    // into a huge one.
    if (length < 0) length = 0;
    intake(std::string(buffer.data(), static_cast<size_t>(length)));
    DrawAll();
    return true;
}

// Each case does the work for the page being entered, not the one left, and decides whether Next
// is enabled there. Next is switched off first, so a page whose case does not enable it starts
// with the button disabled.
void DataImport::Next() {
    if (step >= 7) return;
    setnext(false);
    switch (step) {
        case 0:
            split();
            // The delimiter page can be left only when the split gives more than 2 for both the
            // widest line and the line count; tickcolumn and ticktext apply the same test after a
            // new split.
            setnext(model.widest > 2 && model.LineCount() > 2);
            setprevious(true);
            break;
        case 1:
            blockrule();
            break;
        case 2:
            // The user may have gone back and moved the block over a column chosen earlier; such a
            // choice is dropped here and has to be made again.
            if (model.InBlockColumns(model.genecolumn)) model.genecolumn = DataImportModel::notchosen;
            if (model.genecolumn == DataImportModel::notchosen) grid->ScrollToRow(std::max(0, model.firstrow - 1));
            setnext(model.genecolumn != DataImportModel::notchosen);
            break;
        case 3:
            // Only real columns, numbered from 1, are compared with the gene column. If "None" was
            // picked for both they hold the same marker, and that is allowed.
            if ((model.desccolumn >= 1 && model.desccolumn == model.genecolumn) ||
                model.InBlockColumns(model.desccolumn))
                model.desccolumn = DataImportModel::notchosen;
            setnext(model.desccolumn != DataImportModel::notchosen);
            break;
        case 4:
            // Headers are optional, so this page can be left at once. Rows that an altered block
            // now covers lose their header mark.
            setnext(true);
            for (int32_t r = 0; r < model.LineCount(); ++r)
                if (model.InBlockRows(r)) model.rows[r].header = false;
            break;
        case 5:
            // The list is built anew from the model each time this page is entered, so it follows
            // changes made on earlier pages.
            setnext(model.BuildExperimentList());
            exptable->SetRowCount(static_cast<int32_t>(model.experiments.size()));
            break;
        case 6:
            break;
    }
    ++step;
    layout();
    DrawAll();
}

void DataImport::Previous() {
    if (step == 0) return;
    // The page gone back to was passed before, so Next is enabled without a new test. The choices
    // in the model are kept, and Next checks them against each other on the way forward.
    setnext(true);
    if (step == 1) setprevious(false);
    --step;
    layout();
    DrawAll();
}

void DataImport::blockrule() {
    // The block needs at least two columns and two rows: columns 3 to 4 with rows 1 to 2 pass, a
    // single cell or a single column does not.
    setnext(model.BlockChosen() && model.lastcol - model.firstcol >= 1 && model.lastrow - model.firstrow >= 1);
}

namespace {

// The normalisation is offered only while Shift alone is held.
bool askpearsonify() { return getmodifierkeys() == 1 && askyesno(-1, "Pearsonify data ?"); }

}  // namespace

// Writes tab-separated text, while Save writes the same dataset with commas.
void DataImport::CopyToClipboard() {
    std::string dataset;
    model.WriteDataset(dataset, '\t', askpearsonify());
    hostcb.txt2clipboard(dataset.c_str());
    showmsg(-1, "Clipboard filled");
}

// Returns true only when the file was written. savefile leaves the wizard open so that the data
// can be saved again; the two other targets store resultpath and close it with 1.
bool DataImport::Save(savetarget target) {
    // Cleared first, so a cancelled or failed save leaves no path of an earlier attempt for the
    // caller to pick up.
    resultpath.clear();
    std::string name = "Imported data.csv";
    std::string path;
    const bool organism = target == saveorganism && !organismfolder.empty();
    if (organism) {
        char answer[512];
        std::snprintf(answer, sizeof answer, "%s", name.c_str());
        if (!hostcb.gettext("File name:", answer)) return false;
        answer[sizeof answer - 1] = '\0';
        name = answer;
        if (name.empty() || !validdatasetname(name)) return false;
        path = organismfolder + name;
        struct stat st;
        // The path was put together here from folder and typed name, so an existing file is asked
        // about at this point; declining ends the save before the dataset is written.
        if (stat(path.c_str(), &st) == 0 && !askyesno(-1, "File already exists. Overwrite ?")) return false;
    } else {
        path = name;
        if (!chipviewhooks.runsavebrowser(&path, "csv", "Save as csv dataset", nullptr) || path.empty()) return false;
    }
    std::string dataset;
    model.WriteDataset(dataset, ',', askpearsonify());
    if (!savedatasettext(path, dataset)) return false;
    if (target == savefile) {
        showmsg(-1, "File saved (%s)", path.c_str());
        return true;
    }
    // An organism save reports the bare file name, since the caller supplied the folder; the other
    // target reports the path the user picked.
    resultpath = organism ? name : path;
    Close(1);
    return true;
}

// Follows the same split of steps as drawpage. The last page has no table and gives null.
KvTable* DataImport::visibletable() {
    if (step == 0) return preview.get();
    if (step <= 5) return grid.get();
    if (step == 6) return exptable.get();
    return nullptr;
}

// Makes the five boxes act as one choice and splits again only if the delimiter really changed.
// Ticking "Other" while its character equals the current delimiter therefore leaves the cells as
// they are.
void DataImport::tickcolumn(int32_t index) {
    static const char fixed[4] = {',', ' ', ';', '\t'};
    for (int32_t i = 0; i < 5; ++i) columnboxes[i]->checked = i == index;
    const char chosen = index < 4 ? fixed[index] : owncolumndelimiter;
    if (chosen != columndelimiter) {
        columndelimiter = chosen;
        split();
        setnext(model.widest > 2 && model.LineCount() > 2);
    }
}

void DataImport::ticktext(int32_t index) {
    for (int32_t i = 0; i < 3; ++i) textboxes[i]->checked = i == index;
    // The delimiter is kept as an int so that "none" can be a value apart from the characters. The
    // cast keeps a byte such as 0xA7 at 167; a signed char would give -89.
    const int32_t chosen = index == 0 ? DataImportModel::notextdelimiter
                                      : index == 1 ? '"' : static_cast<unsigned char>(owntextdelimiter);
    if (chosen != textdelimiter) {
        textdelimiter = chosen;
        split();
        setnext(model.widest > 2 && model.LineCount() > 2);
    }
}

// Reads a click in the grid according to the page: a corner of the block, the gene column, the
// description column or a header row. Column 0 and hits outside the cells only cause a redraw.
void DataImport::gridclick(int32_t x, int32_t y, uint8_t modifiers) {
    int32_t row = -1;
    const int32_t hit = grid->MouseDown(x, y, &row);
    if (hit == kvtablemissed) return;
    if (hit != kvgridcell || grid->clickedcolumn < 1) {
        DrawAll();
        return;
    }
    const int32_t c = grid->clickedcolumn, r = grid->clickedrow;
    if (step == 2) {
        // A plain click starts a new block of one cell. Shift without a block does the same, since
        // there is no corner to extend from.
        if (modifiers != shiftalone || !model.BlockChosen()) {
            model.firstcol = model.lastcol = c;
            model.firstrow = model.lastrow = r;
        } else {
            model.lastcol = c;
            model.lastrow = r;
            // Keeps first <= last after a shift-click above or to the left. A start at column 4,
            // row 6 and a shift-click at column 2, row 9 give columns 2 to 4 and rows 6 to 9. The
            // next shift-click extends from the upper left corner (2, 6), not from the cell
            // clicked first.
            if (model.firstcol > model.lastcol) std::swap(model.firstcol, model.lastcol);
            if (model.firstrow > model.lastrow) std::swap(model.firstrow, model.lastrow);
        }
        blockrule();
    } else if (step == 3) {
        // A click inside the block also drops the column chosen before, so Next becomes disabled
        // until another column or "None" is picked.
        if (model.InBlockColumns(c)) {
            model.genecolumn = DataImportModel::notchosen;
            showmsg(-1, "The gene name column should not overlap the numerical part of your data.");
        } else {
            model.genecolumn = c;
        }
        setnext(model.genecolumn != DataImportModel::notchosen);
    } else if (step == 4) {
        if (c == model.genecolumn || model.InBlockColumns(c)) {
            model.desccolumn = DataImportModel::notchosen;
            showmsg(-1,
                    "The gene name column should not overlap the gene name column or the numerical part of your "
                    "data.");
        } else {
            model.desccolumn = c;
        }
        setnext(model.desccolumn != DataImportModel::notchosen);
    } else if (step == 5 && r >= 0 && r < model.LineCount()) {
        // Without Shift the marks are cleared first, so the toggle below leaves just the clicked
        // row marked. With Shift the other marks stay, and a second click on a header row removes
        // its mark.
        if (modifiers != shiftalone)
            for (importrow& x_ : model.rows) x_.header = false;
        model.rows[r].header = !model.rows[r].header;
        for (int32_t k = 0; k < model.LineCount(); ++k)
            if (model.rows[k].header && model.InBlockRows(k)) {
                model.rows[k].header = false;
                showmsg(-1, "The experiment header row should not overlap the numerical part of your data.");
            }
    }
    DrawAll();
}

void DataImport::MouseDown(int32_t x, int32_t y, int32_t, uint8_t modifiers) {
    BeginDraw();
    if (KvButton* hit = Pressed({next.get(), previous.get(), close.get(), help.get(), autoguess.get(), none.get(), getclipboard.get(), loadfile.get(), loadselected.get(), clipboard.get(), savecsv.get(), saveorganismbutton.get()}, x, y)) {
        if (hit == next.get()) Next();
        else if (hit == previous.get()) Previous();
        else if (hit == close.get()) Close(0);
        else if (hit == help.get()) hostcb.showhelp("HowTo/DataImporter.htm");
        else if (hit == autoguess.get()) {
            // Scrolls to the row above the found block so that its first row shows with some
            // context; max keeps row 0 when the block starts at the top. blockrule then applies
            // the same size rule as for a block set by hand.
            if (model.AutoGuessBlock()) grid->ScrollToRow(std::max(0, model.firstrow - 1));
            blockrule();
            DrawAll();
        } else if (hit == none.get()) {
            // Records that no column is wanted, which differs from notchosen: notchosen keeps Next
            // disabled, nocolumn is a valid answer. On the header page "None" clears the marks
            // instead. Next then moves on at once.
            if (step == 3) model.genecolumn = DataImportModel::nocolumn;
            else if (step == 4) model.desccolumn = DataImportModel::nocolumn;
            else
                for (importrow& r : model.rows) r.header = false;
            Next();
        } else if (hit == loadselected.get()) {
            loadselected->style = kvbuttonnormal;
            ReadFile(selectedfile.c_str());
        } else if (hit == loadfile.get()) ReadFile(nullptr);
        else if (hit == getclipboard.get()) ReadClipboard();
        else if (hit == clipboard.get()) CopyToClipboard();
        else if (hit == savecsv.get()) Save(savefile);
        else if (hit == saveorganismbutton.get()) Save(organismfolder.empty() ? saverun : saveorganism);
        return;
    }
    EndDraw();
    if (step == 0) {
        int32_t row = -1;
        BeginDraw();
        const int32_t r = preview->MouseDown(x, y, &row);
        if (r != kvtablemissed) preview->DrawRows();
        EndDraw();
        if (r != kvtablemissed) Repaint();
    } else if (step == 1) {
        const int32_t h = clientheight;
        for (int32_t i = 0; i < 5; ++i)
            if (columnboxes[i]->Click(x, y)) {
                tickcolumn(i);
                DrawAll();
                return;
            }
        for (int32_t i = 0; i < 3; ++i)
            if (textboxes[i]->Click(x, y)) {
                ticktext(i);
                DrawAll();
                return;
            }
        char answer[256];
        if (columnboxes[4]->checked && inside(x, y, 580, h - 69, 600, h - 53)) {
            std::snprintf(answer, sizeof answer, "%c", owncolumndelimiter);
            if (hostcb.gettext("Column Delimiter :", answer) && answer[0]) {
                owncolumndelimiter = answer[0];
                // The typed character is not 0, so tickcolumn sees a changed delimiter and splits
                // again even if the same character was entered.
                columndelimiter = 0;  // applied anew
                tickcolumn(4);
            }
            DrawAll();
            return;
        }
        if (textboxes[2]->checked && inside(x, y, 380, h - 49, 400, h - 33)) {
            std::snprintf(answer, sizeof answer, "%c", owntextdelimiter);
            if (hostcb.gettext("Text Delimiter :", answer) && answer[0]) {
                owntextdelimiter = answer[0];
                // Lies outside the 0 to 255 range of a typed character, so ticktext takes the new
                // one as a change.
                textdelimiter = -2;  // applied anew
                ticktext(2);
            }
            DrawAll();
            return;
        }
        int32_t row = -1;
        BeginDraw();
        const int32_t r = grid->MouseDown(x, y, &row);
        EndDraw();
        if (r != kvtablemissed) DrawAll();
    } else if (step <= 5) {
        BeginDraw();
        gridclick(x, y, modifiers);
        EndDraw();
    } else if (step == 6) {
        int32_t row = -1;
        BeginDraw();
        const int32_t r = exptable->MouseDown(x, y, &row);
        EndDraw();
        if (r == kvgridcell && exptable->clickedcolumn == 1) {
            const int32_t k = exptable->clickedrow;
            // An experiment without numbers cannot be switched on or off.
            if (k >= 0 && k < static_cast<int32_t>(model.experiments.size()) && model.experiments[k].hasnumbers)
                model.experiments[k].kept = !model.experiments[k].kept;
            // At least two experiments must remain for the save page to be reachable.
            setnext(model.KeptCount() >= 2);
        }
        if (r != kvtablemissed) DrawAll();
    }
}

void DataImport::KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
    // These shortcuts exist only on the first page. Ctrl+D skips the import: a file picked in the
    // project explorer becomes the result directly, and the wizard closes with 1 as after a save.
    if (step == 0 && ctrlalone(modifiers)) {
        if (key == 'D' || key == 'd') {
            const std::string chosen = openprojectexplorer();
            if (!chosen.empty()) {
                resultpath = chosen;
                Close(1);
            }
            return;
        }
        if (key == 'V' || key == 'v') {
            ReadClipboard();
            return;
        }
    }
    if (key == 28) {
        // The arrow keys obey the button state, so they cannot leave a page whose choice is still
        // open.
        if (enabled(*previous)) Previous();
        return;
    }
    if (key == 29) {
        if (enabled(*next)) Next();
        return;
    }
    // Only the preview and the delimiter page pass other keys on to their table; on later pages
    // those keys are ignored.
    KvTable* t = step == 0 ? static_cast<KvTable*>(preview.get()) : step == 1 ? grid.get() : nullptr;
    if (!t) return;
    BeginDraw();
    const bool handled = t->KeyDown(key, modifiers, x, y) != 0;
    if (handled) t->Draw();
    EndDraw();
    if (handled) Repaint();
}

const char* DataImport::MouseHint(int32_t x, int32_t y) {
    std::vector<const KvButton*> buttons = {previous.get(), next.get(), close.get(), help.get()};
    // Put in front so that the page's own buttons are asked for a hint before the common ones.
    if (step == 0) buttons.insert(buttons.begin(), {getclipboard.get(), loadfile.get(), loadselected.get()});
    if (step == 3 || step == 4) buttons.insert(buttons.begin(), none.get());
    for (const KvButton* b : buttons)
        if (const char* hint = b->HintAt(x, y)) return hint;
    if (step == 1) {
        for (auto& b : columnboxes)
            if (const char* hint = b->HintAt(x, y)) return hint;
        for (auto& b : textboxes)
            if (const char* hint = b->HintAt(x, y)) return hint;
    }
    return nullptr;
}

// True only when the wizard closed with 1, after a save or a file picked with Ctrl+D; path may be
// null if the caller does not need the result. No organism folder is given, so the third save
// button takes its "Save CSV and Run" form.
bool rundataimport(std::string* path) {
    DataImport wizard("Import data", 750, 544, nullptr, nullptr);
    if (wizard.Show() != 1) return false;
    if (path) *path = wizard.resultpath;
    return true;
}

// An empty folder works like none at all, because the constructor tests the first character. An
// empty selected file is passed as null, and the button for loading it stays hidden. The name of
// the saved file is not handed back.
bool importdatasetinfolder(const std::string& selected, const std::string& folder) {
    DataImport wizard("Import data", 750, 544, selected.empty() ? nullptr : selected.c_str(), folder.c_str());
    return wizard.Show() != 0;
}
