/*
 * Drives KvAnnotDB over real files in a temporary folder, with a scripted host in place of
 * console, dialogs, menus and browser. Opening the object reads annotations and queries and
 * applies a waiting update file; closing it may save changed queries. A test therefore writes its
 * files and queues answers before the step that needs them, then compares what the host recorded,
 * the object's public fields and the files left on disk.
 */
#include "engine/data/annotation_db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/scheme_testkit.h"

namespace {

using zm_model_test::readwhole;
using zm_model_test::tempfolder;
using zm_scheme_test::description;
using zm_scheme_test::genes;
using zm_scheme_test::schemehost;

// The positions 0 to 3 of the four names are the gene numbers passed to description(), Accession()
// and RunQuery(). A database opened in a test body is destroyed before these members, so host and
// folder still exist when its destructor asks or writes.
struct AnnotationDB : ::testing::Test {
    AnnotationDB() : data({"YAL001C", "YAL002W", "YBR100", "gene 4"}) {}
    schemehost host;
    genes data;
    tempfolder dir;

    std::string folder() const { return dir.path() + "/"; }
    std::unique_ptr<KvAnnotDB> open() { return std::make_unique<KvAnnotDB>(folder().c_str(), 4); }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir.path() + "/" + name); }
};

TEST_F(AnnotationDB, AnnotationsGiveDescriptionsAndAccessions) {
    // Column one is the gene name, three the description, four the accession. The line starting
    // with a semicolon is not counted, which leaves six. NOTINSET and the second YAL001C line
    // match nothing new, so there are 6 - 2 = 4 matches.
    dir.write("ZMAnnotDB.tsv",
              "; name\tunused\tdescription\taccession\n"
              "YBR100\tx\tkinase\tNM_0003\n"
              "YAL001C\tx\tTFIIIC subunit\tNM_0001\n"
              "NOTINSET\tx\tnothing\tNM_9999\n"
              "YAL001C\tx\tsecond line\tNM_0002\n"
              "gene 4\tx\n"
              "YAL002W\tx\t" +
                  std::string(300, 'd') + "\n");
    auto db = open();
    EXPECT_TRUE(host.printed("App path " + folder() + "\n", 0x7f00));
    EXPECT_TRUE(host.printed("Opening database :" + folder() + "ZMAnnotDB.tsv.\n", 0x17f7f00));
    EXPECT_EQ(description(0), "TFIIIC subunit") << "of two lines with one name the first is taken";
    EXPECT_EQ(description(1), std::string(199, 'd'));
    EXPECT_EQ(description(2), "kinase");
    EXPECT_EQ(description(3), "No description");
    EXPECT_STREQ(db->Accession(0), "NM_0001");
    // A missing fourth field yields a null pointer, not an empty string; callers must test for it.
    EXPECT_EQ(db->Accession(1), nullptr);
    EXPECT_STREQ(db->Accession(2), "NM_0003");
    EXPECT_EQ(db->linecount, 6);
    EXPECT_EQ(db->matchcount, 4);
    EXPECT_TRUE(host.printed("Max possible records  6\n", 0x7f7f00));
    EXPECT_TRUE(host.printed("DB data mismatches    2 / 6\n", 0x7f7f00));
    EXPECT_TRUE(host.printed("DB data matches       4 / 4\n", 0x7f7f00));
}

TEST_F(AnnotationDB, MissingFilesAreNormal) {
    auto db = open();
    EXPECT_TRUE(host.printed("No database found.\n", 0x1007f00));
    EXPECT_TRUE(host.printed("No synchs necessary.\n", 0x1007f00));
    // Without an annotation file the earlier text stays; it is not replaced by "No description".
    EXPECT_EQ(description(0), "desc YAL001C");
    EXPECT_EQ(db->QueryCount(), 0);
    db->ChooseQuery();
    EXPECT_TRUE(host.shown("No database query defined\n"));
    db->RunQuery(0);
    EXPECT_TRUE(host.spawns.empty());

    host.console.clear();
    KvAnnotDB nofolder("", 4);
    EXPECT_EQ(host.console.size(), 1u) << "only the folder line: no files without a folder";
}

