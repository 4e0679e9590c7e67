// A class-marker instance over a gene matrix built in memory, for the
// tests of this folder.
#pragma once

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/classmarker/zm3instance.h"
#include "engine/core/fitness.h"
#include "engine/data/gene_matrix.h"
#include "tests/support/model_host.h"

namespace zm_cm_test {

// The gene matrix and the mode are globals of the engine, so a test must keep just one cmworld
// alive at a time. Construction sets the mode and a fresh matrix before making the instance;
// destruction takes the instance down before the matrix.
class cmworld {
public:
    cmworld() {
        classmarkermode = 1;
        curmatrix.release();
        curmatrix.allocate();
        inst = new zm3instance();
    }
    ~cmworld() {
        inst->destroy();
        curmatrix.release();
        classmarkermode = 0;
    }
    // The object owns `inst`, and a copy would destroy it a second time.
    cmworld(const cmworld&) = delete;
    cmworld& operator=(const cmworld&) = delete;

    // genes x samples readings; sample names carry their class before '|'.
    void setdata(const std::vector<std::vector<float>>& genes, const std::vector<std::string>& samples) {
        // Drops the data of an earlier call, so a test may call this again. markerdata is not
        // filled here.
        curmatrix.release();
        curmatrix.allocate();
        curmatrix.nbrmeasures = uint32_t(samples.size());
        curmatrix.expnames = samples;
        for (size_t g = 0; g < genes.size(); ++g) {
            auto* o = new objdatatype();
            o->name = copytext(("G" + std::to_string(g)).c_str());
            o->origdata = allocvalues(uint32_t(samples.size()));
            for (size_t s = 0; s < samples.size(); ++s) o->origdata[s] = genes[g][s];
            curmatrix.objdata[g] = o;
        }
        inst->nbrobj = uint32_t(genes.size());
    }

    // Random positive intensities: `shifted` genes per class raised in it.
    void setrandom(uint32_t genes, const std::vector<uint32_t>& classsizes, uint32_t shifted, uint32_t seed,
                   double missingrate = 0.0) {
        std::mt19937 rng(seed);
        std::lognormal_distribution<float> base(6.0f, 0.6f);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        std::vector<std::string> names;
        std::vector<uint32_t> classof;
        for (size_t c = 0; c < classsizes.size(); ++c)
            for (uint32_t k = 0; k < classsizes[c]; ++k) {
                // The number runs on across classes: with sizes {5, 5} the sixth sample is
                // "C1|s5".
                names.push_back("C" + std::to_string(c) + "|s" + std::to_string(names.size()));
                classof.push_back(uint32_t(c));
            }
        std::vector<std::vector<float>> rows(genes, std::vector<float>(names.size()));
        for (uint32_t g = 0; g < genes; ++g) {
            // With shifted = 20, gene 45 belongs to class 2; genes past the last class are raised
            // nowhere. The max avoids a division by zero and makes 0 act like 1.
            const uint32_t owner = g / std::max(shifted, 1u);
            for (size_t s = 0; s < names.size(); ++s) {
                float v = base(rng);
                if (owner < classsizes.size() && classof[s] == owner) v *= 4.0f;
                if (missingrate > 0.0 && u(rng) < missingrate) v = kv_missing;
                rows[g][s] = v;
            }
        }
        setdata(rows, names);
    }

    zm_model_test::recordinghost host;
    zm3instance* inst = nullptr;
};

}  // namespace zm_cm_test
