// Drags of a class-marker page (display3.h): each drag is classified once
// at its start (`MouseOk4Drag` stores `dragkind`); the moves and the drop
// act by that kind alone.  During a drag the heat map is painted fast; the
// drop paints it in full.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/cm_tables.h"
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/display3_paint.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/classmarkerview/marker_tables.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/render3d.h"
#include "engine/graphics/scroll_bar.h"

namespace {



// Half a degree in radians (pi/360), so a drag of 180 pixels turns the 3D view by 90 degrees.
constexpr float kv_radperpixel = 0.008726646259971648f;

// The names of the samples either side of a separator, one character every
// 10 pixels down from vframepos0 + 20.
void verticalname(const Display3& p, int32_t x, const std::string& name) {
    // The second byte stays 0 as the terminator, so each character is drawn as its own
    // one-character string.
    char c[2] = {0, 0};
    int32_t y = p.layout.vframepos0 + 20;
    for (char ch : name) {
        // Cuts a long name short so that no character reaches the last 16 pixels above vframepos1.
        // With vframepos0 = 200 and vframepos1 = 260 the limit is 244: characters go at y = 220
        // and 230, and the one at 240 would need 250, so the loop stops.
        if (y + 10 > p.layout.vframepos1 - 16) break;
        c[0] = ch;
        grouttext(x, y, c);
        y += 10;
    }
}

void shade(int32_t l, int32_t t, int32_t r, int32_t b) {
    // An empty or reversed range draws nothing. This covers a kept range that already touches the
    // edge of the area.
    if (r <= l) return;
    grsetcolor(0);
    grsetfill(grfillhalf, 0);
    grrectangle(l, t, r, b);
    // Fill style is shared drawing state, so it goes back to solid for whatever is drawn next.
    grsetfill(grfillsolid, 0);
}

// The separator feedback at boundary sample s (x X) with the handle at
// [hl, hr) and the dot at dotx; shaded outside [keepl, keepr).
void separatorfeedback(Display3& p, int32_t s, int32_t X, int32_t hl, int32_t hr, int32_t dotx, int32_t keepl,
                       int32_t keepr, int32_t linefrom) {
    grsetcolor(0x0000FF);
    grsetfill(grfillhalf, 0x0000FF);
    grrectangle(hl, 111, hr, p.layout.vframepos0 + 2);
    grsetcolor(0x00007F);
    grsetfill(grfillsolid, 0x00007F);
    grcircle(dotx, (p.layout.vframepos0 + 113) / 2, 1);
    shade(0, p.layout.vframepos0 + 5, keepl, p.layout.vframepos1);
    shade(keepr, p.layout.vframepos0 + 5, p.layout.width - 16, p.layout.vframepos1);
    grsetcolor(0x0000FF);
    grline(X, 108, X, p.layout.vframepos1);
    grline(linefrom, 108, X, 108);
    grsetcolor(0);
    const int32_t m = p.samplecount();
    // Boundary s lies between samples s - 1 and s. At either end of the table one of the two
    // doesn't exist, so each index is checked by itself.
    if (s - 1 >= 0 && s - 1 < m) verticalname(p, X - 16, p.tabattribname[size_t(s - 1)]);
    if (s >= 0 && s < m) verticalname(p, X + 5, p.tabattribname[size_t(s)]);
}

// The sample whose column holds x (the sample count when none).
int32_t sampleat(const Display3& p, int32_t x) {
    const int32_t m = p.samplecount();
    for (int32_t s = 0; s < m; ++s)
        if (p.layout.samplex[size_t(s)] <= float(x) && float(x) <= p.layout.samplex[size_t(s + 1)]) return s;
    // Columns include both their edges, so an x exactly on a shared edge belongs to the left
    // column. The count m is not a valid sample index; the separator drags test the result against
    // the class boundaries before they use it.
    return m;
}

int64_t ticks60() {
    using namespace std::chrono;
    // Sixtieths of a second from a clock that never runs backwards. Multiplying before dividing
    // keeps the precision: 500 ms gives 30. The result is truncated, so the difference of two
    // readings can be 0 for a very short frame.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() * 60 / 1000;
}

}  // namespace

// Picks the table by tablemode and, for modes 0 and 2, by ID. The result may be null, so callers
// test it before use.
KvTable* Display3::ShownTable() const {
    if (tablemode == 0) return ID > 0 ? static_cast<KvTable*>(marktable.get()) : genetable.get();
    if (tablemode == 1) return exptable.get();
    return ID == 0 ? reordertable.get() : nullptr;
}

