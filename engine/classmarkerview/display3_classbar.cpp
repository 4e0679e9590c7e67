// Presses in the class bar of a class-marker page: separator handles, the
// view tabs and boxes of a result tab, the group controls of the master
// pane, the class name box and the group cells; the used flag of a group
// and the class arrows drawn over a class's groups (display3.h).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/display3_paint.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/classmarkerview/marker_tables.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {




// A typed class name: tab, CR and LF would break the project's lines.
void cleanname(char* text) {
    // The text is changed in place, one character for one, so its length stays the same and the
    // buffer needs no spare room.
    for (char* c = text; *c; ++c)
        if (*c == '\t' || *c == '\r' || *c == '\n') *c = ' ';
}

}  // namespace

// Only kind 2 with a valid group index changes a flag, and a non-zero flag is stored as 1. Other
// kinds or indexes leave the groups alone but still redraw the view area. The task buttons are not
// updated here; the used box does that afterwards through groupchanged.
void Display3::SetGroupUsed(int32_t group, int32_t kind, uint8_t flag) {
    if (kind == 2 && group >= 0 && group < classes.nbrclass) classes.isused[size_t(group)] = flag ? 1 : 0;
    DrawViewArea(0);
}

// Draws a double-headed arrow across each group that GroupsOfClass finds for class n. That call
// refills c2class, so a list gathered earlier is lost. For a group from x 100 to 160 the bar runs
// from 107 to 154 between a left tip at 101 and a right tip at 160.
void Display3::DrawClassArrows(int32_t n, int32_t y, uint32_t colour) {
    const int32_t count = GroupsOfClass(n);
    grsetcolor(colour);
    grsetfill(grfillsolid, colour);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t g = c2class[size_t(i)];
        const int32_t x0 = int32_t(layout.classx[size_t(g)]), x1 = int32_t(layout.classx[size_t(g + 1)]);
        // A group of 13 pixels or less gets no bar, since its ends would meet or cross; the two
        // heads are still drawn.
        if (x0 + 7 < x1 - 6) grrectangle(x0 + 7, y - 2, x1 - 6, y + 1);
        // The polygon points are 16-bit, while a column edge can lie far outside the window.
        // Clamping keeps such an edge from wrapping round to the other side.
        const auto p16 = [](int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); };
        const int16_t rx[3] = {p16(x1), p16(x1 - 6), p16(x1 - 6)}, ry[3] = {p16(y), p16(y - 6), p16(y + 6)};
        const int16_t lx[3] = {p16(x0 + 1), p16(x0 + 8), p16(x0 + 8)}, ly[3] = {p16(y), p16(y - 7), p16(y + 7)};
        grpolygon(rx, ry, 3);
        grpolygon(lx, ly, 3);
    }
}

