/*
 * Checks how engine messages, questions, console and work-log text, menus and folder requests
 * reach the host through its callbacks. The Messages fixture installs small host functions that
 * store what they receive in the global rec and answer from values the test put there. A test
 * therefore sets the answer first, calls the engine function, then inspects both the return value
 * and rec. The last two tests run without the fixture and cover the engine with no host installed
 * and the published key and button state.
 */
#include "engine/core/messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine_flags.h"
#include "engine/core/host_callbacks.h"

namespace {

// Global because the callbacks are plain functions with no context argument. The defaults answer
// yes to questions and 0 to menus.
struct record {
    std::vector<std::pair<uint32_t, std::string>> console;
    std::vector<std::string> work, messages, helppages;
    std::vector<std::vector<std::string>> menus;
    int32_t menuanswer = 0;
    uint8_t ynanswer = 1;
    bool dialogseen = false;
} rec;

// Takes no lock, so the test with many threads relies on txtprintf calling the host one call at a
// time.
void txt(uint32_t c, const char* t) { rec.console.emplace_back(c, t); }
void work(const char* t) { rec.work.emplace_back(t); }
void msg(const char* t, const char* h) {
    rec.messages.emplace_back(t);
    rec.helppages.emplace_back(h ? h : "<none>");
    // Sampled inside the callback, because the flag is down again once the engine call returns.
    rec.dialogseen = dialogrunning() != 0;
}
// Goes through msg, so questions land in the same lists as plain messages.
uint8_t yn(const char* t, const char* h) {
    msg(t, h);
    return rec.ynanswer;
}
// Entry 0 is the title and entry 1 the message; options start at entry 2 and end at the first
// null. The first two are read separately because either may be null without ending the options.
int32_t menu(kv_menulist list) {
    std::vector<std::string> texts;
    for (int i = 0; i < 2; ++i) texts.emplace_back(list[i] ? list[i] : "<null>");
    for (char** p = list + 2; *p; ++p) texts.emplace_back(*p);
    rec.menus.push_back(texts);
    rec.dialogseen = dialogrunning() != 0;
    return rec.menuanswer;
}

struct Messages : ::testing::Test {
    void SetUp() override {
        // Emptied before each test, so indexes such as rec.messages[0] refer to that test's own
        // calls.
        rec = {};
        kv::resethostcallbacks();
        settxtwritefunc(txt);
        setworkwritefunc(work);
        setmsgfunc(msg);
        setynfunc(yn);
        setmenufunc(menu);
        // Without this the work log would stay silent, as SuppressedOutput shows.
        setmonitoravailable(1);
        fastabortflag = 0;
    }
    void TearDown() override {
        kv::resethostcallbacks();
        setmonitoravailable(0);
        fastabortflag = 0;
    }
};

TEST_F(Messages, EmphasisBytesAreRemovedFromTheEngineTextOnly) {
    // A hex escape swallows every hex digit after it, so the letter following \xE6 must not be 0-9
    // or a-f; the n of "name" is fine.
    const std::string user = "gene\xE6name";
    // The same byte stands in the format and in the argument. Only the format's copies may go, so
    // stripping the finished text would fail here. The -1 gives the host a null help page.
    showmsg(-1, "\xE6Out of core\xE6 in %s. ", user.c_str());
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0], "Out of core in gene\xE6name. ") << "the user's text passes unchanged";
    EXPECT_EQ(rec.helppages[0], "<none>");
    EXPECT_TRUE(rec.dialogseen) << "dialogrunning is set while the host shows the box";
    EXPECT_EQ(dialogrunning(), 0);
}

TEST_F(Messages, QuestionsPassTheAnswerAndTheHelpPage) {
    rec.ynanswer = 0;
    EXPECT_FALSE(askyesnohelp("save.htm", "Procedure \xE6not defined.\xE6 %d", 3));
    EXPECT_EQ(rec.messages[0], "Procedure not defined. 3");
    EXPECT_EQ(rec.helppages[0], "save.htm");
    rec.ynanswer = 1;
    EXPECT_TRUE(askyesno(-1, "Continue?"));
    showmsghelp("page.htm", "x");
    EXPECT_EQ(rec.helppages.back(), "page.htm");
}

