// The host's side of a picture save, as the test hosts of engine dialogs
// and windows play it: the size question is logged in the host's `calls`
// as "size MINW..MAXW MINH..MAXH proposed WxH PAGE" and answered with its
// `sizeanswer` while `confirmsize` holds (else cancelled); the save of the
// area is logged as "save WINDOW LEFT TOP RIGHT BOTTOM".
//
// `Host` has a static `me()` (the host serving the callbacks), `calls`,
// `confirmsize` and `sizeanswer`.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/korvexa.h"

namespace zm_test {

template <class Host>
void answerpicturesaves() {
    setgetsavegrwinareadatafunc([](int32_t minw, int32_t maxw, int32_t minh, int32_t maxh, int32_t* w, int32_t* hgt,
                                   const char* text) -> int32_t {
        Host* h = Host::me();
        char line[200];
        std::snprintf(line, sizeof line, "size %d..%d %d..%d proposed %dx%d %s", minw, maxw, minh, maxh, *w, *hgt,
                      text);
        h->calls.emplace_back(line);
        if (!h->confirmsize) return 0;
        *w = h->sizeanswer[0];
        *hgt = h->sizeanswer[1];
        return 1;
    });
    setsavegrwinareafunc([](int32_t w, int32_t l, int32_t t, int32_t r, int32_t b) {
        char line[96];
        std::snprintf(line, sizeof line, "save %d %d %d %d %d", w, l, t, r, b);
        Host::me()->calls.emplace_back(line);
    });
}

}  // namespace zm_test
