// Painting of a class-marker page: the page, its header with the colour
// legend, the class bar, the heat-map area with the gene heat map (master
// pane) or the marker heat map (result tab), and the splitter
// (display3_draw.h).
#include "engine/classmarkerview/display3_draw.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "engine/app/chip_application.h"
#include "engine/app/zm_preferences.h"
#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/cm_graph_footer.h"
#include "engine/classmarkerview/cm_tables.h"
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/display3_paint.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/classmarkerview/marker_tables.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/chipinstance.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/graphics/scroll_bar.h"
#include "engine/clusterview/view_parts.h"

// Paints one page of the class-marker view from its layout, its groups and its run results. Draw
// starts with DrawHeader, which derives the shared cmheat scale from the page's contrast, because
// heat-map cells get their colours through that scale; the class bar, view area, splitter, table
// strip and footer follow. The class bar and the heat maps take their x positions from
// layout.samplex and layout.classx, which keeps groups and cells aligned. A page with ID 0 and
// pages with a higher ID branch to different controls and views. The fast argument travels from
// Draw to the heat maps: 0 paints each visible cell, 1 thins the columns, 2 leaves the cells out.
// The host's clip rectangle outlives a call, so painters that narrow it must mind what comes next.
cmheatscale cmheat;

const char* const cmsorry =
    "Sorry, this action cannot be performed\nwhile a process is underway.\n\nPlease wait for the end of the process.";

bool cmtaskrunning() { return hostcb.ggastate() != 0; }

void cmresetdevice() {
    grselectdevice(0);
    grenv.pencolor = grnocolor;
}

// Pen and fill get the same colour, so the rectangle shows no separate outline. Both stay set
// afterwards, and callers that need another pen must set it again.
void cmfillrect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour) {
    grsetcolor(colour);
    grsetfill(grfillsolid, colour);
    grrectangle(l, t, r, b);
}

// Maps a value to one of 15 palette steps, 0 to 14, with 7 as the neutral middle. Half a step is
// added away from zero before the cast truncates, which rounds both signs alike. With contrast 8
// the factor is 0.875: 3.0 gives 2.625 + 0.5, so 7 + 3 = 10, and -3.0 gives 4. Values at or past
// the contrast return the end steps before the multiplication, so a huge value never reaches the
// integer cast.
int32_t cmheatindex(float x) {
    const float c = cmheat.contrast, k = cmheat.factor;
    if (x > 0.0f) return x >= c ? 14 : std::min(14, 7 + int32_t(x * k + 0.5f));
    return x <= -c ? 0 : std::max(0, 7 + int32_t(x * k - 0.5f));
}

// Missing values are sorted out before the index is computed, so cmheatindex only has to deal with
// real numbers. Both palettes share the index, and a greyed cell therefore keeps its place on the
// scale.
uint32_t cmheatcolour(float x, bool grey) {
    if (ismissing(x)) return cmmissingcolour();
    const int32_t i = cmheatindex(x);
    return grey ? greypalette[i] : heatpalette[i];
}

// Entry 15 lies just past the 15 steps that cmheatindex can return, so no measured value is drawn
// with this palette entry.
uint32_t cmmissingcolour() { return greypalette[15]; }

// Without current preferences the struct's own defaults are returned. Negative widths become 0,
// and cliptext draws nothing for a band of width 0.
cmlabelprefs cmlabelpreferences() {
    cmlabelprefs l;
    if (const ZMPreferences* p = currentpreferences()) {
        l.showname = p->cmprshowcmname != 0;
        l.showdesc = p->cmprshowcmdesc != 0;
        l.namewidth = std::max(0, p->cmprslidename);
        l.descwidth = std::max(0, p->cmprslidedescr);
    }
    return l;
}

namespace {



// The second copy, one pixel to the right, thickens the strokes and gives a bold look without a
// change of font style.
void twicetext(int32_t x, int32_t y, const char* text) {
    grouttext(x, y, text);
    grouttext(x + 1, y, text);
}

bool picture(const Display3& p) { return p.owner && p.owner->pictureflag; }

// The row of the gene or marker drawn with its cells: x0 is the integer
// part of samplex; a grid when rows and columns are large enough.
void drawcell(const Display3& p, int32_t s, int32_t top, uint32_t colour, bool grid) {
    const int32_t x0 = int32_t(p.layout.samplex[s]);
    if (grid) {
        grsetcolor(0xB0B0B0);
        grsetfill(grfillsolid, colour);
        grrectangle(x0, top, int32_t(p.layout.samplex[s + 1]) + 1, top + p.layout.heatsizey + 1);
    } else {
        grsetcolor(colour);
        grsetfill(grfillsolid, colour);
        grrectangle(x0, top, x0 + int32_t(p.layout.cellwidth) + 1, top + p.layout.heatsizey);
    }
}

// The visible columns: [first, last].
void visiblecolumns(const Display3& p, int32_t* first, int32_t* last) {
    // Skips columns whose right edge is at or left of 0, then extends the range while the next
    // column starts before the 16 pixels of the vertical scroll bar. With samplex {-30, -10, 10,
    // 30} and a width of 36 the result is [1, 2]. If the second scan ends on column 0, the range
    // is widened to all columns. No samples give last = -1, so the callers' loops do not run.
    const int32_t m = p.samplecount();
    int32_t a = 0;
    while (a + 1 < m && p.layout.samplex[a + 1] <= 0.0f) ++a;
    int32_t b = a;
    while (b + 1 < m && p.layout.samplex[b + 1] < float(p.layout.width - 16)) ++b;
    if (b == 0 && m > 0) b = m - 1;
    *first = a;
    *last = m ? b : -1;
}

// Paints the ground on which the heat-map cells are laid, so it must run before them. In a picture
// the group fill is left out and the white page shows through; the bounds and the hatching of
// unused groups are drawn in both cases. The last bound needs its own line after the loop, taken
// from classx[nbrclass].
void groupcolumns(Display3& p, int32_t top, int32_t bottom) {
    for (int32_t g = 0; g < p.classes.nbrclass; ++g) {
        const int32_t x0 = int32_t(p.layout.classx[g]);
        const int32_t w = int32_t(p.layout.classx[g + 1]) - x0;
        if (!picture(p)) {
            p.SetGroupColour(g);
            grrectangle(x0, top, x0 + w + 1, bottom);
        }
        grsetcolor(0);
        grline(x0, top, x0, bottom);
        if (!p.classes.isused[g]) {
            grsetcolor(0x404040);
            grhatch(1, x0, top, x0 + w + 1, bottom, false);
        }
    }
    grsetcolor(0);
    grline(int32_t(p.layout.classx[p.classes.nbrclass]), top, int32_t(p.layout.classx[p.classes.nbrclass]), bottom);
}

int32_t selectedgene() { return chipview.selectedgene; }

}  // namespace

