// Presses and keys of a class-marker page: the header buttons that start
// runs, close a result tab or make it the colouring scheme (display3.h).
#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/cm_graph_footer.h"
#include "engine/classmarkerview/cm_tables.h"
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/display3_paint.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/render3d.h"
#include "engine/graphics/scroll_bar.h"
#include "engine/classmarkerview/marker_tables.h"
#include "engine/graphics/painting_helpers.h"

namespace {




}  // namespace

// Turns presses, keys, pointer positions and wheel steps on a class-marker page into state
// changes, hints and repaints. A page with ID 0 is the master, which starts runs; a page with ID
// above 0 is a result tab, which can be closed or made the colouring scheme. MouseDown passes a
// press from header and footer to class bar, view area and table pane by comparing y with the
// frame positions in layout. Handlers change the shared state in classes, controls, layout and
// view3d first, then draw, then ask the host to repaint, so a painter finds the new values.
bool Display3::anytestgroup() const {
    for (int32_t g = 0; g < classes.nbrclass; ++g)
        if (classes.curstate[g] == 1) return true;
    return false;
}

// The run starts on the new page that the owner returns, not on this one. Without an owner, or
// when NewResultTab gives null, the user gets the message and no run begins.
void Display3::startin(int32_t task) {
    Display3* page = owner ? owner->NewResultTab() : nullptr;
    if (!page) {
        showmsg(-1, "Can't create a new result tab.");
        return;
    }
    page->StartRun(task);
    owner->namesmeasured = 0;
    owner->redrawpending = 1;
    owner->Draw(false);
    hostcb.repaint();
}

// Flips the mode even when a reordering is still pending: the reminder informs the user but
// neither applies nor cancels the order.
void Display3::ToggleReorderMode() {
    if (reordermode && controls.canapplyorder)
        showmsghelp("Interface/CMReorder.htm",
                    "Your reordering has not been applied.\nTo apply it, return to the Reorder Mode\nand click Apply "
                    "Changes");
    reordermode = reordermode ? 0 : 1;
    UpdateTaskButtons(true);
    if (reordermode) {
        tablemode = 2;
        // No class may be selected, so an index outside the classes falls back to class 0;
        // selclass -1 with 3 classes gives g = 0. The list then takes the size of that class.
        const int32_t g = classes.selclass >= 0 && classes.selclass < classes.nbrclass ? classes.selclass : 0;
        input.listgroup(groupsize(g));
    } else {
        tablemode = 0;
    }
    cmresetdevice();
    Draw(0);
    hostcb.repaint();
}

// The numbers are task codes, passed through startin to StartRun of the new tab.
void Display3::StartCrossValidation() { startin(2); }
void Display3::StartTrainAndTest() { startin(3); }

// The rule of Train-and-Test, said where the user meets it: the button's
// hint while it is grey and the Cross-val question.
const char* const traintestrule =
    "Train-and-Test needs two classes in test state:\nsplit each class (Split Class), then put\none part of each "
    "in test state (T).";

// Returns false when the user declines, which the key handler uses to redraw. True means that the
// start was attempted: startin can still fail to get a tab and say so itself.
bool Display3::askcrossvalidation() {
    if (!anytestgroup()) {
        StartCrossValidation();
        return true;
    }
    // Picks between two wordings. With Train-and-Test possible, the question names its key and the
    // second %s is empty; otherwise that place takes traintestrule, which says what is still
    // needed.
    const bool ready = controls.cantrain != 0;
    if (!askyesno(-1, "%s%s\nO.k. to cross-validate anyway?",
                  ready ? "Test classes are defined,\nsuggesting a Train-and-Test task (key R)."
                        : "A class is in test state, suggesting a Train-and-Test task.\n",
                  ready ? "" : traintestrule))
        return false;
    StartCrossValidation();
    return true;
}

