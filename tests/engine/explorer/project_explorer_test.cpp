/*
 * Explores small temporary folders and checks what their files turn into. A KvDirProjectExplorer
 * takes a folder path, Explore fills its members, and GetProjectFile hands them out by index until
 * it returns null. The order tests skip the disk: they put DirProjectMember objects straight into
 * the explorer's members and sort those. Messages land in a recordinghost, so a test can also
 * check that reading said nothing.
 */
#include "engine/explorer/project_explorer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/explorer/member_compare.h"
#include "tests/engine/explorer/explorer_fixture.h"

namespace {

using zm_explorer_test::dataroot;
using zm_model_test::recordinghost;

// Keying by name drops the listing order and would merge a name listed twice, so the caller checks
// visiblefiles against the expected count as well.
std::map<std::string, filekind> kinds(const KvDirProjectExplorer& e) {
    std::map<std::string, filekind> out;
    for (int32_t i = 0; DirProjectMember* m = e.GetProjectFile(i); ++i) out[m->name] = m->kind;
    return out;
}

// The extension is what follows the last dot, compared with its case: run.final.zmg counts as zmg,
// data.CSV is not csv, and the bare dot of "notes." gives unknown.
TEST(ProjectExplorer, FilesAreTypedByTheirExactExtension) {
    recordinghost host;
    dataroot data;
    data.folder.write("Yeast/run.final.zmg", "x");
    data.folder.write("Yeast/notes.", "x");
    KvDirProjectExplorer e(data.yeast, nullptr);
    e.Explore();
    const std::map<std::string, filekind> want = {
        {"run.zmg", filekind::clustering},     {"run.final.zmg", filekind::clustering},
        {"markers.zmp", filekind::classmarking}, {"genes.csv", filekind::dataset},
        {"classes.zmc", filekind::classification}, {"tree.zmt", filekind::tree},
        {"notes.txt", filekind::unknown},      {"README", filekind::unknown},
        {"data.CSV", filekind::unknown},       {"zmcomments.txt", filekind::unknown},
        {"notes.", filekind::unknown},
    };
    EXPECT_EQ(kinds(e), want) << "ZMComments.txt is hidden; .hidden.zmg is not listed";
    EXPECT_EQ(e.visiblefiles, static_cast<int32_t>(want.size()));
    EXPECT_EQ(e.visibledirectories, 2);
    // Messages only for files that could not be read; run.final.zmg has no
    // notes section on its first line and says nothing.
    EXPECT_TRUE(host.messages.empty());
}

TEST(ProjectExplorer, ProjectNotesAreReadUpToTheirClosingLine) {
    recordinghost host;
    struct notescase {
        const char* file;
        bool hasnotes;
        const char* notes;
    };
    // A notes line starts with '>', which is dropped once, so "a > b" keeps its inner sign. CRLF,
    // LF or CR between lines comes back as LF. A line "a" and an empty line give "a" plus one LF,
    // the one that joins them. A section without lines, or one that is not first in the file,
    // leaves hasnotes off.
    const std::vector<notescase> cases = {
        // The line end in front of the closing line is the writer's, not
        // the notes': the project reader takes the same text.
        {"<ProjectNotes>\r\n>first\r\n>second\r\n</ProjectNotes>\r\n<FileParam>\r\n", true, "first\nsecond"},
        {"<ProjectNotes>\n>first\n>second\n</ProjectNotes>\n", true, "first\nsecond"},
        {"<ProjectNotes>\r>first\r>second\r</ProjectNotes>\r", true, "first\nsecond"},
        {"<ProjectNotes>\n>a > b\n</ProjectNotes>", true, "a > b"},
        {"<ProjectNotes>\n>a\n>\n</ProjectNotes>", true, "a\n"},
        {"<ProjectNotes>\r\n</ProjectNotes>\r\n", false, ""},
        {"<FileParam>\r\n<ProjectNotes>\r\n>x\r\n</ProjectNotes>\r\n", false, ""},
        {"", false, ""},
    };
    for (const notescase& c : cases) {
        SCOPED_TRACE(c.file);
        zm_model_test::tempfolder tmp;
        tmp.write("p.zmg", c.file);
        KvDirProjectExplorer e(tmp.path(), nullptr);
        e.Explore();
        DirProjectMember* m = e.GetProjectFile(0);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(bool(m->hasnotes), c.hasnotes);
        EXPECT_EQ(m->notes, c.notes);
    }
    // A notes section without its closing line says so.
    zm_model_test::tempfolder tmp;
    tmp.write("p.zmp", "<ProjectNotes>\r\n>x\r\n");
    host.messages.clear();
    KvDirProjectExplorer e(tmp.path(), nullptr);
    e.Explore();
    EXPECT_FALSE(e.GetProjectFile(0)->hasnotes);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Can't find end of section ProjectNotes");
}

// LF alone becomes an underscore; the CR before it stays. The cut falls at 100 characters, so 250
// give 100.
TEST(ProjectExplorer, NotesLineShowsLineFeedsAndTheFirstHundredCharacters) {
    DirProjectMember m;
    m.notes = "first\r\nsecond\n";
    EXPECT_EQ(m.GetNotesLine(), "first\r_second_");
    m.notes = std::string(250, 'n');
    EXPECT_EQ(m.GetNotesLine(), std::string(100, 'n'));
}

// ---- the five orders ----

struct sortrow {
    const char* name;
    int64_t size;
    int32_t year, month, day;
    const char* notes;  // null: none
};

// Explore is not called here, so the members are just the given rows. A row with null notes keeps
// hasnotes as the constructor left it.
std::vector<std::string> sorted(const std::vector<sortrow>& rows, quicksortcmp compare) {
    KvDirProjectExplorer e("", nullptr);
    for (const sortrow& r : rows) {
        auto m = std::make_unique<DirProjectMember>();
        m->name = r.name;
        m->size = r.size;
        m->year = r.year, m->month = r.month, m->day = r.day;
        if (r.notes) m->notes = r.notes, m->hasnotes = 1;
        e.members.push_back(std::move(m));
    }
    sortmembers(e, compare);
    std::vector<std::string> out;
    for (const auto& m : e.members) out.push_back(m->name);
    return out;
}

TEST(MemberOrders, EachColumnKey) {
    const std::vector<sortrow> rows = {
        {"b.zmg", 10, 2003, 2, 5, "zeta"}, {"B.csv", 3000, 2004, 0, 1, nullptr},
        {"a", 500, 2003, 2, 6, "alpha"},   {"\xE9t\xE9.txt", 7, 2002, 11, 31, nullptr},
    };
    using V = std::vector<std::string>;
    // Names compare as unsigned bytes: B is 0x42, a 0x61, b 0x62, and 0xE9 comes last. Dates run
    // newest first, with day 6 before day 5 of the same month. A missing extension comes before
    // csv, and sizes run from 3000 down to 7.
    EXPECT_EQ(sorted(rows, comparemembername), (V{"B.csv", "a", "b.zmg", "\xE9t\xE9.txt"}));
    EXPECT_EQ(sorted(rows, comparememberdate), (V{"B.csv", "a", "b.zmg", "\xE9t\xE9.txt"}));
    EXPECT_EQ(sorted(rows, comparememberext), (V{"a", "B.csv", "\xE9t\xE9.txt", "b.zmg"}));
    EXPECT_EQ(sorted(rows, comparemembersize), (V{"B.csv", "a", "b.zmg", "\xE9t\xE9.txt"}));
    // The two rows without notes come first and tie on this key, so just the tail, alpha before
    // zeta, is checked.
    const V bynotes = sorted(rows, comparemembernotes);
    EXPECT_EQ(V(bynotes.begin() + 2, bynotes.end()), (V{"a", "b.zmg"}));
}

}  // namespace
