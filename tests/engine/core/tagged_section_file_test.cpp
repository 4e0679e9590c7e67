/*
 * Tests the text format of tagged sections, in which a start line, key lines, arrays of numbered
 * items and an end line make up one section. The writers print to a stream, the section readers
 * turn a stream into one text with plain line feeds, and the lookups then find keys, array sizes
 * and items in that text. Item lookups can go through an index of array positions or a cache of
 * one array, and both must cope with being handed a different text later. Message boxes and log
 * lines are caught by recording callbacks, so the tests check what is reported as well as what is
 * returned. The number list parsers at the end work on a bare string and need no file.
 */
#include "engine/core/tagged_section_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/host_callbacks.h"

namespace {

std::vector<std::string> shown;                               // message boxes
std::vector<std::pair<uint32_t, std::string>> logged;         // text log
// The callbacks are plain functions without a context argument, which is why the two lists they
// fill stand at file level and have to be cleared in SetUp.
void recordmsg(const char* text, const char*) { shown.emplace_back(text); }
void recordtxt(uint32_t colour, const char* text) { logged.emplace_back(colour, text); }

// Logged when a line is not usable as an item, such as one without an equals sign or an end line
// where the first item should be.
const std::pair<uint32_t, std::string> overflow{0x10000ffu, "*** Error : Load Zmp Overflow\n"};
// Logged when an index lies outside the array's count, or when a sequential read meets the end
// line after some items but before the announced count.
const std::pair<uint32_t, std::string> overflow2{0x10000ffu, "*** Error : Load Zmp Overflow (2)\n"};

// Gives each test its own temporary directory and recording callbacks, and closes the streams it
// opened through track.
struct SectionFile : ::testing::Test {
    std::filesystem::path dir;
    std::vector<FILE*> open;

    void SetUp() override {
        kv::resethostcallbacks();
        setmsgfunc(recordmsg);
        settxtwritefunc(recordtxt);
        shown.clear();
        logged.clear();
        std::string pattern = (std::filesystem::temp_directory_path() / "zmsectXXXXXX").string();
        // mkdtemp replaces the six X characters in the string itself, so the directory's real name
        // is known only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // The streams are closed before their directory is removed, and the callbacks are reset
        // last so that the recorders do not stay installed for other tests.
        for (FILE* f : open) std::fclose(f);
        std::filesystem::remove_all(dir);
        kv::resethostcallbacks();
    }