// Sets pen and fill together, so a caller that wants a black outline must set the pen after this
// call. States 0 and 2 share one grey, state 1 gets a tint, and the selected group is darker in
// each case. Any other state returns without touching pen or fill, which leaves the previous
// colours in force. A picture gets white whatever the state.
void Display3::SetGroupColour(int32_t group) {
    uint32_t colour;
    const bool sel = group == classes.selclass;
    if (picture(*this)) colour = 0xFFFFFF;
    else if (classes.curstate[group] == 0 || classes.curstate[group] == 2) colour = sel ? 0xC0C0C0 : 0xE0E0E0;
    else if (classes.curstate[group] == 1) colour = sel ? 0xCFA0A0 : 0xCFB0B0;
    else return;
    grsetcolor(colour);
    grsetfill(grfillsolid, colour);
}

// The header must come before the view area: it refreshes cmheat, which is global and may still
// hold another page's contrast.
void Display3::Draw(int32_t fast) {
    cmresetdevice();
    DrawHeader();
    DrawClassBar();
    DrawViewArea(fast);
    DrawSplitter();
    DrawTableTabs();
    footer->Draw();
}

void Display3::DrawHeader() {
    cmresetdevice();
    // The contrast falls back to 8 without an instance and to 1 when it is zero or negative, so
    // the division below cannot be by zero. The factor spreads the contrast over the seven steps
    // on either side of the middle: 7 / 8 = 0.875 steps per unit.
    const float c = instance ? instance->contrast : 8.0f;
    cmheat.contrast = c > 0.0f ? c : 1.0f;
    cmheat.factor = 7.0f / cmheat.contrast;
    grsetcolor(0x303030);
    grsetfill(grfillsolid, 0xB0B0B0);
    grgradientpanel(0, 24, layout.width, 84, 0);
    if (ID > 0) {
        grbuttonface(127, 68, 125, "Set as coloring scheme",
                     owner && owner->coloringtab == ID ? kvbuttonemphasised : kvbuttonnormal, 16, 0, 0);
        grbuttonface(57, 32, 55, "  Close", kvbuttonnormal, 16, 0, 0);
    } else {
        // The filter view and the reorder mode shut each other out: each button gets style 2 while
        // the other one's mode is on, 0 while its own is on, and 1 otherwise.
        controls.filterbutton->style = reordermode ? 2 : dispmode == 1 ? 0 : 1;
        controls.reorderbutton->style = dispmode == 1 ? 2 : reordermode ? 0 : 1;
        controls.crossvalbutton->style = controls.cancompute ? 1 : 2;
        controls.traintestbutton->style = controls.cantrain ? 1 : 2;
        controls.filterbutton->Draw();
        controls.reorderbutton->Draw();
        controls.crossvalbutton->Draw();
        controls.traintestbutton->Draw();
    }
    grsetcolor(0);
    twicetext(63, 29, "Log2 activity scale:");
    // One swatch per step of cmheatindex, 20 pixels apart, so the neutral step 7 has its bevel at
    // x 310 to 330. The captions below are placed by fixed x values and have to move along if the
    // spacing changes.
    for (int32_t i = 0; i < 15; ++i) {
        grbevel(170 + 20 * i, 27, 190 + 20 * i, 46);
        grsetcolor(0);
        grsetfill(grfillsolid, heatpalette[i]);
        grrectangle(173 + 20 * i, 30, 187 + 20 * i, 43);
    }
    char text[64];
    grsetcolor(0);
    // The end captions are closed at the limit because cmheatindex returns the end step for a
    // value equal to the contrast. A contrast of 8 prints "( ... -8.0]" and "[+8.0 ... )".
    std::snprintf(text, sizeof text, "( ... %.1f]", double(-cmheat.contrast));
    grouttext(150, 47, text);
    std::snprintf(text, sizeof text, "[%+.1f ... )", double(cmheat.contrast));
    grouttext(450, 47, text);
    std::snprintf(text, sizeof text, "(-%.1f ... +%.1f)", double(cmheat.contrast / 7.0f),
                  double(cmheat.contrast / 7.0f));
    grouttext(290, 47, text);
    grbevel(505, 27, 525, 46);
    grsetcolor(0);
    grsetfill(grfillsolid, cmmissingcolour());
    grrectangle(508, 30, 522, 43);
    twicetext(475, 31, "N/A");
    // The sliders share the width left after 200 pixels are set aside. At a page width of 1000, l
    // is 400, each slider is 300 wide, the Y slider starts at x 620 and its letter at 600.
    const int32_t l = (layout.width - 200) >> 1;
    for (KvSlider* s : {controls.xslider.get(), controls.yslider.get(), controls.zoomslider.get()}) {
        s->width = l - 100;
        s->height = 16;
    }
    controls.yslider->x = l + 220;
    controls.yslider->y = 62;
    // Runs after width, height and position have been set, so that the sliders work out their
    // layout from the new values.
    for (KvSlider* s : {controls.xslider.get(), controls.yslider.get(), controls.zoomslider.get()}) s->UpdateLayout();
    grsetcolor(0);
    if (dispmode != 3 && dispmode != 4) twicetext(185, 64, "X");
    if (dispmode == 3) twicetext(165, 64, "Zoom");
    const bool showy = (dispmode == 0 || dispmode == 2) && (ID > 0 || !reordermode);
    if (showy) twicetext(l + 200, 64, "Y");
    if (ID > 0 || !reordermode) controls.yslider->Draw();
    controls.xslider->Draw();
    controls.zoomslider->Draw();
}

// The band fills the five pixels between the horizontal scroll bar, which ends at vframepos1 + 16,
// and the table strip, which begins at vframepos1 + 21. The second fill leaves a one-pixel darker
// edge above and below.
void Display3::DrawSplitter() {
    cmfillrect(0, layout.vframepos1 + 16, layout.width, layout.vframepos1 + 21, 0x808080);
    cmfillrect(0, layout.vframepos1 + 17, layout.width, layout.vframepos1 + 20, 0xC4B6AA);
}

