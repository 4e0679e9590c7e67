// Pictures of a class-marker page (heat map, curves, 3D view), its marker
// classes as a classification file and the 3D publishing entry
// (cm_pictures.h, display3.h).
//
// A picture is painted into an off-screen surface of window 0 that the
// host makes at the picture's size, with the view control's picture flag
// on (white backgrounds, no selection marks), and an area of it goes to the
// host's image-save callback.  The page's geometry is enlarged for the
// painting and always put back afterwards.
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/classmarkerview/cm_pictures.h"
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/core/replacing_file.h"
#include "engine/core/text_cells.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/scroll_bar.h"

namespace {

constexpr const char* khelppage = "HowTo/HowToSaveImagesPC.htm";
constexpr int32_t kmaxwidth = 2000;
constexpr int32_t kmaxheight = 8109;

int32_t nopublisher(const char*, int32_t, int32_t, Display3*) { return 1; }

// The surface of window 0 for one picture, freed with the object.
struct offscreen {
    offscreen(int32_t w, int32_t h) {
        hostcb.GrOffScreenAlloc(0, w, h);
        grselectdevice(0);
        grenv.pencolor = grnocolor;
    }
    ~offscreen() { hostcb.GrOffScreenFree(0); }
    offscreen(const offscreen&) = delete;
    offscreen& operator=(const offscreen&) = delete;
};

void setpicture(Display3& p, bool on) {
    if (p.owner) p.owner->pictureflag = on ? 1 : 0;
}

// Clips a picture to the largest bitmap; false when the user refuses the
// clipping.
bool clipsize(int32_t* w, int32_t* h, const char* question) {
    const bool clipped = *w > kmaxwidth || *h > kmaxheight;
    *w = std::min(*w, kmaxwidth);
    *h = std::min(*h, kmaxheight);
    return !clipped || askyesno(-1, "%s", question);
}

const char* genetext(uint32_t gene, bool description) {
    const objdatatype* o = gene < curmatrix.objdata.size() ? curmatrix.objdata[gene] : nullptr;
    const char* t = o ? (description ? o->description : o->name) : nullptr;
    return t ? t : "";
}

}  // namespace

std::string cmplainname(std::string_view text) {
    std::string s = flatcell(text);
    std::replace(s.begin(), s.end(), '"', ' ');
    return s;
}

cm3dpublishhooks cm3dpublish{nopublisher};
void resetcm3dpublish() { cm3dpublish = cm3dpublishhooks{nopublisher}; }

bool Display3::SaveHeatMapImage() {
    // 1.
    const int32_t keepw = layout.width, keeph = layout.height, keepv = layout.vframepos1;
    const int32_t vkeep = vscroll->Offset(), hkeep = hscroll->Offset();
    // 2. The whole content: every row and every column.
    const int32_t hh = std::max(vscroll->total, layout.vframepos1 - layout.vframepos0) + layout.vframepos0 + 1;
    int32_t start = 0, offset = 0, visible = 0;
    hscroll->GetOffset(&start, &offset, &visible);
    layout.width = std::max(int32_t(layout.samplex[size_t(samplecount())]) + offset + 16, 16);
    layout.height = hh;
    txtprintf(0, "Picture [%d,%d]\n", layout.width, layout.height);
    auto restore = [&] {
        vscroll->visible = hscroll->visible = 1;
        layout.height = keeph, layout.width = keepw, layout.vframepos1 = keepv;
        vscroll->SetBounds(layout.width - 16, layout.vframepos0 + 5, layout.width, layout.vframepos1);
        vscroll->SetOffset(vkeep);
        hscroll->SetOffset(hkeep);
        LayoutRows();
    };
    // 3.
    if (!clipsize(&layout.width, &layout.height,
                  "Bitmap size exceeds maximum bounds,\ncliping will occur.\n\nContinue anyway ?")) {
        restore();
        return false;
    }
    {
        // 4., 5.
        layout.vframepos1 = hh;
        offscreen surface(layout.width + 50, layout.height + 50);
        vscroll->visible = hscroll->visible = 0;
        vscroll->SetBounds(layout.width, layout.vframepos0 + 5, layout.width + 16, hh);
        vscroll->SetOffset(0);
        hscroll->SetOffset(0);
        txtprintf(0x17F7F00, "Preparing heat map.......\n");
        // 6.
        int32_t w = layout.width, h = layout.height - 109;
        if (hostcb.getsavegrwinareadata(layout.width, layout.width, layout.height - 109, layout.height - 109, &w, &h,
                                        khelppage)) {
            setpicture(*this, true);
            LayoutRows();
            DrawViewArea(0);
            DrawClassBar();
            hostcb.savegrwinarea(0, 0, 109, layout.width, layout.height);
        }
        // 7.
        setpicture(*this, false);
    }
    // 8.
    restore();
    return true;
}

