// The composition root: what start-up makes once the library's layers are
// tied together.
#include <gtest/gtest.h>

#include "engine/classmarker/zm3info.h"
#include "engine/core/startup.h"
#include "engine/korvexa.h"

namespace {

// The prototype of a run and everything cloned from it is of the deepest
// class of the chain, with the mixture statistics of the layer below.
TEST(Zm3Info, ThePrototypeAndItsClonesAreOfTheDeepestClass) {
    groupinfo* proto = startupservices.newinfo();
    ASSERT_NE(proto, nullptr);
    groupinfo* clone = proto->newobject();
    ASSERT_NE(clone, nullptr);
    for (groupinfo* g : {proto, clone}) {
        auto* z = dynamic_cast<zm3info*>(g);
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(z->objsize, sizeof(zm3info));
        EXPECT_EQ(z->mixturestats, 1);
        EXPECT_EQ(zm2infoof(z), static_cast<zm2info*>(z));
    }
    clone->destroy();
    proto->destroy();
}

TEST(AnalysisLayers, TheEngineMakesTheClassMarkerLayer) {
    ASSERT_EQ(createapplication("/opt/zm/zelmarinth"), 1);
    EXPECT_STREQ(releasename(), "4.1/2.13/1.9");
    EXPECT_STREQ(softwarename(), "Zelmarinth");
    deleteapplication();
}

}  // namespace
