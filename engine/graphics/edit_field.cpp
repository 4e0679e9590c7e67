/*
 * Text entry for dialogs: mouse and keys move a caret and a selection through a fixed text buffer,
 * and Draw paints the result on the current device. The selection runs from caret up to but not
 * including selend, and selend is -1 when there is none; ClampSelection brings both back into
 * range after moves and edits. A press sets the anchor, a drag selects between anchor and pointer,
 * and the drop ends the drag but keeps the selection. The base class counts in 8-pixel cells,
 * while the derived one adds up measured character widths and also heeds enabling and focus.
 * Handlers do not paint after a change: their answer tells the caller, except that SpendTime draws
 * the blinking caret itself.
 */
#include "engine/graphics/edit_field.h"

#include <algorithm>
#include <cstring>

#include "engine/core/host_callbacks.h"
#include "engine/core/kvstring.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/key_codes.h"
#include "engine/graphics/painting_helpers.h"

namespace {

constexpr uint32_t selectioncolour = 0x68E8B7;
constexpr uint32_t greycolour = 0xB0B0B0;

// Pixel shifts that centre the narrow and wide characters of the default
// face in their 8-pixel cells; every other code stays 0.
constexpr struct {
    uint8_t code;
    int8_t shift;
} shifts[] = {
    {',', 2}, {'.', 2}, {'@', -4}, {'I', 1}, {'J', 1}, {'M', -1}, {'Q', -1}, {'W', -2}, {'f', 1},
    {'i', 1}, {'j', 2}, {'l', 2},  {'m', -1}, {'r', 1}, {'s', 1},  {'t', 1},  {'w', -2},
};

// Pen and fill get the same colour, so the block shows no separate outline.
void filledrect(uint32_t colour, int32_t l, int32_t t, int32_t r, int32_t b) {
    grsetcolor(colour);
    grsetfill(grfillsolid, colour);
    grrectangle(l, t, r, b);
}

// grouttext takes a string, so the character gets its own terminator; drawing one at a time lets
// the caller position each.
void drawchar(int32_t x, int32_t y, char c) {
    const char one[2] = {c, '\0'};
    grouttext(x, y, one);
}

}  // namespace

// ---- KvEditField ----------------------------------------------------------------

KvEditField::KvEditField(int32_t x_, int32_t y_, int32_t width_, int32_t height_, const char* hint_)
    : x(x_), y(y_), width(width_), height(height_), limit(std::max(width_ / 8 - 2, 0)) {
    // limit is the highest caret index: a width of 100 gives 100 / 8 - 2 = 10. Widths below 24
    // give 0, and KeyDown then refuses typed characters.
    if (hint_) {
        std::strncpy(hint, hint_, sizeof hint - 1);
        hint[sizeof hint - 1] = '\0';
    }
    for (const auto& s : shifts) shift[s.code] = s.shift;
}

int32_t KvEditField::TextLength() const { return static_cast<int32_t>(std::strlen(text)); }

// Null counts as empty text, and a longer text is cut to leave room for the terminator. Caret and
// selection stay where they were as far as the new text reaches.
void KvEditField::SetText(const char* t) {
    if (!t) t = "";
    const size_t n = std::min(std::strlen(t), sizeof text - 1);
    std::memcpy(text, t, n);
    text[n] = '\0';
    ClampSelection();
}

// On an empty text selend becomes 0, equal to the caret, and ClampSelection turns that into no
// selection.
void KvEditField::SelectAll() {
    caret = 0;
    selend = TextLength();
    ClampSelection();
}

void KvEditField::removechars(int32_t at, int32_t count) {
    const int32_t len = TextLength();
    if (at < 0 || count <= 0 || at >= len) return;
    count = std::min(count, len - at);
    // The + 1 moves the terminator too. Removing 3 at index 2 of "abcdef" moves 6 - 2 - 3 + 1 = 2
    // bytes, the "f" and the terminator, and leaves "abf".
    std::memmove(text + at, text + at + count, static_cast<size_t>(len - at - count + 1));
}

