// Writes the class-marker demonstration project: reads the classed
// demonstration dataset with the engine's dataset reader, prepares the
// class-marker analysis over it (the master pane, classes from the sample
// names) and saves the project with the class-marker view's own writer, on
// a headless host.  data/make_demo.py runs it after writing the dataset.
//
// Usage: zm_make_demo_project <classed dataset .csv> <project .zmp>
#include <cstdio>
#include <string>

#include "engine/app/classmarker_view_seam.h"
#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/classmarker_view_install.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/core/fitness.h"
#include "engine/data/dataset_reader.h"
#include "engine/data/gene_matrix.h"
#include "tests/support/test_host.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <classed dataset .csv> <project .zmp>\n", argv[0]);
        return 2;
    }
    zm_test::test_host host{599, 799};
    classmarkermode = 1;
    installclassmarkerview();
    curmatrix.release();
    curmatrix.allocate();
    datareadresult read;
    if (!readexprdata(argv[1], datasetfile, datareadsettings{}, curmatrix, read)) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    auto* inst = new zm3instance();
    inst->nbrobj = read.objcount;
    bool ok = inst->prepareclassmarker(nullptr);
    KvMainControl* control = ok ? classmarkercontrol() : nullptr;
    if (control) {
        // Drawn once, as the user first sees it.
        control->redrawpending = 1;
        control->Draw(false);
    }
    ok = control && control->SaveProject(argv[2]);
    for (const std::string& m : host.messages) std::fprintf(stderr, "%s\n", m.c_str());
    inst->releaseclassmarkerdata();
    inst->destroy();
    curmatrix.release();
    if (!ok) {
        std::fprintf(stderr, "%s: the project was not written\n", argv[0]);
        return 1;
    }
    std::printf("wrote %s: %u genes\n", argv[2], read.objcount);
    return 0;
}
