// `zm3info`: the statistics of one cluster in the class-marker product
// (`groupinfo` -> `chipinfo` -> `zm2info` -> `zm3info`).  It adds nothing to
// the Gaussian-mixture statistics of `zm2info`; it exists so that the
// prototype every run clones, and every object cloned from it, is of the
// deepest class of the chain, as the individuals and instances are.
//
// Threads: as `zm2info`, one individual's object, used by its thread.
#pragma once

#include "engine/mixture/zm2info.h"

class zm3info : public zm2info {
public:
    zm3info();
    ~zm3info() override;

    // A new default `zm3info`, its size recorded; null when out of memory.
    groupinfo* newobject() override;
    void destroy() override;
};
