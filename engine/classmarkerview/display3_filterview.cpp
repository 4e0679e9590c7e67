// The view modes of a class-marker page and the master pane's filter view:
// the selected gene's profile before and after the class-marker filter,
// with its fold and absolute change, the reason of a rejection and the
// filter settings band; the small painters the views share (display3.h).
#include <algorithm>
#include <cfloat>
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
#include "engine/data/gene_matrix.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/graphics/scroll_bar.h"

namespace {


// Switches the view modes of a page and paints the filter and information views, and carries a
// result tab's settings back to the master. DrawFilterView takes the selected gene from the gene
// table, finds the value range before and after the filter, and gives each range to DrawProfile
// and cmfiltercaption. The painters read positions from layout and settings from the shared
// parameters, so both must be up to date before a draw. UpdateMasterRunParameters writes those
// parameters, filters again and then refreshes the master page.
void twice(int32_t x, int32_t y, const char* text) {
    grouttext(x, y, text);
    grouttext(x + 1, y, text);
}

}  // namespace

// Takes the larger of the two ratios, so the fold is at least 1 whatever the signs: 2 and 8 give
// 4.0 and an absolute change of 6.000, and -4 and 2 give 2.0 and 6.000. A zero at either end would
// divide by zero, so it is written as Inf.
void cmfiltercaption(char* out, size_t size, const char* stage, float lo, float hi) {
    const double absolute = std::fabs(double(hi) - double(lo));
    if (lo == 0.0f || hi == 0.0f) {
        std::snprintf(out, size, "%s Filter: Fold Change = Inf Absolute Change = %.3f", stage, absolute);
        return;
    }
    const double fold = std::max(std::fabs(double(hi) / double(lo)), std::fabs(double(lo) / double(hi)));
    std::snprintf(out, size, "%s Filter: Fold Change = %.1f Absolute Change = %.3f", stage, fold, absolute);
}

// The edges do not count: left 10 and width 65 accept px from 11 to 74. The height is fixed at 16.
bool PointInButton(int32_t left, int32_t top, int32_t width, int32_t px, int32_t py) {
    return left < px && px < left + width && top < py && py < top + 16;
}


// The mode is stored before the horizontal extent is updated. A mode outside 0 to 4 leaves the
// sliders and scroll bars as they were. With repaint set, the parts are drawn here but the host is
// not told, so the caller still has to call hostcb.repaint.
void Display3::SetViewMode(int32_t mode, bool repaint) {
    dispmode = uint8_t(mode);
    UpdateHorizontalExtent();
    if (mode >= 0 && mode <= 4) {
        const bool heat = mode == 0 || mode == 2;
        controls.xslider->visible = heat || mode == 1;
        controls.yslider->visible = heat;
        controls.zoomslider->visible = mode == 3;
        vscroll->visible = heat;
        hscroll->visible = mode <= 2;
    }
    if (repaint) {
        DrawClassBar();
        DrawViewArea(0);
        DrawHeader();
    }
}

void Display3::DrawValueBox(int32_t x, int32_t y, int32_t w, const char* text) {
    cmfillrect(x, y, x + w, y + 18, 0xFFFFFF);
    grsetcolor(0xB0B0B0);
    // The fill is hollow so that the frame does not cover the white ground just painted. It is set
    // back to solid at the end for the painters that follow.
    grsetfill(grfillhollow, 0);
    grrectangle(x, y, x + w, y + 18);
    grbevelinverse(x, y, x + w, y + 18);
    grsetcolor(0);
    grouttext(x + 5, y + 2, text);
    grsetfill(grfillsolid, 0);
}

// The 16-pixel square with the grip lines lies where MouseHint offers the text for resizing the
// frames.
void Display3::DrawScrollCorner() {
    grsetcolor(0xA0A0A0);
    grsetfill(grfillsolid, 0xC0C0C0);
    grrectangle(layout.width - 16, layout.vframepos1, layout.width, layout.vframepos1 + 16);
    grsetcolor(0xC0C0C0);
    grsetfill(grfillsolid, 0xE0E0E0);
    grrectangle(layout.width - 15, layout.vframepos1 + 1, layout.width - 1, layout.vframepos1 + 15);
    for (int32_t dy : {3, 7, 11})
        cmfillrect(layout.width - 13, layout.vframepos1 + dy, layout.width - 3, layout.vframepos1 + dy + 2, 0xB0B0B0);
}

