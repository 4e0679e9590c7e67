// What the tree's data intake reads of the views above and beside it, as
// plain records: the current class-marker tab (filled by the class-marker
// view) and the current experiment classification of the clustering
// display.  Each hook answers false ("none") until its owner installs it;
// tests fill the records themselves.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct treeclassmarkertab {
    bool resulttab = false;
    int32_t resultnumber = 0;
    struct sampleclass {
        int32_t first = 0, end = 0;  // sample range [first, end)
        std::string name;
        bool enabled = true;
        int32_t colour = 0;      // colour number
        int32_t classgroup = 0;  // 0 none
    };
    std::vector<sampleclass> classes;
    int32_t groupcount = 0;
    std::vector<uint8_t> sampleenabled;    // per sample
    std::vector<std::string> samplenames;  // per sample
    struct marker {
        int32_t gene = 0;
        int32_t cls = 0, addcls = -1;
        bool multiclass = false;
        std::vector<float> values;  // per sample
    };
    std::vector<marker> markers;
    // Marker lists: ranges of marker numbers, first and last included.
    std::vector<std::vector<std::pair<int32_t, int32_t>>> markerlists;
};

struct treeexperimentclasses {
    std::vector<std::string> labels;    // per experiment, its label
    std::vector<uint8_t> groupstart;    // per experiment, a group starts here
};

struct treeintakehookstable {
    bool (*classmarkertab)(treeclassmarkertab& out) = [](treeclassmarkertab&) { return false; };
    bool (*experimentclasses)(treeexperimentclasses& out) = [](treeexperimentclasses&) { return false; };
};
extern treeintakehookstable treeintakehooks;
