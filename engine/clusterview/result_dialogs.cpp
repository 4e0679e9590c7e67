/*
 * Supplies the default functions behind resultdialoghooks, the table of function pointers through
 * which dialogs and inspectors are opened. The dialog wrappers pack their arguments into a dialog
 * object, run Show and take a return of 1 as applied, while the inspector wrappers hand a gene
 * list to the functions that open them. The table is a mutable global, so an entry can be replaced
 * at run time, and resetresultdialoghooks copies the constant defaults back over all of it.
 */
#include "engine/clusterview/result_dialogs.h"

#include "engine/app/choose_axis.h"
#include "engine/app/choose_contrast.h"
#include "engine/app/colour_preferences_window.h"
#include "engine/app/curves_inspector.h"
#include "engine/app/list_inspector.h"
#include "engine/clustering/chipindi.h"
#include "engine/data/chipinstance.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/hull_mode_dialog.h"
#include "engine/clusterview/profile_panel.h"

namespace {

// "Change contrast value" on the clustering window's contrast.
bool choosecontrast(chipindi* indi) {
    // The dialog receives a pointer to this local, so it must not outlive the call.
    contrastdisplaystate state;
    state.datascale = normprofilescale();
    state.contrast = clusterwindow.contrast;
    ChooseContrast d("Change contrast value", 300, 150, indi, &state);
    return d.Show() == 1;
}

bool chooseaxes(const char* title, int32_t width, int32_t height, int32_t tables, const std::vector<std::string>& items,
                int32_t* chosen, const char* tabletitle, const char* prompt) {
    // chosen must hold at least `tables` entries; the dialog takes three starting rows, hence the
    // upper limit.
    if (items.empty() || tables < 1 || tables > 3) return false;
    // Absent tables start at row 0, so chosen is not read past its first `tables` entries.
    ChooseAxis d(title, width, height, tables, int32_t(items.size()), chosen[0], tables > 1 ? chosen[1] : 0,
                 tables > 2 ? chosen[2] : 0);
    for (size_t i = 0; i < items.size(); ++i) d.SetItemName(int32_t(i), items[i].c_str());
    if (tabletitle)
        for (int32_t t = 0; t < tables; ++t) d.SetTableTitle(t, tabletitle);
    if (prompt) d.SetPrompt(prompt);
    if (d.Show() != 1) return false;
    // Reached on Apply only, so a cancelled dialog leaves chosen as the caller set it.
    for (int32_t t = 0; t < tables; ++t) chosen[t] = d.tables[size_t(t)]->GetSelectedRow();
    return true;
}

void inspectgenelist(const std::vector<uint32_t>& genes, const std::string& label, uint32_t colour, chipinfo* copier) {
    openlistinspector(genes.data(), int32_t(genes.size()), label.empty() ? nullptr : label.c_str(), colour, nullptr,
                      copier);
}

void inspectprofiles(const std::vector<uint32_t>& genes, const std::string& label) {
    opencurvesinspector("Profiles Inspector", genes.data(), int32_t(genes.size()), label.empty() ? nullptr : label.c_str());
}

bool colourpreferences(int32_t cluster) {
    chipindi* shown = displayedsolution();
    return openpreferencewindow(cluster, shown ? dynamic_cast<chipinstance*>(shown->inst) : nullptr) == 1;
}

// The publishing dialogs are not at hand here: they do nothing (the 3D
// one saves the picture at once) until publishing installs them.
constexpr resultdialoghookstable defaults{
    choosecontrast,
    chooseaxes,
    inspectgenelist,
    inspectprofiles,
    colourpreferences,
    [](chipindi*) {},
    [](chipindi*) { return false; },
    // Without a 3D publisher the picture is saved straight away.
    [](chipindi*) -> int32_t { return 1; },
    runhullmodedialog,
};

}  // namespace

// Initialised from a constant, so the table is usable even during other static initialisation.
resultdialoghookstable resultdialoghooks = defaults;
void resetresultdialoghooks() { resultdialoghooks = defaults; }