// The two arrays run in parallel, so a new tab needs an entry in both and a higher loop bound.
// Mode 2 has no tab here, and while it is shown none of the four is highlighted. Until the page is
// computed only the first tab is offered.
void Display3::DrawViewTabs() {
    static const char* const tabs[] = {" Heat", "Curves", "   3D", "  Info"};
    static const uint8_t modes[] = {0, 1, 3, 4};
    for (int32_t i = 0; i < (iscomputed ? 4 : 1); ++i)
        grbuttonface(50 * (i + 1), 95, 45, tabs[i], dispmode == modes[i] ? grbuttondefault : grbuttonnormal, 16, 0, 0);
}

// Paints the strip from y 84 down to the view area, and also the rubber band of a link being
// dragged to px, py. Two negative coordinates mean that no drag is under way. Later steps paint
// over earlier ones: ground, groups, validation marks, then the selected group's frame and
// controls, then links. The info and 3D modes hand over to their own painters and return before
// any of this, so input.selax and input.droptarget keep their old values there.
void Display3::DrawClassBar(int32_t px, int32_t py) {
    hostcb.setgrclipping(0, 0, 0, 0);
    if (ID > 0 && dispmode == 4) {
        DrawInfoView();
        return;
    }
    if (ID > 0 && dispmode == 3) {
        Draw3DHeader();
        return;
    }
    // The check box is refreshed from the selected group before it is drawn further down, so it
    // follows a change of selection.
    if (classes.selclass >= 0 && classes.selclass < classes.nbrclass)
        controls.usedcb->checked = classes.isused[classes.selclass];
    if (picture(*this)) {
        cmfillrect(0, 84, layout.width, layout.vframepos0 + 5, 0xFFFFFF);
    } else {
        cmfillrect(0, 84, layout.width, layout.vframepos0 + 5, 0xF0F0F0);
        cmfillrect(4, 84, 7, layout.vframepos0 + 5, 0xEBEBEB);
        cmfillrect(2, 84, 4, layout.vframepos0 + 5, 0xE0E0E0);
        cmfillrect(0, 84, 2, layout.vframepos0 + 5, 0xC0C0C0);
    }
    for (int32_t g = 0; g < classes.nbrclass; ++g) {
        const int32_t x0 = int32_t(layout.classx[g]);
        const int32_t w = int32_t(layout.classx[g + 1]) - x0;
        SetGroupColour(g);
        grrectangle(x0, 109, x0 + w + 1, layout.vframepos0 + 5);
        grsetcolor(0);
        grline(x0, 109, x0, layout.vframepos0 + 4);
        if (!classes.isused[g]) {
            grsetcolor(0x404040);
            grhatch(1, x0, 109, x0 + w + 1, layout.vframepos0 + 6, false);
        }
    }
    if (run.hasvalidationtag) DrawValidationMarks();
    grsetcolor(0);
    grline(int32_t(layout.classx[classes.nbrclass]), 109, int32_t(layout.classx[classes.nbrclass]),
           layout.vframepos0 + 4);
    // The selected group is drawn like a folder tab: its colour also fills the row above, and the
    // line at y 109 is left open between x0 and x0 + w so that the two areas join.
    if (classes.selclass >= 0 && classes.selclass < classes.nbrclass) {
        const int32_t x0 = int32_t(layout.classx[classes.selclass]);
        const int32_t w = int32_t(layout.classx[classes.selclass + 1]) - x0;
        SetGroupColour(classes.selclass);
        grrectangle(2, 87, layout.width - 2, 109);
        if (!classes.isused[classes.selclass]) {
            grsetcolor(0x404040);
            grhatch(1, 2, 87, layout.width - 2, 110, false);
        }
        grsetcolor(0);
        grline(2, 87, layout.width - 3, 87);
        grline(2, 87, 2, 109);
        grline(layout.width - 3, 87, layout.width - 3, 109);
        grline(2, 109, x0, 109);
        grline(x0 + w, 109, layout.width - 3, 109);
        grline(x0 + w, 109, x0 + w, layout.vframepos0 + 4);
        // The handles of the selected group's separators, dragged to move
        // its bounds.
        if (ID == 0 && !reordermode) {
            // Halfway between the handle's top at 111 and its bottom at vframepos0 + 2; with
            // vframepos0 at 151 the dot sits at 132.
            const int32_t dot = (layout.vframepos0 + 113) / 2;
            const auto handle = [&](int32_t l, int32_t r, int32_t dotx) {
                SetGroupColour(classes.selclass);
                // SetGroupColour has just set the pen as well as the fill, so black is chosen
                // afterwards to give the handle a visible outline.
                grsetcolor(0);
                grrectangle(l, 111, r, layout.vframepos0 + 2);
                grsetcolor(0x404040);
                grsetfill(grfillsolid, 0x404040);
                grcircle(dotx, dot, 1);
            };
            // Only bounds between two groups can be moved, so the first group gets no left handle
            // and the last one no right handle.
            if (classes.selclass > 0) handle(x0 - 7, x0 + 1, x0 - 3);
            if (classes.selclass + 1 < classes.nbrclass) handle(x0 + w, x0 + w + 8, x0 + w + 4);
        }
        if (!classes.classname[classes.selclass].empty()) {
            hostcb.fontstyle(1);
            grsetcolor(0xFFFFFF);
            grsetfill(grfillsolid, 0xFFFFFF);
            grrectangle(475, 90, layout.width - 6, 106);
            grbevelinverse(475, 90, layout.width - 6, 106);
            char text[64];
            std::snprintf(text, sizeof text, "%u samples", unsigned(groupsize(classes.selclass)));
            grsetcolor(0);
            grouttext(405, 91, text);
            // Long class names are cut at the white field instead of running over the frame. The
            // clip is lifted right after the text, since the controls drawn next lie outside the
            // field.
            hostcb.setgrclipping(475, 90, layout.width - 9, 106);
            grouttext(480, 91, classes.classname[classes.selclass].c_str());
            hostcb.setgrclipping(0, 0, 0, 0);
            hostcb.fontstyle(0);
        }
    }
    if (ID > 0) {
        DrawViewTabs();
        if (iscomputed) {
            controls.showassigned->Draw();
            controls.showunusedcb->Draw();
        }
    } else if (classes.selclass >= 0 && classes.selclass < classes.nbrclass) {
        controls.usedcb->Draw();
        // The N and T buttons mirror the group's state: style 0 marks the one that applies, N for
        // state 0 and T for state 1. The link buttons get style 2 when the group has no link, and
        // splitting gets it when the group has fewer than two samples.
        grbuttonface(75, 95, 16, "N", classes.curstate[classes.selclass] == 0 ? 0 : 1, 16, 0, 0);
        grbuttonface(95, 95, 16, "T", classes.curstate[classes.selclass] == 1 ? 0 : 1, 16, 0, 0);
        grbuttonface(200, 95, 75, "Remove Link", classes.islinked[classes.selclass] ? 1 : 2, 16, 0, 0);
        grbuttonface(280, 95, 75, "Join Link", classes.islinked[classes.selclass] ? 1 : 2, 16, 0, 0);
        grbuttonface(360, 95, 75, "Split Class", groupsize(classes.selclass) > 1 ? 1 : 2, 16, 0, 0);
    }
    if (!picture(*this) && owner) {
        // The selected column belongs to the owner and may lie outside this page's samples, hence
        // the clamp. The inner max keeps the upper bound from falling to -1 on an empty page,
        // because std::clamp requires the upper bound not to be below the lower one.
        const int32_t s = std::clamp(owner->selectedcol, 0, std::max(0, samplecount() - 1));
        cmfillrect(int32_t(layout.samplex[s]), layout.vframepos0, int32_t(layout.samplex[s + 1]),
                   layout.vframepos0 + 3, ID > 0 ? 0xFF0000 : 0x0000FF);
    }
    if (!picture(*this)) {
        grsetcolor(0xB0B0B0);
        grline(0, 84, layout.width, 84);
        grline(0, layout.vframepos0 + 4, layout.width, layout.vframepos0 + 4);
    }
    const bool hassel = classes.selclass >= 0 && classes.selclass < classes.nbrclass;
    // The middle of the selected group, kept in input and used below for the triangle, the link
    // handle and the start of the dragged line. It must be set before those steps, and without a
    // selection it keeps its last value.
    if (hassel)
        input.selax = int32_t(layout.classx[classes.selclass] +
                              (layout.classx[classes.selclass + 1] - layout.classx[classes.selclass]) / 2);
    DrawLinkLines();
    if (!picture(*this) && hassel) {
        // Lifts the triangle clear of the validation marks. With vframepos0 at 200 and validation
        // tags present, the crosses begin at 190 and the apex is at 189; with assigned classes
        // shown, the class bar begins at 183 and the apex is at 181. The sum relies on
        // hasvalidationtag counting as 0 or 1.
        const int32_t apex =
            layout.vframepos0 - 10 * run.hasvalidationtag - 8 * (controls.showassigned->checked ? 1 : 0) - 1;
        grfantriangleh(input.selax, apex, input.selax, apex - 8, 16, ID > 0 ? 0xFF0000 : 0x0000FF);
    }
    if (ID > 0 || !hassel) return;
    // The handle from which a new link is dragged (not part of a picture),
    // and the drag under way.
    if (!classes.islinked[classes.selclass] && !picture(*this)) {
        // The handle sits on the first free link line. Line i is drawn at 108 + 6 * i, so with two
        // lines, at 114 and 120, the handle is at 126.
        grsetcolor(0x0000FF);
        grsetfill(grfillsolid, 0x0000FF);
        grcircle(input.selax, 6 * classes.noflinklines + 114, 4);
    }
    if (px < 0 && py < 0) return;
    py = std::clamp(py, 86, layout.vframepos0 + 4);
    input.droptarget = -1;
    const int32_t ly = 6 * input.draglink + 114;
    int32_t g = -1, s = -1;
    grsetcolor(0x0000FF);
    // Over another group the line snaps to that group's centre on the link's own height, and the
    // group becomes the drop target. Elsewhere, and over the selected group itself, a plain line
    // follows the pointer.
    if (CellAt(px, py, &g, &s) && g != classes.selclass) {
        const int32_t cx = int32_t((layout.classx[g] + layout.classx[g + 1]) / 2);
        grline(input.selax, ly, cx, ly);
        grline(input.selax, ly - 1, cx, ly - 1);
        grsetfill(grfillsolid, 0x0000FF);
        grcircle(cx, ly, 4);
        input.droptarget = g;
    } else {
        grline(input.selax, ly, px, py);
    }
}

