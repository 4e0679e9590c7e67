/*
 * Keeps a modal dialog open until a polled flag reports the task's end or the user confirms giving
 * it up. SpendTime and askabandon record the outcome in finished and abandoned, and CanAutoClose
 * agrees to close only once one of them is set. Show turns abandoned into the result that
 * waitforaddon passes on as a bool.
 */
#include "engine/addons/addon_wait_window.h"

#include "engine/addons/spawner.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/graphics/grenv.h"

ExtAddOnRunFront::ExtAddOnRunFront(const char* text, const std::atomic<bool>* endedflag, const char* page)
    : KvDialog("Waiting for an Add-on task", 300, 130, page), ended(endedflag), description(text ? text : "") {}

int32_t ExtAddOnRunFront::Show() {
    GADialogWindow::Show();
    return abandoned ? 0 : 1;
}

void ExtAddOnRunFront::FormCreate() {
    BeginDraw();
    grsetcolor(0x000000);
    grouttext(20, 17, "Waiting for results of add-on task");
    grsetcolor(0x0000FF);
    hostcb.fontstyle(1);
    grouttext(20, 37, description.c_str());
    hostcb.fontstyle(0);
    grsetcolor(0x000000);
    grouttext(20, 72, "Press F1 for Help");
    grouttext(20, 87, "Press ESC or close this window to abandon the task");
    grouttext(20, 102, "Otherwise please wait, or shut down the add-on.");
    EndDraw();
    Repaint();
}

void ExtAddOnRunFront::SpendTime() {
    if (finished || abandoned) return;
    if (!ended || ended->load()) {
        // Set before Close, so that a CanAutoClose check finds the task finished and does not ask
        // about abandoning it.
        finished = 1;
        Close(1);
    }
}

void ExtAddOnRunFront::askabandon() {
    abandoned = askyesno(-1, "Abandon the task\n%s\nand discard its results?", description.c_str()) ? 1 : 0;
}

bool ExtAddOnRunFront::CanAutoClose() {
    if (ignorenextclose) {
        ignorenextclose = 0;
        return false;
    }
    if (!finished && !abandoned) askabandon();
    return finished || abandoned;
}

void ExtAddOnRunFront::CloseBoxHit() {
    if (finished || abandoned) return;
    askabandon();
    // After a declined question, the next CanAutoClose call uses up this flag and returns false
    // without asking again.
    if (!abandoned) ignorenextclose = 1;
}

bool waitforaddon(const std::string& description, const std::atomic<bool>* ended) {
    ExtAddOnRunFront window(description.c_str(), ended, "Dialogs/Preferences.htm");
    return window.Show() != 0;
}
