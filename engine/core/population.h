// The population of the grouping genetic algorithm and its run control.
//
// A population holds N member individuals that work on the one problem
// instance, and drives their life: construction with the thread
// configuration, binding to the instance (which starts the slave threads),
// loading a problem into every individual, preparation, initialisation of
// the members, and the run loop that calls the generation step until a stop
// code holds.  The master individual is the prototype of every member and
// keeps the best solution found so far (the "best copy").
//
// Members array: entries 0..N-1 are the members; entries N..N+S-1 the
// scratch individuals, one block of `scratchcount` (S') entries per engine
// thread (thread t's block starts at N + S' x t; S = S' x (T + 1)).
//
// Slave threads and jobs: the expensive work (initialising, crossing,
// mutating, evaluating) is spread over T slave threads (0..64) through a
// table of job records, one per member.  The run thread fills the table,
// hands one job at a time to each free slave and, when it "works", runs
// jobs itself; `runjobs` returns when every job is done.  Each job works on
// a member through a worker of the job's thread and that thread's data, so
// slaves never share scratch memory.
//
// Ownership: the population owns its members, scratch, auxiliary
// individuals, master copies, fitness slots, tables, threads and the
// thread-data records; the master individual and the instance stay the
// caller's.
//
// Threads: every operation runs on the host's run thread (or the GUI thread
// before a run thread exists).  Slaves touch only the job in their slot, the
// members it names, their own scratch individuals and their own thread
// data; `isunique` is called from jobs on several threads at once.  While a
// batch runs, a member that other jobs may compare with changes only by one
// locked copy of its evaluated worker, and the jobs compare with the
// members and copy their results in in the batch's order (job_order.cpp),
// so that any number of slaves gives the run without slaves; the parents of
// crossovers are only read.  A slave waiting for its next job runs chunks of the large per-gene
// loops that running jobs post (help_board.h): such a chunk reads what its
// job set up and writes only its own genes' results, on the slave's own
// thread-local scratch.  Every thread's work data is free when a batch starts, so no job
// ever calls an individual that works on another thread.  The run thread
// always has thread data of its own; the master individual works on it.
//
// Configuration: T = `threadconfig` / 10 slaves, at most 64 and at most N
// (a larger request is cut, with a console note; a refused count is asked
// for again, and a cancelled or unreadable answer gives 64).  The run
// thread works too when the last digit is not 0, or when there is no slave.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/engine_random.h"
#include "engine/core/fitness.h"
#include "engine/core/locks.h"
#include "engine/core/timerclock.h"
#include "engine/core/zero_pages.h"
#include "platform/thread/thread.h"

class individual;

// Most slaves that take jobs.  A generation's batches hold a few long jobs
// (the crossovers, then a few mutations) and the initialisation's jobs post
// their per-gene loops to the idle slaves, so more job takers would seldom
// run at once; but each holds a thread's work data and scratch members
// (tens of megabytes at 200,000 genes), which would grow the run's memory
// with every slave asked for.
constexpr uint32_t kv_maxjobunits = 8;
class instance;
struct threaddatatype;
class population;

// ---- engine-wide settings the population reads ---------------------------

extern population* curpopulation;
extern uint32_t popsizesetting;    // `setpopulationsize`; 0 = the constructor's size
extern int32_t threadconfig;       // `setthreadconfig`: slaves x 10 (+ 1..9: the run thread works)
extern uint8_t threadconfigset;
extern uint32_t popsavestep;       // periodic population save; 0 none
extern uint32_t tracememory;       // budget of the duplicate trace, MB
extern uint32_t indisperline;      // members per console line in listings
extern uint32_t pollsleep;         // ms
extern float crossoverrate;        // crossovers per generation = trunc(N / 2 x rate)
extern std::atomic<uint8_t> autoinitpop;               // preparation initialises at once
extern std::atomic<uint8_t> progresseverygeneration;   // else progress every 32 generations
extern std::atomic<uint8_t> tracesuppress;             // no "EvID" lines while set
extern uint32_t slavecount;
extern uint32_t slaveprocessors;
extern uint8_t threadsbound;

