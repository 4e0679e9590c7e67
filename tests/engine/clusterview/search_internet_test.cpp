// The Internet page of the search tab: Add disabled from 20 queries on,
// Del keeping the table and the database's current query in range, and
// "Search WWW" opening the selected query for the gene of reference with
// the gene's name percent-encoded, the current query restored afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/clusterview/search_tables.h"
#include "engine/data/annotation_db.h"
#include "engine/data/chipinstance.h"
#include "engine/data/gene_matrix.h"
#include "engine/clusterview/view_parts.h"
#include "engine/data/internet_query.h"
#include "engine/graphics/buttons.h"
#include "engine/stats/data_preparation.h"
#include "tests/engine/clusterview/search_fixture.h"
#include "tests/support/test_host.h"

namespace {

std::vector<std::string> opened;

class InternetPage : public ::testing::Test {
protected:
    void SetUp() override {
        opened.clear();
        setbrowserspawner([](const char*, const char* argument) {
            opened.push_back(argument ? argument : "");
            return 0;
        });
        chipprepared.annotdb = std::make_unique<KvAnnotDB>(nullptr, 2);
        inst.nbrobj = 2;
        tab.Bind(&inst, nullptr);
        tab.current = 1;
    }
    void TearDown() override {
        chipprepared.annotdb.reset();
        setbrowserspawner(nullptr);
    }
    KvAnnotDB& db() { return *chipprepared.annotdb; }
    void addqueries(int32_t n) {
        for (int32_t i = 0; i < n; ++i) db().AddQuery(("q" + std::to_string(i)).c_str(), "https://example.org/find?g=<systematic>&x=1");
        tab.querytable->SetRowCount(db().QueryCount());
    }
    // Pressed and released at (x, y), then the page's handler.
    void press(int32_t x, int32_t y) {
        const int32_t t = int32_t(host.now_ms());
        host.script_mouse({{t, x, y, true}, {t + 20, x, y, false}});
        tab.PageMouseDownInRect(1, 0, 24, 600, 576, x, y);
    }
    zm_test::test_host host{600, 600};
    zm_search_test::geneset data{{{"a b&c?d#e/f\"g;h$(i)\xe9", "d"}, {"YAL001C", "d"}}, {}};
    chipinstance inst;
    KvZMTabControlSearch tab{8, 3, 0, 0, 600, 600};
};

TEST_F(InternetPage, AddIsRefusedFromTwentyQueriesOn) {
    addqueries(18);
    press(120, 106);  // Add
    EXPECT_EQ(db().QueryCount(), 19);
    EXPECT_EQ(db().queries.back().name, "My www search");
    EXPECT_EQ(db().queries.back().templatetext(), "http://<systematic>");
    EXPECT_EQ(tab.addbutton->style, 1);
    press(120, 106);
    EXPECT_EQ(db().QueryCount(), 20);
    EXPECT_EQ(tab.addbutton->style, 2);
    EXPECT_EQ(tab.querytable->rowcount, 20);
    press(120, 106);  // disabled
    EXPECT_EQ(db().QueryCount(), 20);
}

TEST_F(InternetPage, DelKeepsTheSelectionAndTheCurrentQueryInRange) {
    const struct {
        int32_t removed, current;        // selected row, database's current query before
        int32_t selectedafter, currentafter;
    } cases[] = {{2, 2, 1, 1}, {0, 2, 0, 1}, {1, 0, 1, 0}, {2, 0, 1, 0}};
    for (const auto& c : cases) {
        db().queries.clear();
        addqueries(3);
        tab.querytable->SelectRow(c.removed);
        db().selected = c.current;
        press(180, 106);  // Del
        EXPECT_EQ(db().QueryCount(), 2);
        EXPECT_EQ(tab.querytable->rowcount, 2);
        EXPECT_EQ(tab.querytable->selectedrow, c.selectedafter) << c.removed;
        EXPECT_EQ(db().selected, c.currentafter) << c.removed << " " << c.current;
    }
    // Without a selected row Del is disabled.
    tab.querytable->SelectRow(-1);
    tab.Redraw();
    EXPECT_EQ(tab.delbutton->style, 2);
}

TEST_F(InternetPage, SearchWwwOpensTheSelectedQueryWithTheNameEncoded) {
    addqueries(2);
    tab.querytable->SelectRow(1);
    db().selected = 0;
    press(40, 106);  // Search WWW: no gene of reference, disabled
    EXPECT_TRUE(opened.empty());
    tab.refgene = 0;
    tab.Redraw();
    press(40, 106);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://example.org/find?g=a%20b%26c%3Fd%23e%2Ff%22g%3Bh%24%28i%29%E9&x=1");
    EXPECT_EQ(db().selected, 0);
    // Enter runs it too.
    tab.PageKeyDown(1, 13, 0, 300, 300);
    EXPECT_EQ(opened.size(), 2u);
}

}  // namespace