// Splits the area below the heat map by y. With vframepos1 = 400, rows 416 to 421 are the
// separator and return the drag text, 422 to 440 are the button strip, and 442 down to the pane
// height is the table.
const char* Display3::TablePaneMouseDown(int32_t x, int32_t y) {
    if (layout.vframepos1 + 16 <= y && y <= layout.vframepos1 + 21) return "Drag to move separator";
    if (layout.vframepos1 + 41 < y && y < layout.height) {
        KvTable* t = ShownTable();
        if (!t) return nullptr;
        int32_t row = -1;
        if (t->MouseDown(x, y, &row) == 0) return nullptr;
        if (tablemode == 1) {
            if (row >= 0) SelectSample(row, true);
        } else if (tablemode == 2) {
            // The row counts from the start of the class, while SelectSample takes a position over
            // the whole sample order: row 3 of a class that begins at 12 is sample 15. The class
            // check must come first because selclass indexes begclass. reorderselected keeps the
            // row within the class, as MoveSelectedSample takes it.
            if (row >= 0 && classes.selclass >= 0 && classes.selclass < classes.nbrclass) {
                input.reorderselected = row;
                SelectSample(classes.begclass[size_t(classes.selclass)] + row, true);
            }
            DrawTableTabs();
        } else if (row != -1) {
            SelectRow(row, true);
        }
        t->Draw();
        hostcb.repaint();
        return nullptr;
    }
    if (layout.vframepos1 + 21 < y && y < layout.vframepos1 + 41) {
        const int32_t by = layout.vframepos1 + 28;
        if (ID > 0 || !reordermode) {
            // The first argument is the right edge and the third the width: 72 and 70 give the
            // button that MouseHint describes at x 3 to 71. Change both places together. A press
            // beside the buttons returns without drawing.
            if (grbuttonpress(72, by, 70, x, y, ID > 0 ? "  Markers" : "   Genes", 16, 0)) tablemode = 0;
            else if (grbuttonpress(147, by, 70, x, y, "Experiments", 16, 0)) tablemode = 1;
            else return nullptr;
        } else {
            // The first row cannot go up nor the last one down. In a class of 5, row 4 gives 5 >=
            // 5, so Down is not tested.
            const bool last = input.reorderselected + 1 >= groupsize(classes.selclass);
            bool moved = false;
            if (input.reorderselected != 0 && grbuttonpress(82, by, 80, x, y, "        Up", 16, 0))
                moved = MoveSelectedSample(true, input.reorderselected);
            else if (!last && grbuttonpress(182, by, 80, x, y, "      Down", 16, 0))
                moved = MoveSelectedSample(false, input.reorderselected);
            if (!moved) return nullptr;
            // Reached after a real move, so the order flags and the heat map are refreshed just
            // when the order has changed.
            UpdateOrderFlags();
            DrawViewArea(0);
        }
        DrawTableTabs();
        hostcb.repaint();
    }
    return nullptr;
}

