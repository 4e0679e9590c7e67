// The right-click menu of a class-marker page and the cube-position text
// of its 3D view (display3.h).
//
// Cube-position text: "ZM3DPOSITION" then teta1, teta2, teta3 and dscreen
// ("%.16f"), selectx, selecty, selectz ("%u"), centerx, centery ("%.2f")
// and perspective ("%.3f"), single blanks between.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/display3_paint.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/classmarkerview/marker_tables.h"
#include "engine/core/host_callbacks.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/convex_hull3d.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/render3d.h"

namespace {

char popupbuffer[300];
// Holds the text returned by CubePositionText. It is shared by all pages, and the next call
// overwrites it.
char cubebuffer[300];

// The trailing blank is part of the key, which makes it 13 characters long; PasteCubePosition
// relies on that length.
constexpr const char* kv_cubekey = "ZM3DPOSITION ";



// One whole finite number from text up to the next blank or the end.
bool readnumber(const char*& p, double* v) {
    // The character after the number must be a blank or the end, so "1.5x" fails, as do "nan" and
    // "inf". On failure p stays where it was.
    char* end = nullptr;
    *v = std::strtod(p, &end);
    if (end == p || !std::isfinite(*v) || (*end != ' ' && *end != '\0')) return false;
    p = end;
    return true;
}

}  // namespace

// Builds the menu and records in popupkind which one it is, for PopupCommand to act on: 1 for a
// sample, 2 for a table, 3 for a result view. PopupCommand goes by the position of an entry,
// separators included, so the order of the entries here must match the numbers tested there.
bool Display3::PopupMenu(int32_t x, int32_t y, std::vector<std::string>& options) {
    // Clearing the kind first means that a press without a menu leaves PopupCommand nothing to do.
    input.popupkind = 0;
    options.clear();
    const bool pca = controls.showpcaaxiscb->checked != 0;
    if (layout.vframepos0 + 5 < y && y < layout.vframepos1 + 16) {
        // A result page: the 3D view's position entries and its picture;
        // the heat map and curves offer only their picture.
        if (ID > 0 && dispmode <= 3) {
            if (dispmode == 3)
                options = {"Copy 3D Cube position", "Paste 3D Cube position", "Reset 3D Cube parameters", "-",
                           "Save Image Area"};
            else
                options = {"Save Image Area"};
            input.popupkind = 3;
            return true;
        }
        if (ID > 0) return false;
        if (ID == 0) {
            int32_t g = -1, s = -1;
            if (!CellAt(x, y, &g, &s)) return false;
            const auto& included = instance ? instance->sampleincluded : std::vector<uint8_t>();
            // A sample the instance has excluded gets no menu, so it can't be switched on by hand.
            if (size_t(s) < included.size() && !included[size_t(s)]) return false;
            std::snprintf(popupbuffer, sizeof popupbuffer, ispersonvisible[size_t(s)] ? "Set unused %s" : "Set used %s",
                          tabattribname[size_t(s)].c_str());
            options = {popupbuffer};
            input.popupkind = 1;
            // The sample is remembered because PopupCommand ignores the coordinates it is given.
            input.popupparam0 = s;
            return true;
        }
        return false;
    }
    if (ID == 0) return false;
    KvTable* t = ShownTable();
    if (!t || !t->HitTest(x, y)) return false;
    if (tablemode == 1) {
        options = {"Copy results to Clipboard"};
        input.popupkind = 2;
        return true;
    }
    // The press may change the table's selection. If it hits no row, the earlier selection is put
    // back.
    const int32_t before = t->GetSelectedRow();
    int32_t row = -1;
    t->MouseDown(x, y, &row);
    if (row >= 0) {
        SelectRow(row, true);
        t->Draw();
        hostcb.repaint();
    } else {
        t->SelectRow(before);
    }
    options = {"Copy results to Clipboard"};
    // With the PCA axes shown, the axis entries are left out and the menu has the copy entry
    // alone.
    if (!pca) options.insert(options.end(), {"-", "Set as green axis", "Set as blue axis", "Set as red axis"});
    input.popupkind = 2;
    return true;
}