// Tests the regions in a fixed order and the first match wins. Returns true when a drag begins,
// with dragkind telling MouseDrag and MouseDrop what to do. Some regions answer false at once on a
// miss, so that a press there can't fall through to the scroll bars or the table below.
bool Display3::MouseOk4Drag(int32_t x, int32_t y) {
    view3d.framecount = 0;
    // 2. The 3D view.
    if (dispmode == 3 && 148 < y && y < layout.vframepos1) {
        const uint32_t mods = getmodifierkeys();
        // The modifier keys are read only here, so pressing or releasing one during the drag
        // doesn't change its mode: 0 turns, 1 moves the centre, 2 changes the perspective. Other
        // combinations, such as both keys together, turn the view.
        view3d.dragmode3d = mods == 2 ? 1 : mods == 4 ? 2 : 0;
        // Moves are computed from these press values plus the whole offset from the press point,
        // so rounding and snapping don't build up from one move to the next.
        view3d.pressteta1 = view3d.teta1;
        view3d.pressteta2 = view3d.teta2;
        view3d.savedcenterx = view3d.centerx, view3d.savedcentery = view3d.centery;
        view3d.savedperspective = view3d.perspective;
        input.dragkind = 10;
        return true;
    }
    // 3. The splitter and the grip square.
    if ((layout.vframepos1 + 16 <= y && y <= layout.vframepos1 + 21) ||
        (layout.width - 16 < x && x < layout.width && layout.vframepos1 < y && y < layout.vframepos1 + 16)) {
        input.dragstart = 0;
        input.dragkind = 2;
        return true;
    }
    // 4. The header's sliders.
    input.dragkind = 0;
    if (y < 84) {
        if (controls.yslider->visible && controls.yslider->HitTest(x, y)) input.dragkind = 4;
        else if (controls.xslider->visible && controls.xslider->HitTest(x, y)) input.dragkind = 5;
        else if (controls.zoomslider->visible && controls.zoomslider->HitTest(x, y)) input.dragkind = 12;
        if (input.dragkind == 4) controls.yslider->MouseDown(x, y);
        if (input.dragkind == 5) controls.xslider->MouseDown(x, y);
        if (input.dragkind == 12) controls.zoomslider->MouseDown(x, y);
        // The header ends here whether or not a slider was hit; dragkind 0 means no drag.
        return input.dragkind != 0;
    }
    if (dispmode <= 3) {
        // 5.1 The class bar's handles.
        if (84 < y && y < layout.vframepos0 + 5) {
            // Past this test selclass is a valid class, which the indexing of islinked and classx
            // below relies on.
            if (ID > 0 || classes.selclass < 0 || classes.selclass >= classes.nbrclass) return false;
            if (std::abs(x - input.selax) < 4) {
                // 0 means the class is not linked; otherwise it is the link line counted from 1,
                // hence draglink = k - 1. Both tests use the same band for a line counted from 0,
                // 110 + 6 * line < y < 118 + 6 * line. An unlinked class has its handle on the
                // next free line: with two lines in use, at y 123 to 129.
                const int32_t k = classes.islinked[size_t(classes.selclass)];
                if (!k && 110 + 6 * classes.noflinklines < y && y < 118 + 6 * classes.noflinklines) {
                    input.draglink = classes.noflinklines;
                    input.dragkind = 7;
                    return true;
                }
                if (k && 104 + 6 * k < y && y < 112 + 6 * k) {
                    input.draglink = k - 1;
                    input.dragkind = 7;
                    return true;
                }
            }
            if (!reordermode && 111 < y && y < layout.vframepos0 + 2) {
                const int32_t l = int32_t(layout.classx[size_t(classes.selclass)]),
                              r = int32_t(layout.classx[size_t(classes.selclass + 1)]);
                // The handles lie just outside the class: for l = 100 and r = 150 they take x 94
                // to 100 and 151 to 157. The first class has no left handle and the last no right
                // one, since no neighbour is there to share the boundary.
                if (classes.selclass > 0 && l - 7 < x && x < l + 1) input.dragkind = 8;
                else if (classes.selclass + 1 < classes.nbrclass && r < x && x < r + 8) input.dragkind = 9;
                if (input.dragkind) {
                    // -1 marks that no move has happened yet, so a press and release without a
                    // move leaves the boundary alone.
                    input.sepdropsample = -1;
                    return true;
                }
            }
            return false;
        }
        // 5.2 A group of the reorder band.
        if (ID == 0 && reordermode && layout.vframepos0 + 5 < y && y < layout.vframepos1) {
            input.draggroup = -1;
            int32_t g = -1;
            bool upper = false;
            if (!GroupBandAt(x, y, &g, &upper)) return false;
            input.draggroup = g;
            // While this stays -1 the drop leaves the group order as it is.
            input.dropgroup = -1;
            input.dragkind = 11;
            return true;
        }
        // 5.3, 5.4 The scroll bars' thumbs.
        if (dispmode != 1 && vscroll->MouseDown(x, y)) {
            input.dragkind = 1;
            return true;
        }
        if (hscroll->MouseDown(x, y)) {
            input.dragkind = 3;
            return true;
        }
    } else if (dispmode == 4 && paramtable->MouseOk4Drag(x, y)) {
        input.dragkind = 13;
        return true;
    } else if (hscroll->MouseDown(x, y)) {
        // Also reached in mode 4, when the parameter table doesn't take the press.
        input.dragkind = 3;
        return true;
    }
    // 7. The table shown.
    if (KvTable* t = ShownTable(); t && t->MouseOk4Drag(x, y)) {
        input.dragkind = 6;
        return true;
    }
    return false;
}