// The order of the tests matters. TablePaneMouseDown accepts y down to the pane height, so the
// footer has to take its presses first. The 3D centre and perspective are saved before any handler
// runs, which keeps the values from the moment of the press.
const char* Display3::MouseDown(int32_t x, int32_t y) {
    input.dragkind = 0;
    view3d.savedcenterx = view3d.centerx, view3d.savedcentery = view3d.centery;
    view3d.savedperspective = view3d.perspective;
    if (HeaderMouseDown(x, y)) return nullptr;
    if (y > footer->Top()) {
        footer->MouseDown(x, y);
        return nullptr;
    }
    // This band matches the bounds that DrawInfoView gives the table: top 110 and height
    // vframepos1 - 121, ending just above the strip at vframepos1 - 10.
    if (ID > 0 && dispmode == 4 && 110 < y && y < layout.vframepos1 - 10) {
        int32_t row = -1;
        if (paramtable->MouseDown(x, y, &row) != 0) {
            paramtable->Draw();
            hostcb.repaint();
        }
        return nullptr;
    }
    // In the strip under the information table, x above 50 belongs to the parameter button (right
    // edge 230, width 180) and x below 40 to the maximise buttons, which ViewAreaMouseDown
    // handles.
    if (ID > 0 && dispmode == 4 && layout.vframepos1 < y && y < layout.vframepos1 + 17) {
        if (x > 50 && grbuttonpress(230, layout.vframepos1 + 1, 180, x, y, "Update Master Run Parameters", 16, 0))
            UpdateMasterRunParameters();
        else if (x < 40) ViewAreaMouseDown(x, y);
        return nullptr;
    }
    // Under the information view the tables take their presses as in the
    // other views: the splitter, the table switches, a marker or sample row.
    if (ID > 0 && dispmode == 4 && y >= layout.vframepos1 + 17) return TablePaneMouseDown(x, y);
    // The information view (mode 4) keeps only the view tabs of the bar.
    if (y >= 84 && (dispmode <= 3 || (ID > 0 && y < 148))) {
        // The 3D view's header spans 84 .. 148 instead of the class bar.
        if (ID > 0 && dispmode == 3 ? y < 148 : y <= layout.vframepos0 + 5) {
            if (const char* h = ClassBarMouseDown(x, y)) return h;
            return nullptr;
        }
        if (dispmode > 3) return nullptr;
        // A null answer lets the press go on to the table pane. Its bands start at vframepos1 +
        // 16, so a press higher up does nothing there.
        if (const char* h = ViewAreaMouseDown(x, y)) return h;
        return TablePaneMouseDown(x, y);
    }
    if (!(0 < y && y < 84)) return nullptr;
    if (ID == 0) {
        if (2 < x && x < 57 && 45 < y && y < 61 && cmtaskrunning()) {
            showmsg(-1, "%s", cmsorry);
            return nullptr;
        }
        // The flags are tested before Click, so a button that cannot act is not asked about the
        // press. The header is redrawn afterwards whether or not the user agreed to the run.
        if (controls.cancompute && !cmtaskrunning() && controls.crossvalbutton->Click(x, y)) {
            askcrossvalidation();
            cmresetdevice();
            DrawHeader();
        } else if (controls.cantrain && !cmtaskrunning() && controls.traintestbutton->Click(x, y)) {
            StartTrainAndTest();
            cmresetdevice();
            DrawHeader();
        } else if (dispmode == 0 && controls.reorderbutton->Click(x, y)) {
            ToggleReorderMode();
        } else if (!reordermode && controls.filterbutton->Click(x, y)) {
            // The filter view draws the gene selected in the gene table, so that table is brought
            // forward. Mode 1 goes back to 0, and any other mode goes to 1.
            tablemode = 0;
            SetViewMode(dispmode == 1 ? 0 : 1, true);
            UpdateTaskButtons(false);
            DrawHeader();
            DrawTableTabs();
            hostcb.repaint();
        }
        return nullptr;
    }
    // This box covers the Close button below, so it must be tested first: while a task runs, the
    // press gives the message and the tab stays open.
    if (2 < x && x < 57 && 27 < y && y < 43 && cmtaskrunning()) {
        showmsg(-1, "%s", cmsorry);
        return nullptr;
    }
    if (owner && grbuttonpress(57, 32, 55, x, y, "  Close", 16, 0)) {
        iscomputed = 0;
        controls.showassigned->checked = 0;
        markerrows = 0;
        owner->CloseResultTab(ID);
        owner->Draw(false);
        hostcb.repaint();
        return nullptr;
    }
    // Works as a toggle. If tab 3 is already the scheme, coloringtab goes back to 0; another press
    // makes tab 3 the scheme again.
    if (owner && grbuttonpress(127, 68, 125, x, y, "Set as coloring scheme", 16, 0)) {
        if (owner->coloringtab == ID) owner->coloringtab = 0;
        else owner->SetColoringTab(this);
        DrawHeader();
        DrawViewArea(0);
        hostcb.repaint();
    }
    return nullptr;
}