// The tests run in a fixed order and the first match ends the press. The return value is a hint
// text for the separator handles and nullptr otherwise.
const char* Display3::ClassBarMouseDown(int32_t x, int32_t y) {
    if (y < 68 || y > layout.vframepos0 + 5) return nullptr;
    const bool hassel = classes.selclass >= 0 && classes.selclass < classes.nbrclass;
    const int32_t x0 = hassel ? int32_t(layout.classx[size_t(classes.selclass)]) : 0;
    const int32_t w = hassel ? int32_t(layout.classx[size_t(classes.selclass + 1)]) - x0 : 0;
    // 1. Separator handles.
    if (ID == 0 && hassel && !reordermode && 111 < y && y < layout.vframepos0 + 2) {
        // With the selected group between 200 and 300, the left handle covers x 194 to 200 and the
        // right one 301 to 307. Most of that lies inside the neighbouring groups, so this test
        // must precede the group cells, or the press would select the neighbour. The first group
        // has no left handle and the last no right one.
        if (classes.selclass > 0 && x0 - 7 < x && x < x0 + 1) return "Drag to move class separator";
        if (classes.selclass + 1 < classes.nbrclass && x0 + w < x && x < x0 + w + 8)
            return "Drag to move class separator";
    }
    // 2. The 3D view's header takes its own presses.
    if (ID > 0 && dispmode == 3) {
        View3DHeaderMouseDown(x, y);
        return nullptr;
    }
    const auto redraw = [this] {
        cmresetdevice();
        DrawClassBar();
        DrawViewArea(0);
        hostcb.repaint();
    };
    bool handled = false;
    if (ID > 0) {
        // 3. View tabs, then the two boxes.
        static const char* const tabs[] = {" Heat", "Curves", "   3D", "  Info"};
        // Runs parallel to tabs: the fourth tab, for example, sets mode 4. Mode 2 has no tab.
        static const uint8_t modes[] = {0, 1, 3, 4};
        for (int32_t i = 0; i < 4 && !handled; ++i) {
            // Until a result has been handed over, the first tab is the only one that answers.
            if (i > 0 && !iscomputed) break;
            if (grbuttonpress(50 * (i + 1), 95, 45, x, y, tabs[i], 16, 0)) {
                SetViewMode(modes[i], false);
                cmresetdevice();
                Draw(0);
                hostcb.repaint();
                return nullptr;
            }
        }
        // In mode 4 the bar answers to its tabs alone; boxes, name box and group cells are
        // skipped.
        if (dispmode == 4) return nullptr;
        if (iscomputed && controls.showassigned->Click(x, y)) {
            UpdateHeaderHeight();
            redraw();
            return nullptr;
        }
        if (iscomputed && controls.showunusedcb->Click(x, y)) {
            UpdateHorizontalExtent();
            LayoutRows();
            redraw();
            return nullptr;
        }
    } else if (hassel) {
        // 4. The master pane's group controls.
        const bool linked = classes.islinked[size_t(classes.selclass)] != 0;
        // The button states are refreshed before the bar is drawn. The lambda returns nullptr so
        // that callers can end the press with its result.
        const auto groupchanged = [this] {
            UpdateTaskButtons(true);
            cmresetdevice();
            DrawClassBar();
            DrawViewArea(0);
            if (tablemode == 1) exptable->Draw();
            hostcb.repaint();
            return nullptr;
        };
        if (controls.usedcb->Click(x, y)) {
            SetGroupUsed(classes.selclass, 2, controls.usedcb->checked);
            const int32_t g = classes.selclass;
            // Clearing the selection first makes selecting the same group again a real change of
            // selection.
            classes.selclass = -1;
            SelectClass(g);
            return groupchanged();
        }
        int32_t state = -1;
        if (grbuttonpress(75, 95, 16, x, y, "N", 16, 0)) state = 0;
        else if (grbuttonpress(95, 95, 16, x, y, "T", 16, 0)) state = 1;
        if (state >= 0) {
            classes.curstate[size_t(classes.selclass)] = uint8_t(state);
            return groupchanged();
        }
        const bool split = groupsize(classes.selclass) > 1;
        // These ranges repeat the rectangles of the three buttons below, 75 wide with right edges
        // at 200, 280 and 360. The running task has to be checked before grbuttonpress handles the
        // press, so the two sets must be changed together.
        const bool onlink = 91 <= y && y <= 105 && ((125 < x && x <= 200) || (205 < x && x <= 280));
        const bool onsplit = 91 <= y && y <= 105 && 285 < x && x <= 360;
        if (((linked && onlink) || (split && onsplit)) && cmtaskrunning()) {
            showmsg(-1, "%s", cmsorry);
            return nullptr;
        }
        if (linked && grbuttonpress(200, 95, 75, x, y, "Remove Link", 16, 0)) {
            classes.islinked[size_t(classes.selclass)] = 0;
            // Updating before the pruning gives the same answer, because a lone carrier of a link
            // counts as one class just like an unlinked group.
            UpdateTaskButtons(true);
            PruneClassLinks();
            cmresetdevice();
            DrawClassBar();
            hostcb.repaint();
            return nullptr;
        }
        if (split && grbuttonpress(360, 95, 75, x, y, "Split Class", 16, 0)) {
            SplitClass(classes.selclass);
            cmresetdevice();
            Draw(0);
            hostcb.repaint();
            return nullptr;
        }
        if (linked && grbuttonpress(280, 95, 75, x, y, "Join Link", 16, 0)) {
            const bool joined = JoinLinkedClasses(classes.selclass);
            cmresetdevice();
            // JoinLinkedClasses leaves the task buttons to its caller, unlike SplitClass. A
            // refused join has changed no group, so redrawing the bar is enough.
            if (joined) {
                UpdateTaskButtons(true);
                Draw(0);
            } else {
                DrawClassBar();
            }
            hostcb.repaint();
            return nullptr;
        }
    }
    // 5. The class name box.
    if (hassel && 89 < y && y < 101 && 475 < x && x < layout.width - 10) {
        char answer[256] = {};
        // The box opens with the current name, cut to 255 characters. Cancelling or entering an
        // empty text keeps the old name.
        std::snprintf(answer, sizeof answer, "%s", classes.classname[size_t(classes.selclass)].c_str());
        if (!hostcb.gettext("Name for class", answer)) return nullptr;
        answer[sizeof answer - 1] = '\0';
        if (!answer[0]) return nullptr;
        cleanname(answer);
        classes.classname[size_t(classes.selclass)] = answer;
        syncclasslist();
        cmresetdevice();
        Draw(0);
        hostcb.repaint();
        return nullptr;
    }
    // 6. Group cells.
    if (109 < y && y < layout.vframepos0 + 5) {
        for (int32_t g = 0; g < classes.nbrclass; ++g) {
            // Both limits are strict, so a press exactly on a separator selects nothing, and
            // neither can a group of zero width be hit.
            if (layout.classx[size_t(g)] < float(x) && float(x) < layout.classx[size_t(g + 1)]) {
                SelectClass(g);
                redraw();
                break;
            }
        }
    }
    return nullptr;
}
