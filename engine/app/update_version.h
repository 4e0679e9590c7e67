// The update reminder: `UpdateVersion`, the engine dialog window "New
// version available" (300 x 120) that tells the user's build and the
// latest one, with "Go to update", "Cancel" and the weekly/monthly choice;
// and `shownewversion`, which decides after a data preparation whether it
// is due.
//
// GUI thread (the dialog); the reminder runs where the data are prepared.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"

struct versionresults;
class ZMPreferences;

class UpdateVersion : public KvDialog {
public:
    // `weekly`: the period choice (1 weekly, else monthly).
    UpdateVersion(const char* title, int32_t width, int32_t height, const std::string& yours,
                  const std::string& latest, uint8_t weekly);
    ~UpdateVersion() override;

    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    // 1 when "Check weekly" is checked.
    uint8_t weeklychecked() const { return weekly->checked ? 1 : 0; }
    // The whole client area (inside the caller's bracket).
    void DrawDialog() override;
    // Checks one box of the pair and clears the other.
    void choose(bool weeklybox);

    std::string yours, latest;
    std::unique_ptr<KvButton> update;
    std::unique_ptr<KvButton> cancel;
    std::unique_ptr<KvCheckBox> weekly;
    std::unique_ptr<KvCheckBox> monthly;
};

// Shows the reminder dialog; the close code (1 "Go to update"), and the
// period chosen in *weekly.  Replaceable by tests.
using updatedialogfn = int32_t (*)(const std::string& yours, const std::string& latest, uint8_t* weekly);
void setupdatedialog(updatedialogfn f);

// The reminder (`chipapplication::shownewversion`): due when the stored
// reminder date is 0/0/0 or at least 7 (weekly) or 31 days ago, the check
// has run and the server's build is above `ownbuild`; then the dialog, the
// new period and today's date into the preferences, and the update page on
// "Go to update".  `today` as year, month, day.  True when shown.
bool remindnewversion(ZMPreferences& prefs, const std::shared_ptr<versionresults>& results, const char* global,
                      const char* ownbuild, int32_t year, int32_t month, int32_t day);
