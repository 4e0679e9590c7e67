// The individual: base of every chromosome of the genetic algorithm
// (`individual` -> `groupoide` -> `chipindi` -> `zm2indi` -> `zm3indi`).
//
// An individual owns a fitness object (cloned from `fitnessprototype`) and a
// lock, knows its population and instance, and carries the bookkeeping the
// population relies on: a unique ID, changed flags, the solution stamp, its
// origin, an offspring credit and its thread binding.  Every genetic
// operator, display and host event and save routine is a virtual operation
// with a default body here; the layers override what they refine.
//
// Thread binding: an individual is bound to one engine thread at a time
// (`threadindex`: 0 the run thread, 1..64 a slave) and draws its random
// numbers from that thread's entry of `threadrandstate` (`randomstate`).
// The thread's work data (the instance's thread-data record) belongs to one
// individual at a time, recorded by ID in the record; an individual that
// computes takes it over first (`claimthreaddata`), and the previous holder
// is told (`releasethreaddata`) so that it can drop what it cached there.
//
// Scratch individuals: each thread has a block of `scratchcount` entries
// after the members in the population's members array.  When slave threads
// exist, the first two entries of every block are that thread's job
// workers; `getscratch` (n) is entry n after them, for every thread alike.
//
// Threads: an individual is worked on by one thread at a time, the one its
// job runs on.  Copies into or out of a member from another thread, and
// comparisons with a member while jobs run, go through the member's lock.
// `origin`, `prevorigin` and `offspringcredit` are atomics: the parents of
// concurrent crossovers are credited and marked from several slaves.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "engine/core/fitness.h"
#include "engine/core/locks.h"

class population;
class instance;
struct threaddatatype;

// Origins: how a solution was last made.
enum : int32_t {
    kv_originreset = 0,
    kv_origininit = 1,
    kv_origincrosschild = 2,
    kv_originmutated = 4,
    kv_originrestarted = 5,
    kv_origincrossparent = 6,
};

class individual {
public:
    // Served ID, successor ID and thread index -1, changed flags 255, stamp
    // stale, everything else 0; takes the next ID, clones
    // `fitnessprototype` (fitness stays null when there is none or memory
    // ran out) and creates its lock.
    individual();
    // Clears `displayenabled`, frees the fitness object and the lock, counts
    // `nextindiid` down and clears `masterindi` when it is this individual.
    virtual ~individual();
    individual(const individual&) = delete;
    individual& operator=(const individual&) = delete;

    // ---- virtual operations, in slot order --------------------------------