    FILE* track(FILE* f) {
        EXPECT_NE(f, nullptr);
        // A failed open is reported but not stored, because TearDown passes every stored stream to
        // fclose, which must not get null.
        if (f) open.push_back(f);
        return f;
    }
    // A file holding `bytes`, open for binary reading.
    FILE* openwith(const std::string& bytes, const char* name = "in.txt") {
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before fopen. Binary mode keeps carriage returns and NULs as given. Calls without a name
        // rewrite the same file, so a test should finish with one such stream before it asks for
        // the next.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return track(std::fopen((dir / name).c_str(), "rb"));
    }
    std::string contents(const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// A section text as the reader builds it.
void settext(KvString& s, const std::string& text) {
    // Clearing first lets one KvString be filled again with another text.
    s.Clear();
    s.Append(text.c_str());
}

// ------------------------------------------------------------------ writing

TEST_F(SectionFile, WritersPrintEveryLineWithCrLf) {
    // Opened in binary mode, so the CR LF pairs in the expected bytes come from the writers and
    // not from the stream.
    FILE* f = std::fopen((dir / "out.zmg").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(secwritebegin(f, "FileParam"), 0);
    // The value is formatted as by printf: 3 and 7 with "%d.%02d" give 3.07.
    EXPECT_EQ(secwritekey(f, "Version", "%d.%02d", 3, 7), 0);
    EXPECT_EQ(secwritearraybegin(f, "Names", 2), 0);
    EXPECT_EQ(secwriteitem(f, 0, "gene A"), 0);
    EXPECT_EQ(secwriteitemf(f, 1, "%s|%g", "gene B", 0.5), 0);
    EXPECT_EQ(secwritearrayend(f, "Names"), 0);
    EXPECT_EQ(secwriteend(f, "FileParam"), 0);
    // Closing flushes the stream; the contents are read back through a second one.
    ASSERT_EQ(std::fclose(f), 0);
    EXPECT_EQ(contents("out.zmg"),
              "<FileParam>\r\n"
              "Version=3.07\r\n"
              "  <array Names size=2>\r\n"
              "0=gene A\r\n"
              "1=gene B|0.5\r\n"
              "  </array Names>\r\n"
              "</FileParam>\r\n");
}

TEST_F(SectionFile, WritersKeepLongValuesAndReportFailedWrites) {
    // Long enough to show that a formatted value is not cut to a short buffer.
    std::string big(30000, 'w');
    FILE* f = std::fopen((dir / "big.txt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(secwritekey(f, "Notes", "%s", big.c_str()), 0);
    ASSERT_EQ(std::fclose(f), 0);
    EXPECT_EQ(contents("big.txt"), "Notes=" + big + "\r\n");

    FILE* readonly = openwith("x");  // writes to a stream open for reading fail
    EXPECT_EQ(secwritebegin(readonly, "S"), 1);
    EXPECT_EQ(secwritekey(readonly, "k", "%d", 1), 1);
    EXPECT_EQ(secwritearraybegin(readonly, "A", 1), 1);
    EXPECT_EQ(secwriteitem(readonly, 0, "v"), 1);
    EXPECT_EQ(secwriteitemf(readonly, 0, "%s", "v"), 1);
    EXPECT_EQ(secwritearrayend(readonly, "A"), 1);
    EXPECT_EQ(secwriteend(readonly, "S"), 1);
    // A null stream is answered with the same 1 as a failed write.
    EXPECT_EQ(secwritebegin(nullptr, "S"), 1);
}

// ------------------------------------------------------------------ reading

TEST_F(SectionFile, WrittenSectionReadsBackAsLinesWithLineFeeds) {
    // Opened for writing and reading at once. C requires a repositioning between the two, and
    // secread without its continue flag provides it by starting again at the beginning of the
    // file.
    FILE* f = std::fopen((dir / "rt.txt").c_str(), "w+b");
    ASSERT_NE(track(f), nullptr);
    secwritebegin(f, "Other");
    secwritekey(f, "x", "1");
    secwriteend(f, "Other");
    secwritebegin(f, "Main");
    secwritekey(f, "key", "%s", "v");
    secwritearraybegin(f, "A", 1);
    secwriteitem(f, 0, "x");
    secwritearrayend(f, "A");
    secwriteend(f, "Main");
    KvString text;
    ASSERT_EQ(secread(f, "Main", text, true, false), 0);
    // The start and end lines are left out, the section before is skipped and each CR LF has
    // become one line feed. The array lines keep their indentation.
    EXPECT_STREQ(text.text(), "key=v\n  <array A size=1>\n0=x\n  </array A>\n");
    EXPECT_TRUE(shown.empty());
}

TEST_F(SectionFile, StartLineRules) {
    struct tc {
        std::string file;
        int32_t result;
        std::string text;
    };
    // Blanks before a start or end line and words after it are allowed, but the name must match in
    // full and in case, so FileParamX and fileparam are not found. Inside the section, lines
    // beginning with a semicolon are dropped, while indentation and empty lines are kept.
    const std::vector<tc> cases = {
        {"  <FileParam>\nk=1\n</FileParam>\n", 0, "k=1\n"},
        {"\t<FileParam> trailing words\nk=1\n   </FileParam> and more\n", 0, "k=1\n"},
        {"<FileParamX>\nk=1\n</FileParamX>\n", 1, ""},
        {"<fileparam>\nk=1\n</fileparam>\n", 1, ""},
        {"<FileParam>\n  indented\n;comment\n</FileParam>\n", 0, "  indented\n"},
        {"<FileParam>\n</FileParam>\n", 0, ""},
        {"<FileParam>\r\n\r\nnotes\r\n\r\n</FileParam>\r\n", 0, "\nnotes\n\n"},
    };
    for (const tc& c : cases) {
        SCOPED_TRACE(c.file);
        KvString text;
        EXPECT_EQ(secread(openwith(c.file), "FileParam", text, false, false), c.result);
        EXPECT_EQ(text.text(), c.text);
    }
    EXPECT_TRUE(shown.empty()) << "no message without the report flag";
}

TEST_F(SectionFile, EveryLineEndConventionGivesTheSameSectionText) {
    const std::string lines[] = {";head", "<S>", "a=1", "", "  <array A size=1>", "0=x",
                                 "  </array A>", "</S>"};
    // The empty line after "a=1" is the hard part. With LF CR the bytes there are LF CR LF CR,
    // which must be taken as two pairs and so give one empty line; reading them as LF, CR LF, CR
    // would give two.
    for (const char* end : {"\r\n", "\n", "\r", "\n\r"}) {
        std::string file;
        for (const std::string& l : lines) file += l + end;
        KvString text;
        ASSERT_EQ(secread(openwith(file), "S", text, true, false), 0);
        EXPECT_STREQ(text.text(), "a=1\n\n  <array A size=1>\n0=x\n  </array A>\n");
    }
}

TEST_F(SectionFile, MissingStartOrEndIsReportedOnRequest) {
    KvString text;
    FILE* f = openwith("<A>\nk=1\n</A>\n<B>\nk=2\nrest\n");
    // The failed search for Z runs to the end of the file, yet B is found next, because without
    // the continue flag each call starts from the beginning.
    EXPECT_EQ(secread(f, "Z", text, true, false), 1);
    EXPECT_EQ(secread(f, "B", text, true, false), 1);
    EXPECT_STREQ(text.text(), "k=2\nrest\n") << "everything after the start line is kept";
    EXPECT_EQ(shown, (std::vector<std::string>{"Can't find start of section Z",
                                               "Can't find end of section B"}));
    shown.clear();
    EXPECT_EQ(secread(f, "B", text, false, false), 1);
    EXPECT_TRUE(shown.empty());
}

TEST_F(SectionFile, ALineHoldingANulRefusesTheSectionWithItsReason) {
    // The NUL is added as a single character, since a string literal would be cut at it when
    // converted. The 5000 characters behind it make the rest of the line long as well.
    const std::string inside = std::string("<A>\nk=1") + '\0' + std::string(5000, 'x') + "\n</A>\n";
    // Here section A itself is intact; the NUL sits in a line ahead of it, and both readers still
    // refuse.
    const std::string before = std::string("x") + '\0' + "y\n<A>\nk=1\n</A>\n";
    using reader = int32_t (*)(FILE*, const char*, KvString&, bool, bool);
    struct tc {
        const char* what;
        // Both readers have the same signature, so one loop can check them.
        reader read;
        std::string file;
    };
    const std::vector<tc> cases = {{"secread, inside", secread, inside},
                                   {"secread, before the start", secread, before},
                                   {"secreadnext, inside", secreadnext, inside},
                                   {"secreadnext, first line", secreadnext, before}};
    for (const tc& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool report : {true, false}) {
            shown.clear();
            KvString text;
            EXPECT_EQ(c.read(openwith(c.file), "A", text, report, false), 1);
            if (report)
                EXPECT_EQ(shown, (std::vector<std::string>{"Can't read section A: a line holds a NUL character"}));
            else
                EXPECT_TRUE(shown.empty()) << "a silent probe stays silent";
        }
    }
}

TEST_F(SectionFile, ContinueFlagReadsOnFromThePresentPosition) {
    FILE* f = openwith("<A>\na=1\n</A>\n<B>\nb=2\n</B>\n");
    KvString text;
    ASSERT_EQ(secread(f, "B", text, false, false), 0);
    // Reading B left the position behind its end line, so a search that continues from there
    // reaches the end of the file without meeting A.
    EXPECT_EQ(secread(f, "A", text, false, true), 1) << "A lies before B";
    ASSERT_EQ(secread(f, "A", text, false, false), 0) << "without the flag the order is free";
    EXPECT_STREQ(text.text(), "a=1\n");
    ASSERT_EQ(secread(f, "B", text, false, true), 0);
    EXPECT_STREQ(text.text(), "b=2\n");
}

TEST_F(SectionFile, SecreadnextTakesOnlyTheNextLine) {
    KvString text;
    FILE* f = openwith("<A>\na=1\n</A>\n<ProjectNotes>\nmy notes\n</ProjectNotes>\n");
    // The next line is <A>, and secreadnext does not search beyond it. This is a normal answer to
    // a probe, so it stays silent even with the report flag set.
    EXPECT_EQ(secreadnext(f, "ProjectNotes", text, true, false), 1);
    EXPECT_TRUE(shown.empty()) << "another first line gives no message";
    ASSERT_EQ(secreadnext(f, "A", text, true, false), 0);
    // Unlike secread, this reader keeps the end line in the text.
    EXPECT_STREQ(text.text(), "a=1\n</A>\n");
    ASSERT_EQ(secreadnext(f, "ProjectNotes", text, true, true), 0);
    EXPECT_STREQ(text.text(), "my notes\n</ProjectNotes>\n");
    // the notes' readers drop the end line, its line feed and the one before
    text.Truncate(text.length() - 17);
    EXPECT_STREQ(text.text(), "my notes");

    // Having no next line at all is reported as a missing start, in contrast to a different next
    // line.
    EXPECT_EQ(secreadnext(f, "A", text, true, true), 1);
    EXPECT_EQ(shown, std::vector<std::string>{"Can't find start of section A"}) << "end of file";
    shown.clear();
    EXPECT_EQ(secreadnext(openwith("<A>\na=1\n"), "A", text, true, false), 1);
    EXPECT_STREQ(text.text(), "a=1\n");
    EXPECT_EQ(shown, std::vector<std::string>{"Can't find end of section A"});
}

TEST_F(SectionFile, LongLinesAreReadWhole) {
    std::string big(100000, 'v');
    big[500] = '=';  // an equals sign inside the value
    // Item 1 ends in "IL0=", which must stay part of its value and not be taken for the beginning
    // of item 0.
    FILE* f = openwith("<S>\r\nkey=" + big + "\r\n  <array A size=2>\r\n0=" + big + "\r\n1=" + big +
                       "IL0=\r\n  </array A>\r\n</S>\r\n");
    KvString text;
    ASSERT_EQ(secread(f, "S", text, true, false), 0);
    const char* key = secgetkey("key", text);
    ASSERT_NE(key, nullptr);
    // secgetkey returns a pointer into the section text, which runs on past the value, so the
    // caller cuts it at the line end. secgetarrayitem gives back a string that ends with the item.
    EXPECT_EQ(std::string(key, std::strcspn(key, "\r\n")), big);
    const char* item = secgetarrayitem("A", 1, text, nullptr, nullptr, false);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item, big + "IL0=");
    seccachetype cache;
    for (bool sequential : {false, true}) {
        // An empty cache makes each mode build its own table from the text.
        cache = {};
        item = secgetarrayitem("A", 0, text, nullptr, &cache, sequential);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item, big);
    }
}

// ------------------------------------------------------------------ lookups

TEST_F(SectionFile, KeysAreFoundOnlyAtLineStarts) {
    KvString text;
    // The word "size" followed by an equals sign also occurs in the value of Label, at the end of
    // filesize and in an array line. Only the line that begins with it may answer.
    settext(text,
            "Label=size=9 IL7=x\n"
            "filesize=100\n"
            "  <array size size=2>\n"
            "0=a\n"
            "1=b\n"
            "  </array size>\n"
            "size=3\n"
            "Dup=first\n"
            "Dup=second\n"
            "  Indented=yes\n");
    struct tc {
        const char* key;
        const char* value;  // up to the line end; null for missing
    };
    // The first of two equal keys wins, and blanks before a key are skipped. A key's tail ("ize"),
    // another case ("label") and text inside a value ("IL7") are not found.
    for (tc c : {tc{"size", "3"}, tc{"Dup", "first"}, tc{"Label", "size=9 IL7=x"},
                 tc{"Indented", "yes"}, tc{"IL7", nullptr}, tc{"ize", nullptr}, tc{"label", nullptr}}) {
        const char* v = secgetkey(c.key, text);
        if (!c.value) {
            EXPECT_EQ(v, nullptr) << c.key;
            continue;
        }
        ASSERT_NE(v, nullptr) << c.key;
        EXPECT_EQ(std::string(v, std::strcspn(v, "\r\n")), c.value) << c.key;
    }
    // strtol stops at the line feed, so a number can be read straight from the returned pointer.
    EXPECT_EQ(std::strtol(secgetkey("filesize", text), nullptr, 10), 100);
}

TEST_F(SectionFile, ArraySizes) {
    KvString text;
    settext(text,
            "  <array Empty size=0>\n  </array Empty>\n"
            "  <array Three size=3>\n0=a\n1=b\n2=c\n  </array Three>\n"
            "  <array Negative size=-3>\n  </array Negative>\n"
            "  <array Word size=abc>\n  </array Word>\n"
            "  <array Huge size=99999999999>\n  </array Huge>\n"
            "note=  <array Fake size=5>\n");
    struct tc {
        const char* name;
        int32_t size;
    };
    // 0 means an array that is present but empty. Everything else that gives no usable count
    // answers -1: an absent name, a mere prefix such as "Thr", a negative or non-numeric size, one
    // too large for 32 bits, and an array tag that stands inside a value.
    for (tc c : {tc{"Empty", 0}, tc{"Three", 3}, tc{"Thr", -1}, tc{"Absent", -1}, tc{"Negative", -1},
                 tc{"Word", -1}, tc{"Huge", -1}, tc{"Fake", -1}})
        EXPECT_EQ(secgetarraysize(c.name, text), c.size) << c.name;

    const char* first = secfirstarrayitem("Three", text);
    ASSERT_NE(first, nullptr);
    // The pointer is to the whole item line, with its number, not to the value.
    EXPECT_EQ(std::string(first, 4), "0=a\n");
    EXPECT_EQ(secfirstarrayitem("Empty", text), nullptr);
    EXPECT_EQ(secfirstarrayitem("Absent", text), nullptr);
}

TEST_F(SectionFile, IndexOfArrays) {
    KvString text;
    secindextype index;
    // A marker entry: it must survive the call on a text without arrays and be gone after the call
    // that finds some.
    index.entries.push_back({"kept", nullptr});
    settext(text, "a=1\nb=2\n");
    EXPECT_FALSE(secindexarrays(index, text));
    ASSERT_EQ(index.entries.size(), 1u) << "a text without arrays leaves the index alone";

    settext(text, "k=1\n  <array First size=1>\n0=x\n  </array First>\n"
                  "  <array Two words size=1>\n0=y\n  </array Two words>\n");
    ASSERT_TRUE(secindexarrays(index, text));
    ASSERT_EQ(index.entries.size(), 2u);
    EXPECT_EQ(index.entries[0].name, "First");
    // "k=1" and its line feed take 4 characters, so the position is the beginning of the array
    // line, with its indentation.
    EXPECT_EQ(index.entries[0].position, text.text() + 4);
    EXPECT_EQ(index.entries[1].name, "Two words");
    EXPECT_EQ(std::string(index.entries[1].position, 22), "  <array Two words siz");

    EXPECT_STREQ(secgetarrayitem("Two words", 0, text, &index, nullptr, false), "y");
    EXPECT_EQ(secgetarrayitem("Missing", 0, text, &index, nullptr, false), nullptr);

    // An index of an earlier text is not trusted: the entry's line is checked.
    KvString other;
    settext(other, "filler line that is longer\n  <array First size=1>\n0=z\n  </array First>\n");
    // The entry for First still points into the earlier text, where item 0 is "x". Getting "z"
    // shows that the array was found in the text passed in.
    EXPECT_STREQ(secgetarrayitem("First", 0, other, &index, nullptr, false), "z");
}

TEST_F(SectionFile, ItemsWithoutCache) {
    KvString text;
    // The text holds look-alikes: an array whose name begins with that of A, a numbered line
    // behind A's end line, a "0=" inside an item and an array that is never closed.
    settext(text,
            "  <array A size=3>\n"
            "0=zero IL7=no\n"
            "1=one\n"
            "2=two 0=x\n"
            "  </array A>\n"
            "  <array AB size=1>\n"
            "0=other\n"
            "  </array AB>\n"
            "3=after the end\n"
            "  <array NoEnd size=1>\n"
            "0=x\n");
    struct tc {
        const char* name;
        int32_t i;
        const char* value;
    };
    // Item 3 of A is missing although a line "3=" follows the end line, and NoEnd gives nothing
    // although its item is there, because the array has no end line.
    for (tc c : {tc{"A", 0, "zero IL7=no"}, tc{"A", 1, "one"}, tc{"A", 2, "two 0=x"},
                 tc{"AB", 0, "other"}, tc{"A", 3, nullptr}, tc{"A", 7, nullptr}, tc{"A", -1, nullptr},
                 tc{"Absent", 0, nullptr}, tc{"NoEnd", 0, nullptr}}) {
        const char* v = secgetarrayitem(c.name, c.i, text, nullptr, nullptr, false);
        if (c.value)
            EXPECT_STREQ(v, c.value) << c.name << " " << c.i;
        else
            EXPECT_EQ(v, nullptr) << c.name << " " << c.i;
    }
    EXPECT_TRUE(logged.empty()) << "missing items are silent without a cache";
}

TEST_F(SectionFile, ItemsThroughTheCacheInAnyOrder) {
    KvString text;
    settext(text,
            "  <array A size=4>\n"
            "0=zero\n"
            "1=one=1\n"
            "2=\n"
            "3=three\r\n"
            "  </array A>\n"
            "  <array B size=1>\n"
            "0=bee\n"
            "  </array B>\n");
    for (bool sequential : {false, true}) {
        SCOPED_TRACE(sequential);
        seccachetype cache;
        logged.clear();
        // The first request builds the table for the whole array, so starting with the last item
        // must work as well. The carriage return behind "three" is not part of the value.
        EXPECT_STREQ(secgetarrayitem("A", 3, text, nullptr, &cache, sequential), "three");
        EXPECT_STREQ(secgetarrayitem("A", 1, text, nullptr, &cache, sequential), "one=1");
        // An item with nothing after its equals sign is an empty string, not null, which would
        // mean missing.
        EXPECT_STREQ(secgetarrayitem("A", 2, text, nullptr, &cache, sequential), "");
        EXPECT_STREQ(secgetarrayitem("A", 0, text, nullptr, &cache, sequential), "zero");
        EXPECT_EQ(cache.name, "A");
        EXPECT_EQ(cache.count, 4);
        EXPECT_TRUE(logged.empty());

        // An index equal to the count and a negative one are both refused, with one log line each.
        // Without a cache the same requests are silent.
        EXPECT_EQ(secgetarrayitem("A", 4, text, nullptr, &cache, sequential), nullptr);
        EXPECT_EQ(secgetarrayitem("A", -1, text, nullptr, &cache, sequential), nullptr);
        EXPECT_EQ(logged, (std::vector<std::pair<uint32_t, std::string>>{overflow2, overflow2}));

        // One cache holds one array at a time; asking for B replaces the table of A.
        EXPECT_STREQ(secgetarrayitem("B", 0, text, nullptr, &cache, sequential), "bee");
        EXPECT_EQ(cache.name, "B");

        KvString other;
        // The array name is the same as the cached one, so comparing names alone would return
        // "bee" from the earlier text.
        settext(other, "  <array B size=1>\n0=wasp\n  </array B>\n");
        EXPECT_STREQ(secgetarrayitem("B", 0, other, nullptr, &cache, sequential), "wasp")
            << "a cache of another text is rebuilt";
    }
}

TEST_F(SectionFile, SequentialModeTakesLinesInOrder) {
    KvString text;
    // The numbers are deliberately wrong: sequential mode goes by the line's place, so "5=first"
    // is item 0 and "x=second" is item 1.
    settext(text, "  <array A size=2>\n5=first\nx=second\n  </array A>\n");
    seccachetype cache;
    EXPECT_STREQ(secgetarrayitem("A", 1, text, nullptr, &cache, true), "second");
    EXPECT_STREQ(secgetarrayitem("A", 0, text, nullptr, &cache, true), "first");
    // Without this, the table built by line order could still answer the request by number.
    cache = {};
    EXPECT_EQ(secgetarrayitem("A", 0, text, nullptr, &cache, false), nullptr)
        << "by number, item 0 is missing";
    EXPECT_TRUE(logged.empty());
}

TEST_F(SectionFile, DamagedArraysThroughTheCache) {
    using logtype = std::vector<std::pair<uint32_t, std::string>>;
    struct tc {
        const char* what;
        std::string text;
        bool sequential;
        logtype log;
    };
    // Item 0 is asked for each time and mostly exists, but damage anywhere in the array refuses
    // all of it. Sequential mode logs where its walk over the lines breaks off; by number, an item
    // that is simply missing stays silent, while one found behind the end line is logged. The rows
    // announcing 2000000000 items hold a single one, and must fail on that rather than on the
    // count itself.
    const std::vector<tc> cases = {
        {"array ends early, sequential", "  <array A size=3>\n0=a\n1=b\n  </array A>\n", true,
         {overflow2}},
        {"no item line at all, sequential", "  <array A size=1>\n  </array A>\n", true, {overflow}},
        {"line without equals sign", "  <array A size=2>\n0=a\nbroken\n  </array A>\n", true,
         {overflow}},
        {"item missing, by number", "  <array A size=3>\n0=a\n1=b\n  </array A>\n", false, {}},
        {"item behind the end line", "  <array A size=3>\n0=a\n1=b\n  </array A>\n2=c\n", false,
         {overflow}},
        {"count beyond the lines, by number", "  <array A size=2000000000>\n0=a\n  </array A>\n",
         false, {}},
        {"count beyond the lines, sequential", "  <array A size=2000000000>\n0=a\n  </array A>\n",
         true, {overflow2}},
        {"end line missing", "  <array A size=1>\n0=a\n", false, {}},
        {"count not a number", "  <array A size=x>\n0=a\n  </array A>\n", true, {}},
    };
    for (const tc& c : cases) {
        SCOPED_TRACE(c.what);
        KvString text;
        settext(text, c.text);
        seccachetype cache;
        // Old contents that a failed rebuild has to wipe, so that a later call cannot take them
        // for a valid table.
        cache.name = "stale";
        cache.count = 7;
        logged.clear();
        EXPECT_EQ(secgetarrayitem("A", 0, text, nullptr, &cache, c.sequential), nullptr);
        EXPECT_EQ(logged, c.log);
        EXPECT_EQ(cache.name, "") << "a failed rebuild leaves the cache empty";
        EXPECT_EQ(cache.count, 0);
    }
}

TEST_F(SectionFile, EmptyArrayThroughTheCache) {
    KvString text;
    settext(text, "  <array E size=0>\n  </array E>\n");
    seccachetype cache;
    EXPECT_EQ(secgetarrayitem("E", 0, text, nullptr, &cache, true), nullptr);
    // Building the cache succeeds for an array of size 0, so its name is kept. It is the request
    // for item 0 that fails, being outside the count.
    EXPECT_EQ(cache.name, "E");
    EXPECT_EQ(logged, (std::vector<std::pair<uint32_t, std::string>>{overflow2}));
}

// ------------------------------------------------------------------ number lists

TEST(SectionNumberLists, FloatLists) {
    struct tc {
        const char* text;
        int32_t n;
        int32_t result;
        std::vector<float> values;  // expected table after the call (starts all 7)
    };
    // The result is 1 when the text or its first line was used up and 0 when the count ended the
    // reading: "1.5 2 -3e2" gives 1 for 3 values and 0 for 2. NA and NaN become 1e30. An empty
    // text, or a blank after the last number, still yields one more value, 0. Slots not reached
    // keep their 7.
    const std::vector<tc> cases = {
        {"1.5 2 -3e2", 3, 1, {1.5f, 2.f, -300.f, 7.f}},
        {"1.5 2 -3e2", 2, 0, {1.5f, 2.f, 7.f, 7.f}},
        {"1 NA 3", 3, 1, {1.f, 1e30f, 3.f, 7.f}},
        {" NA 4", 2, 1, {1e30f, 4.f, 7.f, 7.f}},
        {"NaN", 1, 1, {1e30f, 7.f, 7.f, 7.f}},
        {"1 2", 4, 1, {1.f, 2.f, 7.f, 7.f}},
        {"", 3, 1, {0.f, 7.f, 7.f, 7.f}},
        {"1 2\n3 4", 4, 1, {1.f, 2.f, 7.f, 7.f}},
        {"1 2 ", 4, 1, {1.f, 2.f, 0.f, 7.f}},
        {"5 6", 0, 0, {7.f, 7.f, 7.f, 7.f}},
        {"5 6", -1, 0, {7.f, 7.f, 7.f, 7.f}},
    };
    for (const tc& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)) + " n=" + std::to_string(c.n));
        std::vector<float> values(4, 7.f);
        EXPECT_EQ(parsefloatlist(c.text, values.data(), c.n), c.result);
        EXPECT_EQ(values, c.values);
    }
}

TEST(SectionNumberLists, IntegerLists) {
    std::vector<int32_t> values(4, 7);
    // Unlike the float parser, this one reads NA as 0. A number beyond 32 bits is held at the
    // largest value, 2147483647.
    EXPECT_EQ(parseintlist("4 -5 NA 99999999999", values.data(), 4), 1);
    EXPECT_EQ(values, (std::vector<int32_t>{4, -5, 0, 2147483647})) << "no missing-value rule";
    values.assign(4, 7);
    // The count of 2 stops the reading with "3" left over, hence 0 and an untouched third slot.
    EXPECT_EQ(parseintlist("1 2 3", values.data(), 2), 0);
    EXPECT_EQ(values, (std::vector<int32_t>{1, 2, 7, 7}));
}

}  // namespace