TEST_F(AnnotationDB, TheQueryListIsReadCheckedAndWrittenBack) {
    // Two of the five lines pass: NoTemplate has no tab and no address, Local does not begin with
    // http, and Broken never closes its tag.
    dir.write("ZMSearchDB.tsv",
              "Yeast\thttp://yeast.example.org/locus/<systematic>\n"
              "Bank\thttps://bank.example.org/nuccore/<genbank>?report=full\n"
              "NoTemplate\n"
              "Local\tfile:///etc/<x>\n"
              "Broken\thttp://x.org/<id\n");
    auto db = open();
    ASSERT_EQ(db->QueryCount(), 2);
    EXPECT_EQ(db->queries[0].name, "Yeast");
    // A template is stored in three parts: the text before the tag, the tag without its angle
    // brackets, the text after it.
    EXPECT_EQ(db->queries[1].tag, "genbank");
    EXPECT_EQ(db->queries[1].suffix, "?report=full");

    EXPECT_TRUE(db->AddQuery("Mine", "http://mine.org/?q=<orf>"));
    EXPECT_EQ(db->modified, 1);
    EXPECT_FALSE(db->AddQuery("Evil", "javascript:alert(<orf>)"));
    EXPECT_TRUE(host.shown("Query should begin with \"http\""));
    EXPECT_EQ(db->QueryCount(), 3);
    db->RenameQuery(0, "");
    EXPECT_EQ(db->queries[0].name, "Yeast") << "an empty name keeps the old one";
    db->RemoveQuery(7);
    db->RemoveQuery(1);
    EXPECT_EQ(db->QueryCount(), 2);

    // Writing replaces the whole file with the queries in memory, so the three refused lines
    // disappear from it; success clears modified.
    ASSERT_TRUE(db->WriteQueryList());
    EXPECT_EQ(db->modified, 0);
    EXPECT_EQ(readwhole(dir.path() + "/ZMSearchDB.tsv"),
              "Yeast\thttp://yeast.example.org/locus/<systematic>\nMine\thttp://mine.org/?q=<orf>\n");
}

TEST_F(AnnotationDB, ChangedQueriesAreWrittenOnlyWhenTheUserSaysSo) {
    {
        // The inner block ends the database's life, since its destructor asks about changed
        // queries; the answer must be queued before the closing brace.
        auto db = open();
        db->AddQuery("One", "http://one.org/<orf>");
        host.answers.push_back(false);
    }
    EXPECT_TRUE(host.asked("You modified your Internet queries.\nUpdate the query database ?"));
    EXPECT_TRUE(host.printed("Discarding search engine DB updates...\n", 0x100007f));
    EXPECT_FALSE(exists("ZMSearchDB.tsv"));
    {
        auto db = open();
        db->AddQuery("One", "http://one.org/<orf>");
        host.answers.push_back(true);
    }
    EXPECT_TRUE(host.printed("Updating search engine DB...\n", 0x1007f00));
    EXPECT_EQ(readwhole(dir.path() + "/ZMSearchDB.tsv"), "One\thttp://one.org/<orf>\n");
}

TEST_F(AnnotationDB, AFailedWriteSaysSoAndStaysModified) {
    auto db = open();
    db->AddQuery("One", "http://one.org/<orf>");
    db->querylistpath = dir.path() + "/no/such/folder/list.tsv";
    EXPECT_FALSE(db->WriteQueryList());
    EXPECT_TRUE(host.printed("Unable to open search engine list for writing.\n", 0x10000ff));
    EXPECT_EQ(db->modified, 1);
    // Cleared by hand, or the destructor would ask about the unsaved query with no answer queued.
    db->modified = 0;
}

