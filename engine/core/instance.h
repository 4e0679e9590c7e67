// The problem instance: base of the instance class chain (`instance` ->
// `groupinstance` -> `chipinstance` -> `zm2instance` -> `zm3instance`).
//
// One instance exists per process (`curinstance`), bound to the population.
// Its virtual operations are the hooks through which the population loads,
// prepares, updates, saves and discards the problem, and through which the
// host's parameter editor, tools and help menus reach the problem layer.
// Every operation has its default body here; the layers override what they
// refine.
//
// Thread data: every engine thread (0 the run thread, 1..64 the slaves) has
// one record made by `allocthreaddata`; the layers derive larger records and
// hang their work buffers on them (`allocthreadwork` / `freethreadwork`).
// The population owns the records and writes the thread number into them.
//
// Threads: the operations run on the host's run thread (or its GUI thread
// before a run thread exists); `allocthreadwork` and `freethreadwork` may
// also run on the slave thread that owns the record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class population;

// The thread-data record of the base class.  The holder is the ID of the
// individual whose state the thread's work buffers hold right now (-1 none);
// only individuals bound to the record's thread read or change it.
struct threaddatatype {
    virtual ~threaddatatype() = default;
    int32_t thread = 0;   // owning thread: 0 run thread, 1..64 slave
    int32_t holder = -1;  // ID of the individual holding the work data
};


class instance {
public:
    // Named "UNDEFINED", everything else 0.
    instance();
    // Clears `displayenabled`, and `curinstance` when it is this instance.
    virtual ~instance();
    instance(const instance&) = delete;
    instance& operator=(const instance&) = delete;

    // The virtual operations, in slot order.

    virtual instance* newobject();
    virtual void destroy();
    // Export `MMIreset`: 1 once after start-up, 0 before each new data set,
    // re-run, update or import.  False makes the host end the program.
    virtual bool MMIreset(int32_t flag, population* pop);
    // Whether the duplicate trace table is built.
    virtual bool usetrace();
    // Builds a random problem / reads one from a file (mode 1 from
    // `population::readinstance`); true on success.
    virtual bool randinstance(int32_t flag, population* pop);
    virtual bool readfile(const char* path, int32_t flag, population* pop, int32_t mode);
    virtual intptr_t getdatafromclipboard();
    virtual intptr_t putresultinclipboard(population* pop);
    // With a restore pending: -1 no restorer, 0 failure, else restored.
    virtual int32_t restoresolution(population* pop, const char* name);
    // Before a read or random instance (0) or a re-run (1).
    virtual void beforeload(int32_t rerun);
    virtual intptr_t paramentrytype(intptr_t a, intptr_t b, intptr_t c);
    virtual intptr_t paramentryinput(intptr_t a, intptr_t b, int32_t flag);
    // An error text, or null.
    virtual const char* paramfullcheck(int32_t flag);
    virtual intptr_t runtool(int32_t n);
    virtual void runhelp(int32_t n);
    // After the slave threads started.
    virtual bool bindpopulation(population* pop);
    // Stages 0, 1, 2 of `population::prepare`; false stops it.
    virtual bool preparestep(int32_t stage);
    // Outside-caller preparation; may set `preparefailed`.
    virtual void prepare4ext(population* pop, int32_t flag);
    // Prepares the loaded data (mode 0 new, 2 keep counters); sets
    // `preparefailed` on failure.
    virtual void preparedata(population* pop, int32_t mode);
    virtual void rerun(population* pop);
    // Applies a pending change of the problem; false: nothing to apply.
    virtual bool updateinstance(population* pop);
    // A member number to be taken as the generation's best, or -1.
    virtual int32_t generationhook(population* pop);
    virtual bool readytooptimize(population* pop);
    // After a failed read, random instance or re-run.
    virtual void loadfailed(population* pop);
    // May the results be discarded: 1 yes, 0 no, -1 let the population ask.
    virtual int32_t confirmdiscard(population* pop);
    virtual void freedata();
    virtual void afterupdateinstance();
    virtual bool saveinstance(intptr_t argument, population* pop);
    // After initialisation and at the end of every generation.
    virtual void endgeneration(population* pop);
    virtual intptr_t randinstance4ext();
    virtual intptr_t readinstance4ext(intptr_t handle);
    virtual intptr_t setinstancememio(intptr_t a, intptr_t b);
    virtual void freedata4ext(intptr_t word);
    // Outside data handed over by `Optimize`; false refuses it.
    virtual bool setdata4ext(intptr_t data);
    virtual bool savebinary(FILE* file);
    virtual bool loadbinary(FILE* file);
    // Its text in the run trace after "Instance at gen %lu:\n".
    virtual void printtrace(FILE* file);
    // A new thread-data record into *out; false on failure.
    virtual bool allocthreaddata(threaddatatype** out);
    virtual void freethreaddata(threaddatatype* record);
    // The thread's work buffers; false on failure.
    virtual bool allocthreadwork(threaddatatype* record);
    virtual void freethreadwork(threaddatatype* record);
    // Title of the current run, or null.
    virtual const char* runtitle();

    uint32_t objsize = sizeof(instance);
    // Data of an outside caller (`Optimize`); 0 none.  Its presence silences
    // the end sound and feeds `individual::updateextdata`.
    intptr_t extdata = 0;
    // The path of the instance file read, whole, or "RANDOM", "UNDEFINED".
    std::string name = "UNDEFINED";
    // Bytes of a solution stamp (duplicate trace); 0 = undefined.
    uint32_t stampsize = 0;
    intptr_t memio[2] = {0, 0};
    uint8_t preparefailed = 0;

    // Copies `text` (null: the empty text) into `name`.
    void setname(const char* text);
};

// The process's instance; null before start-up built it.
extern instance* curinstance;
