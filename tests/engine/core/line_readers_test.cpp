/*
 * Feeds the line readers with small files and strings and compares the lines they return under the
 * line ends CR LF, LF, CR and LF CR. The buffer readers fgetline and fgetrawline cut long lines to
 * the caller's size, and of the two just fgetline drops lines that start with a semicolon. The
 * whole-line readers fgetwholeline and blocklinereader take lines of any length up to a limit,
 * return a result code and must agree with each other. The TextLines tests cover the helpers that
 * work on memory: sgetline, cursorprintf and tenthstohms.
 */
#include "engine/core/line_readers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A fresh folder per test, removed afterwards.
struct LineReaders : ::testing::Test {
    std::filesystem::path dir;
    void SetUp() override {
        // mkdtemp replaces the six X in place, so the pattern must be a writable string, and dir
        // is taken from it after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "zmlinesXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Writes `bytes` to a file and opens it for binary reading.
    FILE* openwith(const std::string& bytes) {
        // The name is the same for each call, so a second openwith in a test overwrites the first
        // file; finish with the earlier handle before that.
        auto path = dir / "lines.txt";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before fopen reads it. Binary mode keeps the CR and LF bytes as given.
        std::ofstream(path, std::ios::binary) << bytes;
        FILE* f = std::fopen(path.c_str(), "rb");
        EXPECT_NE(f, nullptr);
        return f;
    }
};

// Collects lines until the reader returns null. The size is the buffer the reader may fill,
// terminator included, so a small value forces long lines to be cut.
std::vector<std::string> alllines(FILE* f, char* (*reader)(char*, size_t, FILE*), size_t size = 256) {
    std::vector<std::string> lines;
    std::vector<char> buf(size);
    while (reader(buf.data(), size, f)) lines.emplace_back(buf.data());
    return lines;
}

// Replaces each bar by the line end under test, so one text serves all conventions.
std::string withends(const std::string& text, const std::string& end) {
    std::string out;
    for (char c : text) out += c == '|' ? end : std::string(1, c);
    return out;
}

TEST_F(LineReaders, EveryLineEndConventionReadsTheSame) {
    // '|' marks a line end; the file has an empty line and a comment, and its
    // last line has no line end.
    const std::string text = "one|two;x||;comment|three";
    for (const char* end : {"\r\n", "\n", "\r", "\n\r"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(end)));
        FILE* f = openwith(withends(text, end));
        // The semicolon in "two;x" does not make a comment: it counts at the start of a line.
        EXPECT_EQ(alllines(f, fgetline), (std::vector<std::string>{"one", "two;x", "", "three"}));
        std::rewind(f);
        EXPECT_EQ(alllines(f, fgetrawline),
                  (std::vector<std::string>{"one", "two;x", "", ";comment", "three"}));
        std::fclose(f);
    }
}

// The whole-line readers (the dataset reader's) take each convention's
// line end as one: an LF CR pair is one end, not an end and an empty line.
TEST_F(LineReaders, WholeLineReadersTakeEveryLineEndAsOne) {
    // With LF CR the double bar becomes LF CR LF CR, which must be paired from the left into two
    // ends and so gives one empty line. Taking LF and CR singly would give more.
    const std::string text = "one|two||;comment|three";
    const std::vector<std::string> want = {"one", "two", "", "three"};
    for (const char* end : {"\r\n", "\n", "\r", "\n\r"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(end)));
        std::vector<std::string> whole;
        FILE* f = openwith(withends(text, end));
        KvString line;
        while (fgetwholeline(line, f) > 0) whole.push_back(line.text());
        std::fclose(f);
        EXPECT_EQ(whole, want);
        // A block of one byte puts the two halves of each line end pair into different reads.
        for (size_t block : {size_t(1), size_t(4096)}) {
            std::vector<std::string> blocks;
            FILE* g = openwith(withends(text, end));
            blocklinereader reader(g, block);
            std::string l;
            while (reader.next(l) > 0) blocks.push_back(l);
            std::fclose(g);
            EXPECT_EQ(blocks, want) << "block " << block;
        }
    }
}