// Draws one value per sample as a line between top and bottom. Missing values and excluded samples
// break the line. samplex needs one entry more than there are samples, because its last entry is
// the right edge.
void Display3::DrawProfile(const float* v, float lo, float hi, int32_t top, int32_t bottom, uint32_t colour,
                           bool thresholds) {
    const int32_t n = samplecount();
    if (!v || n == 0) return;
    // Half the width of the first cell, used to reach the middle of every cell.
    const int32_t h = int32_t((layout.samplex[1] - layout.samplex[0]) * 0.5f);
    const float range = hi - lo;
    // Pixels per unit. For lo 2, hi 6, top 100 and bottom 200 this is 25, so the value 3 lies at
    // 200 - 25 = 175. A flat profile has range 0 and is placed halfway instead of being divided by
    // zero.
    const float s = range > 0.0f ? float(bottom - top) / range : 0.0f;
    const auto yof = [&](float value) {
        return range > 0.0f ? int32_t(float(bottom) - (value - lo) * s) : (top + bottom) / 2;
    };
    const auto xof = [&](int32_t i) { return int32_t(layout.samplex[size_t(i)]) + h; };
    // The conditional yields a temporary vector, kept alive to the end of the function by the
    // const reference.
    const auto& included = instance ? instance->sampleincluded : std::vector<uint8_t>();
    const auto usable = [&](int32_t i) {
        // A sample beyond the end of the list counts as included, so an empty list excludes
        // nothing.
        return !ismissing(v[i]) && (size_t(i) >= included.size() || included[size_t(i)] != 0);
    };
    grsetcolor(colour);
    bool hasprev = usable(0);
    int32_t prevy = hasprev ? yof(v[0]) : 0;
    for (int32_t i = 1; i < n; ++i) {
        // Once the middle of the previous cell is past the right edge, the remaining segments
        // would lie outside the pane.
        if (layout.samplex[size_t(i - 1)] + float(h) > float(layout.width)) break;
        const bool here = usable(i);
        const int32_t y = here ? yof(v[i]) : 0;
        const int32_t x = xof(i);
        // Both ends must be usable. The four shifted copies make the line thicker, and segments
        // that end left of the pane are skipped.
        if (here && hasprev && x > 0) {
            const int32_t x0 = xof(i - 1);
            grline(x0, prevy, x, y);
            grline(x0, prevy + 1, x, y + 1);
            grline(x0, prevy - 1, x, y - 1);
            grline(x0 + 1, prevy, x + 1, y);
            grline(x0 - 1, prevy, x - 1, y);
        } else if (here && (i + 1 >= n || ismissing(v[i + 1]))) {
            // With no segment leading to it and no value after it, the sample would be invisible,
            // so it gets a short dash three pixels high.
            for (int32_t d = -1; d <= 1; ++d) grline(x - 2, y + d, x + 3, y + d);
        }
        hasprev = here;
        prevy = y;
    }
    const int32_t x0 = int32_t(layout.samplex[0]), xn = int32_t(layout.samplex[size_t(n)]);
    if (thresholds) {
        const float up = cmparams().valceiling, low = cmparams().valfloor;
        const auto wash = [&](int32_t t, int32_t b) {
            grsetcolor(0x0000FF);
            grsetfill(grfillhalf, 0x0000FF);
            grrectangle(x0 + 1, t, xn, b);
            grsetfill(grfillsolid, 0);
        };
        // A limit gets its line only if it falls strictly within the range. The shading marks the
        // part beyond it: above the ceiling here, below the floor in the next block.
        if (lo < up && up < hi) {
            const int32_t y = yof(up);
            grsetcolor(0x0000FF);
            grline(x0, y, xn, y);
            if (y > top) wash(top, y);
        }
        if (lo < low && low < hi) {
            const int32_t y = yof(low);
            grsetcolor(0x0000FF);
            grline(x0, y, xn, y);
            if (y < bottom) wash(y, bottom);
        }
        // The whole profile lies beyond one of the limits, so no limit line falls inside the box
        // and the full height is shaded.
        if (hi < low || lo > up) wash(top, bottom);
    }
    if (x0 > 5) grfantriangleh(x0, top, x0, top + 10, 11, 0);
    if (lo < 0.0f && 0.0f < hi) {
        // The same position as yof(0): for lo -2, hi 2, top 100 and bottom 200 the scale is 25,
        // which gives 200 - 50 = 150. The scale cannot be 0 here, since lo < 0 < hi.
        const int32_t y0 = int32_t(float(bottom) + lo * s);
        if (xn - 10 < layout.width) grfantrianglev(xn, y0, xn - 10, y0, 11, 0);
        grsetcolor(0);
        grline(x0, y0, xn, y0);
        grouttext(xn + 10, y0 - 7, "0.0");
    }
}

