/*
 * Turns outside text into forms that fit HTML, scripts and paths, and assembles a page from paired
 * Begin and End calls. Text is first brought to UTF-8 as a whole and then escaped byte by byte,
 * which works because the bytes of multi-byte characters never equal an ASCII character. The page
 * methods append to one string and share the depth counter, so calls must be nested in the order
 * of the elements. The finished text is fetched with GetText and can be put on disk by
 * writehtmlfile.
 */
#include "engine/publish/gahtml.h"

#include <cstdio>
#include <cstring>

#include "engine/core/kvstring.h"
#include "engine/core/replacing_file.h"
#include "engine/data/internet_query.h"

namespace {

// Length of the valid UTF-8 sequence at s (n bytes left), 0 when invalid.
size_t utf8length(const unsigned char* s, size_t n) {
    // Reads one byte unchecked, so n must be at least 1; isutf8 ensures this by its loop
    // condition.
    const unsigned char c = s[0];
    if (c < 0x80) return 1;
    size_t len;
    uint32_t cp;
    // The lead byte gives the length and the top bits of the code point. For C3 A9 the length is 2
    // and cp starts as 3; the second byte adds 0x29, giving (3 << 6) | 0x29 = 0xE9.
    if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
    else return 0;
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (len > n) return 0;
    for (size_t i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 AF, for example, decodes to 0x2F, below the two-byte minimum of 0x80, and is refused.
    if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// One bad sequence fails the whole text, so asutf8 never mixes the two readings within a string.
// Empty text counts as valid.
bool isutf8(const unsigned char* s, size_t n) {
    for (size_t i = 0; i < n;) {
        const size_t len = utf8length(s + i, n - i);
        if (!len) return false;
        i += len;
    }
    return true;
}

void appendescaped(std::string& out, char c) {
    switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
    }
}

// UTF-8 of the text: as it is when valid, else each byte read as Latin-1.
std::string asutf8(const char* text, size_t n) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    if (isutf8(s, n)) return std::string(text, n);
    std::string out;
    out.reserve(n + n / 4);
    for (size_t i = 0; i < n; ++i) {
        if (s[i] < 0x80) {
            out += char(s[i]);
        } else {
            // Latin-1 values equal the code points, so two bytes are enough: E9 becomes C3 (C0 |
            // 3) and A9 (80 | 29).
            out += char(0xC0 | (s[i] >> 6));
            out += char(0x80 | (s[i] & 0x3F));
        }
    }
    return out;
}

}  // namespace

// Null is caught here because a std::string must not be built from a null pointer.
std::string htmltext(const char* text) {
    if (!text) return std::string();
    return htmltext(std::string(text));
}

std::string htmltext(const std::string& text) {
    const std::string utf8 = asutf8(text.data(), text.size());
    std::string out;
    out.reserve(utf8.size() + 16);
    for (const char c : utf8) appendescaped(out, c);
    return out;
}

// Entities would not do here, since browsers do not decode them inside a script element. Each
// character is handled once, so the added backslashes are not escaped again.
std::string javascripttext(const std::string& text) {
    const std::string utf8 = asutf8(text.data(), text.size());
    std::string out;
    out.reserve(utf8.size() + 16);
    for (const char c : utf8) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '<': out += "\\x3c"; break;
            case '>': out += "\\x3e"; break;
            case '&': out += "\\x26"; break;
            default: out += c;
        }
    }
    return out;
}

