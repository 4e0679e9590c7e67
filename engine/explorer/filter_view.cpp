/*
 * Draws the filter scenario as a scrolled column of boxes and turns clicks on it into changes of
 * the owner's steps. The window's single set of buttons serves every box: DrawContent and DrawStep
 * move it from box to box while drawing, and ClickStep moves it again through the same places to
 * find the box that was hit. The positions in both paths must therefore agree. Drawing reads the
 * matrix and the rejected counts but changes neither; a click that changes a step ends with
 * ScenarioChanged and a full redraw.
 */
#include "engine/explorer/filter_view.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/host_callbacks.h"
#include "engine/explorer/filter_dataset.h"
#include "engine/explorer/filtered_save.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

constexpr uint32_t bold = 1;

void boldtext(int32_t x, int32_t y, const char* text) {
    // The style is set back to 0, not to what it was before, so callers should expect normal text
    // afterwards.
    hostcb.fontstyle(bold);
    grouttext(x, y, text);
    hostcb.fontstyle(0);
}

void setenabled(KvButton& b, bool enabled) { b.style = enabled ? kvbuttonnormal : kvbuttondisabled; }

}  // namespace

ZMFilterView::ZMFilterView(int32_t x_, int32_t y_, int32_t width_, int32_t height_, FilterDataset* owner_)
    : KvView(x_, y_, width_, height_), owner(owner_) {}

// Content coordinates hang from this value, so scrolling down by 90 moves each box up by one
// step's height.
int32_t ZMFilterView::top() const { return y - VOffset(); }

void ZMFilterView::ConnectorLabel(int32_t i, char* label, size_t size) const {
    // Connector i reports on the step above it, so it reads steps[i - 1]. Connector 0 has no step
    // above; DrawConnector replaces its text once a matrix exists.
    const int32_t above = i > 0 ? owner->steps[static_cast<size_t>(i - 1)]->rejected : -1;
    // Three cases: -1 (not computed) shows N/A, 0 leaves the arrow bare, and 12 shows "12 rejected
    // genes".
    if (i == 0 || above == -1) std::snprintf(label, size, "N/A");
    else if (above == 0) label[0] = '\0';
    else std::snprintf(label, size, "%d rejected genes", above);
}

// Both buffers end up as valid strings in each case. A filter without a caption gets two empty
// strings, and a list or pattern filter without text gets a caption only, with red set.
void ZMFilterView::ParameterText(const FilterClass& c, char* caption, size_t csize, char* value, size_t vsize,
                                 bool* red) {
    const double p = c.param0;
    *red = false;
    value[0] = '\0';
    switch (c.id) {
        case FLOW: case FHIG: case RLOW: case RHIG:
            std::snprintf(caption, csize, "Threshold");
            std::snprintf(value, vsize, "%.1g", p);
            break;
        case FOLA: std::snprintf(caption, csize, "Fold Change"); std::snprintf(value, vsize, "%.1g", p); break;
        case FOLR: std::snprintf(caption, csize, "Fold Change"); std::snprintf(value, vsize, "%.2f", p); break;
        case FRNA: std::snprintf(caption, csize, "Replace NA by"); std::snprintf(value, vsize, "%.1f", p); break;
        case FRVA: std::snprintf(caption, csize, "Value to replace"); std::snprintf(value, vsize, "%.1f", p); break;
        case ADDI: std::snprintf(caption, csize, "Value to add"); std::snprintf(value, vsize, "%.2f", p); break;
        case MULT: std::snprintf(caption, csize, "Multiply by"); std::snprintf(value, vsize, "%.2f", p); break;
        // SIGN and REJE compare with a whole number in FilterStep::Apply, so the text comes from
        // wholeparametertext and not from a float format.
        case SIGN: std::snprintf(caption, csize, "Sign changes"); std::snprintf(value, vsize, "%s", wholeparametertext(c.param0).c_str()); break;
        case REJE: std::snprintf(caption, csize, "Max NAs"); std::snprintf(value, vsize, "%s", wholeparametertext(c.param0).c_str()); break;
        case MATC: case MARE:
            if (!c.text) {
                std::snprintf(caption, csize, "No gene list");
                *red = true;
            } else {
                std::snprintf(caption, csize, "Number of genes");
                // The count is filled in by FilterStep::Apply, so it reflects the last run and
                // includes duplicate names.
                if (c.listsize == -1) std::snprintf(value, vsize, "N/A");
                else std::snprintf(value, vsize, "%d", c.listsize);
            }
            break;
        case STRI: case STRO:
            if (!c.text) {
                std::snprintf(caption, csize, "No string pattern");
                *red = true;
            } else {
                std::snprintf(caption, csize, "String Pattern");
                // An empty pattern shows N/A; FilterStep::Apply lets every gene through in that
                // case.
                std::snprintf(value, vsize, "%s", c.text->length() ? c.text->text() : "N/A");
            }
            break;
        default:
            caption[0] = '\0';
            break;
    }
}

