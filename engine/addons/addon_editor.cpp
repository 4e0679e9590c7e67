/*
 * Runs the dialog that edits one add-on record of the launcher's registry, with a check table of
 * input keys as its helper. The constructor fills the controls from `copy`; after that, clicks and
 * typed keys carry a control's new state into `copy`, and UpdateApplyButton compares `copy` with
 * the registry's record to set the state of Apply. The marks of the key table live in clkeys and
 * cmkeys, and BuildKeyLists turns them back into the copy's two key strings. Code that changes a
 * control must therefore also update the copy, then call UpdateApplyButton and Redraw.
 */
#include "engine/addons/addon_editor.h"

#include <cstring>

#include "engine/addons/addon_input.h"
#include "engine/addons/addon_launcher.h"
#include "engine/addons/addon_registry.h"
#include "engine/addons/spawner.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/explorer/explorer_painting.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

constexpr const char* editorhelp = "HowTo/HowToLoadDataFromClip.htm";
constexpr uint32_t black = 0x000000, grey = 0xB0B0B0;
// Tops of the edit fields, indexed like fieldtext. The jump from 110 to 176 leaves room for the
// colour square at 134 to 152 and the check boxes at 155.
const int32_t fieldy[EditAddOnsWindow::fieldcount] = {44, 66, 88, 110, 176, 198};

// Ties the index of an edit field to a string of the record. The order must match fieldy and the
// labels in Draw, and entries 4 and 5 must stay the Java ones because EnableJavaFields and KeyDown
// address them by number. The index is not checked, so n must be 0 to 5.
std::string* fieldtext(OneAddOn& a, int32_t n) {
    std::string* texts[EditAddOnsWindow::fieldcount] = {&a.description, &a.vendor,    &a.executable,
                                                        &a.parameters,  &a.classpath, &a.javaparameters};
    return texts[n];
}

}  // namespace

// ---- EditInputTable ------------------------------------------------------------------

EditInputTable::EditInputTable(int32_t x, int32_t y, int32_t width, int32_t height, EditAddOnsWindow* w)
    : KvTable(3, x, y, width, height), window(w), box(0, 0, 12, 12, false, "Select Unselect Experiment", "") {
    SetColumns({{"Tag", 0.2f}, {"Description", 0.7f}, {"On / Off", 0.105f}});
    selectionmode = 0;
    SetVeilWhenEmpty(true);
}

// The base class handles the click first, so GetSelectedRow already names the clicked row when a
// hit in column 2 toggles its key. The toggle changes the array behind ShownKeys, then rebuilds
// the key strings, and only then compares for Apply; in another order the button would judge the
// old strings.
int32_t EditInputTable::MouseDown(int32_t x, int32_t y, int32_t* row) {
    const int32_t hit = KvTable::MouseDown(x, y, row);
    if (hit == kvtablerow && ColumnAt(x) == 2) {
        const int32_t r = GetSelectedRow();
        auto& keys = window->ShownKeys();
        if (r >= 0 && r < static_cast<int32_t>(keys.size())) {
            keys[static_cast<size_t>(r)].checked ^= 1;
            window->BuildKeyLists();
            window->UpdateApplyButton();
        }
    }
    return hit;
}

// Draws one row straight from the window's key array, so changing the input type changes the
// contents without refilling the table. Rows outside the array draw nothing.
void EditInputTable::DrawRow(int32_t r, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (!window->hasinputbox.checked) return;
    auto& keys = window->ShownKeys();
    if (r < 0 || r >= static_cast<int32_t>(keys.size())) return;
    const InputStr& k = keys[static_cast<size_t>(r)];
    // The selection colour wins over the alternating shades of odd and even rows.
    const uint32_t fill = r == selectedrow ? 0x68E8B7 : r % 2 == 1 ? 0xE0E0E0 : 0xF0F0F0;
    const double w = x1 - x0 - 1;
    // The running position stays fractional and is cut to whole pixels per cell, so rounding
    // losses do not add up across the columns.
    double x = x0;
    for (int32_t c = 0; c < 3; ++c) {
        const int32_t cx = static_cast<int32_t>(x), cw = static_cast<int32_t>(w * columnwidths[static_cast<size_t>(c)]);
        drawcell(cx, y0, cw, y1, grey, fill);
        if (c == 0) {
            drawtext(cx + 2, y0, k.key, black);
            // The second pass, one pixel to the right, makes the key look bold.
            drawtext(cx + 3, y0, k.key, black);
        } else if (c == 1) {
            drawtext(cx + 2, y0, k.description, black);
        } else {
            // One check box serves all rows: it takes the row's state, is moved into the cell and
            // drawn. Its own `checked` therefore means nothing between draws; the state is kept in
            // the key array. A cell 60 wide and a box 12 wide give an offset of (60 - 12) / 2 =
            // 24.
            box.checked = k.checked;
            box.x = cx + (cw - box.width) / 2;
            box.y = y0 + 1;
            box.Draw();
        }
        x += w * columnwidths[static_cast<size_t>(c)];
    }
}