TEST_F(Messages, ConsoleTextKeepsColourAndBytes) {
    txtprintf(0x10000FF, "\r%3u of %u done. ", 3u, 10u);
    txtprintf(0, "a\xE6");
    ASSERT_EQ(rec.console.size(), 2u);
    EXPECT_EQ(rec.console[0].first, 0x10000FFu);
    // %3u pads 3 to three columns, which puts two blanks after the carriage return.
    EXPECT_EQ(rec.console[0].second, "\r  3 of 10 done. ");
    EXPECT_EQ(rec.console[1].second, "a\xE6") << "console texts are passed unchanged";
}

TEST_F(Messages, SuppressedOutput) {
    fastabortflag = 1;
    txtprintf(0, "lost");
    EXPECT_TRUE(rec.console.empty()) << "no console output during a fast abort";
    setmonitoravailable(0);
    workprintf("KM %u", 3u);
    EXPECT_TRUE(rec.work.empty()) << "no work log while the monitor is hidden";
    // fastabortflag is still 1 here, so the line that arrives next also shows that a fast abort
    // does not silence the work log.
    setmonitoravailable(1);
    workprintf("KM %u", 3u);
    ASSERT_EQ(rec.work.size(), 1u);
    EXPECT_EQ(rec.work[0], "KM 3");
}

TEST_F(Messages, OverlongTextsAreCut) {
    std::string big(20000, 'x');
    txtprintf(0, "%s", big.c_str());
    workprintf("%s", big.c_str());
    showmsg(-1, "%s", big.c_str());
    // The limits count characters of text, so exactly that many arrive.
    EXPECT_EQ(rec.console[0].second.size(), kv_consolemax);
    EXPECT_EQ(rec.work[0].size(), kv_workmax);
    EXPECT_EQ(rec.messages[0].size(), kv_msgmax);
}

TEST_F(Messages, ConsoleLinesFromManyThreadsArriveWhole) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) txtprintf(0, "thread %d line %d\n", t, i);
        });
    // Joining first means rec is read only after all writers are done. Eight threads of 200 lines
    // give 1600 entries, and rfind with position 0 tests that each begins with "thread ".
    for (auto& th : threads) th.join();
    ASSERT_EQ(rec.console.size(), 1600u);
    for (auto& [c, text] : rec.console) EXPECT_EQ(text.rfind("thread ", 0), 0u) << text;
}

TEST_F(Messages, MenuListsOwnTheirTextsAndCapAtThirtyTwoOptions) {
    menutype list = menucreate("Title", "Pick one");
    std::vector<std::string> texts;
    for (int i = 0; i < 40; ++i) texts.push_back("option " + std::to_string(i));
    // 40 texts, then the terminator
    menusetoptions(list, texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), texts[3].c_str(),
                   texts[4].c_str(), texts[5].c_str(), texts[6].c_str(), texts[7].c_str(),
                   texts[8].c_str(), texts[9].c_str(), texts[10].c_str(), texts[11].c_str(),
                   texts[12].c_str(), texts[13].c_str(), texts[14].c_str(), texts[15].c_str(),
                   texts[16].c_str(), texts[17].c_str(), texts[18].c_str(), texts[19].c_str(),
                   texts[20].c_str(), texts[21].c_str(), texts[22].c_str(), texts[23].c_str(),
                   texts[24].c_str(), texts[25].c_str(), texts[26].c_str(), texts[27].c_str(),
                   texts[28].c_str(), texts[29].c_str(), texts[30].c_str(), texts[31].c_str(),
                   texts[32].c_str(), texts[33].c_str(), texts[34].c_str(), texts[35].c_str(),
                   texts[36].c_str(), texts[37].c_str(), texts[38].c_str(), texts[39].c_str(),
                   static_cast<const char*>(nullptr));
    texts[0] = "changed";  // the list keeps its own copies
    rec.menuanswer = 4;
    EXPECT_EQ(menuchoose(list), 4);
    EXPECT_TRUE(rec.dialogseen);
    ASSERT_EQ(rec.menus.size(), 1u);
    const auto& shown = rec.menus[0];
    // Options 32 to 39 are dropped without an error; entry 33 is therefore option 31.
    ASSERT_EQ(shown.size(), 34u) << "title, message and the first 32 options";
    EXPECT_EQ(shown[0], "Title");
    EXPECT_EQ(shown[2], "option 0");
    EXPECT_EQ(shown[33], "option 31");
    menufree(list);
}

