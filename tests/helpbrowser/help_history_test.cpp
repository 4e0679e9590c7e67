// The help browser's history: new pages, back and forward steps, requests,
// the 255 cap and the pop-up items.
#include "helpbrowser/help_history.h"

#include <gtest/gtest.h>

using mirevant::helphistory;

namespace {

// Completes page `n` as a link would: requested n, title "T n", location "L n".
void visit(helphistory& h, int n, const std::string& title = "") {
    const std::string s = std::to_string(n);
    h.completed("R" + s, title.empty() ? "T" + s : title, "L" + s);
}

}  // namespace

TEST(HelpHistory, NewPagesBackForwardAndTruncation) {
    helphistory h;
    EXPECT_EQ(h.count(), 0);
    EXPECT_FALSE(h.canback());
    EXPECT_FALSE(h.canforward());
    EXPECT_FALSE(h.back());
    EXPECT_FALSE(h.forward());
    for (int i = 1; i <= 4; ++i) visit(h, i);
    EXPECT_EQ(h.count(), 4);
    EXPECT_EQ(h.position(), 4);
    EXPECT_TRUE(h.canback());
    EXPECT_FALSE(h.canforward());
    EXPECT_FALSE(h.forward());

    // Back two through the pop-up: the step waits for the page.
    EXPECT_EQ(h.back(2), "L2");
    EXPECT_EQ(h.position(), 4);
    h.storescroll(0);
    const std::optional<int32_t> restore = h.completed("L2", "T2", "L2");
    EXPECT_EQ(h.position(), 2);
    EXPECT_EQ(h.count(), 4);
    ASSERT_TRUE(restore);
    EXPECT_TRUE(h.canforward());

    // Following a link now drops the two newer entries.
    visit(h, 9);
    EXPECT_EQ(h.count(), 3);
    EXPECT_EQ(h.position(), 3);
    EXPECT_EQ(h.entry(3).requested, "R9");
    EXPECT_FALSE(h.canforward());
}

TEST(HelpHistory, ScrollKeptAndRestored) {
    helphistory h;
    visit(h, 1);
    h.storescroll(340);  // leaving page 1 scrolled down
    visit(h, 2);
    ASSERT_EQ(h.back(), "L1");
    EXPECT_EQ(h.completed("L1", "T1", "L1"), std::optional<int32_t>(340));
    EXPECT_EQ(h.position(), 1);
    EXPECT_FALSE(h.back());  // back from entry 1 does nothing
    ASSERT_EQ(h.forward(), "L2");
    EXPECT_EQ(h.completed("L2", "T2", "L2"), std::optional<int32_t>(0));
    EXPECT_EQ(h.position(), 2);
}

TEST(HelpHistory, ARequestAppendsAfterTheLastEntry) {
    helphistory h;
    for (int i = 1; i <= 3; ++i) visit(h, i);
    ASSERT_TRUE(h.back(2));
    h.completed("L1", "T1", "L1");
    ASSERT_EQ(h.position(), 1);
    h.setrequest(true);
    visit(h, 7);
    EXPECT_EQ(h.count(), 4);
    EXPECT_EQ(h.position(), 4);
    EXPECT_FALSE(h.request());  // only that page
    EXPECT_EQ(h.entry(2).requested, "R2");
}

TEST(HelpHistory, TheCapDropsTheOldest) {
    helphistory h;
    for (int i = 1; i <= 255; ++i) visit(h, i);
    EXPECT_EQ(h.count(), 255);
    visit(h, 256);
    EXPECT_EQ(h.count(), 255);
    EXPECT_EQ(h.position(), 255);
    EXPECT_EQ(h.entry(1).requested, "R2");
    EXPECT_EQ(h.entry(255).requested, "R256");
    // A request's extra entries do not pass the cap either.
    std::vector<helpproto::historyentry> many(300, helpproto::historyentry{"r", "t", "l", 0});
    h.replace(300, many);
    EXPECT_EQ(h.count(), 255);
    EXPECT_EQ(h.position(), 255);
}

TEST(HelpHistory, PopupItems) {
    helphistory h;
    for (int i = 1; i <= 14; ++i) visit(h, i, i == 12 ? "Untitled Document" : "");
    // The ten nearest older entries, nearest first; "Untitled Document"
    // shows the requested address.
    const std::vector<std::string> back = h.backitems();
    ASSERT_EQ(back.size(), 10u);
    EXPECT_EQ(back[0], "T13");
    EXPECT_EQ(back[1], "R12");
    EXPECT_EQ(back[9], "T4");
    EXPECT_TRUE(h.forwarditems().empty());
    // Item j goes back j + 1 entries.
    EXPECT_EQ(h.back(9 + 1), "L4");
    h.completed("L4", "T4", "L4");
    EXPECT_EQ(h.position(), 4);
    const std::vector<std::string> fwd = h.forwarditems();
    ASSERT_EQ(fwd.size(), 10u);
    EXPECT_EQ(fwd[0], "T5");
    EXPECT_EQ(fwd[7], "R12");
    EXPECT_EQ(h.backitems().size(), 3u);
}

TEST(HelpHistory, ARequestMayReplaceTheHistoryDuringAStep) {
    helphistory h;
    for (int i = 1; i <= 5; ++i) visit(h, i);
    ASSERT_TRUE(h.back(3));
    h.replace(1, {{"a", "A", "la", 0}});
    h.completed("la", "A", "la");
    EXPECT_EQ(h.position(), 1);
    EXPECT_EQ(h.count(), 1);
}
