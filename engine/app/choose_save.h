// ChooseSave: the modal dialog "Choose Save Option" (360 x 485) through
// which the user saves the clustering result shown in the clustering
// window: the project, an HTML site, a GeneSpring classification, a
// colouring-scheme classification (".zmc"), a dataset of the selected
// clusters, or the result table to the clipboard or a file.
//
// One writer operation (`Writer`) serves every button by a target code:
//   0 none (Cancel, close box: only the boxes are stored)
//   1 clustering project        2 GeneSpring classification ".gsc"
//   3 colouring scheme ".zmc"   4 result table to the clipboard
//   5 result table to a file    6 dataset ".csv" of the selected clusters
//   8 HTML site (through `clusterpublish`)
// After every code it stores the six boxes in the preferences (section
// "SaveClusterDialog").  Files are written whole or not at all
// (replacing_file.h), with CR LF line ends; the texts are those of
// save_result_writer.h.  While an engine abort is under way, or when the
// grouping holds no genes, codes 2 to 6 ask nothing and write nothing.
//
// Layout (w x h client pixels): six sections down the left with their
// buttons at x = w - 80; the text-file boxes on rows 375, 395 and 415;
// Clipboard (w - 80, 415) and File (w - 80, 435); Help (10, h - 24) and
// Cancel (w/2 - 25, h - 24).
//
// Ownership: the opener constructs it for a grouping it keeps alive, calls
// `Show` and destroys it.  Threads: the host's GUI thread for the events;
// the opener may be the run thread (the host marshals the window services).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"

class chipindi;

// The HTML publication of a clustering result, installed by the publishing
// layer.  Until then the "Save HTML" button is disabled.
struct clusterpublishtable {
    // Whether a publisher is installed.  Default: false.
    bool (*available)();
    // Publishes the grouping as an HTML site; true when the publication
    // asks to be run again.  Default: false.
    bool (*publish)(chipindi* grouping);
};
extern clusterpublishtable clusterpublish;
void resetclusterpublish();

class ChooseSave : public KvDialog {
public:
    static constexpr const char* helptopic = "HowTo/HowToSaveSolution.htm";

    // The boxes take their states from the preferences (their defaults
    // without an application object).
    ChooseSave(const char* title, int32_t width, int32_t height, chipindi* grouping);
    ~ChooseSave() override;

    void FormCreate() override;
    // Writer code 0.
    void CloseBoxHit() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    // The first control hit acts (help, cancel, the four file buttons,
    // "Include Unclassified", clipboard and file, dataset, the delimiter
    // boxes, the column boxes).
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    // Writes the target of `code` (see above); true when the dialog may
    // close (written, or a failure already reported), false when the user
    // cancelled a prompt or nothing was saved.
    bool Writer(int32_t code);
    // Stores the six boxes in the preferences.
    void StoreBoxes();

    chipindi* grouping;  // not owned
    std::unique_ptr<KvButton> cancel, project, html, genespring, scheme, dataset, help, clipboard, file;
    std::unique_ptr<KvCheckBox> unclassified, tab, comma, columns, used, raw;

private:
    // Dataset button enabled with "Include Unclassified" or a cluster.
    void updatedatasetbutton();
    bool writefile(const char* path, const std::string& text);
};

// Opens "Choose Save Option" for the grouping (chipviewhooks.choosesave).
void choosesavedialog(chipindi* grouping);
