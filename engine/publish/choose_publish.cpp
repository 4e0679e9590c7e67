/*
 * Offers the publishing actions for one clustering solution and runs the chosen one from inside
 * the mouse handler. The constructor fixes which buttons are enabled, MouseDown turns a click into
 * an action index, and the action then works on the solution handed in. The current cluster is not
 * stored here: it is read from the clustering window whenever it is needed. The free functions at
 * the end connect the chooser and the heat map publisher to the result window through its hooks.
 */
#include "engine/publish/choose_publish.h"

#include "engine/clustering/chipindi.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/result_dialogs.h"
#include "engine/clusterview/scene_pictures.h"
#include "engine/core/host_callbacks.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/publish/zm_save_heat_map.h"
#include "engine/stats/cluster_statistics.h"

namespace {

// The statistics of the cluster selected in the clustering view, or null.
chipinfo* selectedcluster(chipindi* solution) {
    // The selection belongs to the clustering window, not to this solution, so it is checked
    // against the solution's groups before it is used as an index.
    const int32_t number = clusterwindow.currentcluster;
    if (!solution || !solution->groups || number < 0 || uint32_t(number) > solution->groupcapacity) return nullptr;
    return solution->infoof(uint32_t(number));
}

}  // namespace

ChoosePublish::ChoosePublish(const char* title_, int32_t width, int32_t height, chipindi* solution_)
    : KvDialog(title_, width, height, nullptr), solution(solution_) {
    close = newbutton(width - 60, height - 24, 50, "Close the dialog (ESC)", " Close");
    actions[heatmapaction] = newbutton(10, 10, 200, "Open the Heat Map Publisher", "Open the Heat Map Publisher");
    actions[profilesaction] = newbutton(10, 35, 200, "Save the currently shown profiles' image", "Save profiles");
    // Enabled or disabled once, by the selection at the moment the chooser is built.
    actions[copyaction] =
        newbutton(10, 60, 200, "Copy current cluster genes to the clipboard", "Copy current cluster to the clipboard",
                  selectedcluster(solution) ? kvbuttonnormal : kvbuttondisabled);
    hintbuttons = {close.get()};
    // The buttons must exist before this loop, as the hint list takes their plain pointers.
    for (const auto& b : actions) hintbuttons.push_back(b.get());
}

ChoosePublish::~ChoosePublish() = default;

void ChoosePublish::FormCreate() {
    BeginDraw();
    grgradientpanel(0, 0, clientwidth, clientheight);
    close->Draw();
    for (auto& b : actions) b->Draw();
    EndDraw();
}

void ChoosePublish::KeyDown(uint8_t key, uint8_t, int32_t, int32_t) {
    if (key == 13) Close(1);
}

void ChoosePublish::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    if (PressedClose(*close, x, y, 1)) return;
    // Stays -1 when no action button is hit. The array index doubles as the action code of the
    // enum, so the two orders must match.
    int32_t hit = -1;
    for (int32_t i = 0; i < actioncount && hit < 0; ++i)
        if (Pressed(*actions[size_t(i)], x, y)) hit = i;
    if (hit < 0) {
        EndDraw();
        return;
    }
    // The actions open dialogs of their own: outside the drawing bracket.
    if (hit == heatmapaction) {
        // A redraw is requested only if the publisher returns true. The pointer travels as an
        // integer, so it is converted to individual* first: reinterpret_cast alone would not
        // adjust the address to that base.
        if (runheatmappublisher(solution))
            hostcb.graphrequest(reinterpret_cast<intptr_t>(static_cast<individual*>(solution)), 0, 0);
    } else if (hit == profilesaction) {
        saveprofilesimage(solution);
    } else if (chipinfo* info = selectedcluster(solution)) {
        // The cluster is looked up again here, so the copy uses the present selection and does
        // nothing if there is none.
        info->copytoclipboard();
    }
}

// The chooser is a local object: its buttons go when this function returns, while the solution
// stays with the caller.
void runchoosepublish(chipindi* solution) {
    ChoosePublish chooser("Choose an option", 220, 120, solution);
    chooser.Show();
}

// Until this has run, these two hooks do not lead to the functions of this file.
void installheatmappublishing() {
    resultdialoghooks.choosepublish = runchoosepublish;
    resultdialoghooks.saveheatmap = runheatmappublisher;
}
