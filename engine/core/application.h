// The application object: base of the application class chain
// (`Kvapplication` -> `chipapplication` -> `zm2application` ->
// `zm3application`).  One object exists per process (`curapplication`),
// created by the host's `createapplication` or by engine start-up and freed
// by `deleteapplication`; the engine library owns it.
//
// What the engine core keeps in it: the population binds itself, its
// instance and its master individual here when the instance is bound
// (`population::setinstance`); start-up records the instance at creation.
// What the core reads: whether to print the platform line when a population
// is built, and the platform's version numbers for that line.
//
// Like every class of the engine's chains it records its object size in its
// second field and is cloned only through `newobject`; `destroy` is the
// deleting destructor.
//
// Threads: written on the host's GUI or run thread while no run is active.
#pragma once

#include <cstdint>

class population;
class instance;
class individual;

class Kvapplication {
public:
    Kvapplication();
    virtual ~Kvapplication();
    Kvapplication(const Kvapplication&) = delete;
    Kvapplication& operator=(const Kvapplication&) = delete;

    // A new object of the same class (null when memory is exhausted).
    virtual Kvapplication* newobject();
    // Deleting destructor.
    virtual void destroy();

    uint32_t objsize = sizeof(Kvapplication);

    // Bound by `population::setinstance`; null until then.
    population* pop = nullptr;
    instance* inst = nullptr;
    individual* master = nullptr;

    // 1: a new population prints "Win%s %u.%u\n" (platformisnt ? "NT" :
    // "32", platformmajor, platformminor).
    uint8_t showplatformline = 0;
    uint32_t platformmajor = 0;
    uint32_t platformminor = 0;
    uint8_t platformisnt = 0;
};

// The process's application object; null before `createapplication`.
extern Kvapplication* curapplication;
