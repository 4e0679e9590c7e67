// `zm3indi`: the master individual of the class-marker layer
// (`chipindi` -> `zm2indi` -> `zm3indi`).
//
// In clustering mode every operation passes on to the mixture layer.  In
// class-marker mode the individual does not evolve: it is accepted once
// (fitness 1.0), brings the class-marker view up through the GUI-thread
// synchronisation, loads a class-marker project named by the instance, and
// saves through the save dialog.  The view is reached only through the
// instance's view hooks (`zm3views`), filled by the view layer.
//
// Threads: initialise, evaluate and save run on the run thread; the
// synchronisation work runs on the GUI thread.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/mixture/zm2indi.h"

class zm3instance;

// The random split searches of the user menu (zm3indi_menu.cpp), over the
// instance's sample classes and marker set, scored by re-classification
// with cross-validation.  `state` is the random state (stepped as
// x = 22695477 x + 1, two steps a draw).  Each returns the best score and
// fills `best` with the best classes (the current ones when no trial did
// better).  Fewer than 3 samples: the message, -1 and no trial.
// SplitClass: the class `cls` into itself and a new class.
double cmsplitsearch(zm3instance& inst, int32_t cls, uint32_t trials, uint32_t* state, std::vector<int32_t>& best);
// HiddenClass: a new class drawn from all samples.
double cmhiddensearch(zm3instance& inst, uint32_t trials, uint32_t* state, std::vector<int32_t>& best);

class zm3indi : public zm2indi {
public:
    zm3indi();
    individual* newobject() override;
    FITTYPE* evaluate() override;
    bool initialize(int32_t argument) override;
    void showinitialbest() override;
    // Kind 0: the master tab takes the sample classes (data: the class
    // array); kind 1: the project named by data (a path) is loaded, its
    // result returned.  Other kinds: 0.
    intptr_t grsynchronize(intptr_t kind, intptr_t data) override;
    bool beforesavesolution() override;
    bool savesolutiondirect() override;
    // A class-marker analysis saves its project (".zmp").
    int32_t savesolutionas(const char* path) override;
    // "No gene passed the class-marker filter." when none is valid.
    const char* resultproblem() override;
    // A class-marker analysis writes only its project: a name not ending in
    // ".zmp" is refused.
    const char* savepathproblem(const char* path) override;
    // Class markers: the "Zelmarinth3" user menu (zm3indi_menu.cpp).
    intptr_t calluserfunc() override;

    uint8_t accepted = 0;
};
