// The shared save rule's parts that the writers' own tests cannot see: the
// temporary name's length at the name limit and the folder it goes in.
#include <gtest/gtest.h>

#include <limits.h>

#include <string>

#include "platform/files/save_target.h"

namespace {

TEST(SaveTarget, TheTemporaryNameStaysInTheTargetsFolderAndWithinTheNameLimit) {
    const std::string suffix = ".0123456789ab";  // 13 bytes, as the engine's writers use
    const struct {
        std::string target;
        std::string expected;
    } cases[] = {
        {"/tmp/x/result.csv", "/tmp/x/result.csv" + suffix},
        {"result.csv", "result.csv" + suffix},
        {"/tmp/x/" + std::string(242, 'a'), "/tmp/x/" + std::string(242, 'a') + suffix},
        {"/tmp/x/" + std::string(243, 'a'), "/tmp/x/" + std::string(242, 'a') + suffix},
        {"/tmp/x/" + std::string(255, 'a'), "/tmp/x/" + std::string(242, 'a') + suffix},
        // Only the file name is cut, never the folder's.
        {std::string(300, 'f') + "/" + std::string(250, 'b'), std::string(300, 'f') + "/" + std::string(242, 'b') + suffix},
    };
    for (const auto& c : cases) {
        const std::string temp = plat::files::tempbeside(c.target, suffix);
        EXPECT_EQ(temp, c.expected) << c.target.size();
        EXPECT_LE(temp.size() - temp.rfind('/') - 1, size_t{NAME_MAX});
    }
}

TEST(SaveTarget, APathThatIsNoLinkIsItsOwnTarget) {
    EXPECT_EQ(plat::files::savetarget("/nonexistent-folder/x.csv"), "/nonexistent-folder/x.csv");
    EXPECT_EQ(plat::files::savetarget("relative.csv"), "relative.csv");
    // Nothing there yet: nothing to keep (making the file says the rest).
    EXPECT_TRUE(plat::files::mayreplace("/nonexistent-folder/x.csv"));
}

}  // namespace
