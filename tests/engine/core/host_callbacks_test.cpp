/*
 * Checks the callbacks the engine reaches its front end through: what the slots of hostcb answer
 * with nothing registered, how a set function swaps one, and how null brings the default back. The
 * fixture resets the table around each of its tests, so a callback put in by one is gone before
 * the next. Text output is caught in a list, and small fake callbacks return values that differ
 * from the defaults or show the order of their arguments. The multiple-file prompt is driven
 * through askfilestoread with a fake that fills fixed-size records, since the size of that buffer
 * is part of the interface.
 */
#include "engine/core/host_callbacks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/messages.h"

namespace {

// Text caught by recordtxt as (colour, text) pairs in call order. SetUp empties it, so a test may
// count entries from zero.
std::vector<std::pair<uint32_t, std::string>> console;
void recordtxt(uint32_t colour, const char* text) { console.emplace_back(colour, text); }

// The default answer is 1, so only a 0 from here proves that a registered function ran.
uint8_t answerno(const char*, const char*) { return 0; }
uint8_t answeryes(const char*, const char*) { return 1; }

struct HostCallbacks : ::testing::Test {
    void SetUp() override {
        kv::resethostcallbacks();
        console.clear();
    }
    void TearDown() override { kv::resethostcallbacks(); }
};

TEST_F(HostCallbacks, DefaultsWithoutAnyRegistration) {
    EXPECT_EQ(hostcb.yn("Continue?", nullptr), 1) << "questions answer yes";
    EXPECT_EQ(hostcb.menu(nullptr), 0) << "menus return option 0";
    // The buffers hold valid strings before the calls; the test checks only what the prompts
    // return, not what they leave in the buffer.
    char value[256] = "x";
    EXPECT_EQ(hostcb.gettext("prompt", value), 0) << "prompts are not confirmed";
    char path[256] = "";
    EXPECT_EQ(hostcb.fname2write(path, "zmg"), 0);
    EXPECT_EQ(hostcb.CreateDialogWindow(0, "t", 10, 10, nullptr, nullptr), 0);
    EXPECT_EQ(hostcb.getbitmap(3), nullptr);
    EXPECT_EQ(hostcb.getstringwidth(0, nullptr), 0) << "a null text has no width";
    // Both start away from zero, so the zeros below show that the default wrote them.
    int32_t x = 7, y = 9;
    hostcb.getmousepos(0, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    hostcb.txtwrite(0, "lost");  // text output goes nowhere, without crashing
    EXPECT_EQ(hostcb.choosefolder(path, sizeof path, "t"), 0);
}

TEST_F(HostCallbacks, DefaultParameterEditorPrintsAndSucceeds) {
    // The default editor reports through the text callback, so the recorder has to be in place
    // before the call.
    settxtwritefunc(recordtxt);
    EXPECT_EQ(hostcb.paramedit(0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console[0].first, 0x017F007Fu);
    EXPECT_EQ(console[0].second, "Default parameters applied.\n");
}

TEST_F(HostCallbacks, RegistrationReturnsItsArgumentAndLastOneWins) {
    // The set function hands back the function just given, not the one it replaced.
    EXPECT_EQ(setynfunc(answerno), answerno);
    EXPECT_EQ(hostcb.yn("q", nullptr), 0);
    setynfunc(answeryes);
    setynfunc(answerno);
    EXPECT_EQ(hostcb.yn("q", nullptr), 0) << "the second registration replaces the first";
    EXPECT_FALSE(hostcb.yn.isdefault());
}

TEST_F(HostCallbacks, NullRegistrationKeepsTheEngineCallable) {
    // Null is not stored to be called later: the slot answers 1 again, as the default does.
    setynfunc(nullptr);
    EXPECT_EQ(hostcb.yn("q", nullptr), 1);
}

TEST_F(HostCallbacks, PenAndBrushRegistrationsChangeNothing) {
    auto before = hostcb.txtwrite.get();
    // The cast only gives the setters a value of their type; the test compares f and never calls
    // it.
    auto f = reinterpret_cast<kv_anyfunc>(recordtxt);
    EXPECT_EQ(setpencolorfunc(f), f);
    EXPECT_EQ(setbrushfunc(f), f);
    EXPECT_EQ(hostcb.txtwrite.get(), before);
}

// Six units a character, so "abc" measures 3 * 6 = 18.
int32_t measurefixed(const char* text) { return static_cast<int32_t>(std::string(text).size()) * 6; }
// Each argument lands in its own decimal digit: (1, 2, 3) gives 1 + 20 + 300 = 321, so swapped
// arguments would change the result.
intptr_t graphwork(intptr_t object, intptr_t a, intptr_t b) { return object + a * 10 + b * 100; }

TEST_F(HostCallbacks, MeasuringAndSynchronisingDefaultsUseTheInstalledWork) {
    // Both defaults return 0 until a work function is installed; the same calls are repeated
    // afterwards to show the difference.
    EXPECT_EQ(hostcb.getstringwidth(0, "abc"), 0);
    EXPECT_EQ(hostcb.grsynchronize(1, 2, 3), 0);
    kv::setstringwidthmeasure(measurefixed);
    kv::setgrsynchronizework(graphwork);
    EXPECT_EQ(hostcb.getstringwidth(0, "abc"), 18);
    EXPECT_EQ(hostcb.grsynchronize(1, 2, 3), 321);
    // The work functions are taken out again so that later tests start without them.
    kv::setstringwidthmeasure(nullptr);
    kv::setgrsynchronizework(nullptr);
}

// The multiple-file prompt fills as many records as it was allowed and
// empties the one after the last, as the front end does: the buffer must
// hold both (a too small one is caught by the address sanitizer).
struct filledprompt {
    // The prompt is a plain function without a context argument, so its settings and what it saw
    // have to be static. The test sets tofill and withzero before each call and reads the other
    // three after it.
    static inline std::string start, title;
    static inline int32_t allowed = 0;
    static inline int32_t tofill = 0;
    static inline bool withzero = true;
    static int32_t fill(char* buffer, int32_t maxfiles, const char* t) {
        // The buffer arrives holding the file filter, which must be copied before the records
        // overwrite it.
        start = buffer;
        title = t ? t : "";
        allowed = maxfiles;
        const int32_t n = std::min(tofill, maxfiles);
        for (int32_t i = 0; i < n; ++i) {
            char* record = buffer + size_t(i) * KV_FILE_RECORD;
            if (withzero) {
                std::snprintf(record, KV_FILE_RECORD, "/data/file%d.txt", int(i));
            } else {
                // Fills the record to its last byte, leaving no room for a terminating zero.
                std::memset(record, 'x', KV_FILE_RECORD);
            }
        }
        // With n = 0 this empties the first record, so a cancelled prompt also wipes the filter
        // text.
        buffer[size_t(n) * KV_FILE_RECORD] = '\0';
        return n > 0 ? 1 : 0;
    }
};

TEST_F(HostCallbacks, MultipleFilePromptRecordsAreTheInterfaceSize) {
    setfname2readmulfunc(filledprompt::fill);
    struct row {
        int32_t maxfiles, tofill;
        bool withzero;
        bool confirmed;
        size_t files;
    };
    const row rows[] = {
        {1, 1, true, true, 1},                                   // one file, terminator in record 1
        {32, 32, true, true, 32},                                // the most the prompt offers
        {40, 40, true, true, 32},                                // asked for more than the most: 32
        {6, 0, true, false, 0},                                  // cancelled
        {3, 2, false, false, 0},                                 // a record without its zero is not cut
    };
    for (const row& r : rows) {
        filledprompt::tofill = r.tofill;
        filledprompt::withzero = r.withzero;
        // The old entry must be gone even when the prompt is cancelled or its records are refused;
        // both rows expect an empty list.
        std::vector<std::string> files{"stale"};
        EXPECT_EQ(askfilestoread(r.maxfiles, "Pick", "*.zmc", files), r.confirmed) << r.maxfiles;
        EXPECT_EQ(files.size(), r.files) << r.maxfiles;
        EXPECT_EQ(filledprompt::start, "*.zmc");
        EXPECT_EQ(filledprompt::title, "Pick");
        // A request for 40 reaches the prompt as KV_MULTIFILE_MAX, so the cap is applied before
        // the call and not only to the result.
        EXPECT_EQ(filledprompt::allowed, std::min(r.maxfiles, KV_MULTIFILE_MAX));
        for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(files[i], "/data/file" + std::to_string(i) + ".txt");
    }
}

// Runs outside the fixture and reads the shared palette as it stands, so it holds only while
// nothing run earlier in the program has left other colours there.
TEST(Palette, SixteenColoursInOrder) {
    EXPECT_EQ(grpalette[0], 0x000000u);
    EXPECT_EQ(grpalette[7], 0xB0B0B0u);
    EXPECT_EQ(grpalette[8], 0x555555u);
    EXPECT_EQ(grpalette[12], 0x0000FFu);
    EXPECT_EQ(grpalette[15], 0xFFFFFFu);
}

}  // namespace
