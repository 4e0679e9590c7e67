// ChooseHullMode: the "Hull opacity" dialog of the header's T button - the
// one-list axis dialog of the four opacities ("Non-translucent",
// "Translucent", "Light Translucent", "Very Light Translucent") with a check
// box "Show / hide hull edges" at its bottom left.  Apply is enabled when
// the list left its initial row or the box its initial state.
//
// Threads: the host's GUI thread.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/app/choose_axis.h"

class ChooseHullMode : public ChooseAxis {
public:
    ChooseHullMode(const char* title, int32_t width, int32_t height, int32_t tables, int32_t items, int32_t initialx,
                   int32_t initialy, int32_t initialz, bool edges);
    ~ChooseHullMode() override;

    void Resize(int32_t width, int32_t height, uint8_t flag) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;
    bool UpdateApplyButton() override;
    void DrawContents() override;

    std::unique_ptr<KvCheckBox> edgesbox;
    uint8_t initialedges;
};

// Opens the dialog on the view's opacity and edges; on Apply the choices.
bool runhullmodedialog(int32_t* translucent, int32_t* edges);