void Display3::PopupCommand(int32_t, int32_t, int32_t option) {
    switch (input.popupkind) {
        case 1:
            // The remembered index is checked again, as the sample count may have changed since
            // the menu was built.
            if (option != 0 || input.popupparam0 < 0 || input.popupparam0 >= samplecount()) return;
            ispersonvisible[size_t(input.popupparam0)] = ispersonvisible[size_t(input.popupparam0)] ? 0 : 1;
            cmresetdevice();
            DrawViewArea(0);
            if (tablemode == 1) exptable->Draw();
            hostcb.repaint();
            return;
        case 2: {
            if (option == 0) {
                if (tablemode == 0) marktable->CopyToClipboard();
                else exptable->CopyToClipboard();
                return;
            }
            // Entry 1 is the separator; 2, 3 and 4 set the x, y and z axis to the selected marker
            // row.
            if (option < 2 || option > 4) return;
            const int32_t row = marktable->GetSelectedRow();
            if (row < 0) return;
            (option == 2 ? view3d.selectx : option == 3 ? view3d.selecty : view3d.selectz) = row;
            // Other views just store the new axis, with no redraw.
            if (dispmode == 3) {
                if (view3d.hull) view3d.hull->Reset();
                cmresetdevice();
                Draw(0);
                hostcb.repaint();
            }
            return;
        }
        case 3:
            // These views offer a single entry, so the option number needs no test.
            if (dispmode == 0 || dispmode == 2) {
                SaveHeatMapImage();
                return;
            }
            if (dispmode == 1) {
                SaveCurvesImage();
                return;
            }
            if (dispmode != 3) return;
            // Entry 3 is the separator and matches none of the tests here, so it does nothing.
            if (option == 4) {
                Generate3D();
                return;
            }
            if (option == 0) {
                hostcb.txt2clipboard(CubePositionText());
            } else if (option == 1) {
                char text[256] = {};
                const int32_t n = hostcb.clipboard2txt(text, int32_t(sizeof text));
                if (n <= 0) return;
                // The terminator is forced so that PasteCubePosition can measure the text whatever
                // the host wrote into the buffer.
                text[sizeof text - 1] = '\0';
                // Text that is refused leaves the view as it was, without a message.
                if (!PasteCubePosition(text)) return;
                if (view3d.hull) view3d.hull->Reset();
                cmresetdevice();
                Draw(0);
                hostcb.repaint();
            } else if (option == 2) {
                // The reset covers the angles, perspective, centre and zoom; the chosen axes stay.
                // teta1 returns to pi, not to zero.
                view3d.teta1 = 3.1415927f;
                view3d.teta2 = view3d.teta3 = 0.0f;
                view3d.perspective = 1.0f;
                view3d.centerx = view3d.centery = 0.0f;
                view3d.dscreen = 600.0f;
                controls.zoomslider->value = view3d.dscreen;
                SetupRender();
                if (view3d.hull) view3d.hull->Reset();
                cmresetdevice();
                Draw(0);
                hostcb.repaint();
            }
            return;
        default: return;
    }
}

// The order of the fields must match the indices PasteCubePosition reads. The centre keeps two
// decimals and the perspective three, so a centerx of 1.237 comes back as 1.24.
const char* Display3::CubePositionText() const {
    std::snprintf(cubebuffer, sizeof cubebuffer, "ZM3DPOSITION %.16f %.16f %.16f %.16f %u %u %u %.2f %.2f %.3f",
                  double(view3d.teta1), double(view3d.teta2), double(view3d.teta3), double(view3d.dscreen),
                  unsigned(view3d.selectx), unsigned(view3d.selecty), unsigned(view3d.selectz), double(view3d.centerx),
                  double(view3d.centery), double(view3d.perspective));
    return cubebuffer;
}

// The ten numbers are read into v and checked before view3d is touched, so a refused text can't
// leave the view half changed. Redrawing is left to the caller.
bool Display3::PasteCubePosition(const char* text) {
    if (!text || std::strlen(text) > 255 || std::strncmp(text, kv_cubekey, 13) != 0 || !text[13]) return false;
    double v[10];
    const char* p = text + 13;
    for (int i = 0; i < 10; ++i) {
        if (i > 0) {
            if (*p != ' ') return false;
            ++p;
        }
        if (!readnumber(p, &v[i])) return false;
    }
    while (*p == ' ' || *p == '\r' || *p == '\n') ++p;
    // Blanks and line ends after the last number are accepted, as copied text often carries them;
    // anything else refuses the whole text.
    if (*p) return false;
    // Axes are whole numbers below the count of coordinates the view shows.
    const int32_t coords = coordcount3d();
    // With 12 coordinates, 0 to 11 pass, while 12 and 2.5 are refused.
    for (int i = 4; i < 7; ++i)
        if (v[i] < 0 || v[i] != std::floor(v[i]) || v[i] >= double(coords)) return false;
    // The zoom limits are those of the zoom slider's value box in HeaderMouseDown.
    if (v[3] < 120.0 || v[3] > 3600.0 || v[9] < 0.0 || v[9] > 1.7) return false;
    view3d.teta1 = float(v[0]), view3d.teta2 = float(v[1]), view3d.teta3 = float(v[2]);
    view3d.dscreen = float(v[3]);
    view3d.selectx = int32_t(v[4]), view3d.selecty = int32_t(v[5]), view3d.selectz = int32_t(v[6]);
    view3d.centerx = float(v[7]), view3d.centery = float(v[8]);
    view3d.perspective = float(v[9]);
    // The slider is set along with dscreen so that it shows the pasted zoom.
    controls.zoomslider->value = view3d.dscreen;
    SetupRender();
    return true;
}