// ---- job table --------------------------------------------------------------

enum : uint16_t {
    kv_jobinit = 19,
    kv_jobcross = 22,
    kv_jobmutate = 24,
    kv_jobrestart = 25,
    kv_jobevaluate = 26,
    kv_jobreevaluate = 27,
    kv_jobauxbestfit = 28,
    kv_jobshutdown = 30,
};

enum : uint8_t {
    kv_jobidle = 0,
    kv_jobdone = 1,
    kv_jobhanded = 2,
    kv_jobpending = 3,
    kv_jobaborted = 4,
};

// One job.  The run thread writes every field before it hands the job out;
// the slave that runs it writes only `status`.
struct jobtype {
    uint16_t a = 0;     // member (crossover: first child)
    uint16_t b = 0;     // second member (crossover: second child; init: the member again)
    uint16_t c = 0;     // first parent
    uint16_t d = 0;     // second parent
    uint32_t seed = 0;  // random state given to the job's thread before it starts
    uint16_t kind = 0;
    uint32_t unit = 0;  // slave unit that runs it
    std::atomic<uint8_t> status{kv_jobidle};
    // Its place among the jobs of the running batch (population::waitturn).
    uint32_t rank = 0;
    std::atomic<uint8_t> passed{0};   // its turn is over (it ran to its end)
    std::atomic<uint8_t> waiting{0};  // it waits for the jobs before it
};

// A slave worker thread: runs the jobs put into its slot, one at a time.
class pyxathread {
public:
    pyxathread(uint32_t number, population* pop, threaddatatype* data, plat::thread::doneboard* done);
    pyxathread(const pyxathread&) = delete;
    pyxathread& operator=(const pyxathread&) = delete;
    virtual ~pyxathread();

    // The thread body.
    virtual void Execute();
    // Puts the thread's floating-point unit into the engine's state; true.
    virtual bool initialize();

    bool start();

    uint32_t number;                  // 1..T
    population* pop;
    threaddatatype* data;             // its thread data (owned by the population)
    std::atomic<jobtype*> slot{nullptr};  // the hand-over point; null = idle
    plat::thread::event go;
    plat::thread::doneboard* done;    // slot number - 1 of the population's board
    plat::thread::worker thread;
    plat::thread::event ready;        // set after `initialize` ran
    std::atomic<uint8_t> initok{0};
};

// ---- the population -----------------------------------------------------------

class population {
public:
    // master: the prototype (stays the caller's); n: size unless
    // `popsizesetting` is set; sorttable: allocate the sort table; aux:
    // auxiliary clones of the master.  Allocation failures end the process
    // (exit code -1).
    population(individual* master, uint32_t n, bool sorttable, uint32_t aux);
    ~population();
    population(const population&) = delete;
    population& operator=(const population&) = delete;

