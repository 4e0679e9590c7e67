// ExpMergerSaveDialog: the save options for a finished dataset text -- the
// clipboard, a new dataset in the current organism folder, or a csv file
// anywhere through the save browser.  The dataset merger shows it; the
// filtered-dataset tool shows a subclass that changes only the wording
// (DrawContents).
//
// Show returns 1 when a file was written (Organism or CSV File), 0 when
// closed.  A failed save says why and keeps the dialog open, so a caller
// never counts an unwritten dataset as saved.  The dataset text (LF line
// ends; files get CR LF), folder and default name stay the caller's.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"

class ExpMergerSaveDialog : public KvDialog {
public:
    // `folder` is the organism folder; `defaultname` null gives "Merged.csv".
    ExpMergerSaveDialog(const char* title, int32_t width, int32_t height, const std::string& text,
                        const std::string& folder, const char* defaultname);
    ~ExpMergerSaveDialog() override;

    void Resize(int32_t width, int32_t height, uint8_t flag) override;
    void FormCreate() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;
    // Paints the whole window; subclasses change the wording.
    virtual void DrawContents();

    // The three targets (the buttons run them).
    void ToClipboard();
    bool ToOrganism();
    bool ToCsvFile();

    std::unique_ptr<KvButton> close, clipboard, organism, csvfile;

protected:
    // The sections in the wording of `noun` ("merged", "filtered").
    void drawsections(const char* noun);

private:
    const std::string& text_;
    std::string folder_;
    std::string defaultname_;
    void layout();
};

// The same options for a filtered dataset ("Save Filtered Dataset Option",
// default name "Filtered.csv" from its caller): only the wording differs.
class ExpFilteredSaveDialog : public ExpMergerSaveDialog {
public:
    using ExpMergerSaveDialog::ExpMergerSaveDialog;
    void DrawContents() override { drawsections("filtered"); }
};
