// The dialogs and inspectors the result window opens: the contrast, axis,
// display-mode and hull-opacity choices (ChooseContrast, ChooseAxis,
// ChooseHullMode), the gene-list and profile inspectors and the colour
// preferences window.  The publishing dialogs are installed here when they
// exist; until then they do nothing ("Generate 3D" saves the picture at
// once).  Every entry is a plain function pointer, never null; tests
// replace them.
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class chipindi;
class chipinfo;

struct resultdialoghookstable {
    // "Change contrast value" (300 x 150) for the clustering: true when a
    // value was applied (the dialog applies it itself).
    bool (*choosecontrast)(chipindi* indi);
    // The axis dialog: `tables` lists of `items`, the first `tables` entries
    // of `chosen` in and out; true when applied.  Used as "Choose graph
    // axes" (600 x 200) and "Display mode" (300 x 150, table title "Mode",
    // prompt "Choose the gene display mode").
    bool (*chooseaxes)(const char* title, int32_t width, int32_t height, int32_t tables,
                       const std::vector<std::string>& items, int32_t* chosen, const char* tabletitle,
                       const char* prompt);
    // "Inspect Gene List" (500 x 260): the genes, their label (empty: none),
    // colour and the group information that copies them (may be null).
    void (*inspectgenelist)(const std::vector<uint32_t>& genes, const std::string& label, uint32_t colour,
                            chipinfo* copier);
    // "Profiles Inspector": the genes and their label.
    void (*inspectprofiles)(const std::vector<uint32_t>& genes, const std::string& label);
    // "Zelmarinth Preferences" (240 x 350) opened on cluster colour `cluster`
    // (-1 none): true when colours changed.
    bool (*colourpreferences)(int32_t cluster);
    // The publishing choice "Choose an option" (220 x 120) of the heat map.
    void (*choosepublish)(chipindi* indi);
    // "Save Heat Map As Image" (750 x 550); true when it asks for a redraw.
    bool (*saveheatmap)(chipindi* indi);
    // "Generate 3D" (400 x 250); 1 when "Save as Picture" was chosen.
    int32_t (*publish3d)(chipindi* indi);
    // "Hull opacity" (300 x 150): the axis dialog with one table of the four
    // opacities and the "Show / hide hull edges" box; true on Apply, with
    // the chosen row (-1 none) and the box's state.
    bool (*choosehullmode)(int32_t* translucent, int32_t* edges);
};
extern resultdialoghookstable resultdialoghooks;
void resetresultdialoghooks();
