// A dataset filtering window over a small dataset, with the per-user data
// folder (and so the filter folder) in a private temporary folder.
//
// The dataset: seven genes, three experiments.  G3 has no value (rejected
// at load); under the scenario Logarithm, Absolut Fold 1, Reject NAs 0,
// Logarithm rejects G5, the fold G1 and G2, the NA limit G6, leaving G0
// and "G 4".
#pragma once

#include <cstdlib>
#include <string>

#include "engine/explorer/filter_dataset.h"
#include "engine/explorer/filter_view.h"
#include "engine/explorer/user_filter_file.h"
#include "engine/graphics/progress_window.h"
#include "tests/engine/app/engine_dialog_host.h"

namespace zm_filter_test {

inline const std::string sevengenes =
    "\"Name\",\"Description\",\"E1\",\"E2\",\"E3\"\r\n"
    "G0,\"kinase A\",1,10,100\r\n"
    "G1,\"kinase B\",2,2,2\r\n"
    "G2,plain,-1,5,NA\r\n"
    "G3,,NA,NA,NA\r\n"
    "\"G 4\",d,0.5,4,8\r\n"
    "G5,d,-1,-2,0\r\n"
    "G6,d,1,NA,20\r\n";

// XDG_DATA_HOME pointed into `folder` for the life of the object.
struct datahome {
    zm_model_test::tempfolder folder;
    std::string old;
    bool had = false;
    datahome() {
        if (const char* v = std::getenv("XDG_DATA_HOME")) had = true, old = v;
        setenv("XDG_DATA_HOME", (folder.path() + "/share").c_str(), 1);
    }
    ~datahome() {
        if (had) setenv("XDG_DATA_HOME", old.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
    }
    std::string filters() const { return folder.path() + "/share/zelmarinth/Filter/"; }
};

struct Filtering : ::testing::Test {
    zm_dialog_test::dialoghost ui{750, 580};
    datahome home;
    std::string path = home.folder.write("d.csv", sevengenes);
    FilterDataset w{"Dataset Filtering Window", 750, 580, path, "d.csv", nullptr};

    // Adds built-in filter `index` with parameter p.
    void add(int32_t id, float p) {
        w.filtertable->SelectRow(builtinfilterindex(id));
        w.AddFilterStep();
        w.steps[static_cast<size_t>(w.stepcount - 1)]->content->param0 = p;
    }
    void press(KvButton& b) {
        ui.click(b.x + 5, b.y + 5);
        w.MouseDown(b.x + 5, b.y + 5, 1, 0);
    }
    std::vector<int32_t> counts() const {
        std::vector<int32_t> c;
        for (int32_t i = 0; i < w.stepcount; ++i) c.push_back(w.steps[static_cast<size_t>(i)]->rejected);
        return c;
    }
    // The names of the scenario's steps, in order.
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (int32_t i = 0; i < w.stepcount; ++i) n.push_back(w.steps[static_cast<size_t>(i)]->content->name);
        return n;
    }
};

}  // namespace zm_filter_test
