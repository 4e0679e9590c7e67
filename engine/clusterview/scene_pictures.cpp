/*
 * Draws a view of window 0 off screen at a requested size and has the host save a rectangle of it
 * as an image. Each save function opens a picturescope, which records the shared layout, camera
 * and device and allocates the drawing area, then changes those globals, draws and saves. The
 * inner braces matter: the scope must end before the final redraw, so that the screen is repainted
 * with its own layout.
 */
#include "engine/clusterview/scene_pictures.h"

#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cluster_scene.h"
#include "engine/clusterview/profile_panel.h"
#include "engine/clusterview/result_dialogs.h"
#include "engine/clustering/chipindi.h"
#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/stats/data_preparation.h"
#include "engine/clusterview/view_parts.h"

namespace {

constexpr const char* imagehelp = "HowTo/HowToSaveImagesPC.htm";
constexpr int32_t minside = 100, maxside = 2000;

// What a picture changes and puts back when it goes: the layout, the
// camera, the decorations, the strip, the header mode and the device.
class picturescope {
public:
    // The initialisers copy the state before the body changes it, so the recorded device is the
    // one in use before the off-screen area exists.
    picturescope()
        : layout(resultlayout), view(chipview), decorations(clusterdisplay.decorations),
          enlarge(clusterwindow.profileenlarge), device(hostcb.getgrdevice()) {
        ColorScheme* cs = chipprepared.colorschemes.get();
        strip = cs && cs->stripenabled;
        if (cs) cs->stripenabled = 0;
        clusterdisplay.decorations = false;
        hostcb.GrOffScreenAlloc(0, 2050, 2200);
    }
    ~picturescope() {
        hostcb.GrOffScreenFree(0);
        resultlayout = layout;
        // Only these three camera values are written back from the full copy; the other chipview
        // settings keep whatever value they have by then.
        chipview.dscreen = view.dscreen;
        chipview.deltax = view.deltax;
        chipview.deltay = view.deltay;
        clusterwindow.profileenlarge = enlarge;
        clusterdisplay.decorations = decorations;
        // Fetched again instead of keeping the constructor's pointer, which would dangle if the
        // scheme had been replaced meanwhile.
        if (ColorScheme* cs = chipprepared.colorschemes.get()) cs->stripenabled = strip ? 1 : 0;
        grselectdevice(device);
    }
    // A copy would free the area and restore the state a second time.
    picturescope(const picturescope&) = delete;
    picturescope& operator=(const picturescope&) = delete;

private:
    resultlayouttype layout;
    chipviewsettings view;
    bool decorations;
    int32_t enlarge;
    uint8_t device;
    bool strip = false;
};

// The size the user chooses; false when cancelled or out of the limits.
bool asksize(int32_t* width, int32_t* height) {
    const bool ok = hostcb.getsavegrwinareadata(minside, maxside, minside, maxside, width, height, imagehelp) != 0;
    // Both limits are inclusive. Callers start height at -1 or at a computed size, so a value the
    // host leaves out of range is refused here.
    return ok && *width >= minside && *width <= maxside && *height >= minside && *height <= maxside;
}

// Lays the profile panel out at width x height at the right of a 1999-pixel
// area of window 0 and draws it there.
void drawprofilesat(chipindi* indi, int32_t width, int32_t height) {
    // Overwrites the shared layout without restoring it, so the caller must hold a picturescope.
    const int32_t header = resultheaderheight();
    resultlayout.drawwidth = 1999;
    // The margins match the rectangle the callers save. For width 600, splitx is 1392, and columns
    // 1398 to 1998 span 600; rows header + 1 to splity - 22 span height.
    resultlayout.splitx = int16_t(1999 - width - 7);
    resultlayout.splity = int16_t(header + height + 23);
    grselectdevice(0);
    drawprofilepanel(indi, header, 0);
}

}  // namespace

