/*
 * Decides whether to tell the user about a newer build, and shows the dialog that does so.
 * remindnewversion tests the reminder period first, then a snapshot of the version check's
 * results, and calls the dialog through the updatedialog pointer. The dialog gives back a close
 * code and the weekly choice, which go into the preferences together with the given date. The
 * check has to fill the results beforehand, since no version request is made from here.
 */
#include "engine/app/update_version.h"

#include <cstdio>

#include "engine/app/version_check.h"
#include "engine/app/zm_preferences.h"
#include "engine/core/dates.h"
#include "engine/data/internet_query.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

int32_t showupdatedialog(const std::string& yours, const std::string& latest, uint8_t* weekly) {
    UpdateVersion d("New version available", 300, 120, yours, latest, *weekly);
    const int32_t code = d.Show();
    *weekly = d.weeklychecked();
    return code;
}

// Never null: setupdatedialog puts the built-in function back for a null argument, so
// remindnewversion calls it untested.
updatedialogfn updatedialog = &showupdatedialog;

}  // namespace

void setupdatedialog(updatedialogfn f) { updatedialog = f ? f : &showupdatedialog; }

// Buttons are placed from the lower right corner: at 300 by 120 the update button starts at x 210,
// y 96, and Cancel at x 120. A choice other than 0 or 1 would leave both boxes clear.
UpdateVersion::UpdateVersion(const char* title, int32_t width, int32_t height, const std::string& yours_,
                             const std::string& latest_, uint8_t weeklychoice)
    : KvDialog(title, width, height, nullptr),
      yours(yours_),
      latest(latest_),
      update(newbutton(width - 90, height - 24, 80, "Go to update page", "Go to update")),
      cancel(newbutton(width - 180, height - 24, 80, "Close the dialog (ESC)", "Cancel")),
      weekly(std::make_unique<KvCheckBox>(20, 64, 16, 16, weeklychoice == 1, nullptr, "Check weekly")),
      monthly(std::make_unique<KvCheckBox>(170, 64, 16, 16, weeklychoice == 0, nullptr, "Check monthly")) {
    hintbuttons = {update.get(), cancel.get()};
    hintboxes = {weekly.get(), monthly.get()};
}

UpdateVersion::~UpdateVersion() = default;

void UpdateVersion::DrawDialog() {
    grgradientpanel(0, 0, clientwidth, clientheight);
    grhalotext(10, 6, "There is a new version available", true);
    grsetcolor(0x000000);
    // Drawn twice, a pixel apart: bold.
    grouttext(20, 26, "Your version");
    grouttext(21, 26, "Your version");
    grouttext(20, 42, "Latest version");
    grouttext(21, 42, "Latest version");
    grouttext(110, 23, yours.c_str());
    grouttext(110, 39, latest.c_str());
    update->Draw();
    cancel->Draw();
    weekly->Draw();
    monthly->Draw();
}

void UpdateVersion::choose(bool weeklybox) {
    weekly->checked = weeklybox ? 1 : 0;
    monthly->checked = weeklybox ? 0 : 1;
    BeginDraw();
    weekly->Draw();
    monthly->Draw();
    EndDraw();
    Repaint();
}

void UpdateVersion::KeyDown(uint8_t key, uint8_t, int32_t, int32_t) {
    if (key == 13) return Close(1);
    if (key == 9) choose(!weekly->checked);
}

void UpdateVersion::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    if (Pressed(*update, x, y)) {
        return Close(1);
    }
    if (cancel->Click(x, y)) {
        EndDraw();
        return Close(0);
    }
    // The monthly box is tried only when the weekly one was missed. choose waits until after
    // EndDraw because it opens a drawing bracket of its own.
    const bool w = weekly->Click(x, y);
    const bool m = !w && monthly->Click(x, y);
    EndDraw();
    // A click always checks the box it hits: the pair acts as radio buttons.
    if (w) choose(true);
    if (m) choose(false);
}

bool remindnewversion(ZMPreferences& prefs, const std::shared_ptr<versionresults>& results, const char* global,
                      const char* ownbuild, int32_t year, int32_t month, int32_t day) {
    // A reminder never given (0/0/0) is due.
    const bool never = prefs.lastcheckyea == 0 && prefs.lastcheckmon == 0 && prefs.lastcheckday == 0;
    const int32_t days =
        never ? INT32_MAX : daysbetween(prefs.lastcheckyea, prefs.lastcheckmon, prefs.lastcheckday, year, month, day);
    // With period 1 a reminder 6 days old returns here and one 7 days old goes on.
    const int32_t period = prefs.vercheckperiod == 1 ? 7 : 31;
    if (days < period) return false;
    const versionsnapshot r = results->snapshot();
    const int32_t own = leadinginteger(ownbuild);
    // An equal build is not news: 412 against 412 returns, 412 against 413 goes on. The stored
    // date stays as it was, so the next call tests again.
    if (r.status == 0 || own >= r.build) return false;
    char yours[256], latest[1100];
    std::snprintf(yours, sizeof yours, "%s (Build %d)", global ? global : "", own);
    std::snprintf(latest, sizeof latest, "%s (Build %d)", r.version.c_str(), r.build);
    uint8_t weekly = prefs.vercheckperiod == 1 ? 1 : 0;
    const int32_t code = updatedialog(yours, latest, &weekly);
    // Stored for every close code, so Cancel also starts a new period.
    prefs.vercheckperiod = weekly;
    prefs.lastcheckyea = year;
    prefs.lastcheckmon = month;
    prefs.lastcheckday = day;
    // Only the configured update page is ever opened.
    const std::string page = currentversionservice().page;
    if (code == 1 && !page.empty()) openinbrowser(page.c_str());
    return true;
}
