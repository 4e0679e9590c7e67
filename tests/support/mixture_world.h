// The Gaussian-mixture layer's classes for `chipworld(members, slaves,
// true)` (chipindi_testkit.h): included by the tests of the mixture layer
// and above that make such a world.
#pragma once

#include "engine/mixture/zm2indi.h"
#include "engine/mixture/zm2info.h"
#include "engine/mixture/zm2instance.h"
#include "tests/support/chipindi_testkit.h"

namespace zm_chip_test {

inline const bool mixtureworldset = [] {
    mixtureworld.info = [] { return zm2info().newobject(); };
    mixtureworld.master = []() -> chipindi* { return new zm2indi(); };
    mixtureworld.instance = []() -> chipinstance* { return new zm2instance(); };
    mixtureworld.model = &gmixmodel;
    return true;
}();

}  // namespace zm_chip_test
