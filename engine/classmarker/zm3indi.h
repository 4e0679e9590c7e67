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

#include "engine/mixture/zm2indi.h"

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

    uint8_t accepted = 0;
};