TEST_F(AnnotationDB, QueriesOpenEncodedAddressesInTheBrowser) {
    dir.write("ZMSearchDB.tsv",
              "Yeast\thttp://yeast.example.org/locus/<systematic>\n"
              "Bank\thttps://bank.example.org/nuccore/<GENBANK>?also=<systematic>\n");
    dir.write("ZMAnnotDB.tsv", "YAL001C\tx\td\tNM 0001\n");
    auto db = open();
    // The argument is the gene; selected is the query and starts at 0. Gene 3 is "gene 4", whose
    // blank becomes %20 in the address.
    db->RunQuery(3);
    db->RunQuery(0);
    db->selected = 1;
    db->RunQuery(0);
    ASSERT_EQ(host.spawns.size(), 3u);
    EXPECT_EQ(host.spawns[0].first, "xdg-open");
    EXPECT_EQ(host.spawns[0].second, "http://yeast.example.org/locus/gene%204");
    EXPECT_EQ(host.spawns[1].second, "http://yeast.example.org/locus/YAL001C");
    // Gene 0 with query 1: the accession "NM 0001" fills the upper-case tag as NM%200001, and the
    // gene name fills the tag in the suffix.
    EXPECT_EQ(host.spawns[2].second, "https://bank.example.org/nuccore/NM%200001?also=YAL001C");

    db->RunQuery(1);  // no accession for this gene
    EXPECT_TRUE(host.shown("No GenBank accession number defined for this gene."));
    EXPECT_EQ(host.spawns.size(), 3u);

    host.spawnresult = -1;
    db->selected = 0;
    db->RunQuery(0);
    EXPECT_TRUE(host.printed("Can't start xdg-open.\n", 0xFF));

    // Menu answers count from 0 after the title and the blank entry, so 1 is Bank and 2 is Cancel.
    host.menuanswers = {1};
    db->ChooseQuery();
    ASSERT_EQ(host.menus.size(), 1u);
    EXPECT_EQ(host.menus[0], (std::vector<std::string>{"Choose the database to query", "", "Yeast", "Bank", "Cancel"}));
    EXPECT_EQ(db->selected, 1);
    host.menuanswers = {2};  // Cancel
    db->ChooseQuery();
    EXPECT_EQ(db->selected, 1);
}

TEST_F(AnnotationDB, AnUpdateRewritesTheAnnotationsMergesQueriesAndIsDeleted) {
    dir.write("ZMSearchDB.tsv", "Yeast\thttp://yeast.example.org/locus/<systematic>\n");
    dir.write("ZMAnnotDB.tsv", "OLD\tx\told\tX\n");
    // Update queries have the name before the first colon and the template after it, cut at a tab.
    // Four of the five lines have a colon and count as valid; then Script fails the http check,
    // Empty has no template and Yeast is already listed, which leaves Pubmed as the one addition.
    dir.write("GSComTMPAnnot1.ann",
              "<GENEHYPERLINKS>\n"
              "Yeast:http://yeast.example.org/locus/<systematic>\n"
              "Pubmed:http://pubmed.example.org/?term=<systematic>\textra\n"
              "Script:javascript:alert(<systematic>)\n"
              "no colon here\n"
              "Empty:\n"
              "</GENEHYPERLINKS>\n"
              "<MAPPED_FILE>\n"
              "YAL001C\tf2\tf3\tf4\tnew description\tf6\tf7\tf8\tf9\tNM_7\n"
              "YBR100\tg2\tg3\tg4\tshort\n"
              "</MAPPED_FILE>\n");
    host.answers.push_back(true);
    auto db = open();
    EXPECT_TRUE(host.printed("Update found.\n", 0x100007f));
    EXPECT_TRUE(host.asked("Your gene annotations have been updated.\nThe update also contains Internet "
                           "queries.\n\nUpdate your Zelmarinth Internet queries ?"));
    EXPECT_TRUE(host.printed("Possible engines   5.\n", 0x17f0000));
    EXPECT_TRUE(host.printed("Valid engines      4.\n", 0x17f0000));
    EXPECT_TRUE(host.shown("Query should begin with \"http\"")) << "templates of an update are checked too";
    ASSERT_EQ(db->QueryCount(), 2);
    EXPECT_EQ(db->queries[1].name, "Pubmed");
    EXPECT_EQ(readwhole(dir.path() + "/ZMSearchDB.tsv"),
              "Yeast\thttp://yeast.example.org/locus/<systematic>\nPubmed\thttp://pubmed.example.org/?term=<systematic>\n");
    EXPECT_EQ(db->modified, 0);

    EXPECT_TRUE(host.printed("Max lines in update : 2\n", 0x1007f00));
    // Fields 1, 2, 5 and 10 of each mapped line are kept, with a tab behind them. The short second
    // line leaves its accession blank, and the OLD line is gone because the file is replaced, not
    // extended.
    EXPECT_EQ(readwhole(dir.path() + "/ZMAnnotDB.tsv"),
              "YAL001C\tf2\tnew description\tNM_7\t\nYBR100\tg2\tshort\t\t\n");
    EXPECT_TRUE(host.printed("Update file deleted.\n", 0x1007f00));
    EXPECT_FALSE(exists("GSComTMPAnnot1.ann"));
    EXPECT_EQ(description(0), "new description");
    EXPECT_STREQ(db->Accession(0), "NM_7");
}