TEST_F(Messages, MenuSetOptionAndSizedLists) {
    menutype list = menucreatesized("T", "M", 40);
    for (int i = 0; i < 40; ++i) menusetoption(list, i, "x");
    rec.menuanswer = -1;
    EXPECT_EQ(menuchoose(list), -1) << "aborted";
    EXPECT_EQ(rec.menus[0].size(), 42u) << "a sized list holds more than 32 options";
    // Options 2 to 39 stay allocated behind the gap but are no longer shown, leaving title,
    // message and one option.
    menusetoption(list, 1, nullptr);  // ends the list after option 0
    menuchoose(list);
    EXPECT_EQ(rec.menus[1].size(), 3u);
    menusetoption(list, 1, "x");  // joins the list up again, so menufree reaches every text
    menufree(list);
}

TEST_F(Messages, MenuFreeStopsAtTheFirstNull) {
    menutype list = menucreate("Only a title", nullptr);
    menusetoption(list, 0, "orphan");  // after the null message: not reached by menufree
    // Option 0 sits at entry 2, behind the null message at entry 1, so the test has to free that
    // text itself.
    std::free(list[2]);
    list[2] = nullptr;
    menufree(list);  // frees the title, then the list (leak checkers watch this)
}

std::string folderanswer;
// Returns 1 for a choice and 0 for cancel, the reverse of choosefolder, which returns 0 on
// success. A long answer is cut to the capacity and still reported as chosen, so refusing it is
// left to choosefolder.
int32_t folderpicker(char* path, int32_t capacity, const char*) {
    if (folderanswer.empty()) return 0;
    std::snprintf(path, static_cast<size_t>(capacity), "%s", folderanswer.c_str());
    return 1;
}
std::vector<int32_t> selected;
void selectdevice(int32_t w) { selected.push_back(w); }
uint8_t currentdevice() { return 5; }

TEST_F(Messages, ChooseFolderAnswersAndReselectsTheDevice) {
    setchoosefolderfunc(folderpicker);
    setselectgrdevice(selectdevice);
    setgetgrdevicefunc(currentdevice);
    char path[64] = "old";
    folderanswer.clear();
    selected.clear();
    EXPECT_EQ(choosefolder(path, sizeof path, "Pick"), 1) << "cancelled";
    EXPECT_STREQ(path, "");
    // Device 0 is selected first, then 5, the device currentdevice reports. This happens even when
    // the user cancels.
    EXPECT_EQ(selected, (std::vector<int32_t>{0, 5}));
    folderanswer = "/data/projects";
    EXPECT_EQ(choosefolder(path, sizeof path, "Pick"), 0);
    EXPECT_STREQ(path, "/data/projects");
    folderanswer = std::string(100, 'a');
    EXPECT_EQ(choosefolder(path, sizeof path, "Pick"), 1) << "a path longer than the buffer is refused";
    EXPECT_STREQ(path, "");
}

TEST(NoHost, FolderPickerAndKeysAnswerNothing) {
    // No fixture clears the callbacks here, so the test does it itself. With no picker installed,
    // choosefolder answers as if cancelled and empties the path.
    kv::resethostcallbacks();
    char path[16] = "x";
    EXPECT_EQ(choosefolder(path, sizeof path, "t"), 1);
    EXPECT_STREQ(path, "");
    EXPECT_EQ(getmodifierkeys(), 0u);
    EXPECT_FALSE(isleftbuttondown());
}

TEST(InputState, PublishedStateIsRead) {
    // The 0x100 bit is outside the known modifiers and must be masked away when the keys are read.
    setinputstate(KV_MOD_SHIFT | KV_MOD_ALT | 0x100, KV_BUTTON_LEFT);
    EXPECT_EQ(getmodifierkeys(), KV_MOD_SHIFT | KV_MOD_ALT);
    EXPECT_TRUE(isleftbuttondown());
    // Also leaves no key or button down for tests that run later in the same process.
    setinputstate(0, 0);
    EXPECT_EQ(getmodifierkeys(), 0u);
    EXPECT_FALSE(isleftbuttondown());
}

}  // namespace