// ---- EditAddOnsWindow ---------------------------------------------------------------------

EditAddOnsWindow::EditAddOnsWindow(const char* title, int32_t width, int32_t height, int32_t r, AddOnsWindow* l)
    : KvDialog(title, width, height, editorhelp),
      apply(width - 70, height - 24, 50, 16, kvbuttonnormal, "Apply the changes", "Apply"),
      close(width - 130, height - 24, 50, 16, kvbuttonnormal, "Close the dialog (ESC)", "Close"),
      help(10, height - 24, 50, 16, kvbuttonnormal, "Show Help", "Help"),
      command((width - 200) / 2, 231, 200, 16, kvbuttonnormal, "Copy Command into the clipboard",
              "Command to Clipboard"),
      row(r),
      launcher(l),
      tabs(static_cast<uint8_t>(windownumber < 0 ? 0 : windownumber), 3, 0, 0, width, 24),
      javabox(20, 155, 12, 12, false, "External Program is Java (.class,.jar)",
              "External Program is Java (.class,.jar)"),
      userdirbox(250, 155, 12, 12, false, "Force User Dir", "Force User Dir"),
      hasinputbox(10, 35, 12, 12, false, "Has Input", "External Program needs input."),
      hasoutputbox(10, 35, 12, 12, false, "Has Output", "External Program generates output.") {
    // Needs row and launcher, which Edited reads, to be initialised already. Everything below
    // takes its starting state from this copy.
    copy.CopyFrom(Edited());
    tabs.SetTabName(0, "Definition");
    tabs.SetTabName(1, "Input");
    tabs.SetTabName(2, "Output");
    tabs.selectowndevice = 0;
    tabs.repaintafterdraw = 0;
    for (int32_t i = 0; i < fieldcount; ++i) {
        fields[static_cast<size_t>(i)] = std::make_unique<KvEditFieldJust>(140, fieldy[i], width - 150, 18, "Type a value");
        fields[static_cast<size_t>(i)]->focusmanaged = 1;
        fields[static_cast<size_t>(i)]->SetText(fieldtext(copy, i)->c_str());
    }
    fields[0]->focused = 1;
    javabox.checked = copy.java;
    userdirbox.checked = copy.forceuserdir;
    // Both key arrays start unchecked; MarkInputKeys sets the marks further down. The count must
    // equal the size of the two key tables and of the arrays in the class.
    for (size_t k = 0; k < 20; ++k) {
        clkeys[k] = {addonclusteringkeys[k].key, addonclusteringkeys[k].description, 0};
        cmkeys[k] = {addonclassmarkingkeys[k].key, addonclassmarkingkeys[k].description, 0};
    }
    hasinputbox.checked = copy.hasinput;
    const char* inputlabels[2] = {"Clustering Context", "Class-Marking Context"};
    for (size_t i = 0; i < 2; ++i) {
        inputtypes[i] = std::make_unique<KvCheckBox>(i == 0 ? 20 : 170, 55, 12, 12, false, "Type", inputlabels[i]);
        inputtypes[i]->round = 1;
    }
    keytable = std::make_unique<EditInputTable>(10, 80, width - 20, height - 130, this);
    hintbuttons = {&apply, &close, &help};
    forward.ondrag = forward.ondrop = forward.onwheel = childredraw::dialog;
    forward.wheelanywhere = true;
    hasoutputbox.checked = copy.hasoutput;
    const char* outputlabels[5] = {"Input File (.csv)", "Input File (.zmg)", "Input File (.zmp)", "Write to log",
                                   "Write to project notes"};
    for (size_t i = 0; i < 5; ++i) {
        outputtypes[i] = std::make_unique<KvCheckBox>(20, 55 + 20 * static_cast<int32_t>(i), 12, 12, false, "Type", outputlabels[i]);
        outputtypes[i]->round = 1;
    }
    SelectOutputType(copy.outputtype, false);
    // Any stored type other than 0 shows as the second box, in step with ShownKeys. A stored 2
    // checks box 1 and lists the class-marking keys, while the next line puts the 2 back into the
    // copy so that opening the window does not count as a change.
    SelectInputType(copy.inputtype == 0 ? 0 : 1, false);
    copy.inputtype = Edited().inputtype;  // selecting a box sets it; the copy starts equal
    EnableOutputTypes();
    EnableInputTypes();
    EnableJavaFields();
    // Both key arrays hold 20 entries, so the row count stays right when the input type changes.
    keytable->SetRowCount(20);
    MarkInputKeys();
    // Comes last, once the copy has its final starting values, so that the first comparison is
    // made with an unedited copy.
    UpdateApplyButton();
}

