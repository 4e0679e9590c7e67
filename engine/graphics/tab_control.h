// KvTabControl: a strip of named tabs above a page area.
//
// The base class draws the strip, keeps the current tab, handles tab clicks,
// Ctrl+Tab cycling, renaming by a second click on the current tab and tab
// tool tips; everything about the page (painting, mouse, keys, wheel,
// hints) goes to the Page* virtual operations that subclasses implement.
//
// Geometry (window pixels): the control covers x .. x + width,
// y .. y + height; the strip is y .. y + 20, the page area y + 24 ..
// y + height.  Tabs are `tabwidth` (100) pixels wide.  When all tabs fit with
// at least 20 pixels to spare on each side they are centred; otherwise the
// first tab starts at 20, the others follow 20 pixels further right (room
// for a left arrow), tabs after the first are hidden as needed to keep the
// current tab in view, and a tab that would pass the right edge is replaced
// by a right arrow (the strip ends there).  Hidden tabs are never hit.
//
// Drawing happens only when `redrawpending` is set (it is cleared by the
// drawing); with `selectowndevice` the control first selects its window,
// with `repaintafterdraw` the host repaints after it.
//
// Key codes and modifier bits: key_codes.h.  GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class KvTabControl {
public:
    static constexpr int32_t maxtabs = 127;
    static constexpr int32_t namesize = 255;  // bytes, terminator included

    // Tab i named "Tab %d" (i from 0); a count above 127 is cut to 127.
    KvTabControl(uint8_t window, int32_t tabcount, int32_t x, int32_t y, int32_t width, int32_t height);
    virtual ~KvTabControl() = default;
    KvTabControl(const KvTabControl&) = delete;
    KvTabControl& operator=(const KvTabControl&) = delete;

    // ---- virtual operations (base behaviour in the comments) -----------------
    // Paints strip and page when a redraw is pending.
    virtual void Draw(bool pageflag);
    // Base: true.
    virtual bool CanRenameTab(int32_t tab);
    // Base: stores the current tab.
    virtual void SetCurrentTab(int32_t tab);
    // Base: stores the current tab; subclasses also switch their page state.
    virtual void SelectTab(int32_t tab);
    // Base: 0.
    virtual int32_t PageMouseDown(int32_t tab, int32_t x, int32_t y);
    // Base: nothing.
    virtual void DrawPage(int32_t tab, int32_t x, int32_t y, int32_t width, int32_t height, bool pageflag);
    // Base: 0.
    virtual int32_t PageMouseDownInRect(int32_t tab, int32_t pagex, int32_t pagey, int32_t pagewidth,
                                        int32_t pageheight, int32_t mousex, int32_t mousey);
    virtual int32_t PageKeyDown(int32_t tab, uint8_t key, uint8_t modifiers, int32_t x, int32_t y);
    virtual int32_t PageMouseOk4Drag(int32_t tab, int32_t x, int32_t y);
    virtual int32_t PageMouseDrop(int32_t tab, int32_t x0, int32_t y0, int32_t x, int32_t y);
    virtual int32_t PageMouseDrag(int32_t tab, int32_t x0, int32_t y0, int32_t x, int32_t y);
    // Base: the tab's name.
    virtual const char* TabHint(int32_t tab);
    // Base: null.
    virtual const char* PageMouseHint(int32_t tab, int32_t x, int32_t y);
    // Base: 0.
    virtual int32_t PageMouseWheel(int32_t tab, int32_t x, int32_t y, int32_t delta);
    // Base: stores the size and sets redraw pending.
    virtual void Resize(int32_t width, int32_t height);

    // ---- plain operations ---------------------------------------------------------
    // Copies the text without its leading blanks (at most 254 characters);
    // nothing for a tab outside the count.
    void SetTabName(int32_t tab, const char* text);
    const char* TabName(int32_t tab) const;
    // The tab under the point (strip rows y .. y + 20), -1 for none.
    int32_t TabAt(int32_t x, int32_t y) const;
    // A strip click selects the tab under it and draws (2), or hits no tab
    // (1); below the strip the page's PageMouseDownInRect runs (1).  Above
    // the control: 0.
    int32_t MouseDown(int32_t x, int32_t y);
    // As MouseDown, with renaming: a second press at exactly the same point
    // on the current tab asks the host for "New tab name:" when renaming is
    // allowed.  Off the strip: PageMouseDown and its result; on it: 0.
    int32_t MouseDownWithRename(int32_t x, int32_t y);
    // Ctrl+Tab: next tab (Shift as well: previous), drawn, 1.  Other keys:
    // PageKeyDown.
    int32_t KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y);
    int32_t MouseOk4Drag(int32_t x, int32_t y);
    int32_t MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y);
    int32_t MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y);
    // Null outside the control; the tab hint on the strip; the page hint
    // below it.
    const char* MouseHint(int32_t x, int32_t y);
    // PageMouseWheel when the point lies strictly inside, else 0.
    int32_t MouseWheel(int32_t x, int32_t y, int32_t delta);

    // Where the strip puts each tab, as offsets from x.
    struct layout {
        std::array<int32_t, maxtabs> left{};   // -1: hidden or past the edge
        int32_t leftarrow = -1;                // position of the tab after the left arrow, or -1
        int32_t rightarrow = -1;               // position right of which the right arrow sits, or -1
    };
    layout Layout() const;

    // ---- state ------------------------------------------------------------------------
    int32_t x, y, width, height;
    uint8_t window;
    int32_t tabwidth = 100;
    std::vector<std::string> names;
    uint8_t repaintafterdraw = 1;
    uint8_t clipnames = 0;
    uint8_t selectowndevice = 1;
    uint8_t renameallowed = 0;
    int32_t lastclickx = -1, lastclicky = -1;
    uint8_t tabcount;
    uint8_t current = 0;
    uint8_t redrawpending = 1;
    uint8_t namesmeasured = 0;
    std::array<int32_t, 256> nameoffsets{};

private:
    bool onstrip(int32_t py) const { return y < py && py < y + 20; }
    void drawtab(int32_t tab, int32_t left);
};