    // A new object of exactly this class (null when memory ran out).
    virtual individual* newobject();
    virtual void destroy();
    virtual void evaluateprobe();
    // Computes the solution's fitness; the caller assigns the result.
    virtual FITTYPE* evaluate();
    virtual double distance(individual* other);
    // The best copy takes `other` over.
    virtual void copyasbest(individual* other);
    // Last step of `copyfrom`, for the data of the layers.
    virtual void copyextra(individual* other);
    // Scratch individuals each thread needs: 2 when slave threads are
    // configured (the two job workers), 0 otherwise; layers add theirs.
    virtual uint32_t scratchcount();
    // Restart from new parameters: on the best copy / on member 0.
    virtual int32_t setparam(void* data, int32_t mode);
    virtual int32_t applyparam(void* data, int32_t mode);
    // Full copy: fitness value, changed flags, stamp stale byte (and the
    // stamp hash when it is not stale), initialised byte, offspring credit,
    // both origins, then `copyextra`; the copy count grows by one.
    virtual void copyfrom(individual* other);
    virtual bool issame(individual* other);
    // Compares its stamp with stamp bytes stored in the trace.
    virtual bool matchesstamp(const uint8_t* stamp);
    virtual void reset();
    virtual void randomfill();
    // Member 0 during preparation; false stops the preparation.
    virtual bool beforeinit();
    // Initialisation job (argument: member number) and the fall-back of
    // mutation jobs (-1).  True on success.
    virtual bool initialize(int32_t argument);
    // For a member whose initialisation job failed; false fails the
    // population's initialisation.
    virtual bool recoverinit();
    virtual void afterpopinit();
    // A duplicate that is better than what it duplicates (null: a solution
    // of the trace): true accepts it as unique.
    virtual bool acceptrevisit(individual* other);
    // True when the stop condition holds (stop code 5).
    virtual bool stoptest();
    virtual bool preloop();
    virtual void pregeneration();
    virtual bool canmate(individual* other);
    // Crossover job: this and `mate` are the parents.  Draws come from the
    // first child's thread.
    virtual void crossover(individual* mate, individual* child1, individual* child2);
    virtual void crossstats(individual* mate, individual* child1, individual* child2);
    virtual void postcross();
    virtual void mutate();
    virtual void reinit();
    virtual void invert();
    virtual void setorigin(int32_t code);
    virtual void startgeneration();
    virtual float similarity(individual* other);
    // The stamp hash of the current solution (and its stamp).
    virtual uint32_t computestamp();
    // Writes the stamp bytes (the instance's stamp size) and the hash.
    virtual bool getstamp(uint8_t* stamp, uint32_t* hash);
    // Operator names of the generation step, to the host's work log.
    virtual void worklog(const char* text);
    virtual void afterinstance();
    virtual void showinitialbest();
    virtual void beforepopdestroy();
    // The run's end message for a stop code.
    virtual void printtermination(uint8_t code, bool quiet);
    virtual void printvalue(int32_t flag);
    virtual void printsummary(int32_t rank);
    virtual void printdetails();
    virtual intptr_t graphdisplay(intptr_t argument, int32_t flag);
    // The status line: 0 the run's, else the individual's number.
    virtual void showstatus(int32_t n);
    virtual intptr_t grsynchronize(intptr_t a, intptr_t b);
    virtual void spendtime();
    virtual bool grshowwinsatstart();
    // A press of the left button; a layer may answer a label text (pointer)
    // or a number, so the result is pointer-sized.
    virtual intptr_t grmousedn(int32_t x, int32_t y, int32_t window);
    // The hint text for the point (pointer), or 0.
    virtual intptr_t grmousehint(int32_t x, int32_t y, int32_t window);
    virtual void grmousewheel(int32_t x, int32_t y, int32_t window, int32_t delta);
    virtual void grkeydn(uint8_t key, uint8_t shift, intptr_t a, intptr_t b, int32_t window);
    virtual int32_t cmdgrkeydn(uint8_t key, uint8_t shift, intptr_t a, intptr_t b);
    virtual void grsetwinsize(int32_t width, int32_t height, int32_t window, uint8_t final);
    virtual void grmouseup(int32_t x, int32_t y, int32_t window);
    virtual bool grmouseok4drag(int32_t x, int32_t y, int32_t window);
    virtual void grmousedrag(int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t window);
    virtual void grmousedrop(int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t window);
    // Its trace text in the run trace.
    virtual void printtrace(FILE* file);
    virtual const char* getsavefilefilter();
    virtual bool beforesavesolution();
    virtual bool beforesavesolutionGUIthread();
    virtual bool savesolution(FILE* file);
    // An analysis whose result is a file of its own kind writes it to `path`
    // here: 1 written, 0 failed; -1 (the default) has `savesolution` write
    // the file.
    virtual int32_t savesolutionas(const char* path);
    // Why the result holds nothing worth saving (no gene analysed), or null.
    virtual const char* resultproblem();
    // Why the result cannot be saved under `path` (a name whose suffix is
    // another kind of file than the analysis writes), or null.
    virtual const char* savepathproblem(const char* path);
    virtual void aftersavesolution(const char* path);
    virtual bool savesolutiondirect();
    // Binary record: the fitness record, then three little-endian 4-byte
    // words: change generation, offspring credit (float), stamp hash.
    virtual bool savebinary(FILE* file);
    virtual bool loadbinary(FILE* file);
    // A new or changed instance; false = out of memory.
    virtual bool prepareinstance(instance* inst);
    virtual bool postprepare(instance* inst);
    // Bytes this individual holds once prepared for its instance: its own
    // record and the tables `prepareinstance` made.  A population is sized
    // by its best copy's figure before its members are prepared.
    virtual uint64_t memoryneed() const;
    // Frees what `prepareinstance` made, leaving an individual of no objects
    // that may still be asked anything (memory ran out while preparing).
    virtual void releaseinstance();
    virtual void askstoponbenchmarks();
    virtual bool benchmarkreached(uint32_t i);
    virtual void printbenchmark(FILE* file, uint32_t i);
    // A crossover child credits its parents.
    virtual void creditparents(individual* parent1, individual* parent2);
    virtual intptr_t calluserfunc();
    virtual void callgraphuserfunc();
    virtual int32_t grpopup(int32_t x, int32_t y, int32_t window, void* items);
    virtual intptr_t grpopupoptcall(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual void updateextdata(intptr_t data);
    virtual void progresscallback(uint8_t flag, int32_t generation, uint32_t age);
    // Binds to a thread's data: the random state becomes that thread's
    // `threadrandstate` entry.
    virtual void bindthreaddata(threaddatatype* data);
    // Takes another individual's thread binding.
    virtual void copythreaddata(individual* other);
    // Another individual takes this one's thread data (or a job ends):
    // clears the successor ID; true when the thread data is held by someone.
    virtual bool releasethreaddata();
    // After taking thread data over from another individual.
    virtual void rebindthreaddata();

    // ---- non-virtual operations --------------------------------------------

    // The fitness, evaluated first when changed (claims the thread data,
    // counts the evaluation, writes the "EvID" trace line, clears the
    // changed flags).
    FITTYPE* getfitness();
    // Recomputes the fitness of a changed individual without claiming,
    // counting or clearing the flags.
    void refreshfitness();
    // ORs the bits into the changed flags; stamp stale, change generation =
    // the population's generation, offspring credit 0.
    void markchanged(uint8_t bits);
    // Scratch individual n of its thread, made for the instance when it is
    // first used and re-bound to the thread when it belongs to another
    // thread or is stale; null where the block has no such entry.
    individual* getscratch(uint32_t n);
    // Takes its thread's work data over; false when it already held it.
    bool claimthreaddata();
    // At the end of a job: lets go of its thread's work data, so that the
    // next individual on that thread finds it free.
    void dropthreaddata();
    // Binds to thread t of its population (0 run thread, 1..64 slave).
    void bindtothread(int32_t t);
    // Recomputes the stamp hash when stale (counted by the population).
    void refreshstamp();
    // Stores the result of `stoptest` in `stoptestresult`.
    bool takestoptest();

    // Debug check: how many live individuals carry `id` (1 when unique).
    static uint32_t liveidcount(uint32_t id);

    // ---- fields ----------------------------------------------------------------

    uint32_t objsize = sizeof(individual);
    uint32_t reserved = 0;
    uint32_t changegen = 0;               // generation of the last change
    individual* workingcopy = nullptr;    // snapshot from before its job on thread 0
    uint8_t stoptestresult = 0;
    uint8_t ismember = 0;
    uint8_t busy = 0;
    uint8_t postcrosspending = 0;
    int32_t copycount = 0;
    int32_t servedid = -1;                // as worker / master copy: the member it acts for
    uint32_t* randomstate;                // its thread's `threadrandstate` entry
    int32_t successorid = -1;             // who took its thread data over
    pyxaindilock* lock = nullptr;
    int32_t threadindex = -1;             // 0 run thread, 1..64 slave, -1 unbound
    uint8_t stale = 0;                    // thread binding must be refreshed
    // A scratch individual not yet made for the instance: a load leaves the
    // scratch individuals so and each is made at its first use, on the one
    // thread its block belongs to (most of them are never used).
    uint8_t unmade = 0;
    std::atomic<float> offspringcredit{0.0f};
    std::atomic<int32_t> origin{0};
    std::atomic<int32_t> prevorigin{0};
    FITTYPE* fitness = nullptr;
    uint32_t stamphash = 0;
    population* pop = nullptr;
    instance* inst = nullptr;
    uint8_t changed = 255;                // not 0: must be evaluated
    uint8_t stampstale = 1;
    uint8_t busyinmouse = 0;
    uint8_t initialised = 0;
    uint8_t displaywanted = 0;
    uint8_t spare = 0;
    uint32_t id;
};

// The master individual: prototype of every member and holder of the best
// solution; null before start-up built it.
extern individual* masterindi;
// The fitness object every individual and population slot clones.
extern FITTYPE* fitnessprototype;
// The ID the next individual gets: counts constructions up and
// destructions down.
extern std::atomic<uint32_t> nextindiid;
