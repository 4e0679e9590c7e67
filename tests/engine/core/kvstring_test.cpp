/*
 * Follows a KvString from an empty buffer without storage through growth, shortening and reuse.
 * Append and Printf add at the current end and return 1 on success, while length() and capacity()
 * show what each step did to the text and to the storage. Shortening the text keeps the storage,
 * so capacity tells a reused buffer from a new one.
 */
#include "engine/core/kvstring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KvStringBuffer, NewBufferIsEmptyWithoutStorage) {
    KvString s;
    EXPECT_STREQ(s.text(), "");
    EXPECT_EQ(s.length(), 0);
    EXPECT_EQ(s.capacity(), 0);
    s.Clear();  // nothing to clear: stays without storage
    s.Truncate(0);
    EXPECT_STREQ(s.text(), "");
    EXPECT_EQ(s.capacity(), 0);
}

// Capacity includes the terminator: 1023 characters fit in 1024, but 1024 need 1025 bytes and get
// 1280. For 3000 characters the steps pass 2500 and stop at 3125. Even an empty append allocates.
TEST(KvStringBuffer, CapacityOfFirstAppend) {
    struct tc {
        size_t chars;
        int32_t capacity;
    };
    // 1024 first, then quarters: 1280, 1600, 2000, 2500, 3125
    for (tc c : {tc{0, 1024}, tc{3, 1024}, tc{1023, 1024}, tc{1024, 1280}, tc{1279, 1280},
                 tc{1280, 1600}, tc{3000, 3125}}) {
        KvString s;
        std::string text(c.chars, 'x');
        ASSERT_EQ(s.Append(text.c_str()), 1);
        EXPECT_EQ(s.length(), static_cast<int32_t>(c.chars)) << c.chars;
        EXPECT_EQ(s.capacity(), c.capacity) << c.chars;
        EXPECT_EQ(s.text(), text);
    }
}

TEST(KvStringBuffer, AppendsAccumulateAndGrowByQuarters) {
    KvString s;
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        std::string piece = "line " + std::to_string(i) + "\n";
        ASSERT_EQ(s.Append(piece.c_str()), 1);
        expected += piece;
    }
    EXPECT_EQ(s.text(), expected);
    EXPECT_EQ(s.length(), static_cast<int32_t>(expected.size()));  // 2590 characters
    // 2591 bytes with the terminator exceed the 2500 step.
    EXPECT_EQ(s.capacity(), 3125);
}

TEST(KvStringBuffer, ClearAndTruncateKeepStorage) {
    KvString s;
    s.Append("abcdef");
    s.Truncate(6);
    s.Truncate(10);
    EXPECT_STREQ(s.text(), "abcdef") << "truncating to the length or above changes nothing";
    s.Truncate(2);
    EXPECT_STREQ(s.text(), "ab");
    EXPECT_EQ(s.length(), 2);
    s.Append("Z");
    EXPECT_STREQ(s.text(), "abZ") << "appends continue at the new end";
    // A negative length counts as zero.
    s.Truncate(-4);
    EXPECT_STREQ(s.text(), "");

    std::string big(2000, 'q');
    s.Append(big.c_str());
    // 2000 characters need 2001 bytes, one more than the 2000 step holds.
    ASSERT_EQ(s.capacity(), 2000 + 500);
    const char* storage = s.text();
    s.Clear();
    EXPECT_STREQ(s.text(), "");
    EXPECT_EQ(s.length(), 0);
    EXPECT_EQ(s.capacity(), 2500);
    s.Append("again");
    // Both sides are char pointers, so this compares addresses, not text.
    EXPECT_EQ(s.text(), storage) << "the next append reuses the storage";
    EXPECT_EQ(s.capacity(), 2500);
}

TEST(KvStringBuffer, PrintfAppendsFormattedText) {
    KvString s;
    s.Append(">");
    EXPECT_EQ(s.Printf("%d=%s\n", 3, "x"), 1);
    EXPECT_STREQ(s.text(), ">3=x\n");
    EXPECT_EQ(s.length(), 5);
    EXPECT_EQ(s.Printf("%s", ""), 1);
    EXPECT_EQ(s.length(), 5);
}

TEST(KvStringBuffer, PrintfKeepsLongPiecesWhole) {
    KvString s;
    std::string big(20000, 'v');
    ASSERT_EQ(s.Printf("<%s>", big.c_str()), 1);
    EXPECT_EQ(s.length(), 20002);
    EXPECT_EQ(std::string(s.text()), "<" + big + ">");
}

TEST(KvStringBuffer, OwnTextMayBeAppendedWhileStorageMoves) {
    KvString s;
    std::string half(1000, 'a');
    half += "bcd";
    s.Append(half.c_str());
    ASSERT_EQ(s.capacity(), 1024);
    // The text has 1003 characters; doubled it needs 2007 bytes, beyond 1024.
    ASSERT_EQ(s.Append(s.text()), 1);  // grows, so the source moves
    EXPECT_EQ(s.text(), half + half);
    // The argument points into the buffer again: it starts at "bcd" and runs to the end, 1006
    // characters. With the bar the text needs 3014 bytes, so storage must grow once more while its
    // own text is the source.
    ASSERT_EQ(s.Printf("%s|", s.text() + 1000), 1);
    EXPECT_EQ(s.text(), half + half + "bcd" + half + "|");
}

TEST(KvStringBuffer, NullTextIsRefused) {
    KvString s;
    s.Append("keep");
    EXPECT_EQ(s.Append(nullptr), 0);
    EXPECT_STREQ(s.text(), "keep");
    EXPECT_EQ(s.length(), 4);
}

}  // namespace