TEST_F(AnnotationDB, AnUpdateWithoutAMappedFileKeepsTheAnnotations) {
    dir.write("ZMSearchDB.tsv", "Yeast\thttp://yeast.example.org/locus/<systematic>\n");
    dir.write("ZMAnnotDB.tsv", "YAL001C\tx\tkept\n");
    dir.write("GSComTMPAnnot1.ann", "<GENEHYPERLINKS>\nNew:http://new.org/<orf>\n</GENEHYPERLINKS>\n");
    host.answers.push_back(false);
    auto db = open();
    EXPECT_TRUE(host.printed("Skipping engine database update.\n", 0x100007f));
    EXPECT_TRUE(host.printed("MAPPED_FILE section not found.\n", 0));
    EXPECT_EQ(db->QueryCount(), 1);
    // With no new lines to put in its place, the old annotation file must stay untouched.
    EXPECT_EQ(readwhole(dir.path() + "/ZMAnnotDB.tsv"), "YAL001C\tx\tkept\n");
    // The update file goes even though its queries were refused, so the next opening will not ask
    // again.
    EXPECT_FALSE(exists("GSComTMPAnnot1.ann"));
    EXPECT_EQ(description(0), "kept");
}

TEST_F(AnnotationDB, TheQueryTableEditsNamesAndTemplates) {
    dir.write("ZMSearchDB.tsv", "Yeast\thttp://yeast.example.org/locus/<systematic>\n");
    auto db = open();
    KvZMSearchTableWWW table(3, 0, 0, 401, 200);
    // The table borrows the database, so db must outlive it; the row count is set separately from
    // the loaded queries.
    table.db = db.get();
    table.SetRowCount(db->QueryCount());
    EXPECT_STREQ(table.columntitles[2].data(), "Http Description");
    // A fraction of the body width: 0.2 of 384 is about 77 pixels, the span from 19 to 96.
    EXPECT_FLOAT_EQ(table.columnwidths[1], 0.2f);
    char hint[KvTable::titlesize + 16];
    table.ColumnHint(1, hint);
    EXPECT_STREQ(hint, "Name of the search engine\nDouble click to modify");
    table.ColumnHint(2, hint);
    EXPECT_STREQ(hint, "Http request\nDouble click to modify");

    // Body cells: 384 pixels wide, columns 0 .. 19, 19 .. 96, 96 .. 384; row 0 at y 16 .. 30.
    host.textanswers = {"Yeast DB"};
    EXPECT_EQ(table.DoubleClick(50, 20), 1);
    EXPECT_EQ(host.prompts.back(), "New search engine name");
    EXPECT_EQ(host.presets.back(), "Yeast");
    EXPECT_EQ(db->queries[0].name, "Yeast DB");

    host.textanswers = {"ftp://nowhere/<x>"};
    // The result 1 says that an editable cell was hit, not that the edit was accepted.
    EXPECT_EQ(table.DoubleClick(200, 20), 1);
    EXPECT_EQ(host.prompts.back(), "Edit http request to execute :");
    EXPECT_EQ(host.presets.back(), "http://yeast.example.org/locus/<systematic>");
    EXPECT_EQ(db->queries[0].prefix, "http://yeast.example.org/locus/") << "a refused template changes nothing";
    host.textanswers = {"https://other.org/<orf>/x"};
    table.DoubleClick(200, 20);
    EXPECT_EQ(db->queries[0].templatetext(), "https://other.org/<orf>/x");
    EXPECT_EQ(table.DoubleClick(200, 60), 0) << "no row there";
    db->modified = 0;
}

}  // namespace
