// The help protocol's texts: requests as the browser reads them, the two
// replies, the front end's request built from them, and the frames.
#include "helpbrowser/help_protocol.h"

#include <gtest/gtest.h>

using namespace helpproto;

namespace {

std::string entrylines(int i) {
    return "req" + std::to_string(i) + "\rTitle " + std::to_string(i) + "@" + std::to_string(i * 10) + "\rloc" +
           std::to_string(i) + "\r";
}

}  // namespace

TEST(HelpRequest, PageAloneKeepsTheHistory) {
    for (const char* block : {"file:///help/index.htm", "file:///help/index.htm\r"}) {
        const helprequest r = parserequest(block);
        EXPECT_EQ(r.page, "file:///help/index.htm");
        EXPECT_FALSE(r.hasgeometry);
        EXPECT_FALSE(r.hashistory);
    }
}

TEST(HelpRequest, GeometryLines) {
    struct row {
        const char* block;
        bool history;
        windowbounds bounds;
        int32_t scroll;
        int32_t position;
        size_t entries;
    };
    const std::string two = entrylines(1) + entrylines(2) + entrylines(3);
    const row rows[] = {
        // A position alone keeps the window where it is.
        {"p\r3\r", true, {-1, -1, -1, -1}, 0, 0, 0},
        {"p\r2,10,20,300,400,55\r", true, {10, 20, 300, 400}, 55, 0, 0},
        // Fields missing from the right.
        {"p\r1,10,20\r", true, {10, 20, -1, -1}, 0, 0, 0},
        // A position that is not a number: geometry applied, no history.
        {"p\rx,10,20,300,400,7\r", false, {10, 20, 300, 400}, 7, 0, 0},
        // A geometry line without its CR ends the reading.
        {"p\r2,10,20,300,400", false, {-1, -1, -1, -1}, 0, 0, 0},
    };
    for (const row& w : rows) {
        const helprequest r = parserequest(w.block);
        SCOPED_TRACE(w.block);
        EXPECT_EQ(r.page, "p");
        EXPECT_EQ(r.hashistory, w.history);
        EXPECT_EQ(r.bounds.left, w.bounds.left);
        EXPECT_EQ(r.bounds.top, w.bounds.top);
        EXPECT_EQ(r.bounds.width, w.bounds.width);
        EXPECT_EQ(r.bounds.height, w.bounds.height);
        EXPECT_EQ(r.scroll, w.scroll);
        EXPECT_EQ(r.position, w.position);
        EXPECT_EQ(r.entries.size(), w.entries);
    }
}

TEST(HelpRequest, EntriesTitlesAndPositions) {
    // "3" sets position 3 and reads the entries that follow; the current
    // entry takes the geometry line's scroll.
    const helprequest r = parserequest("p\r3,1,2,3,4,77\r" + entrylines(1) + entrylines(2) + entrylines(3));
    ASSERT_EQ(r.entries.size(), 3u);
    EXPECT_EQ(r.position, 3);
    EXPECT_EQ(r.entries[0].requested, "req1");
    EXPECT_EQ(r.entries[0].title, "Title 1");
    EXPECT_EQ(r.entries[0].scroll, 10);
    EXPECT_EQ(r.entries[0].location, "loc1");
    EXPECT_EQ(r.entries[2].scroll, 77);

    // Titles: split at the last "@"; a scroll that is not a number is 0;
    // no "@": the whole line is the title.
    const helprequest t = parserequest("p\r1\ra\rx@y@12\rl\rb\rno at\rl\rc\rz@q\rl\r");
    ASSERT_EQ(t.entries.size(), 3u);
    EXPECT_EQ(t.entries[0].title, "x@y");
    EXPECT_EQ(t.entries[1].title, "no at");
    EXPECT_EQ(t.entries[1].scroll, 0);
    EXPECT_EQ(t.entries[2].title, "z");
    EXPECT_EQ(t.entries[2].scroll, 0);
}

TEST(HelpRequest, UnterminatedAndOutOfRange) {
    // An entry whose first or second line has no CR is dropped and ends the
    // list; the third line may run to the end of the block.
    EXPECT_EQ(parserequest("p\r1\r" + entrylines(1) + "req2\rTitle").entries.size(), 1u);
    EXPECT_EQ(parserequest("p\r1\r" + entrylines(1) + "req2").entries.size(), 1u);
    const helprequest last = parserequest("p\r2\r" + entrylines(1) + "req2\rT@5\rloc-to-end");
    ASSERT_EQ(last.entries.size(), 2u);
    EXPECT_EQ(last.entries[1].location, "loc-to-end");
    // Positions are clamped to the entries read.
    EXPECT_EQ(parserequest("p\r9\r" + entrylines(1) + entrylines(2)).position, 2);
    EXPECT_EQ(parserequest("p\r-4\r" + entrylines(1) + entrylines(2)).position, 1);
    EXPECT_EQ(parserequest("p\r0\r" + entrylines(1)).position, 1);
    // Lines of any length.
    const std::string longtitle(5000, 't');
    const helprequest big = parserequest("p\r1\r" + std::string(3000, 'r') + "\r" + longtitle + "@4\rl\r");
    ASSERT_EQ(big.entries.size(), 1u);
    EXPECT_EQ(big.entries[0].title, longtitle);
    EXPECT_EQ(big.entries[0].requested.size(), 3000u);
}