void Display3::DrawFilterView() {
    // 1. The gene shown.
    int32_t gene = genetable->GetSelectedRow();
    // Without a selection the first gene is taken. If there are no genes, the index stays negative
    // and only the background and the settings band are painted.
    if (gene < 0 && GetGeneCount() > 0) {
        SelectGene(0, false);
        gene = 0;
    }
    const int32_t n = samplecount();
    // 2.-4.
    hostcb.setgrclipping(0, layout.vframepos0 + 5, layout.width, layout.vframepos1 + 16);
    const int32_t top = layout.vframepos0 + 5, bottom = layout.vframepos1 - 44;
    cmfillrect(0, top, layout.width, bottom, 0xF0F0F0);
    cmfillrect(0, top, 2, bottom, 0xC0C0C0);
    cmfillrect(2, top, 4, bottom, 0xE0E0E0);
    cmfillrect(4, top, 7, bottom, 0xEBEBEB);
    cmfillrect(layout.width - 2, top, layout.width, bottom, 0xC0C0C0);
    cmfillrect(layout.width - 4, top, layout.width - 2, bottom, 0xE0E0E0);
    cmfillrect(layout.width - 7, top, layout.width - 4, bottom, 0xEBEBEB);
    for (int32_t g = 0; g < classes.nbrclass; ++g) {
        // classx holds the edges of the classes, one more than their number; class g runs from
        // entry g to g + 1.
        const int32_t x0 = int32_t(layout.classx[size_t(g)]), x1 = int32_t(layout.classx[size_t(g + 1)]);
        SetGroupColour(g);
        grrectangle(x0, top, x1 + 1, bottom);
        grsetcolor(0);
        grline(x0, top, x0, bottom);
        if (!classes.isused[size_t(g)]) {
            grsetcolor(0x404040);
            grhatch(1, x0, top, x1 + 1, bottom, false);
        }
    }
    grsetcolor(0);
    grline(int32_t(layout.classx[size_t(classes.nbrclass)]), top, int32_t(layout.classx[size_t(classes.nbrclass)]),
           bottom);
    // 5.
    const int32_t mid = (layout.vframepos1 + layout.vframepos0 - 39) / 2;
    // The two plots share the height above the settings band. With vframepos0 = 100 and vframepos1
    // = 400, mid is 230, the upper plot runs from 129 to 228 and the lower one from 254 to 353,
    // and the band starts at 356.
    const int32_t top1 = layout.vframepos0 + 29, bottom1 = mid - 2, top2 = mid + 24, bottom2 = layout.vframepos1 - 47;
    const int32_t x0 = int32_t(layout.samplex[0]), xn = int32_t(layout.samplex[size_t(n)]);
    grsetcolor(0);
    for (int32_t y : {top1, bottom1, top2, bottom2}) grline(x0, y, xn, y);
    // The selected row may be negative or beyond the matrix, and the entry itself may be null;
    // each case leaves the plots empty.
    const objdatatype* o =
        gene >= 0 && size_t(gene) < curmatrix.objdata.size() ? curmatrix.objdata[size_t(gene)] : nullptr;
    char text[160];
    if (o) {
        // 6. Before the filter: the raw readings.
        float lo = FLT_MAX, hi = -FLT_MAX;
        // lo starts above hi, so lo <= hi afterwards proves that at least one reading was found.
        // Excluded samples still count towards this range, although DrawProfile does not draw
        // them.
        for (int32_t s = 0; s < n && o->origdata; ++s) {
            if (ismissing(o->origdata[s])) continue;
            lo = std::min(lo, o->origdata[s]);
            hi = std::max(hi, o->origdata[s]);
        }
        grsetcolor(0x007F00);
        twice(390, layout.vframepos0 + 10, o->name ? o->name : "");
        cmfiltercaption(text, sizeof text, "Before", lo, hi);
        cmfillrect(25, layout.vframepos0 + 8, 369, layout.vframepos0 + 26, 0x007F00);
        grbevel(25, layout.vframepos0 + 8, 369, layout.vframepos0 + 26);
        grhalotext(30, layout.vframepos0 + 13, text, false);
        if (lo <= hi) {
            DrawProfile(o->origdata, lo, hi, top1, bottom1, 0x007F00, true);
            grsetcolor(0);
            std::snprintf(text, sizeof text, "%.3f", double(hi));
            grouttext(xn + 10, top1 - 3, text);
            std::snprintf(text, sizeof text, "%.3f", double(lo));
            grouttext(xn + 10, bottom1 - 13, text);
        }
        // 7. After the filter: the analysis values of the included samples.
        if (o->filterstatus) {
            grsetcolor(0x0000FF);
            twice(390, mid + 5, cmrejectreason(o->filterstatus));
        }
        lo = FLT_MAX, hi = -FLT_MAX;
        const auto& included = instance ? instance->sampleincluded : std::vector<uint8_t>();
        // A rejected gene, or one without analysis values, skips the scan. The range then stays
        // reversed, and the text for invalid data is shown below.
        if (!o->filterstatus && o->markerdata)
            for (int32_t s = 0; s < n; ++s) {
                // Uses the same rule as DrawProfile, so the range covers just the samples that the
                // lower plot can show.
                if (ismissing(o->markerdata[s]) || (size_t(s) < included.size() && !included[size_t(s)])) continue;
                lo = std::min(lo, o->markerdata[s]);
                hi = std::max(hi, o->markerdata[s]);
            }
        cmfillrect(25, mid + 3, 369, mid + 21, 0x7F0000);
        grbevel(25, mid + 3, 369, mid + 21);
        if (!o->filterstatus && lo <= hi) {
            cmfiltercaption(text, sizeof text, "After", lo, hi);
            grhalotext(30, mid + 8, text, false);
            DrawProfile(o->markerdata, lo, hi, top2, bottom2, 0x7F0000, false);
            grsetcolor(0);
            std::snprintf(text, sizeof text, "%.3f", double(hi));
            grouttext(xn + 10, top2 - 3, text);
            std::snprintf(text, sizeof text, "%.3f", double(lo));
            grouttext(xn + 10, bottom2 - 13, text);
        } else {
            grhalotext(30, mid + 8, "Data invalid after filtering", false);
        }
    }
    // 8. The settings band.
    grsetcolor(0x303030);
    grgradientpanel(0, layout.vframepos1 - 44, layout.width, layout.vframepos1 + 16, 0);
    grsetcolor(0xB0B0B0);
    grline(0, layout.vframepos1 - 44, layout.width, layout.vframepos1 - 44);
    // The boxes are placed and checked anew at each paint, because vframepos1 moves with the
    // splitter and the settings can be changed elsewhere, as UpdateMasterRunParameters does.
    controls.uselogcb->x = 4;
    controls.uselogcb->y = layout.vframepos1 - 40 + 1;
    controls.uselogcb->checked = cmparams().logtransform ? 1 : 0;
    controls.rejectnacb->x = 4;
    controls.rejectnacb->y = layout.vframepos1 - 20 + 1;
    // The box says reject while the setting says allow, so the value is inverted.
    controls.rejectnacb->checked = cmparams().allownas ? 0 : 1;
    controls.uselogcb->Draw();
    controls.rejectnacb->Draw();
    hostcb.fontstyle(1);
    grsetcolor(0x202020);
    grouttext(120, layout.vframepos1 - 39, "Threshold Max");
    grouttext(120, layout.vframepos1 - 19, "Threshold Min");
    grouttext(330, layout.vframepos1 - 39, "Min Fold Change");
    grouttext(330, layout.vframepos1 - 19, "Min Absolute Change");
    hostcb.fontstyle(0);
    const struct {
        int32_t x, dy;
        float value;
    } boxes[] = {{210, 41, cmparams().valceiling},
                 {210, 21, cmparams().valfloor},
                 {460, 41, cmparams().valminratio},
                 {460, 21, cmparams().valmindiff}};
    // One decimal is shown, so 1.27 appears as 1.3 while the stored setting keeps its value.
    for (const auto& b : boxes) {
        std::snprintf(text, sizeof text, "%.1f", double(b.value));
        DrawValueBox(b.x, layout.vframepos1 - b.dy, 65, text);
    }
    // 9. Splitter buttons with their arrows.
    grbuttonface(16, layout.vframepos1 + 5, 16, " ", layout.maxminstate != 1 ? 0 : 1, 16, 0, 0);
    grfantriangleh(8, layout.vframepos1 + 12, 8, layout.vframepos1 + 4, 9, 0x202020);
    grbuttonface(31, layout.vframepos1 + 5, 16, " ", layout.maxminstate != 2 ? 0 : 1, 16, 0, 0);
    grfantriangleh(23, layout.vframepos1 + 3, 23, layout.vframepos1 + 11, 9, 0x202020);
    // 10.
    DrawScrollCorner();
    hscroll->Draw();
    // The clip set for this pane at the start has to be replaced on the way out, or later painters
    // would be cut to it. An early return added above must do the same.
    hostcb.setgrclipping(0, 0, 0, 0);
}