// Returns 1 when the key was used and 0 when it was not. The maximise keys come first, then the
// arrows, then the letters of the page kind, and what remains goes to the shown table.
int32_t Display3::KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
    const bool command = (modifiers & 0x18) != 0, shift = (modifiers & 2) != 0;
    // 1. Ctrl+Up / Ctrl+Down maximise the tables or the heat map.
    if (command && !shift && (key == 30 || key == 31)) {
        // State 2 maximises the table and state 1 the heat map, matching the hints and the pressed
        // look of the two splitter buttons.
        layout.togglemaximised(key == 30 ? 2 : 1);
        LayoutControls();
        cmresetdevice();
        if (dispmode == 3) DrawClassBar();
        DrawViewArea(0);
        DrawSplitter();
        DrawTableTabs();
        hostcb.repaint();
        return 1;
    }
    // Other command combinations stop here, so that Ctrl+C, for instance, does not start a
    // cross-validation through the plain letter test below.
    if (command) return 0;
    const auto redrawclass = [this] {
        cmresetdevice();
        DrawClassBar();
        DrawViewArea(0);
        hostcb.repaint();
    };
    // Guards the places below where selclass is used as an index; it may be -1 or beyond the class
    // count.
    const bool hassel = classes.selclass >= 0 && classes.selclass < classes.nbrclass;
    const char upper = (key >= 'a' && key <= 'z') ? char(key - 32) : char(key);
    // 2.
    if (key == 28 || key == 29) {
        if (dispmode > 2) {
            // The step is pi / 16, so 32 presses make a full turn. SetupRender must follow the new
            // angle before the view is drawn.
            view3d.teta2 += key == 28 ? -0.19634954084936207f : 0.19634954084936207f;
            SetupRender();
            DrawViewArea(0);
            hostcb.repaint();
            return 1;
        }
        if (classes.nbrclass <= 0) return 0;
        // Steps round the ends: with 3 classes, left from 0 gives -1 and then 2, and right from 2
        // gives 3 and then 0. From no selection (-1), right gives class 0 and left gives class 2.
        int32_t g = key == 28 ? classes.selclass - 1 : classes.selclass + 1;
        if (g < 0) g = classes.nbrclass - 1;
        if (g >= classes.nbrclass) g = 0;
        controls.usedcb->checked = classes.isused[size_t(g)];
        SelectClass(g);
        redrawclass();
        return 1;
    }
    if (ID > 0) {
        if (upper == 'A') {
            const uint8_t before = controls.showassigned->checked;
            // The key clicks the box at a point just inside it, so key and mouse share one path.
            // Header height and drawing follow only if the state really changed.
            controls.showassigned->Click(controls.showassigned->x + 1, controls.showassigned->y + 1);
            if (controls.showassigned->checked != before) {
                UpdateHeaderHeight();
                redrawclass();
            }
            return 1;
        }
        if (upper == 'M' && owner) {
            owner->SelectTab(0);
            owner->redrawpending = 1;
            owner->Draw(false);
            hostcb.repaint();
            return 1;
        }
    } else {
        // While a task runs, C and R skip their own branches and reach the message below. If no
        // task runs but the action is unavailable, they fall through and return 0.
        const bool refused = (upper == 'C' || upper == 'R') && cmtaskrunning();
        if (upper == 'C' && !refused && controls.cancompute) {
            // A declined question leaves the header to be redrawn here; a started run has already
            // been drawn by startin.
            if (!askcrossvalidation()) {
                cmresetdevice();
                DrawHeader();
                hostcb.repaint();
            }
            return 1;
        }
        if (upper == 'R' && !refused && controls.cantrain) {
            StartTrainAndTest();
            return 1;
        }
        if (refused) {
            showmsg(-1, "%s", cmsorry);
            return 1;
        }
        if ((upper == 'N' || upper == 'T') && hassel) {
            const uint8_t state = upper == 'N' ? 0 : 1;
            // N acts on a class in state 1 and leaves other states alone, while T acts on any
            // state but 1. A key that would change nothing returns 0.
            if (classes.curstate[size_t(classes.selclass)] == state ||
                (state == 0 && classes.curstate[size_t(classes.selclass)] != 1))
                return 0;
            classes.curstate[size_t(classes.selclass)] = state;
            const int32_t g = classes.selclass;
            // Clearing the selection first makes SelectClass see a change of class and not a
            // repeat of the present one. The index has to be saved before that.
            classes.selclass = -1;
            SelectClass(g);
            UpdateTaskButtons(true);
            redrawclass();
            return 1;
        }
        if (upper == 'U' && hassel) {
            // The flag in classes is the master copy. The check box is set from it, and
            // SetGroupUsed gets the same new value.
            classes.isused[size_t(classes.selclass)] = classes.isused[size_t(classes.selclass)] ? 0 : 1;
            controls.usedcb->checked = classes.isused[size_t(classes.selclass)];
            UpdateTaskButtons(true);
            SetGroupUsed(classes.selclass, 2, classes.isused[size_t(classes.selclass)]);
            const int32_t g = classes.selclass;
            classes.selclass = -1;
            SelectClass(g);
            redrawclass();
            return 1;
        }
    }
    // Letters that have a meaning on either kind of page are kept from the table even when they
    // did nothing here, such as M on the master page.
    if (upper == 'A' || upper == 'C' || upper == 'M' || upper == 'N' || upper == 'R' || upper == 'T' || upper == 'U')
        return 0;
    // 3. The table shown.
    KvTable* t = ShownTable();
    if (!t || t->KeyDown(key, modifiers, x, y) == 0) return 0;
    // The page keys need their rows redrawn. In the experiment table they also move the selected
    // sample, whereas in the other tables they leave the current row's selection untouched.
    const bool page = key == 11 || key == 12;
    if (t == exptable.get()) {
        if (page) t->DrawRows();
        const int32_t row = t->GetSelectedRow();
        if (row >= 0) SelectSample(row, true);
        hostcb.repaint();
    } else if (page) {
        t->DrawRows();
        hostcb.repaint();
    } else if (t->GetSelectedRow() != -1) {
        SelectRow(t->GetSelectedRow(), true);
        hostcb.repaint();
    }
    return 1;
}