// Applies one move, where x0, y0 is the press point. Cases that break share the repaint at the
// end; those that return have already repainted, or do so only when the table reports a change.
void Display3::MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y) {
    switch (input.dragkind) {
        case 1:
            vscroll->MouseDrag(x, y);
            DrawViewArea(1);
            break;
        case 2:
            // Puts the splitter's top edge, vframepos1 + 16, at the pointer. The clamp must come
            // before LayoutControls, so that the controls are placed by the allowed position and
            // not the raw one.
            layout.vframepos1 = y - input.dragstart - 16;
            layout.maxminstate = 0;
            layout.clampsplitter();
            LayoutControls();
            cmresetdevice();
            if (dispmode == 3 || dispmode == 4) DrawClassBar();
            DrawViewArea(1);
            DrawSplitter();
            DrawTableTabs();
            break;
        case 3:
            hscroll->MouseDrag(x, y);
            LayoutRows();
            DrawClassBar();
            DrawViewArea(1);
            break;
        case 4:
            controls.yslider->MouseDrag(x0, y0, x, y);
            layout.heatsizey = int32_t(controls.yslider->value);
            cmresetdevice();
            UpdateHorizontalExtent();
            UpdateVerticalExtent();
            DrawHeader();
            // Mode 1 skips the view area while the slider moves; the drop paints it.
            if (dispmode != 1) DrawViewArea(1);
            break;
        case 5:
            controls.xslider->MouseDrag(x0, y0, x, y);
            TakeCellWidth();
            DrawViewArea(1);
            DrawClassBar();
            break;
        case 6:
            if (KvTable* t = ShownTable(); t && t->MouseDrag(x0, y0, x, y)) hostcb.repaint();
            return;
        case 7:
            DrawClassBar(x, y);
            break;
        case 8:
        case 9: {
            // The separator feedback is painted over the bar and the map, so both are redrawn
            // first to wipe that of the previous move.
            DrawClassBar();
            DrawViewArea(1);
            // Above the bar or below the splitter, x is replaced by 0. Where that gives no valid
            // new boundary, the separator falls back to its present place, which lets the user
            // call the drag off.
            const int32_t at = y < 84 || y > layout.vframepos1 ? 0 : x;
            if (input.dragkind == 8) DragLeftSeparator(at);
            else DragRightSeparator(at);
            break;
        }
        case 10: {
            const int64_t start = ticks60();
            const float dx = float(x - x0), dy = float(y - y0);
            uint32_t colour = 0;
            char status[200];
            char rate[48] = "";
            // The rate needs all ten slots filled. Ten frames that took sum sixtieths of a second
            // give 600 / sum: a sum of 20 shows 30.00. A sum of 0 is taken as 1 to avoid dividing
            // by zero.
            if (view3d.framecount >= 10) {
                int32_t sum = 0;
                for (int32_t t : view3d.frametimes) sum += t;
                std::snprintf(rate, sizeof rate, " (%.2f frames per second)", 600.0 / double(sum ? sum : 1));
            }
            if (view3d.dragmode3d == 0) {
                view3d.teta2 = view3d.pressteta2 + dx * kv_radperpixel;
                view3d.teta1 = view3d.pressteta1 + dy * kv_radperpixel;
                SetupRender();
                std::snprintf(status, sizeof status, "Drag with Shift: move center, Alt: perspective.%s", rate);
            } else if (view3d.dragmode3d == 1) {
                view3d.centerx = dx + view3d.savedcenterx;
                view3d.centery = dy + view3d.savedcentery;
                // Snaps each axis to 0 within 10 pixels, so the exact centre is easy to find
                // again; the text colour changes once both are 0.
                if (std::fabs(view3d.centerx) < 10.0f) view3d.centerx = 0.0f;
                if (std::fabs(view3d.centery) < 10.0f) view3d.centery = 0.0f;
                colour = view3d.centerx != 0.0f || view3d.centery != 0.0f ? 0x00007F : 0x007F00;
                std::snprintf(status, sizeof status,
                              "Drag with Shift: move center, Alt: perspective. Center x=%.0f y=%.0f%s",
                              double(view3d.centerx), double(view3d.centery), rate);
            } else {
                // 100 pixels change the perspective by 1, within 0 to 1.7, and values near 1 snap
                // to it. From 1.0, a drag of 3 pixels down gives 1.03 and so 1.0; one of 80 gives
                // 1.8 and so 1.7.
                view3d.perspective = dy * 0.01f + view3d.savedperspective;
                if (view3d.perspective < 0.0f) view3d.perspective = 0.0f;
                if (view3d.perspective > 1.7f) view3d.perspective = 1.7f;
                if (std::fabs(view3d.perspective - 1.0f) < 0.05f) view3d.perspective = 1.0f;
                colour = view3d.perspective != 1.0f ? 0x00007F : 0x007F00;
                std::snprintf(status, sizeof status,
                              "Drag with Shift: move center, Alt: perspective.  Perspective %.3f%s",
                              double(view3d.perspective), rate);
            }
            DrawViewArea(1);
            grsetcolor(colour);
            grouttext(10, layout.vframepos1 - 18, status);
            hostcb.repaint();
            // Stored after the repaint, so the time covers the whole frame. The slot framecount %
            // 10 overwrites the oldest entry, and since each press resets the count, the rate
            // shows from the eleventh move on.
            view3d.frametimes[size_t(view3d.framecount % 10)] = int32_t(ticks60() - start);
            ++view3d.framecount;
            return;
        }
        case 11: DrawReorderBand(true, x, y); break;
        case 13:
            if (paramtable->MouseDrag(x0, y0, x, y)) hostcb.repaint();
            return;
        case 12:
            controls.zoomslider->MouseDrag(x0, y0, x, y);
            controls.zoomslider->Draw();
            view3d.dscreen = controls.zoomslider->value;
            SetupRender();
            DrawViewArea(1);
            break;
        default: return;
    }
    hostcb.repaint();
}