void Display3::DrawInfoView() {
    grselectdevice(0);
    grenv.pencolor = grnocolor;
    grsetcolor(0x303030);
    grgradientpanel(0, 84, layout.width, 110, 0);
    cmfillrect(0, 110, layout.width, layout.vframepos1 + 16, 0xB0B0B0);
    DrawViewTabs();
    // The bounds follow the splitter, so they are set before each draw. With vframepos1 = 400 the
    // table has height 279 and ends at 389, just above the strip that starts at 390.
    paramtable->SetBounds(0, 110, layout.width, layout.vframepos1 - 121);
    paramtable->Draw();
    grsetcolor(0x303030);
    grgradientpanel(0, layout.vframepos1 - 10, layout.width, layout.vframepos1 + 16, 0);
    grbuttonface(16, layout.vframepos1 + 5, 16, " ", layout.maxminstate != 1 ? 0 : 1, 16, 0, 0);
    grfantriangleh(8, layout.vframepos1 + 12, 8, layout.vframepos1 + 4, 9, 0x202020);
    grbuttonface(31, layout.vframepos1 + 5, 16, " ", layout.maxminstate != 2 ? 0 : 1, 16, 0, 0);
    grfantriangleh(23, layout.vframepos1 + 3, 23, layout.vframepos1 + 11, 9, 0x202020);
    // MouseDown tests the press with the same right edge, top and width; keep the two calls equal.
    grbuttonface(230, layout.vframepos1 + 1, 180, "Update Master Run Parameters", grbuttonnormal, 16, 0, 0);
    DrawScrollCorner();
}

