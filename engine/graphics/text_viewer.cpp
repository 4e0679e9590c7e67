/*
 * Shows a borrowed text as table rows without copying it into lines. SplitLines scans the text
 * once, stores the offset where each line starts and gives the table its row count. When the table
 * paints a row, DrawRow asks LineRange for that line's offset and length, reads the characters
 * straight from the text and interprets the colour markup. SplitLines must therefore run again
 * whenever the text changes, or the stored offsets no longer match it.
 */
#include "engine/graphics/text_viewer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {


// The first `c` in s[from .. end), or -1.
int32_t find(const char* s, int32_t from, int32_t end, char c) {
    // An empty range must stop here, because a negative length cast to size_t would become a huge
    // search length.
    if (from >= end) return -1;
    const void* p = std::memchr(s + from, c, static_cast<size_t>(end - from));
    return p ? static_cast<int32_t>(static_cast<const char*>(p) - s) : -1;
}

}  // namespace

// ---- KvStringViewerTable ----------------------------------------------------------

KvStringViewerTable::KvStringViewerTable(KvStringViewer* viewer_, int32_t left_, int32_t top_, int32_t width_,
                                         int32_t height_)
    : KvTable(2, left_, top_, width_, height_), viewer(viewer_) {
    SetColumns({{"#", 0.1f}, {"Content", 0.905f}});
    SetVeilWhenEmpty(false);
    selectionmode = 0;
}

void KvStringViewerTable::ColumnHint(int32_t column, char* text_) { KvTable::ColumnHint(column, text_); }

void KvStringViewerTable::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The column widths are fractions of the row width. A row from x0 = 0 to x1 = 401 gives w =
    // 400, so the number cell ends at 40.
    const double w = x1 - x0 - 1;
    const int32_t numberright = x0 + roundint(w * columnwidths[0]);
    const int32_t contentright = numberright + roundint(w * columnwidths[1]);

    grsetcolor(0xB0B0B0);
    grsetfill(grfillsolid, 0xB0B0B0);
    grrectangle(x0, y0, numberright, y1);
    char number[16];
    std::snprintf(number, sizeof number, "%3d", row + 1);
    grsetcolor(0x000000);
    grouttext(x0 + 2, y0, number);
    // The second print, one pixel to the right, makes the number look bold.
    grouttext(x0 + 3, y0, number);

    grsetcolor(0xFFFFFF);
    grsetfill(grfillsolid, 0xFFFFFF);
    grrectangle(numberright, y0, contentright, y1);

    int32_t start = 0, length = 0;
    // Both cell backgrounds are already painted here, so a row without a line keeps its number and
    // a blank white content cell.
    if (!viewer || !viewer->LineRange(row, &start, &length)) return;
    const char* line = viewer->text->text() + start;
    uint32_t colour = 0x000000;
    if (length > 0 && line[0] == '#') {
        // "#<colour>#text": the colour in decimal, then the text.
        uint32_t value = 0;
        // For "#255#Hello" the loop yields 255, the second "#" is at index 4, and "Hello" is drawn
        // in red. The loop stops at the first character that is not a digit, so "#abc#x" draws "x"
        // with colour 0, black.
        int32_t i = 1;
        for (; i < length && line[i] >= '0' && line[i] <= '9'; ++i) {
            value = value * 10 + static_cast<uint32_t>(line[i] - '0');
        }
        const int32_t second = find(line, 1, length, '#');
        if (second < 0) return;
        // Only the low 24 bits are kept, so an oversized number still gives a valid colour; the
        // unsigned sum above simply wraps.
        colour = value & 0xFFFFFF;
        line += second + 1;
        length -= second + 1;
    }
    char shown[KvStringViewer::maxshown + 1];
    const int32_t n = std::min(length, KvStringViewer::maxshown);
    // The line is followed by the rest of the text and not by a terminator, so the part to draw is
    // copied into a buffer that has room for one.
    std::memcpy(shown, line, static_cast<size_t>(n));
    shown[n] = '\0';
    grsetcolor(colour);
    grouttext(numberright + 2, y0, shown);
}

// ---- KvStringViewer ---------------------------------------------------------------

KvStringViewer::KvStringViewer(const char* title_, int32_t width, int32_t height, const KvString* text_)
    : KvDialog(title_, width, height, nullptr),
      close(newbutton(width - 90, height - 24, 70, "Close (Return)", "Close")),
      copy(newbutton(10, height - 24, 70, "Copy Full Text", "Copy")),
      table(std::make_unique<KvStringViewerTable>(this, 0, 0, width, height - 30)),
      text(text_) {
    forwardtable = table.get();
    forward.bracketok4drag = true;
    forward.ondrop = childredraw::none;
    if (text) SplitLines();
    SetMinSize(100, 100);
    copy->visible = 0;
}