// Finishes the drag by its kind, then clears dragkind and repaints in every case.
void Display3::MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y) {
    switch (input.dragkind) {
        case 1:
            vscroll->MouseUp();
            DrawViewArea(0);
            break;
        case 2: DrawViewArea(0); break;
        case 3:
            hscroll->MouseUp();
            LayoutRows();
            DrawClassBar();
            DrawViewArea(0);
            break;
        case 4:
            controls.yslider->MouseUp();
            layout.heatsizey = int32_t(controls.yslider->value);
            cmresetdevice();
            UpdateHorizontalExtent();
            UpdateVerticalExtent();
            DrawHeader();
            DrawViewArea(0);
            break;
        case 5:
            controls.xslider->MouseUp();
            TakeCellWidth();
            DrawViewArea(0);
            DrawClassBar();
            break;
        case 6:
            if (KvTable* t = ShownTable()) t->MouseDrop(x0, y0, x, y);
            break;
        case 7:
            if (input.droptarget >= 0 && input.droptarget < classes.nbrclass && classes.selclass >= 0 &&
                classes.selclass < classes.nbrclass) {
                // A running task blocks the change: the user gets a message and the links stay as
                // they are.
                if (cmtaskrunning()) {
                    showmsg(-1, "%s", cmsorry);
                } else if (!classes.link(classes.selclass, input.droptarget)) {
                    UpdateTaskButtons(true);
                } else {
                    UpdateHeaderHeight();
                    UpdateTaskButtons(true);
                    DrawViewArea(0);
                    DrawSplitter();
                    DrawTableTabs();
                }
            }
            // Runs after a refused link too. Clearing droptarget keeps the next link drag from
            // reusing this target, and the full Draw removes the drag's feedback.
            PruneClassLinks();
            input.droptarget = -1;
            cmresetdevice();
            Draw(0);
            break;
        case 8:
        case 9:
            if (input.sepdropsample != -1 && classes.selclass >= 0 && classes.selclass < classes.nbrclass) {
                // A class's left boundary has the class's own index, its right one the index of
                // the next class: for class 2 these are 2 and 3.
                const size_t at = size_t(input.dragkind == 8 ? classes.selclass : classes.selclass + 1);
                if (cmtaskrunning()) {
                    showmsg(-1, "%s", cmsorry);
                } else if (classes.moveboundary(int32_t(at), input.sepdropsample)) {
                    LayoutRows();
                    syncclasslist();
                    UpdateTaskButtons(false);
                }
            }
            // Needed even when nothing moved, since the separator feedback is still on the screen.
            cmresetdevice();
            DrawHeader();
            DrawViewArea(0);
            DrawClassBar();
            if (tablemode == 2 && classes.selclass >= 0 && classes.selclass < classes.nbrclass) {
                input.resizelist(groupsize(classes.selclass));
            }
            if (tablemode == 1 || tablemode == 2) DrawTableTabs();
            break;
        case 10:
            DrawViewArea(1);
            DrawViewArea(0);
            break;
        case 11:
            if (input.dropgroup != -1) {
                int32_t i = 0;
                for (int32_t k = 0; k < classes.nbrclass; ++k)
                    if (grouporder[size_t(k)] == classes.selclass) i = k;
                // dropgroup is a gap: the class goes before the entry now at that position. Moving
                // left shifts the entries between to the right: in 0 1 2 3, class 3 dropped at 1
                // gives 0 3 1 2.
                if (input.dropgroup < i) {
                    for (int32_t k = i; k > input.dropgroup; --k) grouporder[size_t(k)] = grouporder[size_t(k - 1)];
                    grouporder[size_t(input.dropgroup)] = classes.selclass;
                } else if (i + 1 < input.dropgroup) {
                    // Moving right shifts the entries between to the left, and the class lands at
                    // dropgroup - 1 because its old place closes up: class 0 dropped at 3 turns 0
                    // 1 2 3 into 1 2 0 3. Gaps i and i + 1 are the class's own place and change
                    // nothing.
                    for (int32_t k = i; k < input.dropgroup - 1; ++k)
                        grouporder[size_t(k)] = grouporder[size_t(k + 1)];
                    grouporder[size_t(input.dropgroup - 1)] = classes.selclass;
                }
                UpdateOrderFlags();
            }
            DrawReorderBand(false, -1, -1);
            break;
        case 13: paramtable->MouseDrop(x0, y0, x, y); break;
        case 12:
            controls.zoomslider->MouseUp();
            controls.zoomslider->Draw();
            view3d.dscreen = controls.zoomslider->value;
            SetupRender();
            DrawViewArea(0);
            break;
        default: break;
    }
    // With the kind cleared, a further MouseDrag does nothing until a new press is accepted.
    input.dragkind = 0;
    hostcb.repaint();
}