    // ---- binding, loading, preparation ----
    // Binds the instance and starts the slave threads (failure: exit -2).
    void setinstance(instance* inst);
    // Loads a problem; the preparation's result, 0 on failure.
    int32_t readinstance(const char* path);
    int32_t randinstance();
    int32_t reruninstance();
    // 0 failure, 1 restored, 255 prepared without members, 1 or 2 members
    // initialised (2: the stop condition holds already).
    int32_t prepare(bool keep);
    // 0 nothing to do, 3 initialised, 1 interrupted, 255 failure.
    int32_t initialize();
    // The run loop: a stop code (1 user break, 2 maximum age, 3 generational
    // step, 4 maximum time, 5 stop condition, 255 initialisation failed,
    // 0 nothing run).
    uint8_t optimize(uint32_t maxage, uint32_t step, bool quiet);
    bool restartfrom(void* data, int32_t mode);
    void reevaluate();
    bool confirmdiscard();
    // Whether the population holds a result that differs from the one saved
    // last: it was optimised (a prepared but never run population holds
    // nothing computed), and generations ran since the last save.
    bool unsavedresult() const;
    // Records the current result as saved (a project or solution written).
    void marksaved() { gensaved = generation; }
    void rankmembers();
    void show();
    void initprogress(uint32_t done, uint32_t total);
    void setbest(individual* indi);
    intptr_t randinstance4ext();
    intptr_t readinstance4ext(intptr_t handle);
    intptr_t setinstancememio(intptr_t a, intptr_t b);
    // Applies a pending change of the instance and re-prepares everything
    // (end of an improving run, export `updateinstancenow`); false when
    // nothing was applied or a step failed.  `unavailable` tells the first
    // case from the second.
    bool applyinstanceupdate(bool* unavailable = nullptr);
    // Sizes every individual for the instance again (loading, updates,
    // outside data).  The best copy goes first; its figure times the
    // individuals of the population must fit the memory budget
    // (memory_budget.h), else nothing more is taken, the message names the
    // largest population that fits and the load is abandoned (false).  A stop
    // request between members abandons it too.  Memory that runs out all the
    // same frees what was made and ends the process after the "Out of core"
    // message naming the failed one (exit status 255); `auxname` names the
    // auxiliary table in it.
    bool reprepareall(const char* auxname = "auxindi");
    // Whether the members fit the memory budget when each grows from `held`
    // to `need` bytes; false after the message naming the largest
    // population that fits.
    bool fitsmemory(uint64_t need, uint64_t held);
    // The individuals besides the members: scratch, auxiliary, master copies.
    uint32_t extraindividuals() const;
    // The most members (at most 65,535) whose individuals fit the memory
    // budget at `each` bytes apiece; and "A population of <members> members
    // needs about <size> of memory for this data; <size> are available."
    uint32_t largestfitting(uint64_t each) const;
    std::string memoryneedtext(uint32_t members, uint64_t each) const;

    // ---- generation step ----
    // 1 the best copy improved, 0 not, -1 interrupted or aborted.
    int32_t nextgeneration(bool quiet);
    // Starts the run's stopwatch when the run's own pause holds it, and
    // puts that pause in force; each is a no-op when already so.
    void startgenclock();
    void stopgenclock();
    // Builds the selection order by tournament (n = 0: all members).
    void tournamentorder(uint32_t n);

    // ---- slave threads and jobs ----
    bool startthreads();
    void stopthreads();
    void endthreads();
    // Runs every pending job: 1 all done, 0 interrupted, -1 none pending.
    int32_t runjobs(uint8_t phase);
    // The first job of the table that is pending, or null.
    jobtype* firstpending();
    // Runs one job on the calling thread; true when it ran.
    bool dothejob(jobtype* job);
    // Turns within a batch (job_order.cpp).  A job that compares its result
    // with other members, or copies its result into its members, first waits
    // until every job before it in the batch has run to its end, so that it
    // sees the members as a run without slaves would: the jobs before it
    // done, those after it not yet begun.  The work before that runs
    // concurrently.  `waitturn` is for the calling thread's job (true
    // without one, or once the turn is held); false when an abort cut the
    // wait short, and the job must then leave its members as they are.
    bool waitturn();
    // Whether the calling thread's job may look at the members before its
    // turn (individuals with solution stamps, in a batch with slaves);
    // whether member k is one an earlier job has not yet copied its result
    // into; notes the stamp hash of p's solution for the members `over` a
    // look passed over.
    bool looksahead(individual* p);
    bool notyetin(uint32_t k) const;
    void notelook(individual* p, const std::vector<uint32_t>& over);
    // In its turn: whether no member the job passed over now holds a
    // solution of the hash it had at that look (else the job runs again, after
    // `lookagain` took back its evaluations and notes).
    bool looksheld();
    void lookagain();
    // The job's moves in the trace's recency list wait for its turn: false
    // when the calling thread runs no job of such a batch (then it moves
    // the entry itself).
    bool defertouch(uint8_t* entry);
    void taketouches();
    // Counts an evaluation of the calling thread's job.
    static void noteevaluation();
    // Member m takes the evaluation `value` of a solution equal to it
    // (individual::acceptrevisit).  Within a batch it is taken when the batch
    // ends, in job order, and only by a member that no job from this one on
    // writes: other jobs may read the member meanwhile, and with slaves they
    // would see it before or after by which came first.  Outside a batch it
    // is taken at once.
    void takeevaluation(individual* m, const FITTYPE* value);
    // The evaluations the batch's jobs left for members, taken (run thread,
    // no job running).
    void applytakes();
    void suspendthreads();
    void resumethreads();
    void setthreadpriority(int32_t level);