// Draws in one of two styles. With assigned classes shown, each used group gets a bar in its own
// class colour, and a sample gets a box in its assigned class's colour only when that class
// differs from the group's; -1 means none was assigned. Otherwise each sample whose validation tag
// is 0 is crossed out, in unused groups too. The test s < m guards against group bounds that reach
// past the samples.
void Display3::DrawValidationMarks() {
    const int32_t m = samplecount();
    for (int32_t g = 0; g < classes.nbrclass; ++g) {
        const int32_t cls = classes.classes2c[g];
        if (controls.showassigned->checked) {
            if (!classes.isused[g]) continue;
            for (int32_t s = classes.begclass[g]; s < classes.begclass[g + 1] && s < m; ++s)
                if (run.assignedclass[s] != -1 && run.assignedclass[s] != cls) {
                    grsetcolor(0);
                    grsetfill(grfillsolid, grpalette[uint32_t(run.assignedclass[s]) % 15u]);
                    grrectangle(int32_t(layout.samplex[s]), layout.vframepos0 - 10, int32_t(layout.samplex[s + 1]),
                                layout.vframepos0 - 2);
                }
            grsetcolor(0);
            // The cast to unsigned keeps the palette index in range for a class of -1 as well:
            // 4294967295 % 15 is 0.
            grsetfill(grfillsolid, grpalette[uint32_t(cls) % 15u]);
            grrectangle(int32_t(layout.classx[g]), layout.vframepos0 - 17, int32_t(layout.classx[g + 1]),
                        layout.vframepos0 - 9);
            continue;
        }
        for (int32_t s = classes.begclass[g]; s < classes.begclass[g + 1] && s < m; ++s) {
            if (run.validationtag[s]) continue;
            const int32_t a = int32_t(layout.samplex[s]), b = int32_t(layout.samplex[s + 1]);
            const int32_t top = layout.vframepos0 - 10, bottom = layout.vframepos0 - 2;
            // Wide columns get a cross of fixed width around the middle, drawn twice with a shift
            // of one pixel. For a column from 100 to 120 the centre is 110 and the first cross
            // runs from 106 to 114. Narrower columns get a thin cross from corner to corner, which
            // stays inside the column.
            if (b - a >= 8) {
                const int32_t c = (a + b) / 2;
                grsetcolor(0x8080FF);
                grline(c - 4, top, c + 4, bottom);
                grline(c + 4, top, c - 4, bottom);
                grsetcolor(0x0000FF);
                grline(c - 3, top, c + 5, bottom);
                grline(c + 5, top, c - 3, bottom);
            } else {
                grsetcolor(0x0000FF);
                grline(a, top, b, bottom);
                grline(b, top, a, bottom);
            }
        }
    }
}