bool Display3::DragLeftSeparator(int32_t x) {
    // The sample under the pointer becomes the class's first one if it lies strictly between the
    // previous class's start and this class's end, so both keep at least one sample. With begclass
    // 0, 4, 9 and class 1 selected, 1 to 8 are allowed.
    int32_t s = sampleat(*this, x);
    int32_t X;
    if (classes.selclass > 0 && classes.begclass[size_t(classes.selclass - 1)] < s &&
        s < classes.begclass[size_t(classes.selclass + 1)]) {
        X = int32_t(layout.samplex[size_t(s)]);
    } else {
        s = classes.begclass[size_t(classes.selclass)];
        X = int32_t(layout.classx[size_t(classes.selclass)]);
    }
    const int32_t groupend = int32_t(layout.classx[size_t(classes.selclass + 1)]);
    separatorfeedback(*this, s, X, X - 7, X + 1, X - 3, X, groupend, int32_t(layout.classx[size_t(classes.selclass)]));
    // After a fallback this is the present start, so the drop asks for the boundary where it
    // already is.
    input.sepdropsample = s;
    return true;
}

bool Display3::DragRightSeparator(int32_t x) {
    int32_t s = sampleat(*this, x);
    // The count is tested first, because begclass at selclass + 2 is only read when a class
    // follows. The strict bounds leave at least one sample to the selected class and to the next.
    const bool valid = classes.selclass + 2 <= classes.nbrclass && classes.begclass[size_t(classes.selclass)] < s &&
                       s < classes.begclass[size_t(classes.selclass + 2)];
    if (!valid) s = classes.begclass[size_t(classes.selclass + 1)];
    const int32_t X = int32_t(layout.samplex[size_t(s)]);
    const int32_t groupstart = int32_t(layout.classx[size_t(classes.selclass)]);
    separatorfeedback(*this, s, X, X, X + 8, X + 4, groupstart, X,
                      int32_t(layout.samplex[size_t(classes.begclass[size_t(classes.selclass + 1)])]));
    input.sepdropsample = s;
    return true;
}