EditAddOnsWindow::~EditAddOnsWindow() = default;

// Looks the record up again on each call instead of keeping a pointer. The row is not checked, so
// it must stay a valid index, and the launcher and its registry must outlive the window.
OneAddOn& EditAddOnsWindow::Edited() { return *launcher->registry->entries[static_cast<size_t>(row)]; }

// Checks each key whose text occurs in the copy's string for that context. It is the reverse of
// BuildKeyLists, but leaves the strings as they were.
void EditAddOnsWindow::MarkInputKeys() {
    for (InputStr& k : clkeys) k.checked = copy.clinputstr.find(k.key) != std::string::npos;
    for (InputStr& k : cmkeys) k.checked = copy.cminputstr.find(k.key) != std::string::npos;
}

// Joins the checked keys with "+", in table order: CLORGDATA and CLORF give "CLORGDATA+CLORF", and
// no checked key gives an empty string. Both strings are built anew from the arrays, so text that
// is not a key of the table does not survive a toggle.
void EditAddOnsWindow::BuildKeyLists() {
    auto build = [](const std::array<InputStr, 20>& keys) {
        std::string list;
        for (const InputStr& k : keys)
            if (k.checked) list += (list.empty() ? "" : "+") + k.key;
        return list;
    };
    copy.clinputstr = build(clkeys);
    copy.cminputstr = build(cmkeys);
}

// Sets only the enabled state. The chosen type stays in the copy while output is off, and is still
// the chosen one when output is turned on again.
void EditAddOnsWindow::EnableOutputTypes() {
    for (auto& b : outputtypes) b->enabled = hasoutputbox.checked;
}

void EditAddOnsWindow::EnableInputTypes() {
    for (auto& b : inputtypes) b->enabled = hasinputbox.checked;
}

// Indices 4 and 5 are the class path and the Java parameters. Their texts are kept when Java is
// switched off.
void EditAddOnsWindow::EnableJavaFields() {
    userdirbox.enabled = javabox.checked;
    fields[4]->enabled = javabox.checked;
    fields[5]->enabled = javabox.checked;
}

// Makes the boxes act as a radio group; an n outside 0 to 4 leaves them all unchecked. Unlike
// SelectInputType it does not touch the copy, so MouseDown stores the type itself.
void EditAddOnsWindow::SelectOutputType(int32_t n, bool redraw) {
    for (size_t i = 0; i < outputtypes.size(); ++i) outputtypes[i]->checked = static_cast<int32_t>(i) == n;
    if (redraw) Redraw();
}

void EditAddOnsWindow::SelectInputType(int32_t n, bool redraw) {
    for (size_t i = 0; i < inputtypes.size(); ++i) inputtypes[i]->checked = static_cast<int32_t>(i) == n;
    // Also switches ShownKeys, and with it the key table, to the keys of the other context.
    copy.inputtype = n;
    if (redraw) Redraw();
}

// The style is more than looks: KeyDown reads it to decide whether Enter may apply.
void EditAddOnsWindow::UpdateApplyButton() {
    apply.style = copy.IsSame(Edited()) ? kvbuttondisabled : kvbuttonnormal;
}

// Takes the texts of all the fields, not just the focused one, along with the Java flag.
void EditAddOnsWindow::CopyFieldsToAddOn() {
    copy.java = javabox.checked;
    for (int32_t i = 0; i < fieldcount; ++i) *fieldtext(copy, i) = fields[static_cast<size_t>(i)]->text;
}

// Clears the focus of every field but n, so at most one is focused; KeyDown and ForwardFields
// build on this.
void EditAddOnsWindow::FocusField(int32_t n) {
    for (int32_t i = 0; i < fieldcount; ++i) fields[static_cast<size_t>(i)]->focused = i == n;
}

// Does nothing unless flag is 1. The record is overwritten in place before Write, so the file gets
// the new values, and SetContext runs on the updated record. The button is compared again at the
// end because the record it is measured against has changed.
void EditAddOnsWindow::Apply(int32_t flag) {
    if (flag != 1) return;
    OneAddOn& target = Edited();
    target.CopyFrom(copy);
    target.Write();
    target.SetContext(launcher->registry->contextword);
    UpdateApplyButton();
    Redraw();
}

