/*
 * Checks the memory helpers around the gene matrix: counting values beside the missing mark,
 * copying text with a length limit, and freeing records. Copied text belongs to the caller until
 * it is hung into a record; from then on the release of the matrix or freeextdata frees it.
 */
#include "engine/data/gene_matrix.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GeneMatrix, MissingValueHelpersSkipTheMark) {
    float v[] = {1.0f, kv_missing, 0.0f, kv_missing, -2.0f};
    EXPECT_TRUE(ismissing(v[1]));
    EXPECT_TRUE(ispresent(v[2]));
    // Zero counts as a value: 1, 0 and -2 are present, only the two marks are not.
    EXPECT_EQ(countpresent(v, 5), 3u);
    EXPECT_EQ(countpresent(v, 2), 1u);
    EXPECT_TRUE(anypresent(v + 1, 2));
    EXPECT_FALSE(anypresent(v + 1, 1));
    EXPECT_FALSE(anypresent(nullptr, 3));
    setallmissing(v, 5);
    EXPECT_EQ(countpresent(v, 5), 0u);
}

TEST(GeneMatrix, TextCopiesAreCutWhereAsked) {
    char* t = copytext(std::string(300, 'n').c_str(), kv_maxnamelength);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t), std::string(250, 'n'));
    std::free(t);
    t = copytext(nullptr);
    EXPECT_STREQ(t, "");
    std::free(t);
}

TEST(GeneMatrix, ReleaseEmptiesEveryTableAndASecondDoesNothing) {
    genematrix m;
    EXPECT_EQ(m.colorder[0], 0u);
    EXPECT_EQ(m.colorder[510], 510u);
    ASSERT_TRUE(m.allocate());
    ASSERT_EQ(m.objdata.size(), kv_maxgenes);
    ASSERT_EQ(m.gsclassif.size(), kv_maxgenes);
    m.nbrmeasures = 2;
    m.unitnormactive = 1;
    m.expnames = {"a|x", "b|y"};
    m.attrnames = {"n1", "n2"};
    m.attrvalues = {{"a", "b"}, {"x", "y"}};
    m.attrshown[0] = m.attrshown[1] = 1;
    // The last slot stands behind a long run of null pointers, so a release that stopped at the
    // first gap would miss its record.
    for (uint32_t i : {0u, 1u, kv_maxgenes - 1}) {
        objdatatype* r = new objdatatype;
        r->name = copytext("g");
        r->origdata = allocvalues(2);
        r->markerdata = allocvalues(2);
        r->count = alloccounts(2);
        m.objdata[i] = r;
    }
    m.gsclassif[0].genename = copytext("g");
    m.gsclassif[0].classname = copytext("c");
    m.nbrgsclassif = 1;
    m.gsclassnames = {"c"};
    m.nbrgsclasses = 1;

    // The second round meets the emptied tables, where a pointer left behind would be freed twice.
    for (int round = 0; round < 2; ++round) {
        m.release();
        for (objdatatype* r : m.objdata) ASSERT_EQ(r, nullptr);
        EXPECT_EQ(m.gsclassif[0].genename, nullptr);
        EXPECT_EQ(m.nbrgsclassif, 0u);
        EXPECT_EQ(m.nbrgsclasses, 0u);
        EXPECT_TRUE(m.expnames.empty());
        EXPECT_TRUE(m.attrnames.empty());
        EXPECT_TRUE(m.attrvalues.empty());
        EXPECT_EQ(m.attrshown[0], 0);
        EXPECT_EQ(m.nbrmeasures, 0u);
        EXPECT_EQ(m.unitnormactive, 0);
        EXPECT_EQ(m.objdata.size(), kv_maxgenes) << "the tables stay for the next load";
    }
}

TEST(GeneMatrix, OutsideRecordFreesWhatItHolds) {
    extdatatype* e = new extdatatype;
    e->capacity = 3;
    e->values = static_cast<float**>(std::calloc(3, sizeof(float*)));
    e->names = static_cast<char**>(std::calloc(3, sizeof(char*)));
    // Only the middle slot is filled and calloc leaves the others null, so freeing must go through
    // the whole capacity and pass over the gaps.
    e->values[1] = allocvalues(4);
    e->names[1] = copytext("x");
    freeextdata(e);  // the sanitizer build checks that nothing leaks
    freeextdata(nullptr);
}

}  // namespace