std::string htmllines(const char* text) {
    // Escaping comes first, so the <br> tags added below remain markup; it leaves CR and LF
    // unchanged.
    const std::string escaped = htmltext(text);
    std::string out;
    out.reserve(escaped.size() + 64);
    for (size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c == '\r' || c == '\n') {
            // Steps over the LF of a CR LF pair, which would otherwise give two breaks.
            if (c == '\r' && i + 1 < escaped.size() && escaped[i + 1] == '\n') ++i;
            out += "<br>\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Splitting before encoding keeps the separators out of percentencode: "img\x.png" is encoded as
// "img" and "x.png" and joined with '/'. A separator at either end is kept, with an empty piece
// beside it.
std::string htmlpath(const std::string& path) {
    std::string out;
    size_t start = 0;
    for (;;) {
        size_t end = path.find_first_of("/\\", start);
        out += percentencode(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        out += '/';
        start = end + 1;
    }
    return out;
}

// The text must not be null and should hold bare line feeds: a CR LF already in it would come out
// as CR CR LF.
bool writehtmlfile(const char* path, const char* text) {
    std::string crlf;
    const size_t n = std::strlen(text);
    crlf.reserve(n + n / 16);
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == '\n') crlf += '\r';
        crlf += text[i];
    }
    replacingfile file;
    if (!file.open(path)) return false;
    file.write(crlf);
    // Success is known only after the commit, so its result is the one returned.
    return file.commit();
}

bool writehtmlfile(const char* path, const std::string& text) { return writehtmlfile(path, text.c_str()); }

GAHtml::GAHtml() : text_(std::make_unique<KvString>()) {}
GAHtml::~GAHtml() = default;

void GAHtml::BeginPage(const char* title, const char* background) {
    text_->Append("<html>\n<head>\n");
    text_->Printf("<title>%s</title>\n", htmltext(title).c_str());
    text_->Append("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n</head>\n");
    text_->Printf("<body bgcolor=\"#FFFFFF\" text=\"#000000\" background=\"%s\">\n",
                  htmlpath(background ? background : "").c_str());
}

void GAHtml::EndPage() { text_->Append("</body>\n</html>\n"); }

void GAHtml::Indent() {
    if (depth < 0) {
        text_->Append("<!Tabulation error>");
        return;
    }
    for (int32_t i = 0; i < depth; ++i) text_->Append("\t");
}

// Depth rises before the tag is indented, and EndDiv lowers it after indenting, so both tags line
// up: opened at depth 0, each gets one tab. BeginFont and EndFont work the same way.
void GAHtml::BeginDiv(const char* align) {
    NewLine();
    ++depth;
    Indent();
    text_->Printf("<div align=\"%s\">", htmltext(align).c_str());
}

void GAHtml::EndDiv() {
    NewLine();
    Indent();
    --depth;
    text_->Append("</div>");
}

void GAHtml::BeginLink(const char* target) { text_->Printf("<a href=\"%s\">", htmltext(target).c_str()); }
void GAHtml::EndLink() { text_->Append("</a>"); }

void GAHtml::BeginStyle(int32_t bits) {
    if (bits & 1) text_->Append("<b>");
    if (bits & 2) text_->Append("<i>");
}

// Closes in the reverse order of BeginStyle, so that bits 3 give <b><i> and then </i></b>. Both
// calls need the same bits.
void GAHtml::EndStyle(int32_t bits) {
    if (bits & 2) text_->Append("</i>");
    if (bits & 1) text_->Append("</b>");
}

void GAHtml::BeginFont(int32_t size, const char* colour) {
    NewLine();
    ++depth;
    Indent();
    const std::string c = htmltext(colour);
    if (size <= 0) text_->Printf("<font color=\"#%s\">", c.c_str());
    else if (size < 10) text_->Printf("<font size=\"%d\" color=\"#%s\">", size, c.c_str());
    else text_->Printf("<font size=\"+%d\" color=\"#%s\">", size - 10, c.c_str());
}

void GAHtml::EndFont() {
    NewLine();
    Indent();
    --depth;
    text_->Append("</font>");
}

// Here the tag is indented before depth rises, and EndTable lowers depth first, so both tags stand
// at the outer level and the rows one tab deeper. Rows follow the same scheme.
void GAHtml::BeginTable(int32_t width, int32_t border, const char* align) {
    Indent();
    if (align)
        text_->Printf("<table width=\"%d\" border=\"%d\" cellspacing=\"0\" cellpadding=\"0\" align=\"%s\">", width,
                      border, htmltext(align).c_str());
    else
        text_->Printf("<table width=\"%d\" border=\"%d\" cellspacing=\"0\" cellpadding=\"0\">", width, border);
    NewLine();
    ++depth;
}

void GAHtml::EndTable() {
    --depth;
    Indent();
    text_->Append("</table>");
    NewLine();
}

void GAHtml::BeginRow(const char* colour, int32_t height) {
    Indent();
    ++depth;
    if (!colour) text_->Append("<tr>");
    else if (height == 0) text_->Printf("<tr bgcolor=\"#%s\">", htmltext(colour).c_str());
    else text_->Printf("<tr bgcolor=\"#%s\" height=\"%d\">", htmltext(colour).c_str(), height);
    NewLine();
}

void GAHtml::EndRow() {
    --depth;
    Indent();
    text_->Append("</tr>");
    NewLine();
}

// A cell leaves depth alone, so its closing tag gets the same indentation as its opening tag.
void GAHtml::BeginCell(const char* colour, int32_t width) {
    Indent();
    if (!colour) text_->Append("<td>");
    else text_->Printf("<td bgcolor=\"#%s\" width=\"%d%%\">", htmltext(colour).c_str(), width);
}

void GAHtml::EndCell() {
    NewLine();
    Indent();
    text_->Append("</td>");
    NewLine();
}

void GAHtml::Text(const char* text) { text_->Append(htmltext(text).c_str()); }
void GAHtml::Raw(const char* markup) {
    if (markup) text_->Append(markup);
}
void GAHtml::NewLine() { text_->Append("\n"); }
const char* GAHtml::GetText() const { return text_->text(); }
int32_t GAHtml::GetLength() const { return text_->length(); }

// The lowest byte is red and is printed first: 0x00804000 gives "004080". Because the buffer is
// shared, two results cannot be used in the same expression.
const char* GAHtml::HexColor(uint32_t colour) {
    static char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    return buffer;
}