void ZMFilterView::DrawContent(int32_t x_, int32_t, int32_t, int32_t height_, int32_t, int32_t, bool) {
    FilterDataset& w = *owner;
    const int32_t t = top();
    // Null until a matrix has been built; the box then asks for a preview instead of showing
    // sizes.
    const ExtDatasetInterpreter* m = w.matrix.get();
    grsetcolor(0x308080);
    grsetfill(grfillsolid, 0xc0ffff);
    grrectangle(20, t + 5, 240, t + 58);
    grsetcolor(0);
    boldtext(25, t + 8, "Name");
    boldtext(25, t + 24, "Genes");
    boldtext(25, t + 40, "Experiments");
    grouttext(105, t + 8, w.datasetname.c_str());
    char text[128];
    if (m) {
        std::snprintf(text, sizeof text, "%d", m->genecount);
        grouttext(105, t + 24, text);
        std::snprintf(text, sizeof text, "%d", m->experiments);
        grouttext(105, t + 40, text);
    } else {
        grouttext(105, t + 24, "Click on preview");
        grouttext(105, t + 40, "Click on preview");
    }
    const int32_t bottom = y + height_;
    char label[64];
    for (int32_t i = 0; i < w.stepcount; ++i) {
        // Each step takes 90 pixels, 30 for the connector and 60 for the box: step 2 starts at t +
        // 58 + 180 = t + 238.
        const int32_t yc = t + 58 + 90 * i;
        // Positions grow with i, so nothing after the first step below the view can be visible.
        // Steps above the view are skipped one by one instead.
        if (yc >= bottom) break;
        if (yc + 90 < y) continue;
        ConnectorLabel(i, label, sizeof label);
        DrawConnector(100, yc, label, 0xB0B0B0, i == 0);
        DrawStep(*w.steps[static_cast<size_t>(i)]->content, x_, yc + 30, i == 0, i == w.stepcount - 1);
    }
    const int32_t r = t + 88 + 90 * w.stepcount;
    ConnectorLabel(w.stepcount, label, sizeof label);
    // With no steps this is also the first connector, so it shows the genes rejected at load.
    DrawConnector(100, r - 30, label, 0xB0B0B0, w.stepcount == 0);
    const bool valid = w.HasResult();
    grsetcolor(valid ? 0x007F00 : 0x00007F);
    grsetfill(grfillsolid, valid ? 0xc0ffc0 : 0xC0C0FF);
    grrectangle(20, r, 240, r + 40);
    grsetcolor(0);
    boldtext(25, r + 3, "Genes left");
    placelists(r);
    // Both buttons start disabled, so without a valid result the lists cannot be opened from here.
    setenabled(*w.validgenes, false);
    setenabled(*w.rejectedgenes, false);
    if (valid) {
        // Relies on HasResult() being false while there is no matrix, because m is used without a
        // check. With 100 genes and 30 rejected the text is "70 (-30)".
        const int32_t left = m->genecount - m->rejectedtotal;
        setenabled(*w.validgenes, left > 0);
        setenabled(*w.rejectedgenes, m->rejectedtotal > 0);
        std::snprintf(text, sizeof text, "%d (-%d)", left, m->rejectedtotal);
        grsetcolor(0);
        grouttext(105, r + 3, text);
    }
    w.validgenes->Draw();
    w.rejectedgenes->Draw();
}

void ZMFilterView::DrawConnector(int32_t cx, int32_t cy, const char* label, uint32_t colour, bool first) {
    grsetcolor(colour);
    grsetfill(grfillsolid, colour);
    grrectangle(cx - 1, cy, cx + 2, cy + (first ? 21 : 31));
    char text[64];
    std::snprintf(text, sizeof text, "%s", label);
    // The first arrow stands for loading: once a matrix exists, the caller's label gives way to
    // the number of genes without a valid value, or to nothing when that is 0.
    if (first && owner->matrix) {
        if (owner->matrix->rejectedatload == 0) text[0] = '\0';
        else std::snprintf(text, sizeof text, "%d rejected", owner->matrix->rejectedatload);
    }
    grsetcolor(0);
    grouttext(cx + 10, cy + 9, text);
    grfantriangleh(cx, cy + 30, cx, cy + 20, 11, colour);
}

// Sets the same rectangles and the same Up and Down states as DrawStep. A change to one must be
// made in the other, or clicks miss the drawn buttons.
void ZMFilterView::placesteps(int32_t i, int32_t sy) {
    FilterDataset& w = *owner;
    const int32_t sx = x;
    w.up->SetBounds(sx + 15, sy + 20, 50, 16);
    w.down->SetBounds(sx + 15, sy + 40, 50, 16);
    w.remove->SetBounds(sx + 72, sy + 20, 55, 16);
    w.edit->SetBounds(sx + 72, sy + 40, 55, 16);
    setenabled(*w.up, i != 0);
    setenabled(*w.down, i != w.stepcount - 1);
}

