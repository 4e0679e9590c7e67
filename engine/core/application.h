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

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

class population;
class instance;
class individual;

class Kvapplication {
public:
    Kvapplication();
    virtual ~Kvapplication();
    Kvapplication(const Kvapplication&) = delete;
    Kvapplication& operator=(const Kvapplication&) = delete;

    // ---- virtual operations, in slot order --------------------------------
    //
    // The base class is the maker's generic root: it names no product, offers
    // no version check, no import and no help pages; the product layers
    // override what they provide.  Texts returned stay the object's, valid
    // until the next call of the same operation.

    // A new object of the same class (null when memory is exhausted).
    virtual Kvapplication* newobject();
    // Deleting destructor.
    virtual void destroy();
    // A job of the application on the host's run thread (export
    // `threadcall`) and its end on the GUI side (`threadcallend`); the job's
    // result.  Nothing here: 0.
    virtual intptr_t threadcall(int32_t job, intptr_t object);
    virtual intptr_t threadcallend(int32_t job, intptr_t object);
    // The silent version check of a worker thread (flag, worker slot); its
    // result.  0 here.
    virtual intptr_t checkversion(int32_t flag, int32_t slot);
    // Product name, release name, global release number and build number;
    // null here.
    virtual const char* softwarename();
    virtual const char* releasename();
    virtual const char* globalreleasename();
    virtual const char* buildnumber();
    // Whether the newer-version check is offered; false here.
    virtual bool netversionavailable();
    // The interactive version check: *version receives the version text
    // found (or null); the result is the server's build as decimal text, or
    // null.  mode: the proxy choice.  Null here.
    virtual const char* netversion(const char** version, const char* proxyhost, const char* proxyport,
                                   const char* systemproxyhost, const char* systemproxyport, int8_t mode);
    // The help page of graphics window `window` (a, b: further values of the
    // host), or null; null here.
    virtual const char* grwinhelp(int32_t window, intptr_t a, intptr_t b, individual* master);
    // Shows the graphics windows; nothing here.
    virtual void showgrwinscallback(intptr_t word);
    // Captions of the run and stop commands ("caption|hint"); null here.
    virtual const char* runoptionname();
    virtual const char* stopoptionname();
    // Opens the data import: the path of the dataset to load, or null (null
    // here).
    virtual const char* importdata();
    // A math-library error (type 1 domain, 2 singularity, 3 overflow,
    // 4 underflow, ...; the function's name and both arguments): true when
    // handled, *result then holding the substitute.  Not handled here.
    virtual bool matherr(int32_t type, const char* function, double a1, double a2, double* result);

    // The file `name` in the program folder (the start directory cut after
    // its last '/' or '\\'); with a separator other than 0 every backslash
    // of the result becomes it.  Null for a null name.  The text stays the
    // object's until the next call.
    const char* getapppath(const char* name, char separator);

    // Starts a worker thread that runs `checkversion`(parameter, slot) on
    // the current application object and stores its result in the slot;
    // false when all slots are taken or the thread cannot start.  A slot is
    // freed by its own worker when it is done.
    bool startworker(intptr_t parameter);
    static constexpr int32_t workerslots = 256;
    struct workerslot {
        std::atomic<uint8_t> busy{0};
        std::atomic<intptr_t> parameter{0};
        std::atomic<intptr_t> result{0};
    };
    workerslot workers[workerslots];
    // Waits until every worker has freed its slot (the destructor does).
    void waitforworkers();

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

private:
    std::string apppath_;
    std::mutex workermutex_;
    std::condition_variable workerdone_;
    int32_t runningworkers_ = 0;
};

// The process's application object; null before `createapplication`.
extern Kvapplication* curapplication;

// The engine's math-error hook: hands the error to the application object's
// `matherr`; false (not handled) without one.
bool appmatherr(int32_t type, const char* function, double a1, double a2, double* result);
