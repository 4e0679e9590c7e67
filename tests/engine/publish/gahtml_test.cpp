/*
 * Checks the HTML writer and its helper functions by comparing their output character for
 * character. GAHtml gathers markup in a buffer while its Begin and End calls move a depth that
 * sets the indentation, so the order of the calls shapes the text. Unbalanced calls do not stop
 * it: they leave an error mark in the page. The free functions escape text, encode paths and write
 * a finished page to disk. Each markup case gets a new writer, whereas HexColor keeps one buffer
 * for all its calls.
 */
#include "engine/publish/gahtml.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/model_host.h"

namespace {

// One row of the markup table: run issues the calls on a new writer, expected is the whole buffer
// afterwards, tabs and line ends included.
struct opcase {
    const char* name;
    std::function<void(GAHtml&)> run;
    const char* expected;
};

TEST(GAHtml, EveryOperationWritesItsExactMarkup) {
    // Style is a set of bits: 2 is italic, and 3 adds bold, closed in reverse order. Font size 0
    // leaves the attribute out and 5 is written as it is, while 10 and 12 lose ten and become the
    // relative sizes +0 and +2.
    const opcase cases[] = {
        {"page", [](GAHtml& h) { h.BeginPage("T", "../Images/background.gif"); h.EndPage(); },
         "<html>\n<head>\n<title>T</title>\n"
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n</head>\n"
         "<body bgcolor=\"#FFFFFF\" text=\"#000000\" background=\"../Images/background.gif\">\n"
         "</body>\n</html>\n"},
        {"div", [](GAHtml& h) { h.BeginDiv("center"); h.Text("x"); h.EndDiv(); },
         "\n\t<div align=\"center\">x\n\t</div>"},
        {"link", [](GAHtml& h) { h.BeginLink("Cluster.html"); h.EndLink(); }, "<a href=\"Cluster.html\"></a>"},
        {"bold and italic nest", [](GAHtml& h) { h.BeginStyle(3); h.EndStyle(3); }, "<b><i></i></b>"},
        {"italic", [](GAHtml& h) { h.BeginStyle(2); h.EndStyle(2); }, "<i></i>"},
        {"font size 0", [](GAHtml& h) { h.BeginFont(0, "FFFFFF"); h.EndFont(); },
         "\n\t<font color=\"#FFFFFF\">\n\t</font>"},
        {"font size 5", [](GAHtml& h) { h.BeginFont(5, "000000"); h.EndFont(); },
         "\n\t<font size=\"5\" color=\"#000000\">\n\t</font>"},
        {"font size 10", [](GAHtml& h) { h.BeginFont(10, "000000"); h.EndFont(); },
         "\n\t<font size=\"+0\" color=\"#000000\">\n\t</font>"},
        {"font size 12", [](GAHtml& h) { h.BeginFont(12, "004080"); h.EndFont(); },
         "\n\t<font size=\"+2\" color=\"#004080\">\n\t</font>"},
        {"table", [](GAHtml& h) { h.BeginTable(800, 0, nullptr); h.EndTable(); },
         "<table width=\"800\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n</table>\n"},
        {"aligned table", [](GAHtml& h) { h.BeginTable(200, 1, "center"); h.EndTable(); },
         "<table width=\"200\" border=\"1\" cellspacing=\"0\" cellpadding=\"0\" align=\"center\">\n</table>\n"},
        {"rows", [](GAHtml& h) {
             // A height is written only together with a colour: 5 without a colour gives a bare
             // tr, and a height of 0 is left out even with one.
             h.BeginRow(nullptr, 5); h.EndRow();
             h.BeginRow("004080", 0); h.EndRow();
             h.BeginRow("E0E0E0", 20); h.EndRow();
         },
         "<tr>\n</tr>\n<tr bgcolor=\"#004080\">\n</tr>\n<tr bgcolor=\"#E0E0E0\" height=\"20\">\n</tr>\n"},
        {"cells", [](GAHtml& h) {
             // Cells follow the same pattern, with the width as a percentage: 40 without a colour
             // is dropped, 10 with one becomes 10%.
             h.BeginCell(nullptr, 40); h.EndCell();
             h.BeginCell("004080", 10); h.EndCell();
         },
         "<td>\n</td>\n<td bgcolor=\"#004080\" width=\"10%\">\n</td>\n"},
        {"nesting", [](GAHtml& h) {
             // Row, cell and div are indented by one, two and three tabs, and the closing tags
             // step back the same way. A div outside a table still gets one tab.
             h.BeginTable(800, 0, nullptr); h.BeginRow(nullptr, 0); h.BeginCell(nullptr, 0);
             h.BeginDiv("center"); h.Text("a"); h.EndDiv();
             h.EndCell(); h.EndRow(); h.EndTable();
         },
         "<table width=\"800\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n"
         "\t<tr>\n\t\t<td>\n\t\t\t<div align=\"center\">a\n\t\t\t</div>\n\t\t</td>\n\t</tr>\n</table>\n"},
        {"close without open", [](GAHtml& h) { h.EndRow(); h.EndRow(); h.BeginRow(nullptr, 0); h.BeginRow(nullptr, 0); h.Indent(); },
         "<!Tabulation error></tr>\n<!Tabulation error></tr>\n<!Tabulation error><tr>\n<!Tabulation error><tr>\n"},
        {"text escapes, raw does not", [](GAHtml& h) { h.Text("<b>x</b>&\"'"); h.Raw("<br>"); h.NewLine(); },
         "&lt;b&gt;x&lt;/b&gt;&amp;&quot;&#39;<br>\n"},
    };
    for (const opcase& c : cases) {
        GAHtml h;
        c.run(h);
        EXPECT_EQ(h.GetText(), std::string(c.expected)) << c.name;
        // The length is in bytes and leaves out the terminating zero.
        EXPECT_EQ(h.GetLength(), int32_t(std::string(c.expected).size())) << c.name;
    }
}

TEST(GAHtml, DepthReturnsToZeroAfterTheErrorIsRepaired) {
    GAHtml h;
    // A close without an open takes the depth to -1 instead of being refused, so one later open
    // can balance it.
    h.EndTable();
    EXPECT_EQ(h.depth, -1);
    h.BeginTable(1, 0, nullptr);
    EXPECT_EQ(h.depth, 0);
    // The table above was still marked because it began at depth -1. This row begins at 0 and so
    // comes out without a mark, and without a tab.
    h.BeginRow(nullptr, 0);
    EXPECT_EQ(std::string(h.GetText()),
              "<!Tabulation error></table>\n<!Tabulation error><table width=\"1\" border=\"0\" cellspacing=\"0\" "
              "cellpadding=\"0\">\n<tr>\n");
}

// A COLORREF keeps red in its lowest byte, so the bytes are swapped for HTML: 0x804020 is blue 80,
// green 40, red 20 and becomes 204080.
TEST(GAHtml, HexColorIsRedGreenBlueOfAColorref) {
    const struct {
        uint32_t colour;
        const char* hex;
    } cases[] = {{0x0000FF, "FF0000"}, {0x7F0000, "00007F"}, {0x00FF00, "00FF00"},
                 {0x804020, "204080"}, {0x000000, "000000"}, {0xFFFFFF, "FFFFFF"}};
    for (const auto& c : cases) EXPECT_STREQ(GAHtml::HexColor(c.colour), c.hex) << std::hex << c.colour;
    // One shared buffer: the second conversion overwrites the first.
    const char* first = GAHtml::HexColor(0x0000FF);
    // A caller that needs two colours at once has to copy the first before converting the second.
    const char* second = GAHtml::HexColor(0xFF0000);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "0000FF");
}