void ZMFilterView::placelists(int32_t r) {
    owner->validgenes->SetBounds(25, r + 21, 100, 16);
    owner->rejectedgenes->SetBounds(135, r + 21, 100, 16);
}

void ZMFilterView::DrawStep(const FilterClass& c, int32_t sx, int32_t sy, bool first, bool last) {
    FilterDataset& w = *owner;
    grsetcolor(0);
    grsetfill(grfillsolid, 0xB0B0B0);
    grrectangle(sx + 10, sy + 16, 240, sy + 60);
    grsetfill(grfillsolid, c.colour);
    grrectangle(sx + 10, sy, 240, sy + 17);
    grbevel(sx + 10, sy, 240, sy + 17);
    grhalotext(sx + 13, sy + 4, c.name.c_str(), false);
    // The buttons are shared, so each must be placed and given its state before it is drawn;
    // afterwards it stays where the last drawn box put it.
    w.up->SetBounds(sx + 15, sy + 20, 50, 16);
    w.down->SetBounds(sx + 15, sy + 40, 50, 16);
    w.remove->SetBounds(sx + 72, sy + 20, 55, 16);
    setenabled(*w.up, !first);
    setenabled(*w.down, !last);
    w.up->Draw();
    w.down->Draw();
    w.remove->Draw();
    // Edit is neither moved nor drawn for such a step, which is why ClickStep tests hasparameter
    // before it tries that button.
    if (!c.hasparameter) return;
    w.edit->SetBounds(sx + 72, sy + 40, 55, 16);
    w.edit->Draw();
    char caption[64], value[300];
    bool red = false;
    ParameterText(c, caption, sizeof caption, value, sizeof value, &red);
    // Colours are 0xBBGGRR, so 0x0000FF is red.
    grsetcolor(red ? 0x0000FF : 0);
    boldtext(sx + 130, sy + 22, caption);
    if (red) return;
    int32_t cl, ct, cr, cb;
    // A pattern can be much longer than the box, so its text is cut at the right edge, x = 240.
    // The clip is only narrowed, never widened, and is put back after the text.
    const bool clipped = c.id == STRI || c.id == STRO;
    if (clipped) {
        hostcb.getgrclipping(&cl, &ct, &cr, &cb);
        hostcb.setgrclipping(std::max(cl, sx + 130), ct, std::min(cr, 240), cb);
    }
    grsetcolor(0);
    grouttext(sx + 130, sy + 42, value);
    if (clipped) hostcb.setgrclipping(cl, ct, cr, cb);
}

// Must be called with drawing begun, and returns with drawing begun. The clip is set to the view
// while buttons are tested, and each way out restores the caller's clip.
bool ZMFilterView::ClickStep(int32_t px, int32_t py) {
    FilterDataset& w = *owner;
    int32_t cl, ct, cr, cb;
    hostcb.getgrclipping(&cl, &ct, &cr, &cb);
    hostcb.setgrclipping(x, y, x + width, y + height);
    const int32_t t = top();
    for (int32_t i = 0; i < w.stepcount; ++i) {
        // The box starts 30 below its connector, hence t + 88 here against t + 58 in DrawContent.
        placesteps(i, t + 88 + 90 * i);
        int32_t action = -1;
        if (w.up->Click(px, py)) action = 0;
        else if (w.down->Click(px, py)) action = 1;
        else if (w.remove->Click(px, py)) action = 2;
        else if (w.steps[static_cast<size_t>(i)]->content->hasparameter && w.edit->Click(px, py)) action = 3;
        if (action < 0) continue;
        hostcb.setgrclipping(cl, ct, cr, cb);
        switch (action) {
            case 0: w.MoveStepUp(i); break;
            case 1: w.MoveStepDown(i); break;
            case 2: w.RemoveStep(i); break;
            default:
                // The prompt is a window of its own.
                w.EndDraw();
                w.EditStep(i);
                w.BeginDraw();
                break;
        }
        // Runs after every action, even if the edit prompt changed nothing. The loop must not go
        // on from here, since the steps may have moved or gone.
        w.ScenarioChanged();
        w.save->Draw();
        w.DrawView();
        w.Repaint();
        return true;
    }
    // This only moves the buttons; whether they are enabled was decided by the last DrawContent.
    placelists(t + 88 + 90 * w.stepcount);
    for (KvButton* b : {w.validgenes.get(), w.rejectedgenes.get()}) {
        if (!b->Click(px, py)) continue;
        hostcb.setgrclipping(cl, ct, cr, cb);
        const bool rejected = b == w.rejectedgenes.get();
        w.EndDraw();
        w.Repaint();
        {
            // The inner scope destroys the inspector before drawing on the window begins again.
            FilterListInspector inspector("List inspector", 600, 400, &w, rejected);
            inspector.Show();
        }
        w.BeginDraw();
        return true;
    }
    hostcb.setgrclipping(cl, ct, cr, cb);
    return false;
}
