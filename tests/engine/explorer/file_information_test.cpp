/*
 * Checks the reports made for clustering projects, class marking projects, tree files and dataset
 * headers. The tests write a small file into a temporary folder, let one report function fill a
 * vector of infoline, and flatten it with shown, so that text, colour and order are compared in
 * one go. A vector used for a second report is cleared first. The last test covers the splitting
 * of a header line by itself.
 */
#include "engine/explorer/file_information.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/model_host.h"

namespace {

using zm_model_test::tempfolder;

// A line as "label|value@colour" or "*heading@colour", to compare reports
// as one list.
std::vector<std::string> shown(const std::vector<infoline>& lines) {
    // A heading carries its label colour into the text and a plain line its value colour; the
    // other colour is not compared. Genes with the value 2000 in colour 127 becomes
    // Genes|2000@127.
    std::vector<std::string> out;
    for (const infoline& l : lines) {
        if (l.heading)
            out.push_back("*" + l.label + "@" + std::to_string(l.labelcolour));
        else
            out.push_back(l.label + "|" + l.value + "@" + std::to_string(l.valuecolour));
    }
    return out;
}

using V = std::vector<std::string>;

TEST(FileInformation, ClusteringProject) {
    tempfolder tmp;
    const std::string full = tmp.write(
        "full.zmg",
        "<FileParam>\r\nNBROBJ=2000\r\nrejecttotal=12\r\nnbrmeasures=8\r\nalgversion=GGA 3.1\r\ngeneration=40\r\n"
        "bestcopyage=7\r\n</FileParam>\r\n<KvGGAParam>\r\nclusteringtype=1\r\nnbrofkmeans=6\r\ndisttype=2\r\n"
        "logfirst=1\r\n</KvGGAParam>\r\n");
    std::vector<infoline> lines;
    // The notes end in a newline, and what follows it counts as one more line: two lines of notes
    // give three headings, the last without text.
    clusteringprojectinfo(full, "first\nsecond\n", true, lines);
    EXPECT_EQ(shown(lines), (V{"*Clustering Project@8388608", "Genes|2000@127", "Rejected genes|12@127",
                               "Experiments|8@127", "Algorithm version|GGA 3.1@0", "Generation|40@0",
                               "Solution age|7@0", "Clustering type|Gaussian clustering@0",
                               "Number of clusters|6@0", "Distance Type|Euclidean distance@0", "Apply log|Yes@32768",
                               "File Path|" + full + "@0", "*Project Notes@8388608", "*first@0", "*second@0",
                               "*@0"}));

    // A missing key gives its line and the report goes on; a missing
    // section ends it (no path, no notes).
    const std::string partial =
        tmp.write("partial.zmg", "<FileParam>\nNBROBJ=5\ngeneration=x\n</FileParam>\n<Other>\n</Other>\n");
    lines.clear();
    // generation=x is present but not a number and reads as 0 in the normal colour, while an
    // absent key gives a line in colour 255.
    clusteringprojectinfo(partial, "n\n", true, lines);
    EXPECT_EQ(shown(lines), (V{"*Clustering Project@8388608", "Genes|5@127", "Rejected genes|N/A@255",
                               "Experiments|N/A@255", "*Can't extract algversion value.@255", "Generation|0@0",
                               "*Can't extract bestcopyage value.@255", "*Can't extract KvGGAParam section.@255"}));

    // Codes outside the known range are reported with their number instead of a name, and the
    // report still reaches the path.
    const std::string odd = tmp.write(
        "odd.zmg", "<FileParam>\n</FileParam>\n<KvGGAParam>\nclusteringtype=7\ndisttype=-1\nlogfirst=0\n</KvGGAParam>\n");
    lines.clear();
    clusteringprojectinfo(odd, "", false, lines);
    const V all = shown(lines);
    // Skips the heading and the six FileParam lines, Genes to the solution age. The report must
    // hold at least seven lines for this offset to be valid.
    const V tail(all.begin() + 7, all.end());
    EXPECT_EQ(tail, (V{"*Clustering type unknown (7)@255", "*Can't extract nbrofkmeans value.@255",
                       "*Distance type unknown (-1)@255", "Apply log|No@128", "File Path|" + odd + "@0"}));

    // The heading comes out even when the file cannot be opened.
    lines.clear();
    clusteringprojectinfo(tmp.path() + "/absent.zmg", "", false, lines);
    EXPECT_EQ(shown(lines),
              (V{"*Clustering Project@8388608", "*Can't open " + tmp.path() + "/absent.zmg for reading.@255"}));
}

TEST(FileInformation, ClassMarkingProject) {
    tempfolder tmp;
    const std::string p = tmp.write(
        "m.zmp",
        "<FileParam>\r\nNBROBJ=100\r\nnbrmeasures=20\r\ncurnbroftab=3\r\n  <array TabName size=3>\r\n1=First "
        "#!# run\r\n2=Second\r\n  </array TabName>\r\n</FileParam>\r\n<Tab1>\r\nalgversion=CM 2\r\nvalidgenes=90\r\n"
        "tcTask=1\r\nmaxmarks=10\r\n</Tab1>\r\n");
    std::vector<infoline> lines;
    // curnbroftab is one more than the number of result tabs: 3 gives two results. The second has
    // a name but no Tab2 section, so its part shrinks to one N/A line and the report goes on to
    // the path, unlike a missing section in a clustering project.
    classmarkingprojectinfo(p, "", false, lines);
    EXPECT_EQ(shown(lines),
              (V{"*ClassMarking Project@32768", "Genes|100@127", "Experiments|20@127", "Number of result tabs|2@0",
                 "Result 1 name |First #!# run@0", "Result 2 name |Second@0", "*RESULT TAB 1@32512",
                 "Algorithm version|CM 2@0", "Valid Genes|90@127", "Analysis|Train and Test@127",
                 "Markers per class|10@127", "Additional markers per class|N/A@255", "*RESULT TAB 2@32512",
                 "*N/A@255", "File Path|" + p + "@0"}));

    const std::string one = tmp.write("one.zmp", "<FileParam>\ncurnbroftab=1\n</FileParam>\n");
    lines.clear();
    // With curnbroftab=1 the count is 1 - 1 = 0, so no names or tab parts appear and the path and
    // notes follow directly.
    classmarkingprojectinfo(one, "note\n", true, lines);
    EXPECT_EQ(shown(lines), (V{"*ClassMarking Project@32768", "Genes|N/A@255", "Experiments|N/A@255",
                               "Number of result tabs|0@0", "File Path|" + one + "@0", "*Project Notes@32768",
                               "*note@0", "*@0"}));
}

TEST(FileInformation, TreeFile) {
    tempfolder tmp;
    struct treecase {
        const char* file;
        V tail;  // after the heading, before the path
    };
    // The third case sets a distance code that has no name: its line is dropped, whereas the
    // missing key of the second case keeps the line with N/A.
    const std::vector<treecase> cases = {
        {"<ExperimentTree>\ntnofgenes=7\ntnofmeasures=13\ndistancemeasure=1\n</ExperimentTree>\n",
         {"Genes|7@127", "Number of nodes|13@127", "Distance measure|Pearson@127"}},
        {"<ExperimentTree>\ntnofgenes=7\n</ExperimentTree>\n",
         {"Genes|7@127", "Number of nodes|N/A@255", "Distance measure|N/A@255"}},
        {"<ExperimentTree>\ndistancemeasure=3\n</ExperimentTree>\n", {"Genes|N/A@255", "Number of nodes|N/A@255"}},
    };
    for (const treecase& c : cases) {
        const std::string p = tmp.write("t.zmt", c.file);
        std::vector<infoline> lines;
        treefileinfo(p, lines);
        V want{"*Tree File@255"};
        want.insert(want.end(), c.tail.begin(), c.tail.end());
        want.push_back("File Path|" + p + "@0");
        EXPECT_EQ(shown(lines), want) << c.file;
    }
    const std::string none = tmp.write("n.zmt", "<Other>\n</Other>\n");
    std::vector<infoline> lines;
    treefileinfo(none, lines);
    EXPECT_EQ(shown(lines), (V{"*Tree File@255", "*Can't extract ExperimentTree section.@255"}));
}

TEST(FileInformation, DatasetHeader) {
    tempfolder tmp;
    const std::string p = tmp.write("d.csv", "Attr,Desc,E1,,E3\r\ng,d,1,2,3\r\n");
    std::vector<infoline> lines;
    // Five header fields less the two leading columns give 3 experiments. The empty fourth field
    // keeps its number, so E3 stays experiment 3.
    datasetfileinfo(p, lines);
    EXPECT_EQ(shown(lines), (V{"*Input File@16512", "Experiments |3@127", "Attributes |Attr@0", "Description |Desc@0",
                               "Exp Name (1)|E1@0", "Exp Name (2)|N/A@255", "Exp Name (3)|E3@0",
                               "File Path|" + p + "@0"}));

    // Text from the file is kept as text: markup-like fields stay plain.
    const std::string q = tmp.write("q.csv", "\"Name, full\",#255#x#!#y,\"say \"\"hi\"\"\"\n");
    // The comma inside quotes does not split the field. Outer quotes are removed, but doubled
    // quotes inside stay doubled in the report.
    lines.clear();
    datasetfileinfo(q, lines);
    EXPECT_EQ(shown(lines), (V{"*Input File@16512", "Experiments |1@127", "Attributes |Name, full@0",
                               "Description |#255#x#!#y@0", "Exp Name (1)|say \"\"hi\"\"@0",
                               "File Path|" + q + "@0"}));

    const std::string single = tmp.write("s.csv", "only\n");
    lines.clear();
    datasetfileinfo(single, lines);
    EXPECT_EQ(shown(lines),
              (V{"*Input File@16512", "Experiments |-1@127", "Attributes |only@0", "File Path|" + single + "@0"}));
}

TEST(FileInformation, HeaderFields) {
    // A comma at the end opens one more field, so two names give three fields.
    EXPECT_EQ(headerfields("a,b,"), (V{"a", "b", ""}));
    EXPECT_EQ(headerfields(""), (V{""}));
    EXPECT_EQ(headerfields("\"x,y\",z"), (V{"x,y", "z"}));
    // An unclosed quote takes the rest of the line, comma included; a quote in the middle of a
    // field, as in the next check, is an ordinary character.
    EXPECT_EQ(headerfields("\"open,z"), (V{"open,z"}));
    EXPECT_EQ(headerfields("a\"b,c"), (V{"a\"b", "c"}));
}

}  // namespace
