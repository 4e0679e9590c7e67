/*
 * Lists the organism folders under a data root and checks the comment and colour stored for them
 * in ZMComments.txt. KvDirRootExplorer gathers both when Explore runs; writeorganismcomments and
 * ReadComments are also called directly, to send one member to disk and back. In a member,
 * hascomment tells whether a comment is present, and kvnocolour stands for a colour that was not
 * given.
 */
#include "engine/explorer/root_explorer.h"

#include "engine/core/kvstring.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/engine/explorer/explorer_fixture.h"

namespace {

using zm_explorer_test::dataroot;
using zm_model_test::readwhole;
using zm_model_test::recordinghost;

// Looks an organism up by name, so the tests do not depend on the order of the listing. Null means
// it is not listed, which callers assert against before they use the result.
DirRootMember* organism(const KvDirRootExplorer& e, const std::string& name) {
    for (int32_t i = 0; DirRootMember* m = e.GetOrganism(i); ++i)
        if (m->name == name) return m;
    return nullptr;
}

TEST(RootExplorer, OrganismsAreTheVisibleFoldersWithTheirComments) {
    recordinghost host;
    dataroot data;
    KvString log;
    KvDirRootExplorer e(data.root, &log);
    e.Explore();
    std::set<std::string> names;
    for (int32_t i = 0; DirRootMember* m = e.GetOrganism(i); ++i) names.insert(m->name);
    EXPECT_EQ(names, (std::set<std::string>{"Yeast", "Human"}));
    EXPECT_EQ(e.visiblefiles, 0);
    const DirRootMember* yeast = organism(e, "Yeast");
    ASSERT_NE(yeast, nullptr);
    EXPECT_TRUE(yeast->hascomment);
    EXPECT_EQ(yeast->comment, "Budding yeast");
    EXPECT_EQ(yeast->colour, 255);
    const DirRootMember* human = organism(e, "Human");
    ASSERT_NE(human, nullptr);
    EXPECT_FALSE(human->hascomment);
    EXPECT_EQ(human->colour, kvnocolour);
    EXPECT_EQ(std::string(log.text()).find("Max files"), std::string::npos) << "no listing";
}

TEST(RootExplorer, CommentsFileCases) {
    recordinghost host;
    struct commentcase {
        const char* file;
        bool hascomment;
        const char* comment;
        int32_t colour;
    };
    // hascomment follows the presence of the Comments key, not its text: an empty value still sets
    // it, an empty section does not. The section must have the right name, lines may end in CRLF,
    // LF or CR, and a negative colour is kept as read.
    const std::vector<commentcase> cases = {
        {"<OrganismComments>\r\n</OrganismComments>\r\n", false, "", kvnocolour},
        {"<OrganismComments>\r\nComments=\r\nColor=65280\r\n</OrganismComments>\r\n", true, "", 65280},
        // Keys are found only at line starts: a comment holding "Color=5"
        // sets no colour.
        {"<OrganismComments>\nComments=Mouse Color=5\n</OrganismComments>\n", true, "Mouse Color=5", kvnocolour},
        {"<OrganismComments>\rComments=Mouse\rColor=-7\r</OrganismComments>\r", true, "Mouse", -7},
        {"<Other>\r\nComments=x\r\n</Other>\r\n", false, "", kvnocolour},
    };
    for (const commentcase& c : cases) {
        SCOPED_TRACE(c.file);
        dataroot data;
        data.folder.write("Human/ZMComments.txt", c.file);
        KvDirRootExplorer e(data.root, nullptr);
        e.Explore();
        const DirRootMember* human = organism(e, "Human");
        ASSERT_NE(human, nullptr);
        EXPECT_EQ(bool(human->hascomment), c.hascomment);
        EXPECT_EQ(human->comment, c.comment);
        EXPECT_EQ(human->colour, c.colour);
    }
}

TEST(RootExplorer, WrittenCommentsComeBack) {
    recordinghost host;
    dataroot data;
    DirRootMember m;
    m.name = "Human";
    m.comment = "Homo\r\nsapiens";
    m.hascomment = 1;
    m.colour = 16711680;
    // CR and LF each turn into a blank so that the value stays on one line; the comment read back
    // therefore has two blanks where the line break was.
    ASSERT_TRUE(writeorganismcomments(data.root, m));
    EXPECT_EQ(readwhole(data.root + "Human/ZMComments.txt"),
              "<OrganismComments>\r\nComments=Homo  sapiens\r\nColor=16711680\r\n</OrganismComments>\r\n");
    DirRootMember back;
    back.name = "Human";
    EXPECT_EQ(back.ReadComments(data.root), 0);
    EXPECT_EQ(back.comment, "Homo  sapiens");
    EXPECT_EQ(back.colour, 16711680);

    // Without a comment only the colour is written.
    m.hascomment = 0;
    // The text still in m.comment is not written, as hascomment decides. kvnocolour appears as
    // 16777216, one above the largest 24-bit colour.
    m.colour = kvnocolour;
    ASSERT_TRUE(writeorganismcomments(data.root, m));
    EXPECT_EQ(readwhole(data.root + "Human/ZMComments.txt"),
              "<OrganismComments>\r\nColor=16777216\r\n</OrganismComments>\r\n");

    // An organism folder that is gone cannot be written.
    m.name = "Gone";
    EXPECT_FALSE(writeorganismcomments(data.root, m));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Can't open " + data.root + "Gone/ZMComments.txt for writing.");

    // ReadComments returns 1 when the member has no name to build a path from, and 2 when the
    // named folder is not there to read from.
    DirRootMember unnamed;
    EXPECT_EQ(unnamed.ReadComments(data.root), 1);
    unnamed.name = "Gone";
    EXPECT_EQ(unnamed.ReadComments(data.root), 2);
}

}  // namespace