// The caret already stands at the start of the selection, so it stays valid once the characters
// behind it are gone. False means that nothing was removed, which lets callers fall back to a
// single character.
bool KvEditField::DeleteSelection() {
    if (!HasSelection()) {
        selend = -1;
        return false;
    }
    removechars(caret, selend - caret);
    selend = -1;
    return true;
}

bool KvEditField::insertchar(char c) {
    const int32_t len = TextLength();
    // The buffer keeps its terminator: a full text takes nothing more, even
    // when the caret stands before the limit.
    if (len >= textsize - 1 || caret < 0 || caret > len) return false;
    // Opens a gap of one byte by moving the tail together with its terminator; caret equal to len
    // moves the terminator alone and appends.
    std::memmove(text + caret + 1, text + caret, static_cast<size_t>(len - caret + 1));
    text[caret] = c;
    ++caret;
    return true;
}

void KvEditField::ClampSelection() {
    const int32_t len = TextLength();
    // A drag to the left puts selend before the anchor. With anchor 5 and the pointer at cell 2
    // the ends are swapped to caret 2, selend 5, which keeps caret the lower end.
    if (dragselecting && selend != -1 && selend < anchor) {
        caret = selend;
        selend = anchor;
    }
    caret = std::clamp(caret, 0, len);
    if (selend <= caret) selend = -1;
    if (selend > len) selend = len;
    if (selend > limit) selend = limit;
    if (caret > limit) caret = limit;
    // The cuts above can make both ends meet. For "abc" with caret 3 and selend 4, selend is cut
    // to 3 and the empty selection must become -1 here.
    if (selend == caret) selend = -1;
}

// The border pixels do not count as inside. The pointer answered is the field's own buffer, so it
// must not outlive the field.
const char* KvEditField::HintAt(int32_t px, int32_t py) const {
    if (x < px && px < x + width && y < py && py < y + height) return hint;
    return nullptr;
}

// A press on exactly the same pixel as the last one selects the whole text, however much time lies
// between. Presses outside are remembered as well, so one elsewhere in between makes the next
// press place the caret again.
bool KvEditField::press(int32_t px, int32_t py, bool in, int32_t cell) {
    if (px == lastclickx && py == lastclicky && in) {
        caret = 0;
        selend = TextLength();
        return true;
    }
    lastclickx = px;
    lastclicky = py;
    dragselecting = 0;
    if (!in) return false;
    selend = -1;
    caret = cell;
    ClampSelection();
    // Taken after the clamp, so that a later drag starts from a position that exists in the text.
    anchor = caret;
    return true;
}

bool KvEditField::MouseDown(int32_t px, int32_t py) {
    // Text starts about 3 pixels in: a press 30 pixels from the left edge gives (30 - 3) / 8 =
    // cell 3. The cell may lie past the end of the text; press clamps it.
    return press(px, py, x < px && px < x + width && y < py && py < y + height, (px - x - 3) / 8);
}

bool KvEditField::MouseOk4Drag(int32_t px, int32_t py) {
    dragselecting = (x < px && px < x + width && y < py && py < y + height) ? 1 : 0;
    return dragselecting != 0;
}

bool KvEditField::MouseDrag(int32_t, int32_t, int32_t px, int32_t py) {
    if (!(x < px && px < x + width && y < py && py < y + height)) return dragselecting != 0;
    // The selection spans anchor .. pointer whichever way the drag went
    // before, so the caret goes back to the anchor first.
    if (dragselecting) caret = anchor;
    // At the left edge px - x is 1, and -2 / 8 rounds towards zero, so the result is cell 0 and
    // never the -1 that means no selection.
    selend = (px - x - 3) / 8;
    ClampSelection();
    return true;
}

bool KvEditField::MouseDrop(int32_t, int32_t, int32_t, int32_t) {
    const bool was = dragselecting != 0;
    dragselecting = 0;
    return was;
}

