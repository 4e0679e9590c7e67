/*
 * Draws a strip of tabs and routes input either to the strip or to the page of the current tab.
 * Layout computes the tab positions afresh on each call from width, tab count and current tab, and
 * both Draw and TabAt use it, so what is hit matches what is painted. A tab change goes through
 * SelectTab, then sets redrawpending, then calls Draw, which does nothing without that flag. Name
 * offsets are measured inside Draw and kept until a name changes.
 */
#include "engine/graphics/tab_control.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/key_codes.h"
#include "engine/graphics/painting_helpers.h"

namespace {

constexpr uint32_t currentfill = 0xD9D0C7;
constexpr uint32_t otherfill = 0xBAAB9C;
constexpr uint32_t arrowcolour = 0xFF0000;  // pure blue

}  // namespace

KvTabControl::KvTabControl(uint8_t window_, int32_t tabcount_, int32_t x_, int32_t y_, int32_t width_,
                           int32_t height_)
    : x(x_), y(y_), width(width_), height(height_), window(window_),
      tabcount(static_cast<uint8_t>(std::clamp(tabcount_, 0, maxtabs))) {
    // The count was clamped before its cast to a byte, so 300 gives 127 instead of wrapping to 44,
    // and a tab index always fits the array in layout.
    names.resize(tabcount);
    for (int32_t i = 0; i < tabcount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Tab %d", i);
        names[static_cast<size_t>(i)] = name;
    }
}

// ---- base behaviour of the virtual operations ------------------------------------