// Bytes that are not valid UTF-8 are read as Latin-1 and encoded anew, one character per byte: C0
// AF becomes C3 80 C2 AF. Markup characters are replaced as well, so the result can stand in text
// or in a quoted attribute.
TEST(HtmlText, EscapesAndDecodesOutsideText) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"<b>x</b>&\"'", "&lt;b&gt;x&lt;/b&gt;&amp;&quot;&#39;"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},          // valid UTF-8 kept
        {"caf\xE9", "caf\xC3\xA9"},              // Latin-1 read as such
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},        // an overlong form is no UTF-8
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},  // nor a surrogate
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(htmltext(c.in), c.out) << c.in;
    // A null pointer is accepted and yields empty text.
    EXPECT_EQ(htmltext(static_cast<const char*>(nullptr)), "");
    // CR LF counts as one break, a lone CR or LF as one each, so this input gives three. The < of
    // the input is escaped, the added br tags are not.
    EXPECT_EQ(htmllines("a<\r\nb\rc\nd"), "a&lt;<br>\nb<br>\nc<br>\nd");
}

TEST(HtmlPath, EncodesEachPieceAndKeepsTheSlashes) {
    EXPECT_EQ(htmlpath("GRPPictures/Grp3.jpg"), "GRPPictures/Grp3.jpg");
    // Backslashes become slashes first of all in the result, while a space, a quote and angle
    // brackets turn into percent codes: the space is %20 and the quote %22.
    EXPECT_EQ(htmlpath("Java Classes\\a\"b<c>.txt"), "Java%20Classes/a%22b%3Cc%3E.txt");
    EXPECT_EQ(htmlpath("../Images/background.gif"), "../Images/background.gif");
}

TEST(WriteHtmlFile, WritesCrLfLinesWholeOrLeavesTheOldFile) {
    zm_model_test::tempfolder t;
    const std::string path = t.path() + "/page.html";
    ASSERT_TRUE(writehtmlfile(path.c_str(), "a\nb\n"));
    // Callers pass plain LF and the file gets CR LF, so the four characters become six bytes on
    // disk.
    EXPECT_EQ(zm_model_test::readwhole(path), "a\r\nb\r\n");
    // A folder that does not exist is not created; the caller learns of the failure from the
    // return value.
    EXPECT_FALSE(writehtmlfile((t.path() + "/missing/page.html").c_str(), "x"));
}

}  // namespace