// Modifiers without Shift are handled as commands and return inside the first block, so they never
// reach the typing code below.
bool KvEditField::KeyDown(uint8_t key, uint8_t modifiers, int32_t, int32_t) {
    const bool shifted = kvevhasshift(modifiers);
    bool handled = true;
    if (modifiers != 0 && !shifted) {
        if (kvevhasctrl(modifiers) && (key == 'C' || key == 'c')) {
            // Copies the whole text whether or not a part is selected, and answers false because
            // nothing on screen changes.
            hostcb.txt2clipboard(text);
            return false;
        }
        if (kvevhasctrl(modifiers) && (key == 'V' || key == 'v')) {
            char buffer[textsize] = {};
            hostcb.clipboard2txt(buffer, textsize);
            buffer[textsize - 1] = '\0';
            // Pasting here replaces the whole text instead of inserting at the caret.
            std::memcpy(text, buffer, sizeof text);
            caret = TextLength();
            selend = -1;
            ClampSelection();
            return true;
        }
        // Ctrl+A selects the whole text, as in every other text field of
        // the desktop.
        if (kvevhasctrl(modifiers) && (key == 'A' || key == 'a')) {
            SelectAll();
            return true;
        }
        if (!(modifiers & (kvevalt | kvevctrl))) return false;
        const int32_t len = TextLength();
        if (key == kvkeyleft) {
            // To the blank before the word.
            selend = -1;
            // Steps back once before searching, so a caret already on a blank leaves it. In "ab
            // cd" it goes from 5 to the blank at 2, and from there to 0.
            --caret;
            while (caret >= 0 && caret < len && text[caret] != ' ') --caret;
            if (caret < 0) caret = 0;
        } else if (key == kvkeyright) {
            selend = -1;
            // At the end of the text this passes len by one; ClampSelection below brings it back.
            ++caret;
            while (caret < len && text[caret] != ' ') ++caret;
        } else {
            return false;
        }
        ClampSelection();
        return true;
    }

    const int32_t len = TextLength();
    switch (key) {
        case kvkeyhome:
        case kvkeyup:
            caret = 0;
            // With Shift, Home and End both select the whole text, wherever the caret stood.
            selend = shifted ? len : -1;
            break;
        case kvkeyend:
        case kvkeydown:
            if (shifted) {
                caret = 0;
                selend = len;
            } else {
                caret = len;
                selend = -1;
            }
            break;
        case kvkeybackspace:
            if (!DeleteSelection()) {
                if (caret <= 0) return false;
                removechars(caret - 1, 1);
                --caret;
            }
            break;
        case kvkeyleft:
            if (shifted) {
                // The old caret becomes the right end before the caret steps left: caret 3 gives
                // caret 2, selend 3. Shift+Left moves the left end and Shift+Right the right end,
                // so the arrows only widen a selection.
                if (selend == -1) selend = caret;
            } else {
                selend = -1;
            }
            --caret;
            break;
        case kvkeyright:
            if (shifted) {
                selend = (selend == -1 ? caret : selend) + 1;
            } else {
                selend = -1;
                ++caret;
            }
            break;
        case kvkeydelete:
            // A selection starts before the end of the text, so this check does not keep one from
            // being deleted.
            if (caret >= len) return false;
            if (!DeleteSelection()) removechars(caret, 1);
            break;
        default: {
            // A refused key still loses the selection it replaced; the
            // field then changed and is reported so.
            const bool deleted = DeleteSelection();
            if (caret >= limit || key < 32 || key > 127 || !insertchar(static_cast<char>(key))) handled = deleted;
            break;
        }
    }
    if (handled) ClampSelection();
    return handled;
}

bool KvEditField::SpendTime() {
    // The phase flips even while a selection hides the caret; there is then nothing to draw, and
    // the answer is false.
    blink = blink ? 0 : 1;
    if (HasSelection()) return false;
    Draw();
    return true;
}