TEST(HelpRequest, ThreeHundredEntriesKeepTheFirst255) {
    std::string block = "p\r300\r";
    for (int i = 1; i <= 300; ++i) block += entrylines(i);
    const helprequest r = parserequest(block);
    ASSERT_EQ(r.entries.size(), 255u);
    EXPECT_EQ(r.entries.back().requested, "req255");
    EXPECT_EQ(r.position, 255);
}

TEST(HelpReplies, HistoryAndGeometry) {
    const std::vector<historyentry> entries = {{"a.htm", "Title @ cut", "file:///a.htm", 12},
                                               {"b.htm", "Line\rbreak", "file:///b.htm", 0}};
    // The title is cut before its first "@"; a CR inside a field becomes a
    // blank so that the lines stay lines.
    EXPECT_EQ(formathistoryreply(2, entries),
              "2\ra.htm\rTitle @12\rfile:///a.htm\rb.htm\rLine break@0\rfile:///b.htm\r");
    EXPECT_EQ(formathistoryreply(0, {}), "0\r");
    EXPECT_EQ(formatgeometryreply({55, 52, 819, 556}, 140), "55,52,819,556,140\r");
}

TEST(HelpReplies, RequestBuiltFromRepliesReadsBack) {
    const std::vector<historyentry> entries = {{"a", "A", "la", 3}, {"b", "B", "lb", 9}, {"c", "C", "lc", 0}};
    const std::string history = formathistoryreply(2, entries);
    const std::string geometry = formatgeometryreply({10, 20, 640, 480}, 250);

    const std::string req = buildrequest("Dialogs/Save3D.htm", "/opt/zm/help/", history, geometry);
    EXPECT_EQ(req, "/opt/zm/help/Dialogs/Save3D.htm\r2,10,20,640,480,250\ra\rA@3\rla\rb\rB@9\rlb\rc\rC@0\rlc\r");
    const helprequest r = parserequest(req);
    EXPECT_EQ(r.page, "/opt/zm/help/Dialogs/Save3D.htm");
    EXPECT_EQ(r.bounds.width, 640);
    ASSERT_TRUE(r.hashistory);
    EXPECT_EQ(r.position, 2);
    ASSERT_EQ(r.entries.size(), 3u);
    EXPECT_EQ(r.entries[1].scroll, 250);  // the current entry takes the present scroll
    EXPECT_EQ(r.entries[2].location, "lc");

    // Without a geometry reply the second line is the position alone.
    EXPECT_EQ(buildrequest("x.htm", "/h/", history, std::nullopt).substr(0, 10), "/h/x.htm\r2");
    const helprequest nogeometry = parserequest(buildrequest("x.htm", "/h/", history, std::nullopt));
    EXPECT_TRUE(nogeometry.hashistory);
    EXPECT_EQ(nogeometry.bounds.left, -1);
    EXPECT_EQ(nogeometry.bounds.height, -1);
    // Without a history reply the page goes alone, geometry or not.
    EXPECT_EQ(buildrequest("x.htm", "/h/", std::nullopt, geometry), "/h/x.htm");
}

TEST(HelpReplies, RequestPages) {
    EXPECT_EQ(buildrequest("http://example.org/a", "/h/", {}, {}), "http://example.org/a");
    EXPECT_EQ(buildrequest("https://example.org/a", "/h/", {}, {}), "https://example.org/a");
    EXPECT_EQ(buildrequest("file:///x/y.htm", "/h/", {}, {}), "file:///x/y.htm");
    EXPECT_EQ(buildrequest("ProjectExplorer\\FilterDataset.htm", "/h/", {}, {}), "/h/ProjectExplorer/FilterDataset.htm");
    // A long help folder: folder and page together hold at most 511.
    const std::string folder = "/" + std::string(505, 'f') + "/";
    EXPECT_EQ(buildrequest("index.htm", folder, {}, {}).size(), kmaxpage);
}

TEST(HelpFrames, RoundTripSplitAndDamage) {
    const std::string text = "page\r1,2,3,4,5,6\r";
    std::string bytes = encodeframe(framekind::request, text) + encodeframe(framekind::quit, "");
    ASSERT_EQ(bytes.size(), 5 + text.size() + 5);
    EXPECT_EQ(bytes.substr(0, 5), std::string("R\x11\0\0\0", 5));
    framereader r;
    // Byte by byte: frames come out whole.
    std::vector<frame> got;
    for (char c : bytes) {
        r.feed(std::string_view(&c, 1));
        while (auto f = r.next()) got.push_back(*f);
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, framekind::request);
    EXPECT_EQ(got[0].text, text);
    EXPECT_EQ(got[1].kind, framekind::quit);
    EXPECT_TRUE(got[1].text.empty());

    framereader unknown;
    unknown.feed(std::string("X\0\0\0\0", 5));
    EXPECT_FALSE(unknown.next());
    EXPECT_TRUE(unknown.failed());

    // Over 16 MB ends the connection before any byte of the text is kept.
    framereader big;
    const uint32_t n = kmaxframe + 1;
    std::string head = "H";
    for (int i = 0; i < 4; ++i) head += static_cast<char>((n >> (8 * i)) & 0xFF);
    big.feed(head);
    EXPECT_FALSE(big.next());
    EXPECT_TRUE(big.failed());

    framereader exact;
    exact.feed(encodeframe(framekind::history, std::string(kmaxframe, 'x')));
    auto f = exact.next();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->text.size(), kmaxframe);
}