bool KvTabControl::CanRenameTab(int32_t) { return true; }
// Neither setter checks the range or requests a redraw. The event methods here pass an index from
// TabAt or a wrapped one and set redrawpending themselves; other callers must do the same.
void KvTabControl::SetCurrentTab(int32_t tab) { current = static_cast<uint8_t>(tab); }
void KvTabControl::SelectTab(int32_t tab) { current = static_cast<uint8_t>(tab); }
int32_t KvTabControl::PageMouseDown(int32_t, int32_t, int32_t) { return 0; }
void KvTabControl::DrawPage(int32_t, int32_t, int32_t, int32_t, int32_t, bool) {}
int32_t KvTabControl::PageMouseDownInRect(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t KvTabControl::PageKeyDown(int32_t, uint8_t, uint8_t, int32_t, int32_t) { return 0; }
int32_t KvTabControl::PageMouseOk4Drag(int32_t, int32_t, int32_t) { return 0; }
int32_t KvTabControl::PageMouseDrop(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t KvTabControl::PageMouseDrag(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
const char* KvTabControl::TabHint(int32_t tab) { return TabName(tab); }
const char* KvTabControl::PageMouseHint(int32_t, int32_t, int32_t) { return nullptr; }
int32_t KvTabControl::PageMouseWheel(int32_t, int32_t, int32_t, int32_t) { return 0; }

void KvTabControl::Resize(int32_t width_, int32_t height_) {
    width = width_;
    height = height_;
    redrawpending = 1;
}

// ---- names ------------------------------------------------------------------------

void KvTabControl::SetTabName(int32_t tab, const char* text) {
    if (tab < 0 || tab >= tabcount) return;
    if (!text) text = "";
    while (*text == ' ') ++text;
    // Cuts the text to 254 bytes so that it fits the rename buffer with its terminator.
    names[static_cast<size_t>(tab)].assign(text, std::min<size_t>(std::strlen(text), namesize - 1));
    // Makes the next Draw centre the names again; it does not request that Draw, so the caller
    // sets redrawpending.
    namesmeasured = 0;
}

const char* KvTabControl::TabName(int32_t tab) const {
    if (tab < 0 || tab >= tabcount) return nullptr;
    // The pointer goes stale when the tab is renamed or the control destroyed.
    return names[static_cast<size_t>(tab)].c_str();
}

// ---- layout -----------------------------------------------------------------------

KvTabControl::layout KvTabControl::Layout() const {
    layout l;
    // Zero would be a valid position, so hidden tabs need a negative mark; tabs that the loops
    // below skip or never reach keep it.
    l.left.fill(-1);
    const int32_t n = tabcount, tw = tabwidth;
    // Three tabs of 100 in a width of 400 leave 50 on each side and stand at 50, 150 and 250; four
    // leave 0 and overflow.
    const int32_t centred = (width - n * tw) / 2;
    if (centred >= 20) {
        for (int32_t i = 0; i < n; ++i) l.left[static_cast<size_t>(i)] = centred + i * tw;
        return l;
    }
    // Overflow: tabs 1 .. bound - 1 make way so that the current one shows.
    const int32_t r = 40 + (current + 1) * tw, room = width - 20;
    // r is where the current tab would end with no tab hidden (for tab 0, 20 pixels more). If a
    // further tab still fits after it, nothing is hidden; if only the current one fits, tab 1
    // goes.
    int32_t bound = 0;
    if (r + tw <= room) {
        bound = 0;
    } else if (r <= room) {
        bound = 2;
    } else {
        // Hides enough tabs to bring the current one in, and one more for its successor unless it
        // is the last. Width 400, six tabs, current 4: r = 540, room = 380, bound = 1 + 2 + 1 = 4,
        // so tabs 1 to 3 are hidden and tabs 0, 4 and 5 stand at 20, 140 and 240.
        bound = (r - room) / tw + 2 + (current != n - 1 ? 1 : 0);
    }
    // In a strip with room for little more than two tabs that bound would
    // take the current tab itself; it then follows the first tab directly.
    if (current >= 1 && bound > current) bound = current;
    int32_t pos = 20;
    for (int32_t i = 0; i < n; ++i) {
        // A hidden tab does not advance pos, so the next shown tab closes up to the first.
        if (i >= 1 && i < bound) continue;
        const int32_t at = pos + (i > 0 ? 20 : 0);
        if (at + tw > width) {
            l.rightarrow = at;
            break;
        }
        l.left[static_cast<size_t>(i)] = at;
        if (i > 1 && l.leftarrow < 0 && bound > 1) l.leftarrow = at;
        pos += tw;
    }
    return l;
}

int32_t KvTabControl::TabAt(int32_t px, int32_t py) const {
    if (py < y || py > y + 20) return -1;
    const layout l = Layout();
    for (int32_t i = 0; i < tabcount; ++i) {
        const int32_t left = l.left[static_cast<size_t>(i)];
        if (left < 0) continue;
        // Both comparisons are strict, so the border column shared by two neighbouring tabs
        // belongs to neither.
        if (x + left < px && px < x + left + tabwidth) return i;
    }
    return -1;
}

// ---- events -----------------------------------------------------------------------

int32_t KvTabControl::MouseDown(int32_t px, int32_t py) {
    if (onstrip(py)) {
        const int32_t tab = TabAt(px, py);
        if (tab < 0) return 1;
        SelectTab(tab);
        redrawpending = 1;
        Draw(false);
        return 2;
    }
    // Row y is not on the strip either and ends here with 0, while rows from y + 20 down go to the
    // page.
    if (py < y + 20) return 0;
    PageMouseDownInRect(current, x, y + 24, width, height - 24, px, py);
    return 1;
}

int32_t KvTabControl::MouseDownWithRename(int32_t px, int32_t py) {
    if (!onstrip(py)) {
        // A press on the page breaks the pair, so the next strip press counts as a first one.
        lastclickx = lastclicky = -1;
        return PageMouseDown(current, px, py);
    }
    const int32_t tab = TabAt(px, py);
    if (tab >= 0) {
        // There is no time limit, only the same point. The first press on another tab makes it
        // current and the second one there asks for the name; if an overflowing strip shifted
        // meanwhile, the point may lie on a different tab and only selects it.
        if (tab == current && renameallowed && CanRenameTab(tab) && px == lastclickx && py == lastclicky) {
            char answer[namesize + 1] = {};
            std::snprintf(answer, sizeof answer, "%s", names[static_cast<size_t>(tab)].c_str());
            if (hostcb.gettext("New tab name:", answer)) {
                answer[namesize] = '\0';
                if (answer[0]) SetTabName(tab, answer);
            }
        }
        SelectTab(tab);
        redrawpending = 1;
        Draw(false);
    }
    lastclickx = px;
    lastclicky = py;
    return 0;
}

int32_t KvTabControl::KeyDown(uint8_t key, uint8_t modifiers, int32_t px, int32_t py) {
    if (key == kvkeytab && kvevhasctrl(modifiers)) {
        if (tabcount == 0) return 0;
        const int32_t n = tabcount;
        // Adding n - 1 instead of subtracting 1 keeps the operand non-negative: from tab 0 of 4,
        // Shift gives 3. The zero check above prevents a division by zero.
        const int32_t next = kvevhasshift(modifiers) ? (current + n - 1) % n : (current + 1) % n;
        SelectTab(next);
        redrawpending = 1;
        Draw(false);
        return 1;
    }
    return PageKeyDown(current, key, modifiers, px, py);
}

int32_t KvTabControl::MouseOk4Drag(int32_t px, int32_t py) { return PageMouseOk4Drag(current, px, py); }

int32_t KvTabControl::MouseDrop(int32_t x0, int32_t y0, int32_t px, int32_t py) {
    return PageMouseDrop(current, x0, y0, px, py);
}

int32_t KvTabControl::MouseDrag(int32_t x0, int32_t y0, int32_t px, int32_t py) {
    return PageMouseDrag(current, x0, y0, px, py);
}

const char* KvTabControl::MouseHint(int32_t px, int32_t py) {
    if (!(x < px && px < x + width && y < py && py < y + height)) return nullptr;
    if (py < y + 20) {
        const int32_t tab = TabAt(px, py);
        return tab < 0 ? nullptr : TabHint(tab);
    }
    return PageMouseHint(current, px, py);
}

int32_t KvTabControl::MouseWheel(int32_t px, int32_t py, int32_t delta) {
    if (!(x < px && px < x + width && y < py && py < y + height)) return 0;
    return PageMouseWheel(current, px, py, delta);
}

// ---- drawing ----------------------------------------------------------------------

void KvTabControl::drawtab(int32_t tab, int32_t left) {
    const int32_t tw = tabwidth;
    const bool iscurrent = tab == current;
    const uint32_t fill = iscurrent ? currentfill : otherfill;
    grsetcolor(fill);
    grsetfill(grfillsolid, fill);
    grrectangle(left + 5, y + 2, left + tw - 5, y + 21);
    const int16_t ty = static_cast<int16_t>(y + 2), by = static_cast<int16_t>(y + 20);
    const int16_t lx[3] = {static_cast<int16_t>(left), static_cast<int16_t>(left + 5), static_cast<int16_t>(left + 5)};
    const int16_t rx[3] = {static_cast<int16_t>(left + tw), static_cast<int16_t>(left + tw - 5),
                           static_cast<int16_t>(left + tw - 5)};
    const int16_t ys[3] = {by, ty, by};
    grpolygon(lx, ys, 3);
    grpolygon(rx, ys, 3);
    grsetcolor(0x000000);
    grline(left, y + 20, left + 5, y + 2);
    grline(left + tw, y + 20, left + tw - 5, y + 2);
    grline(left + 5, y + 2, left + tw - 5, y + 2);
    // The current tab gets no bottom line and its fill covers the strip's black line, so it runs
    // into the band of the same colour below.
    if (!iscurrent) grline(left, y + 20, left + tw, y + 20);

    int32_t cl = 0, ct = 0, cr = 0, cb = 0;
    if (clipnames) {
        hostcb.getgrclipping(&cl, &ct, &cr, &cb);
        hostcb.setgrclipping(left + 10, y, left + tw - 10, y + 20);
    }
    const char* name = names[static_cast<size_t>(tab)].c_str();
    // The 10 added here is the left half of the 20 pixels of margin subtracted when the offset was
    // measured.
    const int32_t tx = left + nameoffsets[static_cast<size_t>(tab)] + 10;
    grouttext(tx, y + 5, name);
    // Drawing the name again one pixel to the right makes it look bold.
    if (iscurrent) grouttext(tx + 1, y + 5, name);
    if (clipnames) hostcb.setgrclipping(cl, ct, cr, cb);
}

void KvTabControl::Draw(bool pageflag) {
    if (!redrawpending) return;
    // Cleared before painting, so a nested Draw from DrawPage returns at once and a request raised
    // while painting survives for the next call.
    redrawpending = 0;
    if (selectowndevice) grselectdevice(window);

    grsetcolor(0xFFFFFF);
    grsetfill(grfillsolid, 0xFFFFFF);
    grrectangle(x, y, x + width, y + 20);
    for (uint32_t i = 0; i < 10; ++i) {
        // Each grey step lowers all three bytes by 5, from 0xFFFFFF to 0xD2D2D2, without a borrow
        // between them.
        grsetcolor(0xFFFFFFu - i * 0x050505u);
        grline(x, y + 10 + static_cast<int32_t>(i), x + width, y + 10 + static_cast<int32_t>(i));
    }
    grsetcolor(0x000000);
    grline(x, y + 20, x + width, y + 20);
    grline(x, y + 23, x + width, y + 23);
    grsetcolor(currentfill);
    grline(x, y + 21, x + width, y + 21);
    grline(x, y + 22, x + width, y + 22);

    if (!namesmeasured) {
        for (int32_t i = 0; i < tabcount; ++i) {
            const int32_t w = hostcb.getstringwidth(window, names[static_cast<size_t>(i)].c_str());
            // A name 40 wide in a 100-pixel tab gets 20 and is drawn from 30 to 70; too wide a
            // name gets 0 and starts at the left margin. The result depends on tabwidth, so
            // whoever changes that must clear namesmeasured.
            nameoffsets[static_cast<size_t>(i)] = std::max((tabwidth - w - 20) / 2, 0);
        }
    }

    const layout l = Layout();
    for (int32_t i = 0; i < tabcount; ++i) {
        const int32_t left = l.left[static_cast<size_t>(i)];
        if (left >= 0) drawtab(i, x + left);
    }
    if (l.leftarrow >= 0) {
        // The arrow sits in the 20-pixel gap before the tab. Both arrows are only marks: TabAt
        // finds no tab under them.
        const int32_t next = x + l.leftarrow;
        grfantrianglev(next - 14, y + 10, next - 5, y + 10, 13, arrowcolour);
    }
    if (l.rightarrow >= 0) {
        const int32_t at = x + l.rightarrow;
        grfantrianglev(at + 15, y + 10, at + 6, y + 10, 13, arrowcolour);
    }

    namesmeasured = 1;
    DrawPage(current, x, y + 24, width, height - 24, pageflag);
    if (repaintafterdraw) hostcb.repaint();
}