KvStringViewer::~KvStringViewer() = default;

void KvStringViewer::SplitLines() {
    // Row 0 starts at offset 0 even in an empty text, and every break adds the start of the next
    // row. "a\nb\r\nc\rd" gives the starts 0, 2, 5 and 7, with two line feeds and one lone return,
    // so four lines.
    linestarts.assign(1, 0);
    linefeeds = lonereturns = 0;
    const char* s = text ? text->text() : "";
    const int32_t n = text ? text->length() : 0;
    for (int32_t i = 0; i < n; ++i) {
        if (s[i] == '\n') {
            ++linefeeds;
            linestarts.push_back(i + 1);
        } else if (s[i] == '\r' && (i + 1 >= n || s[i + 1] != '\n')) {
            ++lonereturns;
            linestarts.push_back(i + 1);
        }
    }
    lines = linefeeds + lonereturns + 1;
    table->SetRowCount(lines);
    table->selectionmode = 0;
    SetCanResize(true);
}

bool KvStringViewer::LineRange(int32_t row, int32_t* start, int32_t* length) const {
    // The row is checked against the recorded starts and not against the table's row count. The
    // outputs are left untouched when false is returned.
    if (!text || row < 0 || row >= static_cast<int32_t>(linestarts.size())) return false;
    const char* s = text->text();
    const int32_t n = text->length();
    // The text is borrowed: should it have shrunk since the split, a line
    // past its end is empty.
    const int32_t from = std::min(linestarts[static_cast<size_t>(row)], n);
    // Which break ends a line: the kind the text has more of is looked for
    // first, so a CR LF line keeps its CR.
    const char first = lonereturns > linefeeds ? '\r' : '\n';
    const char second = first == '\r' ? '\n' : '\r';
    int32_t end = find(s, from, n, first);
    // The other kind of break is tried only when the preferred one does not occur again. With
    // neither left, the line runs to the end of the text, as the last line does.
    if (end < 0) end = find(s, from, n, second);
    if (end < 0) end = n;
    *start = from;
    *length = end - from;
    return true;
}

void KvStringViewer::ShowCopyButton(bool flag) {
    copyshown = flag ? 1 : 0;
    copy->visible = copyshown;
}

void KvStringViewer::CopyFullText() {
    hostcb.txt2clipboard(text ? text->text() : "");
    showmsg(0, "Clipboard filled");
}

void KvStringViewer::DrawContents() {
    grgradientpanel(0, clientheight - 30, clientwidth, clientheight);
    table->Draw();
    close->Draw();
    copy->Draw();
}

void KvStringViewer::DrawDialog() { DrawContents(); }

void KvStringViewer::Resize(int32_t width, int32_t height, uint8_t) {
    close->x = width - 90;
    close->y = height - 21;
    copy->x = 10;
    copy->y = height - 21;
    table->SetBounds(0, 0, width, height - 30);
    BeginDraw();
    DrawContents();
    EndDraw();
    Repaint();
}

void KvStringViewer::KeyDown(uint8_t key, uint8_t modifiers, int32_t, int32_t) {
    // The modifiers are compared for equality and not as bits, so the shortcut with a further
    // modifier held does not copy.
    if ((key == 'C' || key == 'c') && (modifiers == 8 || modifiers == 16)) {
        CopyFullText();
    } else if (key == 13) {
        Close(1);
    }
}

const char* KvStringViewer::MouseHint(int32_t x, int32_t y) {
    if (const char* h = close->HintAt(x, y)) return h;
    // The hidden button must not offer a hint, so its flag is checked before the button is asked.
    return copyshown ? copy->HintAt(x, y) : nullptr;
}

void KvStringViewer::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    // The flag is tested first so that a click on the hidden button's place falls through to the
    // table. The drawing bracket is closed and the pressed button shown before the copy brings up
    // its message.
    if (copyshown && copy->Click(x, y)) {
        copy->Draw();
        EndDraw();
        Repaint();
        CopyFullText();
        return;
    }
    if (PressedClose(*close, x, y, 1)) return;
    int32_t row = -1;
    // The row found is not needed here; only whether the table took the click decides on drawing
    // and repainting.
    const bool hit = table->MouseDown(x, y, &row) != kvtablemissed;
    if (hit) table->Draw();
    EndDraw();
    if (hit) Repaint();
}
