// ChooseCMSave: the modal "Choose Save Option" dialog (360 x 300) of the
// class-marker analysis, which is what saving means there.  Three ways:
//   "Save ZMP"  the class-marker project (the main control asks the path);
//   "Save CSV"  the master data as a dataset file of the product's
//               comma-separated format, experiments grouped by class;
//   "Save ZMC"  the classification of the current result (result views only).
// A save that succeeds closes the dialog with 1; a failed or cancelled one
// leaves it open.  The four check boxes are the preferences of section
// "ClassMarkingSaveDialog", stored after every save run, on Cancel and at
// the close box.
//
// The dataset file: a header "Name,Description" and one quoted cell
// "class|experiment" per listed experiment, then per gene its quoted name
// and description and one value per listed experiment (",NA" when
// missing).  Cells are quoted with an inner quote doubled; values are
// written "%f" when that text reads back as the same float, else "%.9g".
// The file replaces its target only when complete and holding at least one
// gene.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"

class groupoide;

class ChooseCMSave : public KvDialog {
public:
    // indi: the class-marker individual (its gene count), or null.
    ChooseCMSave(const char* title, int32_t width, int32_t height, const groupoide* indi);
    ~ChooseCMSave() override;

    void FormCreate() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void CloseBoxHit() override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;
    // Drags do nothing (the base operations).

    // The three saves; true on success (a file that could not be opened
    // counts as done: the dialog closes).
    bool SaveProject();
    bool SaveClassification();
    bool SaveCSV();
    // Writes the dataset text of the listed master-view positions; false
    // when no gene line was written.
    bool DatasetText(const std::vector<int32_t>& positions, std::string* text) const;
    void StoreChoices();

    const groupoide* indi;
    intptr_t view;  // the view shown when opened, 0 none
    std::unique_ptr<KvButton> cancel, help, saveproject, savecsv, saveclassification;
    std::unique_ptr<KvCheckBox> onlyenabled, normalised, rejected, addmarkers;

private:
    void drawcontents();
};

// Opens the dialog for the class-marker individual (modal) and frees it;
// the class-marker individual's save step calls it.
void openchoosecmsave(const groupoide* indi);
