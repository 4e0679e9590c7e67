// The Norm scale of the profile curves: 1 / (1.05 x the largest absolute
// value of the data), the missing value, infinities and NaN left out.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine/clusterview/profile_panel.h"
#include "engine/data/gene_matrix.h"
#include "engine/clusterview/view_parts.h"
#include "tests/support/chipindi_testkit.h"

namespace {

using namespace zm_chip_test;

TEST(NormScale, LargestAbsolutePresentFiniteValueOfTheData) {
    runhost host;
    chipworld world(4, 0);
    const auto profiles = clusters({{0.1f, 0.2f, -0.1f, 0.0f, 0.1f, 0.2f}, {-0.2f, 0.1f, 0.3f, 0.1f, 0.0f, -0.1f}}, 3, 0.01f, 5u);
    ASSERT_TRUE(world.loadprofiles(profiles, 2));
    // Six experiments: values are read four at a time and the last two alone.
    ASSERT_EQ(curmatrix.nbrmeasures, 6u);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct scale_case {
        const char* name;
        std::vector<float> values;  // put into the first genes, six a gene
        float largest;              // 0: the scale is 1
    };
    const scale_case cases[] = {
        {"positive", {0.5f, 2.5f, -1.0f}, 2.5f},
        {"negative", {0.5f, -3.25f, 3.0f}, 3.25f},
        {"missing value left out", {kv_missing, 0.75f, 0.25f}, 0.75f},
        {"its negative counts", {-kv_missing, 0.75f, 0.25f}, kv_missing},
        {"infinities and NaN left out", {inf, -inf, nan, 1.5f, -nan, 0.5f}, 1.5f},
        {"largest among the last two", {0.1f, 0.2f, 0.3f, 0.4f, -9.0f, kv_missing}, 9.0f},
        {"largest in a later gene", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.0f, 0.0f, 4.5f, inf}, 4.5f},
        {"the largest finite float", {FLT_MAX, -1.0f, 2.0f}, FLT_MAX},
        {"only zeros", {0.0f, -0.0f, 0.0f}, 0.0f},
        {"only a tiny value", {0.0f, 1e-40f, -0.0f}, 1e-40f},
    };
    const chipviewsettings saved = chipview;
    chipview.maxvalue = 0.0f;
    for (const scale_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every value of the data set to 0, then the case's values.
        for (objdatatype* rec : curmatrix.objdata)
            for (uint32_t e = 0; rec && rec->data && e < curmatrix.nbrmeasures; ++e) rec->data[e] = 0.0f;
        for (size_t i = 0; i < c.values.size(); ++i) curmatrix.objdata[i / 6]->data[i % 6] = c.values[i];
        const float want = c.largest > 0.0f ? 1.0f / (1.05f * c.largest) : 1.0f;
        EXPECT_EQ(normprofilescale(), want);
        {
            // Inside a paint the same value, taken once.
            const datascalebracket bracket;
            EXPECT_EQ(normprofilescale(), want);
            const datascalebracket nested;
            EXPECT_EQ(normprofilescale(), want);
        }
    }
    // A record anywhere in the table counts, the last slot included.
    for (size_t slot : {size_t(70), size_t(4097), curmatrix.objdata.size() - 1}) {
        SCOPED_TRACE(slot);
        ASSERT_EQ(curmatrix.objdata[slot], nullptr);
        curmatrix.objdata[0]->data[1] = -7.0f;
        std::swap(curmatrix.objdata[0], curmatrix.objdata[slot]);
        EXPECT_EQ(normprofilescale(), 1.0f / (1.05f * 7.0f));
        std::swap(curmatrix.objdata[0], curmatrix.objdata[slot]);
    }
    // A scale set by the user holds whatever the data.
    chipview.maxvalue = 0.4f;
    EXPECT_EQ(normprofilescale(), 0.4f);
    chipview = saved;
}

}  // namespace