// Repeats the layout of the constructor, so a change of position or size belongs in both. At a
// width of 500 the fields become 350 wide and the command button starts at (500 - 200) / 2 = 150.
void EditAddOnsWindow::Resize(int32_t w, int32_t h, uint8_t) {
    help.SetBounds(10, h - 24, 50, 16);
    apply.SetBounds(w - 70, h - 24, 50, 16);
    close.SetBounds(w - 130, h - 24, 50, 16);
    command.SetBounds((w - 200) / 2, 231, 200, 16);
    tabs.Resize(w, 24);
    for (int32_t i = 0; i < fieldcount; ++i) {
        KvEditFieldJust& f = *fields[static_cast<size_t>(i)];
        f.x = 140;
        f.y = fieldy[i];
        f.width = w - 150;
    }
    keytable->SetBounds(10, 80, w - 20, h - 130);
    Redraw();
}

void EditAddOnsWindow::Draw() {
    const int32_t w = clientwidth, h = clientheight;
    grgradientpanel(0, 24, w, h - 36);
    grgradientpanel(0, h - 36, w, h);
    apply.Draw();
    close.Draw();
    help.Draw();
    tabs.redrawpending = 1;
    // Read again at each draw; a negative window number is replaced by 0, as in the constructor.
    tabs.window = static_cast<uint8_t>(windownumber < 0 ? 0 : windownumber);
    tabs.Draw(false);
    grsetcolor(black);
    switch (tabs.current) {
    case definitionpage: {
        javabox.Draw();
        userdirbox.Draw();
        command.Draw();
        const struct {
            int32_t x, y;
            const char* text;
        } labels[7] = {{20, 47, "Description"}, {20, 69, "Vendor"},     {20, 91, "Executable"}, {20, 113, "Parameters"},
                       {20, 135, "Color"},       {40, 179, "Class Path"}, {40, 201, "Parameters"}};
        grsetcolor(black);
        for (const auto& l : labels) grouttext(l.x, l.y, l.text);
        for (auto& f : fields) f->Draw();
        grsetcolor(black);
        // The square shows the copy's colour, thus also one not applied yet. MouseDown tests for
        // the same corners, so the two must move together.
        grsetfill(grfillsolid, copy.color);
        grrectangle(140, 134, 158, 152);
        break;
    }
    case inputpage:
        hasinputbox.Draw();
        for (auto& b : inputtypes) b->Draw();
        if (hasinputbox.checked) keytable->Draw();
        break;
    default:
        hasoutputbox.Draw();
        for (auto& b : outputtypes) b->Draw();
        break;
    }
}

void EditAddOnsWindow::SpendTime() {
    if (tabs.current != definitionpage) return;
    bool changed = false;
    for (int32_t i = 0; i < 4; ++i) changed |= fields[static_cast<size_t>(i)]->SpendTime();
    if (changed) Redraw();
}

void EditAddOnsWindow::KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
    if (key == 13) {
        // Enter is used up on every page, even when there is nothing to apply, and never reaches a
        // field or the table.
        if (apply.style != kvbuttondisabled) Apply(1);
        return;
    }
    if (tabs.current == definitionpage) {
        // With Java off, Tab runs through the first four fields only and skips the two Java ones.
        const int32_t count = javabox.checked ? fieldcount : 4;
        int32_t focus = 0;
        for (int32_t i = 0; i < fieldcount; ++i)
            if (fields[static_cast<size_t>(i)]->focused) focus = i;
        if (key == 9) {
            // Any modifier steps backwards. Adding count before the modulo keeps the result from
            // going negative: with six fields, going back from 0 gives (0 + 6 - 1) % 6 = 5.
            focus = modifiers ? (focus + count - 1) % count : (focus + 1) % count;
            FocusField(focus);
            Redraw();
            return;
        }
        // Only a key that the field reports as handled brings the texts into the copy and redraws.
        if (fields[static_cast<size_t>(focus)]->KeyDown(key, modifiers, x, y)) {
            CopyFieldsToAddOn();
            UpdateApplyButton();
            Redraw();
        }
        return;
    }
    if (tabs.current == inputpage && hasinputbox.checked && keytable->KeyDown(key, modifiers, x, y)) Redraw();
}

