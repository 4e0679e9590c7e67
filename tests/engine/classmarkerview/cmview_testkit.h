// A prepared class-marker dataset with its view installed, for the tests
// of this folder.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/classmarker_view_seam.h"
#include "engine/classmarker/marker_search.h"
#include "engine/classmarkerview/classmarker_view_install.h"
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/clusterview/cluster_display.h"
#include "tests/engine/classmarker/cm_testkit.h"

namespace zm_cmview_test {

// A marker of `gene` for class `cls` (and `cls2`) with score 1.
inline markertype cmmarker(uint32_t gene, int32_t cls, int32_t cls2 = -1) {
    markertype m;
    m.gene = gene;
    m.cls = cls;
    m.cls2 = cls2;
    m.score = 1.0;
    return m;
}

class viewworld : public zm_cm_test::cmworld {
public:
    viewworld() { installclassmarkerview(); }
    ~viewworld() {
        // The instance frees its control through the hook; then the hooks
        // go back to their defaults for the next test.
        inst->releaseclassmarkerdata();
        zm3views = zm3viewhooks{};
        resetdisplay3seam();
        resetclusterwindowhooks();
    }
    // Readings with enough spread that every gene passes the filter.
    void prepare(const std::vector<std::vector<float>>& genes, const std::vector<std::string>& samples) {
        setdata(genes, samples);
        inst->cmparams.logtransform = 0;
        inst->cmparams.valfloor = -1e6f;
        inst->cmparams.valmindiff = 0.0f;
        inst->cmparams.valminratio = 0.0f;
        prepared = inst->prepareclassmarker(nullptr);
    }
    // The classed demonstration dataset (data/demo_classes.csv: name,
    // description, then one column per sample); false when it is missing.
    bool loaddemo(const std::string& csv) {
        std::ifstream in(csv);
        if (!in) return false;
        std::string line;
        std::getline(in, line);
        std::vector<std::string> samples;
        {
            std::stringstream header(line);
            std::string cell;
            for (int i = 0; std::getline(header, cell, ','); ++i)
                if (i >= 2) samples.push_back(cell);
        }
        std::vector<std::vector<float>> genes;
        while (std::getline(in, line)) {
            std::stringstream row(line);
            std::string cell;
            std::vector<float> values;
            for (int i = 0; std::getline(row, cell, ','); ++i)
                if (i >= 2) values.push_back(std::strtof(cell.c_str(), nullptr));
            genes.push_back(values);
        }
        setdata(genes, samples);
        return true;
    }
    KvMainControl* control() const { return classmarkercontrol(); }
    Display3& master() const { return *control()->page(0); }
    bool prepared = false;
};

// The class statistics hold one record per gene and present class, and the
// score of every gene for every class against the rest is the same from the
// statistics as from the matrix: what a change of the classes or of the
// values must keep true.
inline void expectstatisticsfollowtheclasses(zm3instance& inst, const char* after) {
    ASSERT_EQ(inst.classstats.size(), size_t(inst.nbrobj) * inst.nbrclasses) << after;
    ASSERT_TRUE(inst.instcmdta) << after;
    cmdtatype& matrix = *inst.instcmdta;
    for (uint32_t g = 0; g < inst.nbrobj; ++g) {
        if (curmatrix.objdata[g]->filterstatus) continue;
        for (uint32_t c = 0; c < inst.nbrclasses; ++c) {
            std::vector<uint8_t> marks(inst.nbrclasses, 0);
            marks[c] = 1;
            const double frommatrix = scoregene(inst, &matrix, g, nullptr, nullptr, nullptr, 0, marks.data(), -1, nullptr);
            const double fromstats = scoregene(inst, nullptr, g, nullptr, nullptr, nullptr, 0, marks.data(), -1, nullptr);
            ASSERT_NEAR(fromstats, frommatrix <= -1e29 ? -1.0 : frommatrix, 1e-6 * std::max(1.0, std::fabs(frommatrix)))
                << after << ": gene " << g << " class " << c;
        }
    }
}

}  // namespace zm_cmview_test