bool Display3::SaveCurvesImage() {
    // 1.
    const int32_t keepw = layout.width, keeph = layout.height, keepv = layout.vframepos1, hkeep = hscroll->Offset();
    int32_t start = 0, offset = 0, visible = 0;
    hscroll->GetOffset(&start, &offset, &visible);
    layout.width = std::max(int32_t(layout.samplex[size_t(samplecount())]) + offset + 16, 16);
    bool result = true;
    {
        // 2.
        offscreen surface(layout.width + 50, 8050);
        hscroll->visible = 0;
        hscroll->SetOffset(0);
        txtprintf(0x17F7F00, "Preparing curves.......\n");
        // 3.
        int32_t w = layout.width, h = 300;
        if (hostcb.getsavegrwinareadata(layout.width, layout.width, 100, 2000, &w, &h, khelppage)) {
            layout.height = layout.vframepos1 = h + 229;
            txtprintf(0, "Picture [%d,%d]\n", layout.width, h);
            const char* question = "Bitmap size exceeds maximum bounds,\ncliping will occur.\nContinue anyway ?";
            if (!clipsize(&layout.width, &layout.height, question)) {
                result = false;
            } else {
                setpicture(*this, true);
                LayoutRows();
                DrawClassBar();
                // The view area paints the curves in the curves view.
                DrawViewArea(0);
                hostcb.savegrwinarea(0, 0, 109, layout.width, layout.vframepos1 - 120);
            }
        }
        // 4.
        setpicture(*this, false);
    }
    // 5.
    hscroll->visible = 1;
    hscroll->SetOffset(hkeep);
    layout.height = keeph, layout.width = keepw, layout.vframepos1 = keepv;
    LayoutRows();
    return result;
}

bool Display3::Save3DImage() {
    // 1.
    const int32_t keepw = layout.width, keeph = layout.height, keepv = layout.vframepos1;
    const float keepx = view3d.centerx, keepy = view3d.centery;
    txtprintf(0x17F7F00, "Preparing 3D view.......\n");
    // 2. The dialog shows the height the picture gets at the proposed width
    // (the 3D area grows with the width), not a height it would not keep.
    const int32_t shown =
        std::max(1, int32_t(float(layout.vframepos1 - 148) * (800.0f / float(std::max(layout.width, 1)))));
    int32_t w = 800, h = shown;
    if (hostcb.getsavegrwinareadata(400, 2000, shown, shown, &w, &h, khelppage)) {
        // 3. The 3D area grows by the same factor as the width; the view's
        // framing fits the cube into the larger band by itself, so only the
        // centre's shift (in pixels) is scaled.
        const float f = float(w) / float(layout.width);
        view3d.centerx *= f, view3d.centery *= f;
        const int32_t b = int32_t(float(layout.vframepos1 - 148) * f);
        layout.height = b + 198;
        layout.width = w;
        layout.vframepos1 = b + 148;
        offscreen surface(w + 50, b + 198);
        if (view3d.hull) view3d.hull->SetRender(view3d.render.get(), View3DOffset());
        setpicture(*this, true);
        Draw3DView(false, false, nullptr, false);
        setpicture(*this, false);
        hostcb.savegrwinarea(0, 0, 148, layout.width, layout.vframepos1);
    }
    // 4.
    view3d.centerx = keepx, view3d.centery = keepy;
    layout.vframepos1 = keepv, layout.height = keeph, layout.width = keepw;
    if (view3d.hull) view3d.hull->SetRender(view3d.render.get(), View3DOffset());
    return true;
}

bool Display3::Generate3D() {
    // Close code 1: the dialog asked for the picture; 2 it wrote the page
    // itself; 0 cancelled.
    if (cm3dpublish.publish("Generate 3D", 400, 250, this) == 1) return Save3DImage();
    return false;
}

bool Display3::SaveClassification(bool additionalmarkers) {
    // 1.
    char path[4096];
    std::snprintf(path, sizeof path, "*.zmc");
    if (!hostcb.fname2write(path, "zmc")) return false;
    path[sizeof path - 1] = '\0';
    // 2.
    replacingfile file;
    if (!file.open(path)) {
        showmsg(-1, "Can't open %s for writing.", path);
        return false;
    }
    // 3., 4.
    txtprintf(0x17F0000, "Save zmc");
    for (int32_t b = 0; b < markers.nbrclassifs && size_t(b) < markers.clagrp.size(); ++b) {
        const cmclassblock& blk = markers.clagrp[size_t(b)];
        const std::string label = ClassLabel(markers.marks[size_t(blk.first)].cls);
        txtprintf(0x17F0000, "ID %d Size %d Classif %s\n", b, blk.last - blk.first + 1, label.c_str());
        for (size_t j = 0; j < blk.subs.size(); ++j) {
            const cmsubblock& sb = blk.subs[j];
            txtprintf(0x17F0000, "Sub %d\n", int32_t(j));
            for (int32_t i = sb.first; i <= sb.last; ++i) {
                // Without additional markers a sub-block ends at its first
                // separator marker.
                if (!additionalmarkers && sb.hasseparator && i == sb.firstseparator) break;
                const uint32_t gene = markers.marks[size_t(i)].gene;
                txtprintf(0, "%d -> %s\n", i, genetext(gene, true));
                char number[32];
                std::snprintf(number, sizeof number, "\t%d\t1.0\t0\t", b);
                file.write(cmplainname(genetext(gene, false)) + number + cmplainname(label) + "\n");
            }
        }
    }
    // 5.
    if (!file.commit()) {
        showmsg(-1, "Can't write data to\n%s.", path);
        return false;
    }
    return true;
}
