// Presses in the header band and the heat-map area of a class-marker page:
// the typed slider values, the contrast dialog, the run buttons, the
// splitter buttons and the information text of a heat-map cell
// (display3.h).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/app/choose_contrast.h"
#include "engine/app/choose_filter_param.h"
#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/display3_paint.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/graphics/render3d.h"
#include "engine/graphics/scroll_bar.h"
#include "engine/clusterview/view_parts.h"

namespace {


// The cell text; shared by all pages, valid until the next press.  GUI
// thread only.
char celltext[1024];

// Turns a null string into an empty one, because printing null with %s is undefined.
const char* text(const char* t) { return t ? t : ""; }


}  // namespace

// Accepts any finite number that fills the whole string, fractions included: " 2.5 " passes, while
// "12px" and an empty string fail. *value is written on success only.
bool parsewholenumber(const char* s, double* value) {
    while (*s == ' ') ++s;
    if (!*s) return false;
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    if (end == s) return false;
    while (*end == ' ') ++end;
    if (*end || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

namespace {

// The host's prompt for a slider value: false when nothing valid was
// typed (an empty answer says nothing, a bad one "Not a valid value").
bool askvalue(const char* prompt, const char* start, double lo, double hi, double* value) {
    char answer[256];
    // The current value is placed in the buffer as the starting answer, and the host writes the
    // reply over it.
    std::snprintf(answer, sizeof answer, "%s", start);
    if (!hostcb.gettext(prompt, answer)) return false;
    answer[sizeof answer - 1] = '\0';
    if (!answer[0]) return false;
    double v = 0.0;
    // Both limits are allowed values, so 1 and 50 pass for a cell size.
    if (!parsewholenumber(answer, &v) || v < lo || v > hi) {
        showmsg(-1, "Not a valid value");
        return false;
    }
    *value = v;
    return true;
}

}  // namespace

// Returns 1 when a control took the press, even if the prompt was cancelled or the value refused,
// and 0 when the press is free for others.
int32_t Display3::HeaderMouseDown(int32_t x, int32_t y) {
    if (!(0 < y && y < 84)) return 0;
    char start[64];
    double v = 0.0;
    if (controls.xslider->visible && controls.xslider->HitValueBox(x, y)) {
        std::snprintf(start, sizeof start, "%.2f", double(controls.xslider->value));
        if (askvalue("Nbr of pixels per cell :", start, 1.0, 50.0, &v)) {
            controls.xslider->value = float(v);
            TakeCellWidth();
            DrawClassBar();
            DrawViewArea(0);
            hostcb.repaint();
        }
        return 1;
    }
    if (controls.yslider->visible && controls.yslider->HitValueBox(x, y)) {
        std::snprintf(start, sizeof start, "%.2f", double(controls.yslider->value));
        if (askvalue("Nbr of pixels per cell :", start, 1.0, 50.0, &v)) {
            controls.yslider->value = float(v);
            // The cell height is cut to a whole pixel while the slider keeps the fraction: 12.7
            // gives a height of 12. The lower limit of 1 keeps the height above zero, which the
            // row division in ViewAreaMouseDown needs.
            layout.heatsizey = int32_t(v);
            cmresetdevice();
            // Both extents are brought up to date before drawing, since the new cell height
            // changes how much there is to scroll.
            UpdateHorizontalExtent();
            UpdateVerticalExtent();
            DrawHeader();
            DrawViewArea(0);
            hostcb.repaint();
        }
        return 1;
    }
    if (controls.zoomslider->visible && controls.zoomslider->HitValueBox(x, y)) {
        std::snprintf(start, sizeof start, "%d", int(controls.zoomslider->value));
        if (askvalue("Zoom Value :", start, 120.0, 3600.0, &v)) {
            // The slider, dscreen and the renderer's focal length hold the same zoom and must
            // change together.
            controls.zoomslider->value = float(v);
            view3d.dscreen = float(v);
            view3d.render->focal = view3d.dscreen;
            cmresetdevice();
            controls.zoomslider->Draw();
            DrawViewArea(0);
            hostcb.repaint();
        }
        return 1;
    }
    if (180 < x && x < 480 && 28 < y && y < 47 && instance) {
        contrastdisplaystate state;
        // The dialog edits a copy, so closing it without accepting leaves the instance's contrast
        // alone. The page is redrawn in both cases.
        state.contrast = instance->contrast;
        ChooseContrast d("Change contrast value", 300, 150, nullptr, &state);
        if (d.Show() == 1) instance->contrast = state.contrast;
        cmresetdevice();
        Draw(0);
        hostcb.repaint();
        return 1;
    }
    return 0;
}

// Offers the press to each part in turn, and the first that claims it ends the search, so the
// order of the tests matters. Returns the information text for the item hit, or null when there is
// nothing to show. The text lives in celltext and lasts until the next press.
const char* Display3::ViewAreaMouseDown(int32_t x, int32_t y) {
    if (!(layout.vframepos0 + 5 <= y && y <= layout.vframepos1 + 16)) return nullptr;
    // 1. The curves and 3D views take their own presses; the splitter
    // buttons below answer in the curves view too.
    if (ID > 0 && dispmode == 3) {
        // The angles at the moment of the press are kept apart from the current ones before the 3D
        // view handles it.
        view3d.pressteta1 = view3d.teta1;
        view3d.pressteta2 = view3d.teta2;
        return View3DMouseDown(x, y);
    }
    // The corner holding the splitter buttons is left out, so that they can still be reached
    // below.
    if (ID > 0 && dispmode == 1 && !(x < 40 && layout.vframepos1 < y && y < layout.vframepos1 + 16))
        return CurvesMouseDown(x, y);
    // 2.
    if (HScrollClick(x, y)) return nullptr;
    // 3. The reorder band's buttons and group bands.
    if (ID == 0 && reordermode) return ReorderBandMouseDown(x, y);
    // 4. Splitter buttons.
    if (x < 40 && layout.vframepos1 < y && y < layout.vframepos1 + 16) {
        bool pressed = false;
        if (grbuttonpress(17, layout.vframepos1 + 5, 16, x, y, "", 16, 0)) {
            pressed = true;
            // maxminstate is 0 for a free splitter, 1 when it was sent to the bottom and 2 when it
            // was sent to the top. Pressing the same button again restores the free position.
            if (layout.maxminstate == 1) {
                layout.maxminstate = 0;
                layout.vframepos1 = layout.oldvertpos;
            } else {
                // The position is saved unless the splitter already sits at the other end. From
                // 400 in a window 900 high, the first button saves 400 and moves to 900, the
                // second then moves to 0 and keeps 400, and pressing it again returns to 400.
                if (layout.maxminstate != 2) layout.oldvertpos = layout.vframepos1;
                layout.maxminstate = 1;
                layout.vframepos1 = layout.height;
            }
        } else if (grbuttonpress(32, layout.vframepos1 + 5, 16, x, y, "", 16, 0)) {
            pressed = true;
            if (layout.maxminstate == 2) {
                layout.maxminstate = 0;
                layout.vframepos1 = layout.oldvertpos;
            } else {
                // As above, a splitter coming from the bottom must not overwrite the saved free
                // position.
                if (layout.maxminstate != 1) layout.oldvertpos = layout.vframepos1;
                layout.maxminstate = 2;
                layout.vframepos1 = 0;
            }
        }
        if (pressed) {
            // The ends set above are raw values, so they are clamped before the controls are laid
            // out around them.
            layout.clampsplitter();
            LayoutControls();
            cmresetdevice();
            Draw(0);
            hostcb.repaint();
        }
        // A press in this corner that misses both buttons ends here and doesn't reach the heat
        // map.
        return nullptr;
    }
    // 5.
    if (vscroll->Click(x, y)) {
        cmresetdevice();
        DrawViewArea(0);
        hostcb.repaint();
        return nullptr;
    }
    if (y >= layout.vframepos1 || x > layout.width - 16) return nullptr;
    // c is the height within the scrolled content. With vframepos0 at 100, y at 165 and a scroll
    // offset of 40, it is 165 - 105 + 40 = 100.
    const int32_t c = y - (layout.vframepos0 + 5) + vscroll->Offset();
    int32_t g = -1, s = -1;
    // Off a cell, g and s stay unusable, so the branches below test oncell before they index by
    // sample.
    const bool oncell = CellAt(x, y, &g, &s);
    const auto selectgroup = [&] {
        if (SelectClassShown(g)) hostcb.repaint();
    };
    if (ID > 0) {
        if (dispmode != 0 && dispmode != 2) return nullptr;
        // top is the upper edge of the next item as the loops walk down the page: 26 pixels for a
        // class header, 16 for a sub-group header, then heatsizey per marker. With a cell height
        // of 10, the first markers start at 42, 52 and 62, so c = 55 is the second one.
        int32_t top = 0;
        for (int32_t b = 0; b < markers.nbrclassifs; ++b) {
            const cmclassblock& blk = markers.clagrp[size_t(b)];
            // The block takes its class from its first marker; a class number out of range gives
            // an empty name.
            const int32_t cls = markers.marks[size_t(blk.first)].cls;
            const char* groupname = cls >= 0 && cls < classes.nbrclass ? classes.classname[size_t(cls)].c_str() : "";
            if (c < top + 26) {
                if (c < top || !oncell) return nullptr;
                std::snprintf(celltext, sizeof celltext,
                              "ID %d Size %d\nMarker %.50s\nSub groups %d\nSample (%d) %.50s\n  Confidence %.2f%%", b,
                              blk.last - blk.first + 1, groupname, int(blk.subs.size()), s + 1,
                              tabattribname[size_t(s)].c_str(), 100.0 * run.validationval[size_t(s)]);
                selectgroup();
                return celltext;
            }
            top += 26;
            for (size_t sb = 0; sb < blk.subs.size(); ++sb) {
                const cmsubblock& sub = blk.subs[sb];
                if (c < top + 16) {
                    if (!oncell) return nullptr;
                    std::snprintf(celltext, sizeof celltext,
                                  "ID %d Size %d\nMarker %.50s\nSub groups ID %d Size %d\nSample (%d) %.50s", b,
                                  blk.last - blk.first + 1, groupname, int(sb), sub.last - sub.first + 1, s + 1,
                                  tabattribname[size_t(s)].c_str());
                    selectgroup();
                    return celltext;
                }
                top += 16;
                for (int32_t k = sub.first; k <= sub.last; ++k) {
                    // The separator adds a gap of 5 pixels above its marker, and a press in the
                    // gap selects nothing. In the example above, a separator on the second marker
                    // moves it to 57, so c = 55 now falls in the gap.
                    if (k == sub.firstseparator) {
                        if (c < top + 5) return nullptr;
                        top += 5;
                    }
                    if (c < top + layout.heatsizey) {
                        if (!oncell) return nullptr;
                        const markertype& mk = markers.marks[size_t(k)];
                        // A marker whose gene index lies outside the matrix is still described,
                        // with empty name and description.
                        const objdatatype* o =
                            mk.gene < curmatrix.objdata.size() ? curmatrix.objdata[mk.gene] : nullptr;
                        int n = std::snprintf(celltext, sizeof celltext,
                                              "Gene %.50s\n  Descr %.50s\n  Signal/noise %.3f%s\nSample (%d) %.50s",
                                              text(o ? o->name : nullptr), text(o ? o->description : nullptr),
                                              mk.score, mk.negative ? " (Neg)" : "", s + 1,
                                              tabattribname[size_t(s)].c_str());
                        if (n < 0) n = 0;
                        // snprintf returns the length the full text would have had, which can
                        // exceed the buffer. The clamp keeps the start of the next part inside
                        // celltext.
                        const size_t at = std::min(size_t(n), sizeof celltext - 1);
                        // The votes are used when the marker holds them for this sample; otherwise
                        // the sample's overall confidence is shown.
                        if (size_t(s) < mk.rightw.size() && size_t(s) < mk.wrongw.size()) {
                            const float ok = mk.rightw[size_t(s)], ko = mk.wrongw[size_t(s)];
                            float r = 0.0f;
                            // With both votes above zero this is their balance, from -1 to 1: ok 3
                            // and ko 1 give 0.5, shown as 50%, and the reverse gives -50%.
                            if (ok > 0 && ko > 0) r = (ok - ko) / (ok + ko);
                            else if (ok > 0) r = 1.0f;
                            else if (ko < 0) r = (ko - ok) / (ok + ko);
                            std::snprintf(celltext + at, sizeof celltext - at,
                                          "\nMarker vote: %.1f%% (ok:%.3f  ko:%.3f)", 100.0 * double(r), double(ok),
                                          double(ko));
                        } else {
                            std::snprintf(celltext + at, sizeof celltext - at, "\n  Confidence %.2f%%",
                                          100.0 * run.validationval[size_t(s)]);
                        }
                        SelectSample(s, true);
                        SelectRow(k, false);
                        cmresetdevice();
                        DrawViewArea(0);
                        hostcb.repaint();
                        return celltext;
                    }
                    top += layout.heatsizey;
                }
            }
        }
        return nullptr;
    }
    if (dispmode == 1) return FilterViewMouseDown(x, y);
    // A cell height of zero would divide by zero in the next step.
    if (c < 3 || layout.heatsizey <= 0) return nullptr;
    // The rows start 2 pixels down. With a cell height of 10, c = 11 is still row 0 and c = 12 is
    // row 1.
    const int32_t row = (c - 2) / layout.heatsizey;
    if (row >= GetGeneCount()) return nullptr;
    const objdatatype* o = curmatrix.objdata[size_t(row)];
    // Beside the columns the gene's name alone is returned, and the selection stays as it was.
    if (!oncell) {
        std::snprintf(celltext, sizeof celltext, "%s", text(o ? o->name : nullptr));
        return celltext;
    }
    std::snprintf(celltext, sizeof celltext, "Gene %.50s\n  Descr %.50s\nSample (%d) %.50s",
                  text(o ? o->name : nullptr), text(o ? o->description : nullptr), s + 1,
                  tabattribname[size_t(s)].c_str());
    SelectSample(s, true);
    SelectGene(row, false);
    cmresetdevice();
    DrawViewArea(0);
    hostcb.repaint();
    return celltext;
}

// Handles the master page's reorder mode. Reset needs no check for a running task because it
// changes the pending order alone, while Apply rearranges the dataset itself.
const char* Display3::ReorderBandMouseDown(int32_t x, int32_t y) {
    const int32_t by = layout.vframepos1 - 13;
    if (controls.canresetorder && grbuttonpress(210, by, 90, x, y, "Reset Position", 16, 0)) {
        ResetOrder();
        UpdateOrderFlags();
        cmresetdevice();
        Draw(0);
        hostcb.repaint();
        return nullptr;
    }
    // The whole area of the Apply button is claimed first, so a press there is refused during a
    // task even while the button is disabled.
    if (10 < x && x < 100 && layout.vframepos1 - 18 < y && y < layout.vframepos1 - 2) {
        if (cmtaskrunning()) {
            showmsg(-1, "%s", cmsorry);
            return nullptr;
        }
        if (controls.canapplyorder && grbuttonpress(100, by, 90, x, y, " Apply Changes", 16, 0)) {
            // ApplyReorder may refuse, for instance while result tabs are open. The pending order
            // then survives, and the flags worked out next keep the buttons enabled.
            ApplyReorder();
            UpdateOrderFlags();
            if (owner) owner->namesmeasured = 0;
            // After a reorder the class numbers can stand for other groups, so the old selection
            // is dropped before the first class is selected.
            classes.selclass = -1;
            SelectClass(0);
            input.listgroup(groupsize(0));
            cmresetdevice();
            // With an owner the whole window is marked for redrawing and drawn through it; a page
            // without one draws itself.
            if (owner) {
                owner->redrawpending = 1;
                owner->Draw(false);
            } else {
                Draw(0);
            }
            hostcb.repaint();
            return nullptr;
        }
        // Apply was not available or not hit, so the band is just drawn again.
        cmresetdevice();
        DrawClassBar();
        DrawViewArea(0);
        hostcb.repaint();
        return nullptr;
    }
    int32_t g = -1;
    bool upper = false;
    // Both bands report the current class number, so the name and the selection need no
    // translation from the pending order.
    if (!GroupBandAt(x, y, &g, &upper)) return nullptr;
    if (SelectClassShown(g)) hostcb.repaint();
    std::snprintf(celltext, sizeof celltext, "%s", classes.classname[size_t(g)].c_str());
    return celltext;
}

// Callers store the new parameters first. The filter then has to run before the two steps after
// it, because RejectFlatSamples reads the included flags and CountValidGenes reads each gene's
// filter status.
void Display3::RefilterMaster() {
    cmresetdevice();
    if (instance) instance->filterandnormalize();
    RejectFlatSamples();
    CountValidGenes();
    UpdateTaskButtons(false);
    cmresetdevice();
    DrawTableTabs();
    DrawFilterView();
    rawwinshowgene(chipview.selectedgene, 0);
    hostcb.repaint();
}

const char* Display3::FilterViewMouseDown(int32_t x, int32_t y) {
    // The position in this table is the parameter's number: 0 ceiling, 1 floor, 2 minimum ratio, 3
    // minimum difference. The initial values and the dialog's results use the same order, so the
    // three must change together. A press at x = 230, 35 pixels above the splitter, falls in box
    // 0.
    const struct {
        int32_t x, dy;
    } boxes[] = {{210, 41}, {210, 21}, {460, 41}, {460, 21}};
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t bx = boxes[i].x, bt = layout.vframepos1 - boxes[i].dy;
        if (!(bx < x && x < bx + 65 && bt < y && y < bt + 16)) continue;
        // Filtering again would change the data under a running task, so the press is refused
        // before the dialog opens.
        if (cmtaskrunning()) {
            showmsg(-1, "%s", cmsorry);
            return nullptr;
        }
        const float initial[4] = {cmparams().valceiling, cmparams().valfloor, cmparams().valminratio,
                                  cmparams().valmindiff};
        ChooseFilterParam d("Filtering parameters", 260, 140, this, initial, i);
        // Unless the dialog is accepted, the four parameters stay as they were and nothing is
        // filtered again.
        if (d.Show() != 1) return nullptr;
        cmparams().valceiling = d.results[0];
        cmparams().valfloor = d.results[1];
        cmparams().valminratio = d.results[2];
        cmparams().valmindiff = d.results[3];
        RefilterMaster();
        return nullptr;
    }
    // HintAt finds out whether the press is on a checkbox without toggling it. The busy test has
    // to come before Click, or a refused press would still flip the box.
    const bool onlog = controls.uselogcb->HintAt(x, y) != nullptr, onna = controls.rejectnacb->HintAt(x, y) != nullptr;
    if ((onlog || onna) && hostcb.ggastate() != 0) {
        showmsg(-1, "%s", cmsorry);
        return nullptr;
    }
    if (controls.uselogcb->Click(x, y)) {
        cmparams().logtransform = controls.uselogcb->checked;
        run.loghasbeenused = int8_t(cmparams().logtransform);
        RefilterMaster();
        return nullptr;
    }
    if (controls.rejectnacb->Click(x, y)) {
        // The box says "reject" and the parameter says "allow", so the value is inverted;
        // run.rejectNAData keeps the sense of the box.
        cmparams().allownas = controls.rejectnacb->checked ? 0 : 1;
        run.rejectNAData = int8_t(controls.rejectnacb->checked);
        RefilterMaster();
        return nullptr;
    }
    // The lowest 44 pixels belong to the boxes above, so a press between them doesn't select a
    // sample.
    if (y >= layout.vframepos1 - 44) return nullptr;
    int32_t g = -1, s = -1;
    if (!CellAt(x, y, &g, &s)) return nullptr;
    // Samples count from 0 inside and from 1 in the text.
    std::snprintf(celltext, sizeof celltext, "Sample (%d) %.50s", s + 1, tabattribname[size_t(s)].c_str());
    SelectSample(s, true);
    return celltext;
}

// Returns true when the scroll bar took the press, and the caller then stops looking.
bool Display3::HScrollClick(int32_t x, int32_t y) {
    if (!hscroll->Click(x, y)) return false;
    // The rows are laid out for the new scroll position before drawing, so that the class bar and
    // the view area agree on where the columns are.
    LayoutRows();
    cmresetdevice();
    DrawClassBar();
    DrawViewArea(0);
    hostcb.repaint();
    return true;
}