// ---- hints -------------------------------------------------------------------

const char* Display3::HeaderHint(int32_t x, int32_t y) {
    if (505 <= x && x <= 525 && 27 <= y && y <= 46) return "N/A (missing value) heat map color";
    if (180 < x && x < 480 && 27 < y && y < 46) return "Heat map contrast\n(mouse wheel to adjust)";
    // SetViewMode shows different sliders in different modes, so a hidden one must not offer its
    // hint.
    if (controls.yslider->visible && controls.yslider->HitTest(x, y))
        return "Change the y size of the heat map\nMouse wheel on control to adjust";
    if (controls.xslider->visible && controls.xslider->HitTest(x, y))
        return "Change the x size of the heat map\nmouse wheel on control to adjust";
    if (controls.zoomslider->visible && controls.zoomslider->HitTest(x, y))
        return "Adjust the zoom level\nMouse wheel to adjust";
    // A result tab ends here, before the run buttons, filter boxes and reorder buttons of the
    // master page.
    if (ID > 0) {
        if (64 <= y && y <= 78 && 3 <= x && x <= 126) return "Set this class as coloring scheme";
        if (28 <= y && y <= 42 && 3 <= x && x <= 56) return "Close this tab";
        return nullptr;
    }
    for (KvButton* b : {controls.filterbutton.get(), controls.reorderbutton.get(), controls.crossvalbutton.get(),
                        controls.traintestbutton.get()})
        if (const char* h = b->HintAt(x, y)) {
            // While grey, the hint says what the button waits for.
            if (b == controls.traintestbutton.get() && !controls.cantrain) {
                // Static, because the caller receives a pointer into the string. The pointer holds
                // until the next grey hint rebuilds the text.
                static std::string grey;
                grey = std::string(h) + "\n" + traintestrule;
                return grey.c_str();
            }
            return h;
        }
    if (dispmode == 1 && !reordermode) {
        if (const char* h = controls.uselogcb->HintAt(x, y)) return h;
        if (const char* h = controls.rejectnacb->HintAt(x, y)) return h;
        // These are the boxes painted by DrawFilterView: same x, same distance above vframepos1,
        // 65 wide and 18 high. A change in one table needs the same change in the other.
        static const struct {
            int32_t x, dy;
            const char* hint;
        } boxes[] = {{210, 41, "Maximum value of intensity\nClick to change"},
                     {210, 21, "Minimum value of intensity\nClick to change"},
                     {460, 41, "Minimum fold change required\nto consider gene\nClick to change"},
                     {460, 21, "Minimum absolute variation required\nto consider gene\nClick to change"}};
        for (const auto& b : boxes)
            if (b.x < x && x < b.x + 65 && layout.vframepos1 - b.dy < y && y < layout.vframepos1 - b.dy + 18)
                return b.hint;
    }
    if (reordermode && layout.vframepos1 - 18 < y && y < layout.vframepos1 - 2) {
        if (10 < x && x < 100) return "Apply current reordering scheme";
        if (120 < x && x < 210) return "Reinit current reordering";
    }
    return nullptr;
}

