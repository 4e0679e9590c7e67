// GAHtml: builds one HTML page in memory, with tab indentation that follows
// the nesting of the open elements (page frame, division, link, bold and
// italic, font, table, row, cell), and the text helpers every page writer
// of this folder shares.
//
// Outside text (gene names, descriptions, notes, titles, file names) enters
// a page only through `htmltext` (element text and attribute values) or
// `htmlpath` (a path piece in href or src): the first escapes & < > " ' and
// passes valid UTF-8 as it is, reading anything else as Latin-1 (the front
// end's display rule), so every page declares UTF-8.  `GAHtml::Text` escapes;
// the writer's own markup goes through `GAHtml::Raw`.
//
// Line ends inside the text are single line feeds; `writehtmlfile` writes a
// page whole or not at all (replacing_file.h) with CR LF lines.
//
// Colours: a colour argument is six hexadecimal digits without '#'
// ("004080"); `HexColor` turns a COLORREF (0x00BBGGRR) into that form.
//
// The writer never checks that elements are balanced; a close without its
// open drives the depth below zero, and every indentation then prints
// "<!Tabulation error>" until the depth is back at zero.
//
// Threads: a writer belongs to one thread; `HexColor`'s buffer is shared
// (GUI thread).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class KvString;

// `text` (null: empty) as HTML element text or attribute value: UTF-8 kept
// (Latin-1 converted), & < > " ' as entities.
std::string htmltext(const char* text);
std::string htmltext(const std::string& text);
// `text` as the inside of a double-quoted JavaScript string in a page's
// script: backslash, quote and line ends escaped, and '<', '>' and '&' as
// \x escapes, so that no text can end the script element (UTF-8 as
// `htmltext`).
std::string javascripttext(const std::string& text);
// `text` escaped as `htmltext`, every line end (LF, CR LF or a lone CR)
// written as "<br>" and a line feed.
std::string htmllines(const char* text);
// A relative path for href/src: each piece between '/' (a '\' counts as
// '/') percent-encoded, the '/' kept.
std::string htmlpath(const std::string& path);
// Writes `text` to `path` with every line feed as CR LF, whole or not at
// all; false when it could not.
bool writehtmlfile(const char* path, const std::string& text);
bool writehtmlfile(const char* path, const char* text);

class GAHtml {
public:
    GAHtml();
    ~GAHtml();
    GAHtml(const GAHtml&) = delete;
    GAHtml& operator=(const GAHtml&) = delete;

    // "<html>", "<head>", the title, the UTF-8 declaration, "</head>" and
    // the body with white background, black text and the background image.
    void BeginPage(const char* title, const char* background);
    void EndPage();
    // One tab per open level, or "<!Tabulation error>" below zero.
    void Indent();
    void BeginDiv(const char* align);
    void EndDiv();
    void BeginLink(const char* target);
    void EndLink();
    // Bits: 1 bold, 2 italic.
    void BeginStyle(int32_t bits);
    void EndStyle(int32_t bits);
    // Size 0: colour only; 1 to 9: size="n"; 10 or more: size="+(n-10)".
    void BeginFont(int32_t size, const char* colour);
    void EndFont();
    // Align: null for none.
    void BeginTable(int32_t width, int32_t border, const char* align);
    void EndTable();
    // Colour null: "<tr>"; height 0: no height attribute.
    void BeginRow(const char* colour, int32_t height);
    void EndRow();
    // Colour null: "<td>" (the width is ignored); else width in percent.
    void BeginCell(const char* colour, int32_t width);
    void EndCell();
    // Outside text, escaped (htmltext).
    void Text(const char* text);
    // The writer's own markup, as it is.
    void Raw(const char* markup);
    void NewLine();
    const char* GetText() const;
    int32_t GetLength() const;
    // Six upper-case hex digits red, green, blue of a COLORREF, in one
    // static buffer the next call overwrites.
    static const char* HexColor(uint32_t colour);

    int32_t depth = 0;

private:
    std::unique_ptr<KvString> text_;
};