TEST_F(LineReaders, FinalLineEndGivesNoExtraLine) {
    // A line end closes a line and does not open another, so two ended lines give two results.
    FILE* f = openwith("a\r\nb\r\n");
    EXPECT_EQ(alllines(f, fgetline), (std::vector<std::string>{"a", "b"}));
    std::fclose(f);
    f = openwith("");
    EXPECT_TRUE(alllines(f, fgetline).empty());
    std::fclose(f);
    f = openwith(";only a comment\n");
    EXPECT_TRUE(alllines(f, fgetline).empty());
    std::fclose(f);
}

TEST_F(LineReaders, LongLineIsCutAndContinuedByTheNextCall) {
    // The first line has ten characters and comes back as 7 and 3. The second has exactly seven,
    // so its line end must be consumed although the buffer is already full.
    FILE* f = openwith("abcdefghij\r\nabcdefg\r\nxy\n");
    // size 8: seven characters and the terminator
    EXPECT_EQ(alllines(f, fgetrawline, 8), (std::vector<std::string>{"abcdefg", "hij", "abcdefg", "xy"}))
        << "a line that fills the buffer exactly is followed by no empty line";
    std::fclose(f);
}

TEST_F(LineReaders, SizeBelowTwoReadsNothing) {
    FILE* f = openwith("abc\n");
    char buf[4] = "zz";
    EXPECT_EQ(fgetrawline(buf, 1, f), nullptr);
    EXPECT_EQ(fgetrawline(buf, 0, f), nullptr);
    // Four bytes hold "abc" and its terminator exactly.
    EXPECT_STREQ(fgetrawline(buf, sizeof buf, f), "abc") << "nothing was consumed";
    std::fclose(f);
}

TEST_F(LineReaders, WholeLinesOfAnyLength) {
    std::string huge(100000, 'h');
    std::string edge(4095, 'e');  // exactly one internal chunk
    // The comment line is longer than 100000 characters, and its semicolon is seen in the first
    // chunk alone. The reader must remember that for the later chunks, or the tail would come back
    // as data.
    FILE* f = openwith(";skipped " + huge + "\n" + huge + "\r\n" + edge + "\r\n\r\nlast");
    KvString line;
    ASSERT_EQ(fgetwholeline(line, f), 1);
    EXPECT_EQ(line.text(), huge) << "the long comment line is skipped whole";
    ASSERT_EQ(fgetwholeline(line, f), 1);
    EXPECT_EQ(line.text(), edge);
    ASSERT_EQ(fgetwholeline(line, f), 1);
    EXPECT_STREQ(line.text(), "");
    ASSERT_EQ(fgetwholeline(line, f), 1);
    EXPECT_STREQ(line.text(), "last");
    EXPECT_EQ(fgetwholeline(line, f), 0);
    // At the end of the file the line is emptied, so the last text is not left behind.
    EXPECT_STREQ(line.text(), "");
    std::fclose(f);
}

TEST_F(LineReaders, ALineHoldingANulIsDamagedAndNeverSpliced) {
    // The NUL lies more than one 4 KB piece before the line end: the parts
    // before and behind it must not come back as one line.
    std::string damaged = std::string("G1,d,1") + '\0' + std::string(5000, 'P') + ",5,6";
    // The NULs are added as single characters because a string literal converted to std::string
    // would stop at them. The last NUL stands on a line of its own, which is damaged with no text
    // before it.
    FILE* f = openwith(damaged + "\nnext\n;comment" + '\0' + "x\n" + '\0' + "\nlast");
    KvString line;
    ASSERT_EQ(fgetwholeline(line, f), wholelinedamaged);
    EXPECT_STREQ(line.text(), "G1,d,1") << "only the text before the NUL";
    ASSERT_EQ(fgetwholeline(line, f), wholelineok);
    EXPECT_STREQ(line.text(), "next") << "the damaged line was read to its end";
    ASSERT_EQ(fgetwholeline(line, f), wholelinedamaged) << "a comment line holding a NUL is skipped whole";
    EXPECT_STREQ(line.text(), "");
    ASSERT_EQ(fgetwholeline(line, f), wholelineok);
    EXPECT_STREQ(line.text(), "last");
    EXPECT_EQ(fgetwholeline(line, f), wholelineend);
    std::fclose(f);
    EXPECT_STREQ(wholelinefault(wholelinedamaged), "a line holds a NUL character");
}