    // ---- duplicate detection ----
    // (Re)builds the trace table: n = 0 sized from `tracememory`, else n
    // buckets.
    void alloctrace(uint32_t n);
    void freetrace();
    void traceadd(individual* indi);
    // Moves a trace entry (its record) to the front of the recency list.
    void tracetouch(uint8_t* entry);
    // 1 unique; 0 duplicates a member (0..n-1, n = 0: all) or a traced
    // solution and may not replace it; else the individual's own verdict.
    int32_t isunique(individual* indi, uint32_t n);

    // ---- helpers ----
    uint32_t size() const { return nbrindis; }
    individual* member(uint32_t k) const { return indi[k]; }
    // Thread data of thread t (0 run thread, 1..T slaves); null when none.
    threaddatatype* threaddataof(int32_t t) const;
    // Finds an individual of the population by ID (members, scratch, best
    // copy, master copies, auxiliaries); null when none.
    individual* findbyid(int32_t id) const;
    // Makes scratch individual s for the instance when a load left it
    // unmade (`individual::unmade`); on the thread its block belongs to.
    // Memory that runs out then ends the process (exit status 255) with a
    // message naming it.
    void makescratch(individual* s);
    // The host's graph request for the master individual.
    void graphrequest();
    // Empties the job table.
    void clearjobs();
    // Appends a pending job; returns it.
    jobtype* addjob(uint16_t kind, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t seed);
    // Number of jobs in the table that are pending.
    uint32_t countpending() const;
    // Writes a formatted line to the run trace while it is open.
    void trace(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // Writes "<prefix><individual's trace text>" to the run trace.
    void traceindi(const char* prefix, individual* indi, uint32_t id);

    // ---- fields ----
    std::unique_ptr<pyxatracelock> tracelock;
    uint8_t interruptedphase = 0;       // 2, 3, 5, 6 or 7; 0 none

    std::vector<individual*> indi;      // N members, then S scratch entries
    std::vector<individual*> auxindi;
    uint32_t nbrindis = 0;              // N
    uint32_t nbrscratch = 0;            // S
    uint32_t scratchper = 0;            // S' (entries per thread block)
    FITTYPE* firstbest = nullptr;
    FITTYPE* genbest = nullptr;
    FITTYPE* prevgenbest = nullptr;
    FITTYPE* median = nullptr;
    std::vector<uint32_t> sorttable;
    std::vector<uint8_t> replaced;      // bit 0: overwritten by a crossover child this generation
    std::vector<uint8_t> hasjob;
    individual* master;                 // the best copy
    individual* mastercopy1 = nullptr;
    individual* mastercopy2 = nullptr;
    uint8_t newbestrevisit = 0;
    uint32_t age = 0;
    uint32_t stagnation = 0;
    uint8_t bigjumpdone = 0;
    std::atomic<uint32_t> evaluations{0};
    std::atomic<uint32_t> stampcomputations{0};
    uint32_t lastupdategen = 0;
    uint8_t noinstanceupdate = 0;
    uint8_t improvedincall = 0;
    uint8_t stopquestionanswered = 0;
    uint8_t ignoremaxage = 0;
    int32_t closereason = 0;
    intptr_t closevalue = 0;
    uint32_t timeofbest = 0;            // ms of the generation stopwatch
    uint32_t evalsatbest = 0;
    uint32_t genofbest = 0;
    std::vector<FITTYPE*> rankfit;
    std::vector<uint32_t> rankorder;    // best first
    std::vector<uint32_t> selorder;     // position 0: the generation's best
    std::vector<uint32_t> temporder;
    uint32_t progressdone = 0;
    uint32_t progresstotal = 0;
    uint8_t state = 0;                  // 0 none, 1 loaded, 2 prepared, 3 optimised
    int32_t gensaved = -1;
    int32_t gensaved2 = -1;
    uint8_t resultskept = 0;
    uint8_t restorepending = 0;
    std::string instname;               // the path of the instance read, whole
    FILE* tracefile = nullptr;          // the optional run trace (opened by the problem layer)
    instance* inst = nullptr;
    int32_t generation = -1;
    uint32_t genstep = 0;               // generations since the step counter was reset
    uint8_t interrupted = 0;
    uint32_t timelimit = 0;             // ms; 0 none
    uint32_t elapsedtime = 0;           // ms
    uint32_t initelapsed = 0;           // ms of the last initialisation
    // The run's stopwatch ("Time elapsed", the time of the best): it counts
    // from the start of a run's generations to the run's end, the host's
    // calls between two generations included, and stands still between runs
    // and while the user holds the run (`timerclock::pauseall`).
    timerclock* genclock = nullptr;
    // The run's own pause of `genclock` is in force (one level, apart from
    // the user's pauses, which `startgenclock` never undoes).
    bool genclockstopped = false;
    timerclock* initclock = nullptr;
    timerclock* prgclock = nullptr;     // exempt from pause-all
    uint32_t maxage = 100;
    uint32_t workmaxage = 100;
    uint32_t genstepsetting = 1000000;
    const char* popfilename = "pyxapop.pop";
    const char* popbackupname = "pyxapopb.pop";
    // Benchmarks of the run statistics.
    uint32_t nbrbenchmarks = 0;
    uint8_t stoponbenchmarks = 0;
    // Crossover statistics (`individual::crossstats`).
    uint32_t childrenmade = 0;
    uint32_t crossbetter = 0;
    uint32_t crossworse = 0;

    // Job table and dispatcher.
    std::vector<jobtype> jobs;          // one record per member
    uint32_t appendindex = 0;
    uint32_t pendingjobs = 0;
    uint32_t outstandingjobs = 0;
    uint8_t masterworks = 1;
    uint8_t justran = 0;
    std::atomic<uint8_t> batchrunning{0};
    // Called by the dispatcher between its flag tests and a hand-out - the
    // place where a slave's abort or interrupt can slip in unseen.  Null in
    // the engine; tests set it to force that interleaving.
    void (*handoutprobe)(population*) = nullptr;
    // Called by a job the first time it asks for its turn, before it waits.
    // Null in the engine; tests set it to hold a job back.
    void (*turnprobe)(population*, jobtype*) = nullptr;
    // The batch's jobs in the order they take their turns (pending when the
    // batch began, in table order), and the count of those at the front
    // whose turn is over.
    std::vector<jobtype*> turnorder;
    std::atomic<uint32_t> turn{0};
    std::mutex turnlock;                // advancing `turn`
    uint32_t initcursor = 0;            // initialisation jobs accounted, in turn order
    // Per member: the turn of the batch's job that writes it, or kv_notarget.
    static constexpr uint32_t kv_notarget = 0xFFFFFFFFu;
    std::vector<uint32_t> targetrank;
    // Evaluations left for members by the running batch (takeevaluation).
    struct pendingtake {
        uint32_t rank;    // the job's turn
        uint32_t seq;     // its order among that job's takes
        uint32_t member;
        FITTYPE* value;   // a copy, freed when taken
    };
    std::vector<pendingtake> takes;
    std::mutex takelock;
    void droptakes(uint32_t rank);
    // Threads.
    uint32_t threadcount = 0;           // T: slave threads running
    // Slaves 1..jobunits take the members' jobs and hold work data and
    // scratch members; the slaves above take only shares of the loops the
    // jobs post.  At most one per member (a batch has one job per member)
    // and at most kv_maxjobunits (see there).
    uint32_t jobunits = 0;
    std::vector<std::unique_ptr<pyxathread>> threads;
    std::vector<jobtype> shutdownjobs;  // per slave: its shut-down record
    std::vector<jobtype*> curjob;       // per slave: the job handed to it
    std::vector<uint8_t> avail;         // per slave unit: 1 free
    uint32_t freeunits = 0;
    std::unique_ptr<plat::thread::doneboard> doneboard;
    std::atomic<uint32_t> donesignals{0};  // done signals not yet taken from the board
    threaddatatype* runthreaddata = nullptr;

    // Duplicate trace table.
    uint8_t traceinuse = 0;
    uint32_t tracebucketcount = 0;      // B
    uint32_t traceentrysize = 0;        // E
    std::vector<uint16_t> tracebucket;
    zerobytes traceentries;             // B records, each written when it is first taken
    std::vector<uint16_t> tracenext;    // recency list: B nodes + head (index B)
    std::vector<uint16_t> traceprev;
    uint32_t tracefree = 0;

    uint32_t firstid = 0;               // ID of member 0

private:
    void buildmembers(individual* master, uint32_t aux, bool sorttable);
    // The steps shared by the loading operations: forgetting the data held
    // before a load, naming a load that failed "UNDEFINED" (0), and preparing
    // the population for data that was read (the preparation result; 1 after
    // an abort; 0 when it failed).
    void clearforload();
    int32_t failedload();
    int32_t preparenewdata();
    // What `prepareinstance` made in every individual is freed (memory ran
    // out); with `abandonprepare` the data are dropped too and the load is
    // named "UNDEFINED".
    void releaseprepared();
    void abandonprepare();
    int32_t finishinit(bool fromprepare, bool keep);
    void populationsave(bool first);
    void accountfinished(int32_t slot);
    // The batch's turn order from the jobs pending now.
    void beginturns();
    // The job's turn is over: the jobs after it may take theirs.
    void passturn(jobtype* job);
    // The calling thread runs `job` from now (null: none).
    void enterjob(jobtype* job);
    // Best-copy updates of the initialisation jobs run to their end, in
    // turn order.
    void accountinits();
    void initbestupdate(individual* m);
    individual* jobworker(individual* m, uint32_t offset);
    void snapshot(individual* m, individual* copy);
    void evaluatemember(individual* m);
    void copyback(individual* m, individual* w);
    bool fitnessvsmember(individual* indi, individual* m);
    uint8_t stopcode(int32_t stepresult, uint32_t maxage, uint32_t step);
    uint8_t tracetake(individual* indi);
    void traceunlink(uint16_t e);
    void tracefront(uint16_t e);
    uint8_t* traceentry(uint16_t e) { return traceentries.data() + size_t(e) * traceentrysize; }
};

// Whether an abort or a fast abort is pending.
bool abortpending();

// Slave-thread exports: pause every stopwatch, then suspend every slave;
// resume every slave, then every stopwatch; set the priority of every slave
// (0 normal, 1 higher, 2 highest, -1 lower, -2 lowest; others ignored);
// store the thread configuration for the next population.
extern "C" {
void SuspendAllThreads(void);
void ResumeAllThreads(void);
void SetPriorityOfAllThreads(int32_t level);
int32_t setthreadconfig(int32_t value);
}