void KvEditField::Draw() {
    grsetcolor(0x808080);
    grsetfill(grfillsolid, 0xFFFFFF);
    grrectangle(x, y, x + width, y + height);
    grsetcolor(0x555555);
    grsetfill(grfillhollow, 0x555555);
    grrectangle(x, y + 1, x + width, y + height);
    grbevelinverse(x, y + 1, x + width, y + height);
    if (!HasSelection()) {
        filledrect(blink ? 0x000000 : greycolour, x + 8 * caret + 2, y + 4, x + 8 * caret + 4, y + height - 3);
    } else {
        // Painted before the characters, so that they lie on top of the band.
        filledrect(selectioncolour, x + 8 * caret + 3, y + 4, x + 8 * std::min(selend, limit) + 4, y + height - 3);
    }
    grsetcolor(0x000000);
    for (int32_t i = 0; text[i]; ++i) {
        const int32_t s = shift[static_cast<uint8_t>(text[i])];
        // Stops before the first character whose 8-pixel cell, starting at 8 * i + s + 4, would
        // pass the right edge.
        if (8 * i + s + 12 > width) break;
        drawchar(x + 8 * i + s + 4, y + 3, text[i]);
    }
}

// ---- KvEditFieldJust ------------------------------------------------------------

KvEditFieldJust::KvEditFieldJust(int32_t x_, int32_t y_, int32_t width_, int32_t height_, const char* hint_)
    : KvEditField(x_, y_, width_, height_, hint_) {
    // Codes outside 32 to 126 keep this width, and so do all others until MeasureWidths has run.
    charwidths.fill(8);
    // Replaces the limit the base constructor derived from 8-pixel cells, which does not fit
    // measured widths.
    limit = 255;
}

bool KvEditFieldJust::inside(int32_t px, int32_t py) const {
    return x < px && px < x + width && y < py && py < y + height;
}

// Uses the current device, so it waits for the first Draw, when one is selected. Each width
// includes one pixel of spacing.
void KvEditFieldJust::MeasureWidths() {
    hostcb.fontstyle(0);
    for (int32_t c = 32; c <= 126; ++c) {
        const char one[2] = {static_cast<char>(c), '\0'};
        charwidths[static_cast<size_t>(c)] = hostcb.getstringwidth(grenv.device, one) + 1;
    }
    measured = 1;
}

// Pixel offset of the caret before character index, or -1 when a character before it does not fit.
// With width 40 and characters 8 wide without shift, index 4 gives 32, but index 5 gives -1 since
// 32 + 11 > 40.
int32_t KvEditFieldJust::CaretX(int32_t index) const {
    int32_t sum = 0;
    for (int32_t i = 0; i < index && text[i]; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (sum + shift[c] + 11 > width) return -1;
        sum += charwidths[c];
    }
    return sum;
}

// Finds the first character whose right end reaches offset: with widths of 8, offset 20 passes 8
// and 16 and stops at 24, index 2. Beyond the last character that fits, the answer is the full
// text length.
int32_t KvEditFieldJust::CharAt(int32_t offset) const {
    int32_t sum = 0;
    for (int32_t i = 0; text[i]; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (sum + shift[c] + 11 > width) break;
        sum += charwidths[c];
        if (sum >= offset) return i;
    }
    return TextLength();
}

bool KvEditFieldJust::HitWithoutFocus(int32_t px, int32_t py) const {
    return enabled && focusmanaged && !focused && inside(px, py);
}

bool KvEditFieldJust::MouseDown(int32_t px, int32_t py) {
    if (!enabled) return false;
    return press(px, py, inside(px, py), CharAt(px - x));
}

bool KvEditFieldJust::MouseOk4Drag(int32_t px, int32_t py) {
    if (!enabled) return false;
    dragselecting = (IsActive() && inside(px, py)) ? 1 : 0;
    return dragselecting != 0;
}

// Unlike the base version, this goes on when the pointer leaves the field: far left selects back
// to the start, far right up to the end of the text.
bool KvEditFieldJust::MouseDrag(int32_t, int32_t, int32_t px, int32_t) {
    if (!dragselecting) return false;
    caret = anchor;
    selend = CharAt(px - x);
    ClampSelection();
    return true;
}

