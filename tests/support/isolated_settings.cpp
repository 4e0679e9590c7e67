// Every engine test program, run by ctest or by hand, keeps away from the
// machine user's own settings and data folders: a stored preference (the
// heat-map palette, the number of clusters) would change results, and a test
// must never write one.  A folder that cannot be made stands for both; a
// test that needs a folder of its own sets one.
#include <cstdlib>

namespace {

struct isolatedsettings {
    isolatedsettings() {
        setenv("XDG_CONFIG_HOME", "/dev/null/zelmarinth-tests", 0);
        setenv("XDG_DATA_HOME", "/dev/null/zelmarinth-tests", 0);
    }
} const isolated;

}  // namespace