void save2dimage(chipindi* indi) {
    if (!indi) return;
    {
        picturescope keep;
        int32_t width = resultlayout.drawwidth - 1, height = -1;
        // Cancelling still runs the scope's destructor, but skips the repaint at the end.
        if (!asksize(&width, &height)) return;
        const int32_t header = resultheaderheight(), footer = resultfooterheight();
        resultlayout.drawwidth = int16_t(width + 2);
        resultlayout.drawheight = int16_t(header + height + 21);
        grselectdevice(0);
        // A full drawing, not a fast one, so that the gene markers are in the picture.
        clusterwindowhooks.draw2dview(indi, chipview.selectx, chipview.selecty, false);
        hostcb.savegrwinarea(0, 1, header + 1, width - 1, resultlayout.drawheight - footer);
    }
    clusterwindowhooks.footerdraw();
    hostcb.repaint();
}

void save3dimage(chipindi* indi) {
    if (!indi) return;
    {
        picturescope keep;
        int32_t width = resultlayout.drawwidth + 1, height = -1;
        if (!asksize(&width, &height)) return;
        const int32_t header = resultheaderheight(), footer = resultfooterheight();
        const float wx = float(width) / float(resultlayout.drawwidth > 0 ? resultlayout.drawwidth : 1);
        const int32_t below = resultlayout.drawheight - 20 - header;
        const float wy = float(width) / float(below > 0 ? below : 1);
        // Going from a window 800 wide to a picture 1600 wide doubles dscreen and deltax.
        chipview.dscreen *= wx;
        chipview.deltax *= wx;
        chipview.deltay *= wy;
        resultlayout.drawwidth = int16_t(width + 2);
        resultlayout.drawheight = int16_t(header + height + 21);
        // Reset for the picture's size and camera, and once more after the scope has put the
        // screen's values back.
        resetclusterhull();
        grselectdevice(0);
        draw3dview(indi, chipview.selectx, chipview.selecty, chipview.selectz, false);
        hostcb.savegrwinarea(0, 1, header + 1, width - 1, resultlayout.drawheight - footer);
    }
    resetclusterhull();
    // The conversion to individual* comes before the integer cast, because a base class address
    // can differ from the object's and an integer can no longer be adjusted.
    hostcb.graphrequest(reinterpret_cast<intptr_t>(static_cast<individual*>(indi)), 0, 0);
}

void generate3d(chipindi* indi) {
    // Any answer other than 1 ends here without saving a picture.
    if (resultdialoghooks.publish3d(indi) == 1) save3dimage(indi);
}

void saveprofilesimage(chipindi* indi) {
    if (!indi) return;
    {
        picturescope keep;
        const int32_t header = resultheaderheight();
        int32_t width = resultlayout.drawwidth - resultlayout.splitx - 6;
        int32_t height = resultlayout.splity - header - 22;
        if (!asksize(&width, &height)) return;
        drawprofilesat(indi, width, height);
        hostcb.savegrwinarea(0, resultlayout.splitx + 6, header + 1, 1998, resultlayout.splity - 22);
    }
    hostcb.graphrequest(reinterpret_cast<intptr_t>(static_cast<individual*>(indi)), 0, 0);
}

void saveprofilesjpeg(chipindi* indi, const char* path, int32_t width, int32_t height, int32_t quality) {
    // Sizes below minside are accepted here, unlike in asksize; only the upper limit is shared.
    if (!indi || width < 1 || height < 1 || width > maxside || height > maxside) return;
    {
        picturescope keep;
        const int32_t header = resultheaderheight();
        drawprofilesat(indi, width, height);
        hostcb.savegrwinarea2jpeg(0, resultlayout.splitx + 6, header + 1, 1998, resultlayout.splity - 22, path,
                                  quality);
    }
    hostcb.graphrequest(reinterpret_cast<intptr_t>(static_cast<individual*>(indi)), 0, 0);
}