// Does not ask whether the field is active, so a drag also ends when the field lost its focus or
// was disabled meanwhile.
bool KvEditFieldJust::MouseDrop(int32_t x0, int32_t y0, int32_t px, int32_t py) {
    return KvEditField::MouseDrop(x0, y0, px, py);
}

bool KvEditFieldJust::KeyDown(uint8_t key, uint8_t modifiers, int32_t px, int32_t py) {
    if (!IsActive()) return false;
    if (kvevhasctrl(modifiers) && key == 'v') {
        DeleteSelection();
        char clip[textsize] = {};
        hostcb.clipboard2txt(clip, textsize);
        clip[textsize - 1] = '\0';
        const int32_t len = TextLength();
        const int32_t at = std::clamp(caret, 0, len);
        char before[textsize] = {};
        std::memcpy(before, text, static_cast<size_t>(at));
        // The new text is joined apart from the buffer because its tail is still read from there.
        // Pasting "XY" at 2 into "abcd" gives "abXYcd" with the caret at 4.
        KvString joined;
        if (!joined.Append(before) || !joined.Append(clip) || !joined.Append(text + at)) return false;
        joined.Truncate(textsize - 2);
        std::memcpy(text, joined.text(), static_cast<size_t>(joined.length()) + 1);
        caret = at + static_cast<int32_t>(std::strlen(clip));
        selend = -1;
        // When the joined text was cut, the caret may lie past its end and is pulled back here.
        ClampSelection();
        return true;
    }
    if (kvevhasctrl(modifiers) && key == 'c') {
        if (!HasSelection()) return false;
        char part[textsize] = {};
        std::memcpy(part, text + caret, static_cast<size_t>(selend - caret));
        hostcb.txt2clipboard(part);
        return false;
    }
    return KvEditField::KeyDown(key, modifiers, px, py);
}

bool KvEditFieldJust::SpendTime() {
    if (!IsActive()) return false;
    return KvEditField::SpendTime();
}

void KvEditFieldJust::Draw() {
    if (!measured) MeasureWidths();
    if (enabled) {
        grsetcolor(0x808080);
        grsetfill(grfillsolid, 0xFFFFFF);
    } else {
        grsetcolor(0x000000);
        grsetfill(grfillsolid, greycolour);
    }
    grrectangle(x, y, x + width, y + height);
    grsetcolor(0x555555);
    grsetfill(grfillhollow, 0x555555);
    grrectangle(x, y + 1, x + width, y + height);
    grbevelinverse(x, y + 1, x + width, y + height);
    if (focusmanaged && focused && enabled) {
        grsetcolor(0x007F00);
        grsetfill(grfillhollow, 0x007F00);
        grrectangle(x + 1, y + 2, x + width - 1, y + height - 1);
    }
    // An unfocused field keeps its selection but paints the band white, so it does not show on the
    // white field.
    const uint32_t band = (focusmanaged && !focused) ? 0xFFFFFF : selectioncolour;
    if (!HasSelection()) {
        const int32_t cx = CaretX(caret);
        if (cx != -1 && IsActive()) {
            filledrect(blink ? 0x000000 : greycolour, x + cx + 2, y + 4, x + cx + 4, y + height - 3);
        }
    } else {
        const int32_t from = CaretX(caret);
        int32_t to = CaretX(std::min(selend, limit));
        // The selection ends beyond the visible text, so the band runs to width - 2, just inside
        // the frame.
        if (to == -1) to = width - 6;
        filledrect(band, x + from + 3, y + 4, x + to + 4, y + height - 3);
    }
    grsetcolor(textcolour);
    int32_t sum = 0;
    for (int32_t i = 0; text[i]; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        // The same test as in CaretX and CharAt; all three must agree, or caret and clicks would
        // no longer match the characters painted.
        if (sum + shift[c] + 11 > width) break;
        drawchar(x + 3 + sum, y + 3, text[i]);
        sum += charwidths[c];
    }
}