// Copies the settings of this tab's run into the shared parameters, filters again with them and
// brings the master page forward. A running task is refused before anything is written, and that
// is the one case that returns false.
bool Display3::UpdateMasterRunParameters() {
    if (cmtaskrunning()) {
        showmsg(-1, "%s", cmsorry);
        return false;
    }
    // Settings this tab does not know (1e30, or -1 for the two flags) stay
    // as they are.
    const auto known = [](float v) { return !ismissing(v); };
    if (known(run.uppervalthres)) cmparams().valceiling = run.uppervalthres;
    if (known(run.lowervalthres)) cmparams().valfloor = run.lowervalthres;
    if (known(run.minabsolutevar)) cmparams().valmindiff = run.minabsolutevar;
    if (known(run.minrelativevar)) cmparams().valminratio = run.minrelativevar;
    if (run.loghasbeenused >= 0) cmparams().logtransform = uint8_t(run.loghasbeenused);
    // The run stores rejection and the parameter stores permission, so 1 becomes 0 and 0 becomes
    // 1.
    if (run.rejectNAData >= 0) cmparams().allownas = run.rejectNAData ? 0 : 1;
    cmparams().multiclass = run.allowmultis;
    // For the two marker counts, 0 means not known and leaves the present setting.
    if (run.maxmarks) cmparams().marksperclass = run.maxmarks;
    if (run.minmarks) cmparams().markspercouple = run.minmarks;
    // Filtering has to follow the new settings and come before the steps below, which reject
    // samples and count genes from its result.
    if (instance) instance->filterandnormalize();
    // A page without an owner stands in as its own master.
    Display3* master = owner ? owner->page(0) : this;
    // Samples without variance leave the master pane's analysis.
    master->RejectFlatSamples();
    if (owner) owner->SelectTab(0);
    // The genes are counted after filtering and sample rejection, and before the task buttons are
    // brought up to date.
    master->CountValidGenes();
    master->UpdateTaskButtons(false);
    UpdateVerticalExtent();
    ResetOrder();
    if (owner) {
        owner->namesmeasured = 0;
        owner->redrawpending = 1;
        owner->Draw(false);
    }
    hostcb.repaint();
    if (instance) instance->storeparams();
    return true;
}