// The check boxes are asked before the test for rows 91 to 105, since they do their own hit test.
// Below that, result tabs have view switches where the master page has class buttons.
const char* Display3::ClassBarHint(int32_t x, int32_t y) {
    if (!(67 < y && y <= layout.vframepos0)) return nullptr;
    if (ID > 0) {
        if (dispmode == 0 || dispmode == 1) {
            if (const char* h = controls.showassigned->HintAt(x, y)) return h;
            if (const char* h = controls.showunusedcb->HintAt(x, y)) return h;
        }
        if (!(91 <= y && y <= 105)) return nullptr;
        if (6 <= x && x < 50) return "Select Heat View";
        if (56 <= x && x < 100) return "Select Curves View";
        if (106 <= x && x < 150) return "Select 3D View";
        if (156 <= x && x <= 199) return "Select Info View";
        return nullptr;
    }
    if (const char* h = controls.usedcb->HintAt(x, y)) return h;
    if (!(91 <= y && y <= 105)) return nullptr;
    if (60 <= x && x < 75) return "Set Class to normal state";
    if (80 <= x && x < 95) return "Set Class to test state";
    if (126 <= x && x <= 199) return "Remove Class Link";
    if (286 <= x && x < 360) return "Split class in two classes";
    if (206 <= x && x < 280) return "Join this class with\nall its links";
    return nullptr;
}

const char* Display3::SplitterButtonHint(int32_t x, int32_t y) {
    if (!(layout.vframepos0 + 5 <= y && y <= layout.vframepos1 + 16)) return nullptr;
    if (!(layout.vframepos1 < y && y < layout.vframepos1 + 16)) return nullptr;
    // The buttons meet at x = 16, which counts for the left one.
    if (1 < x && x <= 16) return "Maximize heat map\n(Ctrl-Down)";
    if (16 < x && x < 32) return "Maximize table\n(Ctrl-Up)";
    return nullptr;
}

// The first area that matches wins. In the information view the class bar and splitter hints are
// left out, and the table's header hint is the last resort.
const char* Display3::MouseHint(int32_t x, int32_t y) {
    if (y > footer->Top()) return footer->MouseHint(x, y);
    if (layout.width - 13 < x && x < layout.width + 1 && layout.vframepos1 + 3 < y && y < layout.vframepos1 + 19)
        return "Drag to resize frames";
    const char* h = HeaderHint(x, y);
    if (!h && dispmode != 4) h = ClassBarHint(x, y);
    if (!h && dispmode != 4) h = SplitterButtonHint(x, y);
    if (h) return h;
    if (layout.vframepos1 + 23 < y && y < layout.vframepos1 + 39) {
        if (ID > 0 || !reordermode) {
            if (78 <= x && x <= 146) return "Show experiments table";
            if (3 <= x && x <= 71) return ID > 0 ? "Show markers table" : "Show genes table";
        } else {
            if (3 <= x && x <= 81) return "Move selected experiment up";
            if (103 <= x && x <= 181) return "Move selected experiment down";
        }
    }
    // Static for the same reason as the grey hint: the caller gets a pointer to it. An empty
    // string from HeaderHint means no hint, and the next call overwrites the text.
    static char tablehint[KvTable::titlesize + 16];
    KvTable* t = ShownTable();
    if (t) {
        t->HeaderHint(x, y, tablehint);
        if (tablehint[0]) return tablehint;
    }
    return nullptr;
}

