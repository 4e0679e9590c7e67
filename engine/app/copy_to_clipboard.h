// Copy2Clipboard: the modal dialog "Specify format" (300 x 175) in which
// the user picks the columns of a cluster's gene list before it is copied
// to the clipboard (chipinfo::copytoclipboard, cluster_gene_list.h).
//
// Eleven check boxes, their index the position in the preference array
// "CC2CCBArray": 0 "Use header row", 1 "Cluster ID", 2 "Gene Name",
// 3 "Description", 4 "Closest Cluster", 5 "In Value", 6 "Out Value",
// 7 "Fit Value", 8 "Coloring Scheme" (disabled without a current colouring
// scheme), 9 "Gene used data", 10 "Gene raw data".  Boxes 0..5 stand at
// x = 15 and 6..10 at x = w/2, rows 25, 45, 65, ...  Copy is enabled while
// one of the boxes 1..10 is checked (the header row alone copies nothing).
//
// `Show` answers 1 after Copy (or Enter while Copy is enabled), 0 after
// Cancel; the opener stores the choices whatever the answer.
//
// Threads: the host's GUI thread for the events; the opener may be the run
// thread.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"

struct genecopychoices;

class Copy2Clipboard : public KvDialog {
public:
    static constexpr const char* helptopic = "Dialogs/GeneListToClip.htm";
    static constexpr int32_t boxcount = 11;

    // Boxes from the preferences (their defaults without an application).
    Copy2Clipboard(const char* title, int32_t width, int32_t height);
    ~Copy2Clipboard() override;

    void FormCreate() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    // Copies the eleven box states, in index order, into the preferences.
    void StoreChoices();
    // Box i's state (0..10).
    bool Checked(int32_t i) const;
    // The choices of the gene-list copy.
    void FillChoices(genecopychoices* choices) const;

    std::unique_ptr<KvCheckBox> boxes[boxcount];
    std::unique_ptr<KvButton> copy, cancel, help;

private:
    void updatecopybutton();
};

// Shows the dialog, stores the choices and, after Copy, fills `choices`
// and answers true (genelistservices.choosecopyformat).
bool choosecopyformatdialog(genecopychoices* choices);