TEST_F(LineReaders, AnEndlessLineStopsAtTheLimit) {
    // This device gives neither a line end nor an end of file, so the limit alone stops the read.
    // Its bytes are all NUL, which shows that the length result wins over the damaged one.
    FILE* f = std::fopen("/dev/zero", "rb");
    ASSERT_NE(f, nullptr);
    KvString line;
    EXPECT_EQ(fgetwholeline(line, f), wholelinetoolong);
    EXPECT_STREQ(wholelinefault(wholelinetoolong), "a line is longer than 64 MB");
    std::fclose(f);
}

// The block reader gives the lines and results `fgetwholeline` gives, over
// every line end convention, NULs, comments and a missing final line end,
// and whatever the block size: a CR LF pair, a NUL or a line split across
// two blocks reads the same.
TEST_F(LineReaders, BlockReaderReadsAsTheWholeLineReader) {
    // Built with an explicit count, since the literal "\0" would convert to an empty string.
    const std::string nul(1, '\0');
    const std::vector<std::string> inputs = {
        "",
        "\n",
        "a",
        "a\r\nb\n\rc\rd\ne",
        "\r\n\r\n;comment\r\nx\r\n",
        "\n\r\n\r\r\n",
        "one,1,2\n;skip\n\ntwo,3,4",
        "G1,d,1" + nul + std::string(5000, 'P') + ",5,6\nnext\n;c" + nul + "x\n" + nul + "\nlast",
        nul,
        nul + "\r",
        std::string(9000, 'v') + "\r\n" + std::string(3, 'w'),
        ";only a comment",
    };
    for (size_t i = 0; i < inputs.size(); ++i) {
        // The reference run stores the closing result too, so the block reader must also stop in
        // the same way and at the same place.
        std::vector<std::pair<int, std::string>> want;
        {
            FILE* f = openwith(inputs[i]);
            KvString line;
            for (;;) {
                const int r = fgetwholeline(line, f);
                want.emplace_back(r, line.text());
                if (r <= 0) break;
            }
            std::fclose(f);
        }
        // The small blocks move the split across line ends, NULs and comments; 4096 splits the
        // long lines, and 1 << 20 holds each input whole.
        for (size_t block : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(4096), size_t(1) << 20}) {
            FILE* f = openwith(inputs[i]);
            blocklinereader reader(f, block);
            std::string line;
            for (size_t k = 0; k < want.size(); ++k) {
                const int r = reader.next(line);
                // An ASSERT, because after one differing result the remaining lines would be
                // compared out of step.
                ASSERT_EQ(r, want[k].first) << "input " << i << ", block " << block << ", line " << k;
                if (r > 0) {
                    EXPECT_EQ(line, want[k].second) << "input " << i << ", block " << block << ", line " << k;
                }
            }
            std::fclose(f);
        }
    }
}

TEST_F(LineReaders, BlockReaderStopsAnEndlessLineAtTheLimit) {
    FILE* f = std::fopen("/dev/zero", "rb");
    ASSERT_NE(f, nullptr);
    blocklinereader reader(f);
    std::string line;
    EXPECT_EQ(reader.next(line), wholelinetoolong);
    std::fclose(f);
}

TEST_F(LineReaders, ACommentLongerThanTheBufferIsSkippedWhole) {
    // The 305 characters fill a buffer of 16 twenty times, 15 at a time, and leave "x,1,2". If the
    // skip ended with a piece, that tail would look like a data line. The file also ends with such
    // a comment without a line end.
    const std::string comment = ";" + std::string(300, 'x') + ",1,2";
    for (const char* end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(end)));
        FILE* f = openwith(comment + end + "data" + end + comment);
        EXPECT_EQ(alllines(f, fgetline, 16), (std::vector<std::string>{"data"}));
        std::fclose(f);
    }
}