// ---- wheel -------------------------------------------------------------------

bool Display3::HeaderMouseWheel(int32_t x, int32_t y, int32_t delta) {
    if (!(24 < y && y < 84)) return false;
    if (controls.xslider->visible && controls.xslider->MouseWheel(x, y, delta)) {
        TakeCellWidth();
        DrawClassBar();
        DrawViewArea(0);
    } else if (controls.yslider->visible && controls.yslider->MouseWheel(x, y, delta)) {
        layout.heatsizey = int32_t(controls.yslider->value);
        cmresetdevice();
        UpdateVerticalExtent();
        DrawHeader();
        if (dispmode != 1) DrawViewArea(0);
    } else if (controls.zoomslider->visible && controls.zoomslider->MouseWheel(x, y, delta)) {
        cmresetdevice();
        view3d.dscreen = controls.zoomslider->value;
        view3d.render->focal = view3d.dscreen;
        controls.zoomslider->Draw();
        DrawViewArea(0);
    } else if (170 < x && x < 480 && 27 < y && y < 46 && instance) {
        float c = instance->contrast;
        // A step is a tenth of the present value, so up and down do not cancel: 8 goes to 8.8 and
        // then to 7.92. The negated test holds the value at 0.3 or more and also catches a NaN.
        c = delta > 0 ? c + c / 10.0f : c - c / 10.0f;
        if (!(c > 0.3f)) c = 0.3f;
        instance->contrast = c;
        // The header must be drawn before the view, because drawing it sets the shared colour
        // scale from the contrast that the heat map then reads.
        DrawHeader();
        DrawViewArea(0);
    }
    return false;
}

bool Display3::ViewAreaMouseWheel(int32_t, int32_t y, int32_t delta) {
    if (!(84 < y && y < layout.vframepos1)) return false;
    if (ID > 0 && dispmode == 3) {
        // A step changes the distance by 60 within 120 to 3600: from 150, one step up gives 90,
        // which is raised to 120. The renderer and the slider both take the clamped value, which
        // keeps them in agreement.
        view3d.dscreen -= 60.0f * float(delta);
        if (view3d.dscreen <= 120.0f) view3d.dscreen = 120.0f;
        if (view3d.dscreen >= 3600.0f) view3d.dscreen = 3600.0f;
        view3d.render->focal = view3d.dscreen;
        controls.zoomslider->value = view3d.dscreen;
        DrawViewArea(0);
        return true;
    }
    // The filter view has no vertical scroll, so the step is taken without effect.
    if (dispmode == 1) return true;
    // One wheel step moves the offset by 150, and a positive delta moves towards the top.
    vscroll->SetOffset(vscroll->Offset() - 3 * delta * 50);
    DrawViewArea(0);
    return true;
}

bool Display3::MouseWheel(int32_t x, int32_t y, int32_t delta) {
    bool handled = HeaderMouseWheel(x, y, delta);
    if (dispmode <= 3) {
        handled = ViewAreaMouseWheel(x, y, delta);
    } else if (dispmode == 4 && paramtable && paramtable->HitTest(x, y)) {
        // The information view's table scrolls under the pointer.
        paramtable->MouseWheel(delta);
        hostcb.repaint();
        handled = true;
    }
    KvTable* t = ShownTable();
    if (t && t->HitTest(x, y)) {
        t->MouseWheel(delta);
        hostcb.repaint();
        handled = true;
    }
    if (handled) hostcb.repaint();
    return handled;
}
