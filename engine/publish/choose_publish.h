// ChoosePublish: the modal chooser "Choose an option" (220 x 120) that the
// publish button of the clustering window's footer opens while the view
// shows its heat map.  Three actions on the shown solution, run from the
// chooser, which stays open until Close or Enter (both close with 1):
//   1. the heat-map image publisher (zm_save_heat_map.h), its settings
//      stored after every run and the clustering view redrawn when it asks;
//   2. the picture of the profile panel;
//   3. the genes of the cluster selected in the clustering view to the
//      clipboard (disabled when no cluster is selected).
//
// `installheatmappublishing` fills the result window's seams: the footer's
// chooser and the pop-up menu's direct road to the publisher.
//
// Ownership: the chooser owns its buttons; the solution is the caller's.
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"

class chipindi;

class ChoosePublish : public KvDialog {
public:
    enum : int32_t { heatmapaction = 0, profilesaction, copyaction, actioncount };

    ChoosePublish(const char* title, int32_t width, int32_t height, chipindi* solution);
    ~ChoosePublish() override;

    void FormCreate() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    // ---- state -------------------------------------------------------------------
    std::unique_ptr<KvButton> close;
    std::array<std::unique_ptr<KvButton>, actioncount> actions;
    chipindi* solution;
};

// Opens the chooser on the solution and frees it.
void runchoosepublish(chipindi* solution);
// The clustering window's seams for the chooser and the publisher.
void installheatmappublishing();
