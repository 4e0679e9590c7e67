// `KvMainControl`: the tab control that fills the main graphics window
// (window 0) while the class-marker analysis is loaded.
//
// Ten `Display3` pages: tab 0 is the master pane, tabs 1 to 9 receive one
// finished marker search each.  Tabs 0 .. curnbroftab - 1 are in use and
// visible; a page handed out by `NewResultTab` is reserved for its run and
// becomes a visible tab only when the result is handed over.
//
// Shared state of the pages: the value range of the heat-map colour scale
// (`grminval`, `grmaxval`), the selected sample (`selectedcol`), the gene
// colouring taken from one result tab (`coloringtab`, `genecolor`: palette
// index 0..14 per gene, -1 none) and `pictureflag` (set while a page is
// rendered into a picture).
//
// Created by the class-marker instance's data preparation (through the
// view hook) and freed with its data.  GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/classmarker/cmdata.h"
#include "engine/graphics/tab_control.h"

class Display3;
class population;
class zm3instance;

class KvMainControl : public KvTabControl {
public:
    static constexpr int32_t pagecount = 10;

    KvMainControl(uint8_t window, int32_t tabcount, int32_t x, int32_t y, int32_t width, int32_t height,
                  zm3instance* inst, population* pop);
    ~KvMainControl() override;

    bool CanRenameTab(int32_t tab) override;
    void SetCurrentTab(int32_t tab) override;
    void SelectTab(int32_t tab) override;
    // The current page's press, drawing, keys and hints.  The page takes
    // its presses whole (no in-rect press), and drags, drops and the wheel
    // reach it straight from the view's event table
    // (classmarker_view_install.cpp): those page operations keep the tab
    // control's answer, 0.
    int32_t PageMouseDown(int32_t tab, int32_t x, int32_t y) override;
    void DrawPage(int32_t tab, int32_t x, int32_t y, int32_t width, int32_t height, bool pageflag) override;
    int32_t PageKeyDown(int32_t tab, uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    const char* TabHint(int32_t tab) override;
    const char* PageMouseHint(int32_t tab, int32_t x, int32_t y) override;

    // Resizes the control and all ten pages, draws and repaints.
    void ResizeAll(int32_t w, int32_t h, bool flag);
    // After the colours changed: hulls rebuilt, renderer shades rebuilt.
    void RefreshColors();
    // The next free page with the master pane's settings copied, or null
    // when all ten tabs are in use.  The page stays reserved until the
    // result is handed over (`AddResultTab`) or the run ends without one
    // (`ReleaseResultTab`).
    Display3* NewResultTab();
    // The result handler's step: the reserved page becomes the next visible
    // tab and the current one.
    void AddResultTab(Display3* page);
    // A run that ended without a result gives its page back.
    void ReleaseResultTab(Display3* page);
    // Colours the genes by the markers of the current tab's page.
    void SetColoringTab(Display3* page);
    // Closes the result tab `tab` (1 .. curnbroftab - 1): later pages and
    // titles move down by one.
    void CloseResultTab(int32_t tab);

    // ---- the class-marker project (cm_project.cpp) -------------------------------
    // Writes the ".zmp" project; without a path the save browser asks
    // ("Project.zmp").  False when cancelled or not written (said so; the
    // old file stays).
    bool SaveProject(const char* path);
    // Reads the tab states of the project whose dataset is loaded.  False
    // when read; true on failure ("Unable to open Project"), with nothing
    // changed.
    bool LoadProject(const char* path);
    // One item of a marker array into `marker`; true when the text ended
    // before all eight values.
    static bool ReadMarkerLine(markertype& marker, const char* text);

    // The page of tab i.
    Display3* page(int32_t i) const { return pages[i].get(); }

    // ---- state ------------------------------------------------------------------
    int32_t computecounter = 0;
    zm3instance* instance;
    population* pop;
    std::array<std::unique_ptr<Display3>, pagecount> pages;
    Display3* curpage = nullptr;
    int32_t curnbroftab = 1;
    int8_t coloringtab = 0;
    std::vector<int8_t> genecolor;
    float grminval = -1.0f, grmaxval = 1.0f;
    int32_t selectedcol = 0;
    float fileversion = 0.0f;
    float personalversion = 1.0f;
    uint32_t OSused = 1;
    uint8_t pictureflag = 0;
    // The page handed out by NewResultTab and not yet added or released.
    Display3* reserved = nullptr;
};