TEST(TextLines, SgetlineOverMixedLineEnds) {
    struct tc {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<tc> cases = {
        {"first\r\nsecond\r\nthird", {"first", "second", "third"}},
        {"first\n\rsecond\n\rthird\n\r", {"first", "second", "third"}},
        {"a\n\nb\r\rc", {"a", "", "b", "", "c"}},
        {";c1\r\n;c2\nkept;\n;c3", {"kept;"}},
        {"", {}},
    };
    for (const tc& c : cases) {
        SCOPED_TRACE(c.text);
        // The cursor points into c.text and sgetline advances it through its address, so the text
        // must stay alive and unchanged during the loop.
        const char* cursor = c.text.c_str();
        char buf[64];
        std::vector<std::string> got;
        while (sgetline(buf, sizeof buf, &cursor)) got.emplace_back(buf);
        EXPECT_EQ(got, c.lines);
        EXPECT_EQ(*cursor, '\0');
        EXPECT_EQ(sgetline(buf, sizeof buf, &cursor), nullptr);
    }
}

TEST(TextLines, SgetlineDropsTheRestOfALongLine) {
    char text[] = "0123456789\nnext";
    char* cursor = text;
    char buf[5];
    // Five bytes take four characters; "456789" is dropped, where fgetrawline would return the
    // rest on its next call.
    EXPECT_STREQ(sgetline(buf, sizeof buf, &cursor), "0123");
    EXPECT_STREQ(sgetline(buf, sizeof buf, &cursor), "next");
    EXPECT_EQ(sgetline(buf, sizeof buf, &cursor), nullptr);
}

TEST(TextLines, CursorprintfMovesAndStaysInsideTheBuffer) {
    char buf[16];
    // The filler makes a write past the terminator visible.
    std::memset(buf, '#', sizeof buf);
    char* cursor = buf;
    const char* limit = buf + sizeof buf;
    EXPECT_EQ(cursorprintf(&cursor, limit, "%s=%d\n", "k", 42), 5);
    EXPECT_EQ(cursor, buf + 5);
    EXPECT_EQ(*cursor, '\0');
    EXPECT_EQ(buf[6], '#') << "nothing is written behind the terminator";
    // After five characters 11 bytes are left, one of them for the terminator, so 10 of the 16
    // characters fit. The return value counts what was written, not what was asked for.
    EXPECT_EQ(cursorprintf(&cursor, limit, "%s", "abcdefghijklmnop"), 10) << "cut to fit";
    EXPECT_EQ(cursor, buf + 15);
    EXPECT_STREQ(buf, "k=42\nabcdefghij");
    EXPECT_EQ(cursorprintf(&cursor, limit, "%s", "more"), 0);
    EXPECT_EQ(cursor, buf + 15);
    // At the limit itself there is no byte even for a terminator, and the call must still return
    // 0.
    cursor = buf + sizeof buf;
    EXPECT_EQ(cursorprintf(&cursor, limit, "%s", "x"), 0);
}

TEST(TextLines, TenthsToHoursMinutesSeconds) {
    struct tc {
        uint64_t tenths;
        const char* text;
    };
    // 36610 tenths are 3661 seconds: one hour, one minute and one second. The last case is
    // 360000.5 seconds and shows that hours may take more than two digits.
    for (tc c : {tc{36610, "01:01:01.0"}, tc{9, "00:00:00.9"}, tc{0, "00:00:00.0"},
                 tc{35999, "00:59:59.9"}, tc{3600000 + 5, "100:00:00.5"}})
        EXPECT_STREQ(tenthstohms(c.tenths), c.text) << c.tenths;
}

TEST(TextLines, TenthsToHmsBufferBelongsToTheThread) {
    const char* mine = tenthstohms(36610);
    std::string other;
    const char* otherbuf = nullptr;
    std::thread t([&] {
        otherbuf = tenthstohms(9);
        // The text is copied inside the thread, since its buffer may be gone once the thread ends.
        // After the join otherbuf serves for its address alone and must not be read.
        other = otherbuf;
    });
    t.join();
    EXPECT_NE(otherbuf, mine);
    EXPECT_EQ(other, "00:00:00.9");
    EXPECT_STREQ(mine, "01:01:01.0") << "another thread's call leaves this thread's text alone";
}

}  // namespace
