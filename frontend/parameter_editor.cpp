// The parameter-edit service: the engine's parameter list is copied, shown
// in a small editor (one row per parameter: item, current value, new
// value) and handed back value by value through `paramentryinput`; a
// cancelled editor writes every original value back.
//
// The engine passes its words as: title (text, optionally "|" help page),
// read-only flag, three tables of 34 text pointers (names, values, help
// texts; the list ends at the first entry with neither name nor value, so a
// row that lacks only its name is still shown), cancel-allowed flag, and,
// only when the entries are grouped by context, the context numbers, the
// context names, the context label and a pointer to the selected context
// (a null pointer: no contexts).  Context numbers and the selected context
// are bytes (one per entry; 255 selects the first context).
#include <QApplication>

#include <string>
#include <vector>

#include "frontend/about_forms.h"
#include "frontend/engine_text.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_callbacks.h"
#include "frontend/host_dialogs.h"
#include "frontend/main_window.h"
#include "frontend/message_forms.h"
#include "frontend/parameter_forms.h"

namespace zm {
namespace {

constexpr int32_t maxentries = 32;

// Runs the editor; returns the modal result (1 OK, 2 Cancel, 3 Abort).
int32_t runeditor(const paraminput& input, int32_t* context) {
    ++fs.DialogsShown;
    if (headlessanswers()) {
        reportheadlessanswer("Parameters \"" + fromengine(input.title).section('|', 0, 0) +
                             "\" - answered OK with the values given.");
        return 1;
    }
    // The editor waits for the start-up screen to go.
    waitforsplash();
    TParamEditForm d(input, paramengine::engine(), askerwindow());
    raiseprompt(&d);
    d.prepare();
    const int r = d.exec();
    *context = d.selectedcontext();
    return r == mrOk || r == mrAbort ? r : mrCancel;
}

}  // namespace

int32_t EngineParamEdit(intptr_t title, intptr_t readonly, intptr_t names, intptr_t values, intptr_t helps,
                        intptr_t cancelallowed, intptr_t contextnumbers, intptr_t contextnames, intptr_t contextlabel,
                        intptr_t selectedcontext) {
    guiinvoker::passgate();
    const auto* nametable = reinterpret_cast<const char* const*>(names);
    const auto* valuetable = reinterpret_cast<const char* const*>(values);
    const auto* helptable = reinterpret_cast<const char* const*>(helps);
    const auto* numbers = reinterpret_cast<const uint8_t*>(contextnumbers);
    auto* selected = reinterpret_cast<uint8_t*>(selectedcontext);
    paraminput input;
    if (const char* t = reinterpret_cast<const char*>(title)) input.title = t;
    input.readonly = readonly != 0;
    input.cancelallowed = cancelallowed != 0;
    input.usecontexts = selected && numbers;
    for (int32_t i = 0; nametable && i < maxentries; ++i) {
        const char* value = valuetable ? valuetable[i] : nullptr;
        if (!nametable[i] && !value) break;
        paraminput::entry e;
        if (nametable[i]) e.name = nametable[i];
        if (value) e.value = value;
        if (helptable && helptable[i]) e.help = helptable[i];
        if (input.usecontexts) e.context = numbers[i];
        input.entries.push_back(std::move(e));
    }
    if (input.usecontexts) {
        if (const char* l = reinterpret_cast<const char*>(contextlabel)) input.contextlabel = l;
        const auto* ctxnames = reinterpret_cast<const char* const*>(contextnames);
        for (int32_t k = 0; ctxnames && k < maxentries + 2 && ctxnames[k]; ++k) input.contextnames.emplace_back(ctxnames[k]);
        input.selectedcontext = *selected;
    }
    const bool fromrun = fs.RunThreadBusy.load() && !guiinvoker::onguithread();
    const uint8_t task = fs.TaskCode.load();
    int32_t chosencontext = input.selectedcontext;
    const int32_t result = ongui([&]() -> int32_t {
        const bool up = fs.HostDialogUp.exchange(true);
        const int32_t r = runeditor(input, &chosencontext);
        fs.HostDialogUp = up;
        if (fromrun && (task == 1 || task == 3 || task == 9))
            if (TForm1* m = TForm1::instance()) m->ShowWizardState(3);
        PushCurrentGrEnv();
        return r;
    });
    // The editor comes before a load (when the parameter file is read for
    // it) or during one; what it took holds for the run that follows.
    fs.RunSettingsGiven = result == 1;
    fs.RunSettingsAsked = true;
    if (result == 2) {
        for (size_t i = 0; i < input.entries.size(); ++i)
            paramentryinput(static_cast<int32_t>(i), input.entries[i].value.c_str(), 1);
    }
    if (input.usecontexts) *selected = static_cast<uint8_t>(chosencontext);
    return result;
}

}  // namespace zm