// The bottom buttons work on every page and return early. The rest is a chain in which the first
// match wins, with the tab strip asked last; `changed` starts true, so a matching page control
// leads to the Apply comparison and a redraw unless its branch says otherwise.
void EditAddOnsWindow::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    SelectDevice();
    if (apply.Click(x, y)) {
        Apply(1);
        return;
    }
    if (close.Click(x, y)) {
        Close(0);
        return;
    }
    if (help.Click(x, y)) {
        hostcb.showhelp(editorhelp);
        return;
    }
    bool changed = true;
    if (tabs.current == definitionpage && x > 140 && x < 158 && y > 134 && y < 152) {
        // The strict comparisons accept x from 141 to 157 and y from 135 to 151, the inside of the
        // square. If the colour dialog reports false the copy keeps its colour; otherwise the low
        // 24 bits are stored.
        uint32_t chosen = 0;
        if (hostcb.Ask4Color(copy.color, &chosen)) copy.color = chosen & 0xFFFFFF;
    } else if (tabs.current == definitionpage && command.Click(x, y)) {
        ExtAddOns* r = launcher->registry;
        // The path is emptied so that the command shown is not built with the input file of an
        // earlier run.
        copy.inputfilepath.clear();
        if (!r->CommandLine(copy)) {
            // A zero result of CommandLine is taken as success. The text is formed before EndRun,
            // so it does not depend on what EndRun leaves in the registry's command line, and
            // EndRun follows in both outcomes.
            const std::string line = quotedarguments(r->commandline);
            r->EndRun();
            hostcb.txt2clipboard(line.c_str());
            showmsg(-1, "Command to issue:\n%s", line.c_str());
        } else {
            r->EndRun();
        }
    } else if (tabs.current == definitionpage && userdirbox.Click(x, y)) {
        copy.forceuserdir = userdirbox.checked;
    } else if (tabs.current == definitionpage && javabox.Click(x, y)) {
        copy.java = javabox.checked;
        EnableJavaFields();
    } else if (tabs.current == definitionpage && y >= 44 && y <= 216 && x >= 140) {
        // The area runs from the first field's top, 44, to the last one's bottom, 198 + 18 = 216.
        // The colour square and the Force User Dir box lie inside it, so their tests must come
        // earlier in the chain.
        for (int32_t i = 0; i < fieldcount; ++i) {
            KvEditFieldJust& f = *fields[static_cast<size_t>(i)];
            // Focus moves before the second test, so the click that selects a field is also passed
            // on to it.
            if (f.HitWithoutFocus(x, y)) FocusField(i);
            if (f.focused) f.MouseDown(x, y);
        }
    } else if (tabs.current == inputpage && hasinputbox.Click(x, y)) {
        copy.hasinput = hasinputbox.checked;
        EnableInputTypes();
    } else if (tabs.current == inputpage && inputtypes[0]->Click(x, y)) {
        SelectInputType(0, false);
    } else if (tabs.current == inputpage && inputtypes[1]->Click(x, y)) {
        SelectInputType(1, false);
    } else if (tabs.current == inputpage && hasinputbox.checked && keytable->HitTest(x, y)) {
        int32_t r = -1;
        BeginDraw();
        keytable->MouseDown(x, y, &r);
        EndDraw();
    } else if (tabs.current == outputpage && hasoutputbox.Click(x, y)) {
        copy.hasoutput = hasoutputbox.checked;
        EnableOutputTypes();
    } else if (tabs.current == outputpage) {
        // The page has several boxes to try, so `changed` is cleared first and set by a hit. Only
        // when no box was hit does the tab strip get the click.
        changed = false;
        for (size_t i = 0; i < outputtypes.size(); ++i)
            if (outputtypes[i]->Click(x, y)) {
                SelectOutputType(static_cast<int32_t>(i), false);
                copy.outputtype = static_cast<int32_t>(i);
                changed = true;
            }
        if (!changed) changed = tabs.MouseDown(x, y) == 2;
    } else {
        changed = tabs.MouseDown(x, y) == 2;
    }
    if (!changed) return;
    UpdateApplyButton();
    Redraw();
}

std::vector<KvEditField*> EditAddOnsWindow::ForwardFields() {
    std::vector<KvEditField*> focused;
    if (tabs.current != definitionpage) return focused;
    for (auto& f : fields)
        if (f->focused) focused.push_back(f.get());
    return focused;
}

// Uses the same condition as Draw, KeyDown and MouseDown: without input the table is neither drawn
// nor given any events.
KvTable* EditAddOnsWindow::ForwardTable() {
    return tabs.current == inputpage && hasinputbox.checked ? keytable.get() : nullptr;
}

void EditAddOnsWindow::DrawDialog() { Draw(); }
