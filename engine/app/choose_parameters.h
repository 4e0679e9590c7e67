// ChooseParameters: the modal dialog "Clustering parameters" asked before
// every clustering run: the number of clusters (an edit field with arrows
// on both sides) and, when the preferences offer it, the noise detector.
//
// Run is enabled for 2 <= n <= 128 (n the field's text read as a whole
// number, 0 when it is none); the left arrow for n >= 3 and the right one
// for 1 <= n < 128, both only with text in the field.  Run (or Enter while
// Run is enabled) stores n as the preference `prclnbrofkmeans` and closes
// with 1; Cancel closes with 0.
//
// Layout: Run (w - 60, h - 24), Cancel (w - 120, h - 24), Help (10,
// h - 24); arrows at (70, 64) and (150, 64) around the field (100, 60),
// 40 x 20; the box "Use Noise Detection" at (15, 84).
//
// Threads: the host's GUI thread for the events; the opener is the run
// thread (the host marshals the window services).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/edit_field.h"

class chipinstance;

class ChooseParameters : public KvDialog {
public:
    // noiseenabled: the noise box can be changed; noiseshown: it is shown.
    ChooseParameters(const char* title, int32_t width, int32_t height, chipinstance* inst, const char* helppage,
                     bool noiseenabled, bool noiseshown);
    ~ChooseParameters() override;

    void FormCreate() override;
    void SpendTime() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    const char* MouseHint(int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    // The field's number (0 when it holds none).
    int32_t Number() const;
    // Enables Run and the arrows from the field's number.
    void UpdateState();

    chipinstance* inst;  // not owned
    bool noiseenabled;
    std::unique_ptr<KvButton> run, cancel, help;
    std::unique_ptr<KvButtonArrow> left, right;
    std::unique_ptr<KvEditField> field;
    std::unique_ptr<KvCheckBox> noise;

private:
    void confirm();
    void setnumber(int32_t n);
};

// The "Clustering parameters" dialog of the chip instance
// (chipservices.chooseparameters): on Run fills the number as text and the
// noise choice and answers true.
bool chooseparametersdialog(chipinstance* inst, int32_t width, int32_t height, const char* helppage,
                            uint8_t noiseavailable, uint8_t rows, std::string* clusters, uint8_t* noise);