// Link lines are numbered from 1, since an islinked value of 0 means that the group has no link.
// Each pass puts a dot on every member of one line and collects the outermost centres, then joins
// them.
void Display3::DrawLinkLines() {
    for (int32_t i = 1; i <= classes.noflinklines; ++i) {
        const int32_t y = 108 + 6 * i;
        int32_t lo = INT32_MAX, hi = INT32_MIN;
        uint32_t colour = 0;
        for (int32_t j = 0; j < classes.nbrclass; ++j) {
            if (classes.islinked[j] != i) continue;
            const int32_t x = int32_t((layout.classx[j] + layout.classx[j + 1]) / 2);
            const uint32_t linkcolour = grpalette[uint32_t(i + 8) % 15u];
            colour =
                ID > 0 && classes.classes2c[j] != -1 ? grpalette[uint32_t(classes.classes2c[j]) % 15u] : linkcolour;
            grsetcolor(colour);
            grsetfill(grfillsolid, colour);
            grcircle(x, y, 4);
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        // Fails for a line with no member, where lo is still INT32_MAX and hi INT32_MIN, and for a
        // single member, where both are equal; a lone group shows just its dot.
        if (hi > lo) {
            grsetcolor(colour);
            grline(lo, y, hi, y);
            grline(lo, y - 1, hi, y - 1);
        }
    }
}

// Chooses the view from ID, dispmode and reordermode; the order of the tests matters, as
// reordering on the master pane wins over the filter view. Modes 0 and 2 fall through to the heat
// map.
void Display3::DrawViewArea(int32_t fast) {
    if (ID > 0 && dispmode == 3 && iscomputed) {
        Draw3DView(fast != 0, false, nullptr, false);
        return;
    }
    // The info view has already been painted by DrawClassBar, and 3D mode has nothing to show here
    // until the page is computed.
    if (ID > 0 && (dispmode == 3 || dispmode == 4)) return;
    const int32_t top = layout.vframepos0 + 5;
    // The clip includes the 16 pixels of the horizontal scroll bar but stops at the splitter, so
    // overhanging rows cannot run into it.
    hostcb.setgrclipping(0, top, layout.width, layout.vframepos1 + 16);
    if (ID == 0 && reordermode) {
        DrawReorderBand(false, -1, -1);
        return;
    }
    if (ID == 0 && dispmode == 1) {
        DrawFilterView();
        return;
    }
    if (ID > 0 && dispmode == 1) {
        DrawCurves(fast);
        grsetcolor(0x303030);
        grgradientpanel(layout.width - 16, layout.vframepos1, layout.width, layout.vframepos1 + 16, 0);
        grgradientpanel(0, layout.vframepos1, 42, layout.vframepos1 + 16, 0);
        hscroll->Draw();
        // The strip draws the splitter buttons over the corner.
        DrawCurvesFooter();
        hostcb.setgrclipping(0, 0, 0, 0);
        return;
    }
    if (picture(*this)) {
        cmfillrect(0, top, layout.width - 16, layout.vframepos1, 0xFFFFFF);
    } else {
        cmfillrect(0, top, layout.width - 16, layout.vframepos1, 0xF0F0F0);
        cmfillrect(4, top, 7, layout.vframepos1, 0xEBEBEB);
        cmfillrect(layout.width - 23, top, layout.width - 20, layout.vframepos1, 0xEBEBEB);
        cmfillrect(2, top, 4, layout.vframepos1, 0xE0E0E0);
        cmfillrect(layout.width - 20, top, layout.width - 18, layout.vframepos1, 0xE0E0E0);
        cmfillrect(0, top, 2, layout.vframepos1, 0xC0C0C0);
        cmfillrect(layout.width - 18, top, layout.width - 17, layout.vframepos1, 0xC0C0C0);
    }
    groupcolumns(*this, top, layout.vframepos1);
    if (ID == 0) DrawGeneHeatMap(fast);
    else if (iscomputed) DrawMarkerHeatMap(fast);
    // The scroll bars come after the cells because the last row may hang over vframepos1 and the
    // last column over width - 16; the bars cover those ends.
    vscroll->Draw();
    hscroll->Draw();
    grsetcolor(0x303030);
    grgradientpanel(layout.width - 16, layout.vframepos1, layout.width, layout.vframepos1 + 16, 0);
    grgradientpanel(0, layout.vframepos1, 42, layout.vframepos1 + 16, 0);
    grbuttonface(16, layout.vframepos1 + 5, 16, "", layout.maxminstate == 1 ? 0 : 1, 16, 0, 0);
    grbuttonface(31, layout.vframepos1 + 5, 16, "", layout.maxminstate == 2 ? 0 : 1, 16, 0, 0);
    // The triangles are drawn after the button faces, which would otherwise paint over them. The
    // left one points up and the right one down.
    grfantriangleh(8, layout.vframepos1 + 12, 8, layout.vframepos1 + 4, 9, 0x202020);
    grfantriangleh(23, layout.vframepos1 + 3, 23, layout.vframepos1 + 11, 9, 0x202020);
    hscroll->Draw();
    DrawScrollCorner();
    hostcb.setgrclipping(0, 0, 0, 0);
}

namespace {

// Text clipped to the band [x, x + w) through the host's clip rectangle,
// which is restored afterwards.
void cliptext(int32_t x, int32_t y, int32_t w, const char* text) {
    if (w <= 0 || !text || !*text) return;
    int32_t l = 0, t = 0, r = 0, b = 0;
    const bool clipped = hostcb.getgrclipping(&l, &t, &r, &b) != 0;
    int32_t nl = x, nt = y - 2, nr = x + w, nb = y + 14;
    // The band is cut to the clip already in force, so a label cannot escape the view area. With a
    // clip from 0 to 500, text at 480 with width 60 is limited to 480..500. If nothing is left,
    // the function returns before it has changed the host's clip.
    if (clipped) {
        nl = std::max(nl, l), nt = std::max(nt, t), nr = std::min(nr, r), nb = std::min(nb, b);
        if (nl >= nr || nt >= nb) return;
    }
    hostcb.setgrclipping(nl, nt, nr, nb);
    grouttext(x, y, text);
    if (clipped) hostcb.setgrclipping(l, t, r, b);
    else hostcb.setgrclipping(0, 0, 0, 0);
}

bool sideways(const Display3& p) { return p.hscroll->Offset() != 0; }

// The colouring page's marks of a gene on a whole row: a box right of the
// columns and, when the map is not scrolled sideways, one at x 5..12.
// Returns the shift of the labels (12 with marks, else 0).
int32_t colouringmarks(const Display3& p, uint32_t gene, int32_t rowtop) {
    // The gene number is checked against the size of genecolor before it is used as an index, and
    // a negative entry means that the gene has no colour. The caller has to add the returned shift
    // to its label positions, or the text would run over the box.
    if (!p.owner || p.owner->coloringtab <= 0 || gene >= p.owner->genecolor.size()) return 0;
    const int8_t c = p.owner->genecolor[gene];
    if (c < 0) return 0;
    const int32_t end = int32_t(p.layout.samplex[size_t(p.samplecount())]);
    grsetcolor(0);
    grsetfill(grfillsolid, grpalette[uint32_t(c) % 16u]);
    grrectangle(end + 5, rowtop, end + 12, rowtop + p.layout.heatsizey + 1);
    if (!sideways(p)) grrectangle(5, rowtop, 12, rowtop + p.layout.heatsizey + 1);
    return 12;
}

// The name and description of a gene beside its row, from x; the
// description starts gap pixels after the name band.
void genelabel(const objdatatype* o, int32_t x, int32_t y, const cmlabelprefs& l, int32_t gap) {
    if (!o) return;
    hostcb.fontstyle(1);
    if (l.showname) cliptext(x, y, l.namewidth, o->name);
    // With x 300, a name band of 80 and a gap of 3, the description starts at 383; with names
    // switched off it moves up to 303.
    if (l.showdesc && o->description && *o->description)
        cliptext(x + (l.showname ? l.namewidth : 0) + gap, y, l.descwidth, o->description);
    hostcb.fontstyle(0);
}

void selectedarrow(int32_t mid) { grfantrianglev(14, mid, 7, mid, 9, 0x0000FF); }

}  // namespace

// Returns the height of all gene rows in pixels, whatever part is visible; fast == 2 asks for this
// number alone and paints nothing. Rows have equal height and are indexed straight into
// curmatrix.objdata, so GetGeneCount must not exceed its size.
int32_t Display3::DrawGeneHeatMap(int32_t fast) {
    const int32_t genes = GetGeneCount();
    if (fast == 2) return genes * layout.heatsizey;
    const int32_t m = samplecount();
    int32_t first = 0, last = -1;
    visiblecolumns(*this, &first, &last);
    const int32_t top = layout.vframepos0 + 5, bottom = layout.vframepos1;
    const int32_t offset = vscroll->Offset();
    const bool grid = layout.heatsizey > 3 && layout.cellsizex >= 4.0f;
    // Without an instance an empty list stands in, and the reference keeps that temporary alive to
    // the end of the function. Samples past the end of the list count as included below.
    const auto& included = instance ? instance->sampleincluded : std::vector<uint8_t>();
    const cmlabelprefs labels = cmlabelpreferences();
    const int32_t end = int32_t(layout.samplex[size_t(m)]);
    int32_t arrowmid = -1;
    for (int32_t r = 0; r < genes; ++r) {
        const int32_t rowtop = top + 2 + r * layout.heatsizey - offset;
        if (rowtop + layout.heatsizey <= top) continue;
        if (rowtop >= bottom) break;
        const objdatatype* o = curmatrix.objdata[size_t(r)];
        // In the thinned paint the first six rows and every tenth row are still drawn in full,
        // while the others show every fifth column only. The cells left out show the group's
        // ground.
        const bool anchor = r < 6 || r % 10 == 0;
        for (int32_t s = first; s <= last && s < m; ++s) {
            if (fast == 1 && !anchor && s % 5 != 0) continue;
            const bool visible = ispersonvisible[s] != 0;
            const bool inc = size_t(s) < included.size() ? included[size_t(s)] != 0 : true;
            uint32_t colour;
            // A nonzero filterstatus paints the row in a flat colour instead of its values.
            // Otherwise missing values come first, then samples that are both hidden and excluded;
            // hidden but included samples keep their value in the grey palette.
            if (o->filterstatus) colour = visible ? 0xFFFF00 : 0xB0B0B0;
            else {
                const float v = o->markerview ? o->markerview[s] : kv_missing;
                if (ismissing(v)) colour = inc ? cmmissingcolour() : 0xA0A000;
                else if (!visible && !inc) colour = 0xA0A000;
                else colour = cmheatcolour(6.0f * v, !visible);
            }
            drawcell(*this, s, rowtop, colour, grid);
        }
        // Marks, labels and the selection arrow are given only to rows that lie wholly inside the
        // view, so none of them is cut at its edge.
        const bool whole = rowtop >= top && rowtop + layout.heatsizey <= bottom;
        if (whole) {
            const int32_t shift = colouringmarks(*this, uint32_t(r), rowtop);
            const bool selected = r == selectedgene();
            // Labels need rows of at least 10 pixels and some room between the last column and the
            // scroll bar. The row's text is centred: a height of 14 puts it at rowtop + 0, a
            // height of 20 at rowtop + 3.
            if (layout.heatsizey > 9 && layout.width - 16 > end + 5 + shift) {
                grsetcolor(selected && !picture(*this) ? 0x0000FF : 0);
                genelabel(o, end + 5 + shift, rowtop + (layout.heatsizey - 10) / 2 - 2, labels, 0);
            }
            if (selected) arrowmid = rowtop + layout.heatsizey / 2;
        }
        // The cells have just covered the group bounds drawn by groupcolumns, so they are redrawn
        // for this row.
        grsetcolor(0);
        for (int32_t g = 0; g <= classes.nbrclass; ++g)
            grline(int32_t(layout.classx[g]), rowtop, int32_t(layout.classx[g]), rowtop + layout.heatsizey);
    }
    // Drawn after the loop, so that cells and bounds of later rows cannot paint over it. It sits
    // at a fixed x in the left margin, which holds only while the map is not scrolled sideways.
    if (arrowmid >= 0 && !sideways(*this) && !picture(*this)) selectedarrow(arrowmid);
    return genes * layout.heatsizey;
}

// Walks blocks, sub-blocks and markers with one running y, which starts above the view by the
// scroll offset. Everything that takes up height must advance y even when it is not painted, or
// all that follows would shift.
void Display3::DrawMarkerHeatMap(int32_t fast) {
    const int32_t m = samplecount();
    int32_t first = 0, last = -1;
    visiblecolumns(*this, &first, &last);
    const int32_t top = layout.vframepos0 + 5, bottom = layout.vframepos1;
    const bool grid = layout.heatsizey >= 4 && layout.cellsizex >= 4.0f;
    const cmlabelprefs labels = cmlabelpreferences();
    const int32_t end = int32_t(layout.samplex[size_t(m)]);
    int32_t y = top - vscroll->Offset();
    for (int32_t b = 0; b < markers.nbrclassifs; ++b) {
        const cmclassblock& blk = markers.clagrp[size_t(b)];
        // The height must match the steps taken below: 26 for the title, 16 for each sub-block's
        // arrows, 5 for a separator and heatsizey per marker. One sub-block with markers 10 to 19,
        // a separator and rows of 12 gives 26 + 16 + 5 + 120 = 167. If the two drift apart, blocks
        // below a skipped one jump while scrolling.
        int32_t blockh = 26;
        for (const cmsubblock& sb : blk.subs)
            blockh += 16 + (sb.hasseparator ? 5 : 0) + (sb.last - sb.first + 1) * layout.heatsizey;
        if (y + blockh <= top) {
            y += blockh;
            continue;
        }
        if (y >= bottom) break;
        const int32_t cls = markers.marks[size_t(blk.first)].cls;
        const uint32_t colour = grpalette[uint32_t(cls) % 15u];
        if (y + 22 > top) {
            cmfillrect(25, y + 4, 329, y + 22, colour);
            grbevel(25, y + 4, 329, y + 22);
            char title[400];
            std::snprintf(title, sizeof title, "ID %d Size %d Classif %s", b, blk.last - blk.first + 1,
                          ClassLabel(cls));
            grhalotext(30, y + 9, title, false);
        }
        y += 26;
        for (const cmsubblock& sb : blk.subs) {
            if (y + 16 > bottom) return;
            if (y >= top) {
                const markertype& lead = markers.marks[size_t(sb.first)];
                DrawClassArrows(lead.cls, y + 8, colour);
                // The further classes of the lead marker are optional, with -1 for an empty slot;
                // their arrows are dark grey to set them off from the block's own class.
                for (int32_t other : {lead.cls2, lead.cls3, lead.cls4})
                    if (other != -1) DrawClassArrows(other, y + 8, 0x404040);
            }
            y += 16;
            // Only titles and arrows are painted at this level, but the rows and the separator
            // still count towards y.
            if (fast == 2) {
                y += (sb.last - sb.first + 1) * layout.heatsizey + (sb.hasseparator ? 5 : 0);
                continue;
            }
            int32_t arrowmid = -1;
            for (int32_t k = sb.first; k <= sb.last; ++k) {
                // The gap goes before the first row behind the separator. firstseparator has to
                // agree with hasseparator, which is what the height sums above rely on.
                if (k == sb.firstseparator) y += 5;
                const int32_t rowtop = y;
                y += layout.heatsizey;
                if (rowtop + layout.heatsizey <= top) continue;
                if (rowtop >= bottom) return;
                const markertype& mk = markers.marks[size_t(k)];
                const bool anchor = k - sb.first < 6 || k % 10 == 0 || k == sb.last;
                for (int32_t s = first; s <= last && s < m; ++s) {
                    if (fast == 1 && !anchor && s % 5 != 0) continue;
                    const float v = markers.marksdata[size_t(k)][size_t(s)];
                    uint32_t c;
                    if (dispmode == 2) {
                        // Samples that took no part, marked by a runclass of -1, get no cell and
                        // show the group's ground.
                        if (runclass[s] == -1) continue;
                        const float ok = size_t(s) < mk.rightw.size() ? mk.rightw[size_t(s)] : 0.0f;
                        const float ko = size_t(s) < mk.wrongw.size() ? mk.wrongw[size_t(s)] : 0.0f;
                        float r = 0.0f;
                        if (ok > 0 && ko > 0) r = (ok - ko) / (ok + ko);
                        else if (ok > 0) r = 1.0f;
                        else if (ko < 0) r = (ko - ok) / (ok + ko);
                        // The sign is turned, so a surplus of right weight goes to the low end of
                        // the palette. Weights of 3 right and 1 wrong give r = 0.5 and a value of
                        // -4.0, which is step 3 at contrast 8.
                        c = cmheatcolour(-8.0f * r, false);
                    } else if (ismissing(v)) {
                        c = cmmissingcolour();
                    } else {
                        bool inside = true;
                        // For a couple marker only the samples of its two classes keep their
                        // colour; the others turn grey. The group is found by stepping through
                        // begclass: with bounds {0, 10, 25}, sample 12 lands in group 1.
                        if (mk.couple) {
                            int32_t g = 0;
                            while (g + 1 < classes.nbrclass && classes.begclass[g + 1] <= s) ++g;
                            inside = classes.classes2c[g] == mk.cls || classes.classes2c[g] == mk.cls2;
                        }
                        // A negative marker is shown with its sign turned: a stored 0.5 becomes
                        // -3.0 and takes step 4 instead of 10 at contrast 8.
                        c = cmheatcolour(mk.negative ? -6.0f * v : 6.0f * v, !(ispersonvisible[s] && inside));
                    }
                    drawcell(*this, s, rowtop, c, grid);
                }
                const bool whole = rowtop >= top && rowtop + layout.heatsizey <= bottom;
                if (whole) {
                    const int32_t shift = colouringmarks(*this, mk.gene, rowtop);
                    // A small minus sign in the left margin flags negative markers. It is drawn
                    // after the colouring box, which it partly overlaps, and shrinks to a single
                    // line on rows of 6 pixels or less.
                    if (mk.negative && !sideways(*this)) {
                        const int32_t mid = rowtop + layout.heatsizey / 2;
                        grsetcolor(0x00007F);
                        grsetfill(grfillsolid, 0x00007F);
                        if (layout.heatsizey > 6) grrectangle(8, mid - 1, 14, mid + 2);
                        else grline(8, mid, 14, mid);
                    }
                    const bool selected = int32_t(mk.gene) == selectedgene();
                    if (layout.heatsizey > 9 && layout.width - 16 > end + 5 + shift) {
                        char text[48];
                        std::snprintf(text, sizeof text, mk.negative ? "%.2f -" : "%.2f", mk.score);
                        grsetcolor(!picture(*this) && selected ? 0x0000FF : 0);
                        const int32_t ty = rowtop + (layout.heatsizey - 10) / 2 - 2;
                        grouttext(end + 5 + shift, ty, text);
                        // The gene number is checked against the loaded matrix, and genelabel
                        // ignores a null object, so a marker whose gene is not there still shows
                        // its score.
                        const objdatatype* o =
                            mk.gene < curmatrix.objdata.size() ? curmatrix.objdata[mk.gene] : nullptr;
                        genelabel(o, end + 40 + shift, ty, labels, 3);
                    }
                    if (selected) arrowmid = rowtop + layout.heatsizey / 2;
                }
                grsetcolor(0);
                for (int32_t g = 0; g <= classes.nbrclass; ++g)
                    grline(int32_t(layout.classx[g]), rowtop, int32_t(layout.classx[g]), rowtop + layout.heatsizey);
            }
            if (arrowmid >= 0 && !sideways(*this) && !picture(*this)) selectedarrow(arrowmid);
        }
    }
}

// Positions follow the layout only when this runs, so it has to be called again after a change of
// size or of the frame positions. The tables start 41 pixels below vframepos1: 16 for the scroll
// bar, 5 for the splitter and 20 for the tab strip. With height 800, vframepos1 500 and a footer
// of 60 they get 199 pixels; a negative rest becomes 0. All four share one rectangle.
void Display3::LayoutControls() {
    vscroll->SetBounds(layout.width - 16, layout.vframepos0 + 5, layout.width, layout.vframepos1);
    hscroll->SetBounds(42, layout.vframepos1, layout.width - 16, layout.vframepos1 + 16);
    const int32_t th = std::max(0, layout.height - layout.vframepos1 - 41 - layout.footerheight);
    marktable->SetBounds(0, layout.vframepos1 + 41, layout.width, th);
    genetable->SetBounds(0, layout.vframepos1 + 41, layout.width, th);
    reordertable->SetBounds(0, layout.vframepos1 + 41, layout.width, th);
    exptable->SetBounds(0, layout.vframepos1 + 41, layout.width, th);
}

void Display3::DrawTableTabs() {
    const int32_t y1 = layout.vframepos1;
    grsetcolor(0x303030);
    grgradientpanel(0, y1 + 21, layout.width, y1 + 41, 0);
    if (ID > 0 || !reordermode) {
        grbuttonface(72, y1 + 28, 70, ID > 0 ? "  Markers" : "   Genes", tablemode == 0 ? 0 : 1, 16, 0, 0);
        grbuttonface(147, y1 + 28, 70, "Experiments", tablemode == 1 ? 0 : 1, 16, 0, 0);
        if (ID == 0) {
            char text[96];
            std::snprintf(text, sizeof text, "Valid Genes: %d out of %d", validgenes, GetGeneCount());
            hostcb.fontstyle(1);
            grsetcolor(0x202020);
            grouttext(167, y1 + 25, text);
            hostcb.fontstyle(0);
        }
    } else {
        // Up gets style 2 on the first row. Down gets it on the last one: in a group of 5 that is
        // row 4, since 4 + 1 >= 5.
        grbuttonface(82, y1 + 28, 80, "        Up", input.reorderselected == 0 ? 2 : 1, 16, 0, 0);
        const bool last = classes.selclass >= 0 && input.reorderselected + 1 >= groupsize(classes.selclass);
        grbuttonface(182, y1 + 28, 80, "      Down", last ? 2 : 1, 16, 0, 0);
    }
    // The master pane's gene list is the marker table showing gene rows
    // until the gene table exists.
    if (tablemode == 0) {
        if (ID == 0) genetable->SetRowCount(GetGeneCount());
        ShownTable()->Draw();
    } else if (tablemode == 1) {
        exptable->Draw();
    } else if (KvTable* t = ShownTable()) {
        // The row count is set before the selection, so that the selected row is looked up in the
        // current list and not in that of a group shown earlier.
        reordertable->SetRowCount(input.reorderrows);
        if (input.reorderselected >= 0) reordertable->SelectRow(input.reorderselected);
        t->Draw();
    }
    if (ID > 0) {
        char text[96];
        grsetcolor(0);
        if (run.tcTask == 2) std::snprintf(text, sizeof text, "Analysis Cross-val");
        else if (run.tcTask == 3) std::snprintf(text, sizeof text, "Analysis Train / Test");
        else std::snprintf(text, sizeof text, "Unknown %d", run.tcTask);
        twicetext(167, y1 + 23, text);
        if (iscomputed) {
            std::snprintf(text, sizeof text, "Fitness %.3f", run.quality);
            twicetext(277, y1 + 23, text);
            // The two forms differ in order as well as in sign: after a refinement the minimum
            // comes first, otherwise the maximum does.
            if (run.didrefine)
                std::snprintf(text, sizeof text, "Markers [ %d->%d ]", int(run.minmarks), int(run.maxmarks));
            else std::snprintf(text, sizeof text, "Markers [ %d/%d ]", int(run.maxmarks), int(run.minmarks));
            twicetext(357, y1 + 23, text);
            twicetext(457, y1 + 23, "MultiClass");
            DrawYesNoBox(513, y1 + 22, run.allowmultis != 0);
        }
    }
}

// The box is filled before the word is drawn, as it would cover the text otherwise. The pen takes
// a darker shade of the fill to frame it.
void Display3::DrawYesNoBox(int32_t x, int32_t y, bool yes) {
    grsetcolor(yes ? 0x003F00 : 0x00007F);
    grsetfill(grfillsolid, yes ? 0x007F00 : 0x0000FF);
    grrectangle(x, y + 1, x + 40, y + 15);
    grhalotext(x + 12, y + 4, yes ? "YES" : "NO", false);
}
