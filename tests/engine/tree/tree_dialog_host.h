// A headless host whose modal dialogs run a script: Show sends FormCreate,
// then the script of the dialog's title (default: one idle tick), and
// returns the code the dialog closed with (0 when it did not close).
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/korvexa.h"
#include "tests/support/test_host.h"

namespace zm_tree_test {

class dialoghost {
public:
    using script = std::function<void(intptr_t dialog)>;

    explicit dialoghost(int32_t width = 900, int32_t height = 700) : host(width, height) {
        active() = this;
        setCreateDialogWindowfunc([](intptr_t obj, const char* title, int32_t, int32_t, intptr_t*, const char*) {
            dialoghost& d = *active();
            const int32_t w = 10 + (d.nextwindow++ % 10);
            d.objects[w] = obj;
            d.titles[w] = title ? title : "";
            return w;
        });
        setShowDialogWindowfunc([](int32_t w) -> int32_t {
            dialoghost& d = *active();
            const intptr_t obj = d.objects[w];
            d.shown.push_back(d.titles[w]);
            d.closed[w] = -1;
            dynwinFormCreate(obj);
            auto it = d.scripts.find(d.titles[w]);
            if (it != d.scripts.end())
                it->second(obj);
            else
                dynwinSpendTime(obj);
            return d.closed[w] < 0 ? 0 : d.closed[w];
        });
        setCloseDialogWindowfunc([](int32_t w, int32_t code) { active()->closed[w] = code; });
        setFreeDialogWindowfunc([](int32_t) {});
    }
    ~dialoghost() { active() = nullptr; }

    zm_test::test_host host;
    std::map<std::string, script> scripts;  // by dialog title
    std::vector<std::string> shown;
    std::map<int32_t, intptr_t> objects;
    std::map<int32_t, std::string> titles;
    std::map<int32_t, int32_t> closed;
    int32_t nextwindow = 10;

    static dialoghost*& active() {
        static dialoghost* d = nullptr;
        return d;
    }
};

}  // namespace zm_tree_test
