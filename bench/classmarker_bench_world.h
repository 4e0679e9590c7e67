// The class-marker world the class-marker benchmarks share: `genes` x
// `samples` log-normal values in `classes` sample classes (gene g raised
// threefold in class g mod classes), prepared, with the view on a page of
// the given size and `tabs` computed result tabs of `blocks` class blocks of
// `perblock` markers each.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/classmarker_view_install.h"
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/core/fitness.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "platform/gdi/device_context.h"

namespace zm_bench {

// Filled by position in the 3D benchmark, so the field order matters. The number of classes must
// not be zero, as it is a divisor.
struct classmarkershape {
    int32_t pagewidth, pageheight;
    uint32_t genes, samples, classes;
    int32_t tabs;
    uint32_t blocks, perblock;
    uint32_t seed;
};

// Sets up process-wide state, so the old world must be destroyed before the next is built: its
// destructor clears grenv.hdc and classmarkermode, which would undo the new world's setup.
class classmarkerworld {
public:
    explicit classmarkerworld(const classmarkershape& s) : dc(s.pagewidth, s.pageheight) {
        classmarkermode = 1;
        curmatrix.release();
        curmatrix.allocate();
        std::mt19937 rng(s.seed);
        std::lognormal_distribution<float> base(6.0f, 0.6f);
        // Rounded up so that e / perclass stays below classes: 511 samples in 8 classes give 64,
        // with 63 left for the last. Rounded down to 63, samples 504 to 510 would fall in a ninth
        // class.
        const uint32_t perclass = (s.samples + s.classes - 1) / s.classes;
        for (uint32_t e = 0; e < s.samples; ++e)
            curmatrix.expnames.push_back("C" + std::to_string(e / perclass) + "|s" + std::to_string(e));
        curmatrix.nbrmeasures = s.samples;
        for (uint32_t g = 0; g < s.genes; ++g) {
            auto* o = new objdatatype();
            o->name = copytext(("G" + std::to_string(g)).c_str());
            o->origdata = allocvalues(s.samples);
            for (uint32_t e = 0; e < s.samples; ++e)
                o->origdata[e] = base(rng) * (e / perclass == g % s.classes ? 3.0f : 1.0f);
            curmatrix.objdata[g] = o;
        }
        installclassmarkerview();
        inst = new zm3instance();
        inst->nbrobj = s.genes;
        inst->prepareclassmarker(nullptr);
        grenv.hdc = &dc;
        ctl = classmarkercontrol();
        ctl->ResizeAll(s.pagewidth, s.pageheight, false);
        inst->markers.clear();
        // The markers are set directly, without a search. Block 2 with k = 3 and 8 classes takes
        // gene 26, and 26 mod 8 is 2, so a marker is raised in its own class as long as blocks
        // does not exceed classes.
        for (uint32_t c = 0; c < s.blocks; ++c)
            for (uint32_t k = 0; k < s.perblock; ++k) {
                markertype mk;
                mk.gene = c + s.classes * k;
                mk.cls = int32_t(c);
                mk.score = 1.0 + k;
                inst->markers.push_back(mk);
            }
        for (int32_t t = 0; t < s.tabs; ++t) {
            result = ctl->NewResultTab();
            result->SetResult();
            result->iscomputed = 1;
            ctl->AddResultTab(result);
        }
    }
    ~classmarkerworld() {
        // Cleared while dc still exists, since members are destroyed after this body.
        grenv.hdc = nullptr;
        inst->destroy();
        curmatrix.release();
        classmarkermode = 0;
    }
    classmarkerworld(const classmarkerworld&) = delete;
    classmarkerworld& operator=(const classmarkerworld&) = delete;

    plat::gdi::device_context dc;
    zm3instance* inst = nullptr;
    KvMainControl* ctl = nullptr;
    // The last tab made; null when the shape asks for none.
    Display3* result = nullptr;
};

}  // namespace zm_bench
