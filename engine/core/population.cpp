// Population: construction, binding, loading, preparation, initialisation
// and the best-ever bookkeeping.  The run loop is in population_run.cpp, the
// generation step in generation_step.cpp, threads and jobs in
// slave_threads.cpp, job_dispatcher.cpp, help_board.cpp and
// job_execution.cpp, duplicates in duplicate_trace.cpp.
#include "engine/core/population.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <new>

#include "engine/core/application.h"
#include "engine/core/engine_flags.h"
#include "engine/core/fatal_exit.h"
#include "engine/core/fpu_state.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/individual.h"
#include "engine/core/instance.h"
#include "engine/core/memory_budget.h"
#include "engine/core/messages.h"

// The emphasis byte as a string literal, so that it can be joined to format texts; `showmsg`
// strips it before the host sees the message.
#define EM "\xE6"

population* curpopulation = nullptr;
// 0 leaves the size to the constructor's argument; any other value overrides it.
uint32_t popsizesetting = 0;
int32_t threadconfig = 0;
// While this is 0 the constructor ignores `threadconfig` and uses 1, which means no slaves and a
// working run thread.
uint8_t threadconfigset = 0;
uint32_t popsavestep = 0;
uint32_t tracememory = 0;
// Set back to 3 whenever a population is built; `show` treats 0 as 1.
uint32_t indisperline = 3;
uint32_t pollsleep = 10;
float crossoverrate = 1.0f;
// Decides what `prepare` does at its end: with 0 it leaves the members uninitialised and returns
// 255, otherwise it runs the initialisation jobs itself.
std::atomic<uint8_t> autoinitpop{0};
std::atomic<uint8_t> progresseverygeneration{0};
std::atomic<uint8_t> tracesuppress{0};
uint32_t slavecount = 0;
uint32_t slaveprocessors = 0;
uint8_t threadsbound = 0;

namespace {

int32_t livepopulations = 0;

// Member numbers travel in 16-bit job fields.
constexpr uint32_t maxmembers = 65535;

// The step number tells which allocation of `buildmembers` failed: 1 prototype and fitness
// objects, 2 job tables, 3 the table of individuals, 4 members and scratch, 5 auxiliary
// individuals, 6 the master copies, 7 ranking tables, 8 trace lock and clocks.
[[noreturn]] void lowmemory(uint32_t step) {
    showmsg(-1, "Low memory %u.\n", step);
    fatalexit(kv_exitnomemory);
}

// The answer of the thread-count prompt as a count; false when it is no
// plain decimal number.
bool parsecount(const char* text, uint64_t& value) {
    // Blanks before and after the digits are accepted, so " 12 " gives 12, while "", "-3" and "4x"
    // are refused. `value` is written on success only.
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p < '0' || *p > '9') return false;
    uint64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + uint64_t(*p - '0');
        // Stopping above 1000000000 keeps v far from overflow, however many digits were typed.
        if (v > 1000000000u) return false;
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (*p) return false;
    value = v;
    return true;
}

// Null when there is no prototype or its newobject() gives null; `buildmembers` ends the program
// in both cases.
FITTYPE* clonefitness() {
    FITTYPE* f = fitnessprototype ? fitnessprototype->newobject() : nullptr;
    return f;
}

}  // namespace

bool abortpending() { return abortflag.load() != 0 || fastabortflag.load() != 0; }

// ---- construction ---------------------------------------------------------------

population::population(individual* m, uint32_t n, bool withsorttable, uint32_t aux) : master(m) {
    setenginefpustate();
    if (curapplication && curapplication->showplatformline)
        txtprintf(0, "Win%s %u.%u\n", curapplication->platformisnt ? "NT" : "32", curapplication->platformmajor,
                  curapplication->platformminor);
    if (tracememory == 0) tracememory = 10;
    pollsleep = 10;

    // Thread configuration: slaves x 10, a last digit other than 0 lets the
    // run thread work too.
    int32_t config = threadconfigset ? threadconfig : 1;
    // Examples: 0 and 1 give no slaves and a working run thread, 20 gives two slaves and an idle
    // run thread, 25 gives two slaves and a working one. A negative value becomes the largest
    // count, which forces the prompt below.
    uint64_t t = config < 0 ? UINT64_MAX : uint64_t(config / 10);
    bool works = config < 0 ? false : (config % 10 != 0 || t == 0);
    while (t > kv_maxslaves) {
        showmsg(-1, "%u threads at most, please.", kv_maxslaves);
        char answer[256] = "";
        // A cancelled prompt or an answer that is no number takes the most
        // the engine can run, rather than asking for ever.
        t = kv_maxslaves;
        uint64_t v;
        // A number above the limit is stored as typed, so the loop complains and asks again. After
        // a prompt the run thread works only when the answer was 0.
        if (hostcb.gettext("Number of threads to run:", answer) && parsecount(answer, v)) t = v;
        works = t == 0;
    }

    // An out-of-range size is corrected with a console line rather than refused: 0 becomes 1 and
    // 70000 becomes 65535.
    uint32_t size = popsizesetting ? popsizesetting : n;
    if (size < 1 || size > maxmembers) {
        uint32_t fixed = size < 1 ? 1 : maxmembers;
        txtprintf(0xFF, "Population size %u is out of range; using %u.\n", size, fixed);
        size = fixed;
    }
    nbrindis = size;
    ++livepopulations;
    threadcount = static_cast<uint32_t>(t);
    // There are never more job units than slaves or members: 16 slaves with 10 members give at
    // most 10 units. Without slaves this is 0 and the run thread must work, as the next line
    // ensures.
    jobunits = std::min({threadcount, nbrindis, kv_maxjobunits});
    masterworks = (works || threadcount == 0) ? 1 : 0;

    buildmembers(m, aux, withsorttable);
}

// Makes everything whose size depends on the member count but not on the problem data;
// `reprepareall` adds the data-sized storage later. `nbrindis`, `jobunits` and `masterworks` must
// be set before the call. A failed allocation does not return but ends the program through
// `lowmemory`.
void population::buildmembers(individual* m, uint32_t aux, bool withsorttable) {
    const uint32_t N = nbrindis;
    // The prototype's own fitness object was cloned when it was made; without
    // it nothing can be compared.
    if (!m->fitness || !m->lock) lowmemory(1);
    m->pop = this;
    scratchper = m->scratchcount();
    // One block for each job unit and one for the run thread: 3 scratch individuals with 4 units
    // make 15. They follow the members in `indi`, at index N and up.
    nbrscratch = scratchper * (jobunits + 1);

    firstbest = clonefitness();
    genbest = clonefitness();
    prevgenbest = clonefitness();
    median = clonefitness();
    if (!firstbest || !genbest || !prevgenbest || !median) lowmemory(1);

    try {
        // One entry for each member. `addjob` takes this size as the limit of a job list.
        std::vector<jobtype> table(N);
        jobs.swap(table);
        hasjob.assign(N, 0);
        replaced.assign(N, 0);
    } catch (const std::bad_alloc&) {
        lowmemory(2);
    }
    maxage = 100;
    workmaxage = 100;
    genstepsetting = 1000000;

    try {
        indi.assign(size_t(N) + nbrscratch, nullptr);
    } catch (const std::bad_alloc&) {
        lowmemory(3);
    }
    // Every thread's scratch block is filled, the run thread's included: it
    // always has its own thread data, on which the master individual works.
    for (size_t k = 0; k < indi.size(); ++k) {
        individual* c = m->newobject();
        if (!c || !c->fitness || !c->lock) lowmemory(4);
        c->pop = this;
        if (k < N) c->ismember = 1;
        indi[k] = c;
    }
    // `findbyid` turns an id into an index by subtracting this value, which is quick as long as
    // newobject() gives consecutive ids.
    firstid = indi[0]->id;

    try {
        auxindi.assign(aux, nullptr);
    } catch (const std::bad_alloc&) {
        lowmemory(5);
    }
    for (uint32_t k = 0; k < aux; ++k) {
        individual* c = m->newobject();
        if (!c || !c->fitness || !c->lock) lowmemory(5);
        c->pop = this;
        auxindi[k] = c;
    }
    // Without a working run thread both copies stay null, which is why other methods test them
    // before use.
    if (masterworks) {
        mastercopy1 = m->newobject();
        mastercopy2 = m->newobject();
        if (!mastercopy1 || !mastercopy2 || !mastercopy1->fitness || !mastercopy2->fitness) lowmemory(6);
        mastercopy1->pop = this;
        mastercopy2->pop = this;
    }

    try {
        rankfit.assign(N, nullptr);
        rankorder.resize(N);
        selorder.resize(N);
        temporder.resize(N);
        // Stays empty unless the caller asked for it, so its size must be tested before indexing.
        if (withsorttable) sorttable.assign(N, 0);
    } catch (const std::bad_alloc&) {
        lowmemory(7);
    }
    // The fitness objects are allocated once here; `rankmembers` later only assigns to them. Both
    // orders begin as the identity.
    for (uint32_t k = 0; k < N; ++k) {
        rankfit[k] = clonefitness();
        if (!rankfit[k]) lowmemory(7);
        rankorder[k] = k;
        selorder[k] = k;
    }

    tracelock.reset(new (std::nothrow) pyxatracelock(this));
    genclock = new (std::nothrow) timerclock();
    initclock = new (std::nothrow) timerclock();
    prgclock = new (std::nothrow) timerclock();
    if (!tracelock || !genclock || !initclock || !prgclock) lowmemory(8);
    prgclock->exempt = 1;
    indisperline = 3;
}

// The slaves are stopped before anything they might touch is freed. The master individual belongs
// to the caller: it is detached from this population but not destroyed.
population::~population() {
    displayenabled = 0;
    master->beforepopdestroy();
    --livepopulations;
    // Each population stops its own slaves: they work on its tables.
    endthreads();
    freetrace();
    tracelock.reset();
    for (individual* p : indi)
        if (p) p->destroy();
    for (individual* p : auxindi)
        if (p) p->destroy();
    if (mastercopy1) mastercopy1->destroy();
    if (mastercopy2) mastercopy2->destroy();
    for (FITTYPE* f : {firstbest, genbest, prevgenbest, median})
        if (f) f->destroy();
    for (FITTYPE* f : rankfit)
        if (f) f->destroy();
    delete genclock;
    delete initclock;
    delete prgclock;
    if (master->pop == this) master->pop = nullptr;
    if (curpopulation == this) curpopulation = nullptr;
}

// ---- binding ------------------------------------------------------------------------

void population::setinstance(instance* newinst) {
    // The instance is entered in the application, the master and all other individuals before the
    // threads start, and is told about the population last. `newinst` must not be null. Slaves
    // that cannot be started end the program.
    inst = newinst;
    if (curapplication) {
        curapplication->pop = this;
        curapplication->inst = newinst;
        curapplication->master = master;
    }
    master->inst = newinst;
    for (individual* p : indi)
        if (p) p->inst = newinst;
    for (individual* p : auxindi)
        if (p) p->inst = newinst;
    if (mastercopy1) mastercopy1->inst = newinst;
    if (mastercopy2) mastercopy2->inst = newinst;
    if (!startthreads()) {
        txtprintf(0xFF, "ParPrologue failed.\n");
        fatalexit(kv_exitnothreads);
    }
    threadsbound = 1;
    inst->bindpopulation(this);
}

// ---- loading -------------------------------------------------------------------------

bool population::reprepareall(const char* auxname) {
    // Memory that runs out once the estimate let the population be built:
    // what was made is freed, so that the message can still be shown, and
    // the process ends (exit status 255).
    const auto outofcore = [this](const std::string& what) {
        releaseprepared();
        showmsg(-1, EM "Out of core" EM " in %s. ", what.c_str());
        fatalexit(kv_exitnomemory);
    };
    // The members hold this much each now; the best copy, prepared first,
    // tells what each will hold.
    const uint64_t held = indi.empty() || !indi[0] ? 0 : indi[0]->memoryneed();
    // `outofcore` does not return, since it ends in `fatalexit`, so the code below can rely on a
    // prepared master.
    if (!master->prepareinstance(inst)) outofcore("bestcopy");
    if (!fitsmemory(master->memoryneed(), held)) {
        abandonprepare();
        return false;
    }
    for (size_t k = 0; k < indi.size(); ++k) {
        // A stop asked while the members are sized ends the load here.
        if (abortpending()) {
            // Members sized so far are released again and the instance is marked undefined, so
            // that a stopped load leaves no half-prepared population.
            abandonprepare();
            return false;
        }
        if (!indi[k]) continue;
        // Scratch individuals are made when first used; what one held for
        // earlier data goes now.
        if (k >= nbrindis) {
            indi[k]->releaseinstance();
            // Tells `makescratch` to prepare this individual at its first use.
            indi[k]->unmade = 1;
            continue;
        }
        if (!indi[k]->prepareinstance(inst)) outofcore("indi[" + std::to_string(k) + "]");
    }
    for (size_t k = 0; k < auxindi.size(); ++k)
        if (!auxindi[k]->prepareinstance(inst)) outofcore(std::string(auxname) + "[" + std::to_string(k) + "]");
    if (mastercopy1 && !mastercopy1->prepareinstance(inst)) outofcore("mastercopy1");
    if (mastercopy2 && !mastercopy2->prepareinstance(inst)) outofcore("mastercopy2");
    return true;
}

// Does nothing for an individual that is already prepared, so it can be called before each use. It
// clears `unmade` only after the preparation succeeded.
void population::makescratch(individual* s) {
    if (!s->unmade) return;
    if (s->prepareinstance(inst)) {
        s->unmade = 0;
        return;
    }
    // The estimate let the population be built, so this is rare; the other
    // individuals are in use on other threads and stay as they are.
    s->releaseinstance();
    showmsg(-1, EM "Out of core" EM " in indi[%u]. ", s->id - firstid);
    fatalexit(kv_exitnomemory);
}

// Counts the individuals besides the members that may come to hold data: scratch, auxiliary and
// master copies. The prototype is left out.
uint32_t population::extraindividuals() const {
    return uint32_t(indi.size() - nbrindis + auxindi.size()) + (mastercopy1 ? 1u : 0u) + (mastercopy2 ? 1u : 0u);
}

// The largest member count the budget allows at `each` bytes apiece, after the extra individuals
// have had their share. A budget of 1000 MB at 10 MB each holds 100 individuals; with 4 extra ones
// 96 members remain. With `each` at 0 the limit is `maxmembers`, which also avoids the division.
uint32_t population::largestfitting(uint64_t each) const {
    const uint64_t extra = extraindividuals();
    if (each == 0) return maxmembers;
    const uint64_t fitting = memorybudget() / each;
    return fitting <= extra ? 0u : uint32_t(std::min<uint64_t>(fitting - extra, maxmembers));
}

std::string population::memoryneedtext(uint32_t members, uint64_t each) const {
    const uint64_t count = uint64_t(members) + extraindividuals();
    // The division tests for overflow before multiplying; a total beyond 64 bits is shown as
    // UINT64_MAX bytes.
    const std::string total = memorytext(each > UINT64_MAX / count ? UINT64_MAX : each * count);
    char text[200];
    std::snprintf(text, sizeof text, "A population of %u members needs about %s of memory for this data; %s are available.",
                  members, total.c_str(), memorytext(memorybudget()).c_str());
    return text;
}

bool population::fitsmemory(uint64_t need, uint64_t held) {
    if (need <= held) return true;
    // Only the growth counts, because what the individuals already hold has normally left the
    // available memory. Going from 2 MB to 5 MB each asks for 3 MB, so a budget of 600 MB fits 200
    // individuals, extra ones included.
    const uint64_t each = need - held;
    const uint32_t largest = largestfitting(each);
    if (largest >= nbrindis) return true;
    const std::string says = memoryneedtext(nbrindis, each);
    if (largest == 0) {
        showmsg(-1, "%s\n\nNot even one member fits.", says.c_str());
    } else {
        showmsg(-1,
                "%s\n\nThe largest population that fits has %u member%s:\nplease call Zelmarinth with the "
                "parameter -p%u.",
                says.c_str(), largest, largest == 1 ? "" : "s", largest);
    }
    return false;
}

// Gives back the storage sized for the data but keeps the individuals themselves, so another load
// can prepare them again.
void population::releaseprepared() {
    for (individual* p : indi)
        if (p) p->releaseinstance();
    for (individual* p : auxindi)
        if (p) p->releaseinstance();
    for (individual* p : {master, mastercopy1, mastercopy2})
        if (p) p->releaseinstance();
}

// Ends a load whose individuals could not be prepared. Testing `state` first keeps freedata() from
// being called when no data is loaded, and the state of 0 records that nothing is there any more.
void population::abandonprepare() {
    releaseprepared();
    if (state > 0) {
        inst->freedata();
        state = 0;
    }
    failedload();
}

void population::clearforload() {
    // A fast abort left over from earlier would make `abortpending` true and stop the new load in
    // `reprepareall`. The other flag, `abortflag`, is not touched here.
    fastabortflag = 0;
    inst->beforeload(0);
    // -1 means that no generation has been saved, which `unsavedresult` relies on.
    gensaved = -1;
    gensaved2 = -1;
    if (state > 0) {
        inst->freedata();
        state = 0;
    }
    restorepending = 0;
}

// Always returns 0, so that a caller can return its result directly as its own failure.
int32_t population::failedload() {
    inst->setname("UNDEFINED");
    instname = "UNDEFINED";
    return 0;
}

// Turns the outcome of `prepare` into that of a load. Any nonzero result, including 255 for
// members left uninitialised, is passed on and raises `state` to 2. A stop by the user gives 1 and
// leaves `state` as it was; a real failure gives 0.
int32_t population::preparenewdata() {
    const uint32_t said = messagesshown();
    int32_t r = prepare(false);
    if (r) {
        state = 2;
        return r;
    }
    if (abortpending()) return 1;
    // One fault, one message: a preparation that said why is not followed
    // by the general one.
    if (messagesshown() == said) inst->loadfailed(this);
    return 0;
}

int32_t population::readinstance(const char* path) {
    instname = path ? path : "";
    clearforload();
    if (!inst->readfile(path, 0, this, 1)) return failedload();
    // Set before the individuals are prepared, because `abandonprepare` frees the new data only
    // when `state` is above 0.
    state = 1;
    inst->setname(instname.c_str());
    if (!reprepareall()) return 0;
    return preparenewdata();
}

int32_t population::randinstance() {
    clearforload();
    // Cleared first, so that a name still empty after the generation shows that none was given and
    // "RANDOM" is used.
    inst->name.clear();
    if (!inst->randinstance(0, this)) return failedload();
    if (inst->name.empty()) inst->setname("RANDOM");
    instname = inst->name;
    state = 1;
    if (!reprepareall()) return 0;
    return preparenewdata();
}

int32_t population::reruninstance() {
    if (state == 0) {
        showmsg(-1, EM "No problem" EM " defined. ");
        return 0;
    }
    // Unlike the two loads above, a rerun does not call `reprepareall`: the data stays loaded and
    // the individuals keep the storage they have.
    inst->beforeload(1);
    gensaved = -1;
    gensaved2 = -1;
    inst->rerun(this);
    return preparenewdata();
}

intptr_t population::randinstance4ext() { return inst->randinstance4ext(); }

intptr_t population::readinstance4ext(intptr_t handle) {
    restorepending = 0;
    return inst->readinstance4ext(handle);
}

intptr_t population::setinstancememio(intptr_t a, intptr_t b) {
    intptr_t r = inst->setinstancememio(a, b);
    // The two values are kept only when the instance accepted them with a nonzero result.
    if (r) {
        inst->memio[0] = a;
        inst->memio[1] = b;
    }
    return r;
}

// ---- preparation ------------------------------------------------------------------------

int32_t population::prepare(bool keep) {
    // Result: 0 failure or stop, 1 initialised or restored, 2 initialised with the stop test
    // already met, 255 ready but with uninitialised members. With `keep` the counters, the
    // generation clock and the selection order of a run in progress survive.
    const uint32_t N = nbrindis;
    if (!keep) {
        for (uint32_t k = 0; k < N; ++k) selorder[k] = k;
        gensaved = -1;
        gensaved2 = -1;
        ignoremaxage = 0;
        stopquestionanswered = 0;
        age = 0;
        workmaxage = maxage;
        interruptedphase = 0;
    }
    if (!inst->preparestep(0)) return 0;
    master->stoptestresult = 0;
    for (individual* p : indi)
        if (p) p->stoptestresult = 0;
    for (individual* p : auxindi) p->stoptestresult = 0;
    if (mastercopy1) mastercopy1->stoptestresult = 0;
    if (mastercopy2) mastercopy2->stoptestresult = 0;

    // The run thread always has thread data and work buffers of its own:
    // the master individual works on them, never on a slave's.
    if (runthreaddata) {
        // Work buffers are freed before the thread data that holds them, and the pointer is
        // cleared at once, so a failure below leaves no dangling pointer.
        inst->freethreadwork(runthreaddata);
        inst->freethreaddata(runthreaddata);
        runthreaddata = nullptr;
    }
    threaddatatype* data = nullptr;
    if (!inst->allocthreaddata(&data) || !data) {
        showmsg(-1, "Can't create threaddata.");
        return 0;
    }
    data->thread = 0;
    data->holder = -1;
    if (!inst->allocthreadwork(data)) {
        inst->freethreaddata(data);
        showmsg(-1, "Can't create threaddata.");
        return 0;
    }
    runthreaddata = data;
    // The thread buffers have just been replaced, so all individuals are marked stale before the
    // master and its copies are bound to thread 0 again.
    for (individual* p : indi)
        if (p) p->stale = 1;
    for (individual* p : auxindi) p->stale = 1;
    master->bindtothread(0);
    if (mastercopy1) mastercopy1->bindtothread(0);
    if (mastercopy2) mastercopy2->bindtothread(0);
    if (threadcount > 0) {
        txtprintf(0, "Waiting for thread (re)allocations...");
        bool allok = true;
        // Covers the slaves that serve job units, which may be fewer than `threadcount`. The loop
        // continues after a failure, so that each slave without buffers is reported before the
        // preparation gives up.
        for (uint32_t t = 0; t < jobunits; ++t) {
            threaddatatype* sd = threads[t]->data;
            inst->freethreadwork(sd);
            sd->holder = -1;
            if (!inst->allocthreadwork(sd)) {
                txtprintf(0xFF, "Thread %u of %u failed to allocate thread data.\n", t, threadcount);
                allok = false;
            }
        }
        txtprintf(0, "done.\n");
        // A slave without work buffers would crash in its first job.
        if (!allok) return 0;
    }

    // preparedata() has no result that is looked at here; it reports a failure through this field,
    // which therefore has to be cleared first.
    inst->preparefailed = 0;
    inst->preparedata(this, keep ? 2 : 0);
    if (inst->preparefailed) return 0;

    // A failed postprepare is reported but does not stop the preparation, unlike in `restartfrom`,
    // where it ends the restart.
    if (!master->postprepare(inst)) txtprintf(0xFF, "Postprepare failed in bestcopy.\n");
    for (uint32_t k = 0; k < N; ++k)
        if (!indi[k]->postprepare(inst)) txtprintf(0xFF, "Postprepare failed in indi[%u].\n", k);
    for (size_t k = 0; k < auxindi.size(); ++k)
        if (!auxindi[k]->postprepare(inst))
            txtprintf(0xFF, "Postprepare failed in auxindi[%u].\n", static_cast<uint32_t>(k));
    if (mastercopy1 && !mastercopy1->postprepare(inst)) txtprintf(0xFF, "Postprepare failed in mastercopy1.\n");
    if (mastercopy2 && !mastercopy2->postprepare(inst))
        txtprintf(0x1000000, "Postprepare failed in mastercopy2.\n");

    if (abortpending()) return 0;
    if (!inst->preparestep(1)) return 0;
    master->reset();
    for (uint32_t k = 0; k < N; ++k) indi[k]->bindtothread(0);

    alloctrace(0);
    // The stopwatch counts the initialisation jobs only: it stands still
    // while the user answers a dialog before them or between two runs.
    initclock->reset(true);
    if (!inst->preparestep(2)) return 0;

    if (!keep) {
        generation = -1;
        genclock->reset(true);
        // Must agree with the state of the clock, since `startgenclock` resumes it only when this
        // is true.
        genclockstopped = true;
        evaluations = 0;
        elapsedtime = 0;
    }
    trace("Rnd %lu\n", static_cast<unsigned long>(randstate));
    // Stays set until the initialisation jobs are about to be handed out, here or in `initialize`.
    tracesuppress = 1;

    if (!indi[0]->beforeinit()) return 0;

    if (restorepending) {
        master->reset();
        master->initialised = 0;
        for (uint32_t k = 0; k < N; ++k) {
            indi[k]->reset();
            indi[k]->initialised = 0;
        }
        // 0 ends the preparation as failed and -1 falls through to the ordinary initialisation.
        // Any other result means that the members came from the saved solution.
        int32_t r = inst->restoresolution(this, instname.c_str());
        if (r == 0) return 0;
        if (r != -1) {
            for (uint32_t k = 0; k < N; ++k) indi[k]->getfitness();
            // Below 2 the best copy is chosen anew from the restored members; from 2 on the master
            // is left as the restore made it.
            if (restorepending < 2) {
                uint32_t best = 0;
                for (uint32_t k = 1; k < N; ++k)
                    if (indi[k]->fitness->isbetter(indi[best]->fitness)) best = k;
                indi[best]->takestoptest();
                setbest(indi[best]);
            }
            initprogress(0, N);
            initprogress(N, N);
            if (master->displaywanted) graphrequest();
            return 1;
        }
    }

    if (!autoinitpop) {
        master->reset();
        master->initialised = 0;
        for (uint32_t k = 0; k < N; ++k) {
            indi[k]->reset();
            indi[k]->initialised = 0;
        }
        initprogress(0, N);
        if (master->displaywanted) graphrequest();
        // The members stay uninitialised until `initialize` is called.
        return 255;
    }

    txtprintf(0x1000000, "Initializing the population...\n");
    initprogress(0, N);
    indi[0]->reset();
    indi[0]->setorigin(kv_originreset);
    tracesuppress = 0;
    clearjobs();
    // Job k builds member k. The seeds are drawn here, on the calling thread and in member order,
    // before any job runs.
    for (uint32_t k = 0; k < N; ++k) addjob(kv_jobinit, k, k, 0, 0, randomraw());
    initclock->resume();
    // 1 means that all jobs ran. The clock is paused on any other result, so that the time until a
    // later resumption is not counted.
    if (runjobs(0) != 1) {
        initclock->pause();
        return 0;
    }
    return finishinit(true, keep) ? 2 : 1;
}

// ---- initialisation ------------------------------------------------------------------------

int32_t population::initialize() {
    // Starts or continues the initialisation at the first uninitialised member. Returns 0 when
    // there is nothing to do or a stop is pending, 3 when the population is complete, 1 when
    // `runjobs` gave 0, and 255 for its other results or a member that could not be recovered.
    const uint32_t N = nbrindis;
    uint32_t i = 0;
    while (i < N && indi[i]->initialised) ++i;
    if (i == N) return 0;
    txtprintf(0x1000000, "Initializing the population...\n");
    age = 0;
    initprogress(i, N);
    if (abortpending()) return 0;
    tracesuppress = 0;

    for (uint32_t k = 0; k < i; ++k) jobs[k].status = kv_jobidle;
    bool reuse = true;
    // An interrupted job table is continued when it still fits, which keeps the seeds already
    // drawn. Job k must build member k and be aborted, pending, or idle with its member done. A
    // table rebuilt from member 5 has that member in jobs[0], so jobs[5] names member 10 and the
    // whole table is made again.
    for (uint32_t k = i; k < N && reuse; ++k) {
        jobtype& j = jobs[k];
        uint8_t s = j.status.load();
        if (j.kind != kv_jobinit || j.a != k) {
            reuse = false;
        } else if (s == kv_jobaborted) {
            j.status = kv_jobpending;
        } else if (!(s == kv_jobpending || (s == kv_jobidle && indi[k]->initialised))) {
            reuse = false;
        }
    }
    if (!reuse) {
        // The list is filled from slot 0, so here slot and member number differ unless i is 0.
        clearjobs();
        for (uint32_t k = i; k < N; ++k) addjob(kv_jobinit, k, k, 0, 0, randomraw());
    }

    initclock->resume();
    const int32_t rc = runjobs(0);
    if (rc != 1) {
        initclock->pause();
        return rc == 0 ? 1 : 255;
    }

    for (uint32_t k = 0; k < N; ++k) {
        if (!indi[k]->initialised) {
            // The jobs have ended, yet this member has no solution; it gets a last chance to
            // produce one before the initialisation counts as unfinished.
            if (!indi[k]->recoverinit()) {
                initclock->pause();
                return 255;
            }
            indi[k]->initialised = 1;
        }
    }
    finishinit(false, false);
    return 3;
}

// Completes an initialisation: the best member becomes the best copy, the
// counters start, the first report.  Returns the stop flag.
int32_t population::finishinit(bool fromprepare, bool keep) {
    const uint32_t N = nbrindis;
    inst->generationhook(this);

    // Member 0 serves as the first best, so the master holds a valid solution before
    // `afterpopinit` runs on the path from `prepare`. On the path from `initialize` that hook
    // waits until the true best is known.
    individual* m0 = indi[0];
    m0->getfitness();
    m0->takestoptest();
    setbest(m0);
    if (fromprepare) master->afterpopinit();
    FITTYPE* bestsofar = m0->fitness;
    bool stopflag = m0->stoptestresult != 0;
    uint32_t best = 0;
    for (uint32_t k = 1; k < N; ++k) {
        individual* mk = indi[k];
        mk->getfitness();
        if (mk->fitness->isbetter(bestsofar)) {
            // The stop test runs before the member can reach `setbest`, which copies its result
            // along with the solution.
            mk->takestoptest();
            best = k;
            bestsofar = mk->fitness;
        }
        if (!stopflag && mk->takestoptest()) stopflag = true;
    }
    if (best != 0) {
        setbest(indi[best]);
        // Swapping the best member to the front of the selection order keeps that order a
        // permutation, so no member is lost or doubled.
        auto it = std::find(selorder.begin(), selorder.end(), best);
        if (it != selorder.end()) std::swap(selorder[0], *it);
    }

    if (!fromprepare) master->afterpopinit();
    // Skipped when an updated instance is prepared in the middle of a run, so the generation
    // number and the times of the best solution go on.
    if (!fromprepare || !keep) {
        generation = 0;
        genstep = 0;
        age = 1;
        stagnation = 1;
        bigjumpdone = 0;
        timeofbest = 0;
        evalsatbest = 0;
        genofbest = 0;
    }
    inst->endgeneration(this);

    txtprintf(0x1000000, "Population initialized in %s.\n", initclock->hmstenths());
    initelapsed = static_cast<uint32_t>(initclock->lastelapsed(true));
    initclock->pause();

    if (popsavestep && !abortpending()) {
        populationsave(true);
        txtprintf(0, "done.\n");
    }

    master->showinitialbest();
    rankmembers();
    // Index (N - 1) / 2 picks the lower middle rank: with 10 members it is index 4, the fifth
    // best; with 9 it is also 4, the exact middle.
    median->assign(indi[rankorder[(N - 1) / 2]]->fitness);
    prevgenbest->assign(master->fitness);
    master->showstatus(0);

    if (inst->extdata) {
        master->updateextdata(inst->extdata);
        master->progresscallback(0, generation, age);
        graphrequest();
    } else if (master->displaywanted) {
        graphrequest();
    }
    if (stopflag) master->printtermination(5, false);
    return stopflag ? 1 : 0;
}

// ---- best-ever bookkeeping ----------------------------------------------------------------

void population::setbest(individual* m) {
    // Callers run `takestoptest` on m first; otherwise the master would take over an outdated stop
    // result.
    master->copyasbest(m);
    master->stoptestresult = m->stoptestresult;
}

void population::rankmembers() {
    const uint32_t N = nbrindis;
    for (uint32_t k = 0; k < N; ++k) {
        // The comparison below works on these copies, which belong to the population, and not on
        // the members' own fitness objects.
        rankfit[k]->assign(indi[k]->getfitness());
        rankorder[k] = k;
    }
    // Best first. Members of equal fitness are ordered by number, which gives std::sort a strict
    // order and makes the ranking repeatable.
    std::sort(rankorder.begin(), rankorder.end(), [this](uint32_t a, uint32_t b) {
        if (rankfit[a]->isworse(rankfit[b])) return false;
        if (rankfit[a]->isbetter(rankfit[b])) return true;
        return a < b;
    });
}

// Restarts from a solution given as parameter data, after asking whether an existing result may be
// lost. A false result after `setparam` can leave individuals partly prepared, as nothing is
// rolled back.
bool population::restartfrom(void* data, int32_t mode) {
    closereason = 14;
    closevalue = 0;
    if (master->initialised && !confirmdiscard()) return false;
    if (!master->setparam(data, mode)) return false;
    generation = -1;
    if (!master->prepareinstance(inst)) return false;
    if (mastercopy1 && !mastercopy1->prepareinstance(inst)) return false;
    if (mastercopy2 && !mastercopy2->prepareinstance(inst)) return false;
    for (individual* p : indi) {
        if (p && !p->prepareinstance(inst)) return false;
        // The loop also covers the scratch individuals, so they are prepared at once and
        // `makescratch` has nothing left to do for them.
        if (p) p->unmade = 0;
    }
    for (uint32_t k = 0; k < nbrindis; ++k) {
        indi[k]->reset();
        indi[k]->initialised = 0;
        indi[k]->markchanged(255);
    }
    // Only member 0 receives the given solution and becomes the best copy below; the other members
    // stay reset and uninitialised.
    if (!indi[0]->applyparam(data, mode)) return false;
    if (!master->postprepare(inst)) return false;
    for (individual* p : indi)
        if (p && !p->postprepare(inst)) return false;
    if (mastercopy1 && !mastercopy1->postprepare(inst)) {
        txtprintf(0xFF, "Postprepare failed in mastercopy1.\n");
        return false;
    }
    if (mastercopy2 && !mastercopy2->postprepare(inst)) {
        txtprintf(0x1000000, "Postprepare failed in mastercopy2.\n");
        return false;
    }
    indi[0]->takestoptest();
    setbest(indi[0]);
    graphrequest();
    return true;
}

void population::reevaluate() {
    const uint32_t N = nbrindis;
    timerclock clock;
    int32_t same = -1;
    // Looks for the best-ever solution among the members. When it is there, its new value can be
    // copied back to the master after the jobs.
    for (uint32_t k = 0; k < N && same < 0; ++k)
        if (indi[k]->issame(master)) same = static_cast<int32_t>(k);
    if (same >= 0) {
        txtprintf(0, "Best ever is present in current population.\n");
    } else if (askyesno(-1, "Assign best ever into current worst (otherwise lost)?")) {
        uint32_t worst = 0;
        for (uint32_t k = 1; k < N; ++k)
            if (indi[k]->getfitness()->isworse(indi[worst]->getfitness())) worst = k;
        // Done before the jobs are listed, so that the copied solution is evaluated again with the
        // rest.
        indi[worst]->copyfrom(master);
    }
    clearjobs();
    for (uint32_t k = 0; k < N; ++k) {
        // Marks all of the member as changed before its job; the marks are cleared together once
        // the jobs are through.
        indi[k]->markchanged(255);
        addjob(kv_jobreevaluate, k, k, 0, 0, 0);
    }
    runjobs(0);
    for (uint32_t k = 0; k < N; ++k) indi[k]->changed = 0;
    // The master still carries the value from before the reevaluation, so it is refreshed from its
    // twin before the search for a better member.
    if (same >= 0) {
        indi[same]->takestoptest();
        setbest(indi[same]);
    }
    uint32_t best = 0;
    for (uint32_t k = 1; k < N; ++k)
        if (indi[k]->fitness->isbetter(indi[best]->fitness)) best = k;
    if (indi[best]->fitness->isbetter(master->fitness)) {
        indi[best]->takestoptest();
        setbest(indi[best]);
        txtprintf(0x7F007F, "Best ever has changed:\n");
        master->printvalue(1);
        txtprintf(0, "\n");
    }
    txtprintf(0, "Population reevaluated in %s.\n", clock.hmstenths());
}

// True means that the result may be dropped. A pending stop answers without a question; then the
// instance may decide, where a negative value leaves the decision to the general question, asked
// when something is unsaved.
bool population::confirmdiscard() {
    if (abortpending()) return true;
    int32_t answer = inst ? inst->confirmdiscard(this) : -1;
    if (answer >= 0) return answer != 0;
    if (unsavedresult()) return askyesno(-1, "Results not saved. Lose them?");
    return true;
}

bool population::unsavedresult() const {
    // A result saved at generation 40 counts as unsaved again once the run has reached 41.
    return state > 2 && (gensaved == -1 || gensaved < generation) && !resultskept;
}

void population::show() {
    const uint32_t N = nbrindis;
    rankmembers();
    if (master->displaywanted && askyesno(-1, "In graphic mode?")) {
        hostcb.popdisplay(static_cast<int32_t>(N));
        return;
    }
    if (!indi[rankorder[0]]->issame(master)) {
        txtprintf(0x17F7F00, "All-time best:\n");
        master->printsummary(-1);
        txtprintf(0, "\n");
    }
    txtprintf(0, "Current population in decreasing quality:\n");
    uint32_t perline = indisperline ? indisperline : 1;
    for (uint32_t r = 0; r < N; ++r) {
        indi[rankorder[r]]->printsummary(static_cast<int32_t>(r));
        // With 7 members and 3 in a line, breaks come after the third, the sixth and the last.
        bool lineend = (r + 1) % perline == 0 || r + 1 == N;
        txtprintf(0, "%s", lineend ? "\n" : "   ");
    }
}

void population::initprogress(uint32_t done, uint32_t total) {
    progressdone = done;
    progresstotal = total;
    // The host takes the total first, whereas this method takes the count done first. The leading
    // "\r" of the console text replaces the previous progress line.
    hostcb.popinit(static_cast<int32_t>(total), static_cast<int32_t>(done));
    txtprintf(0, "\r%3u of %u done. ", done, total);
}

bool population::applyinstanceupdate(bool* unavailable) {
    const bool updated = inst->updateinstance(this);
    // Lets the caller tell two kinds of false apart: true here means that there was no update,
    // while false together with a false result means that the update came but the population could
    // not be prepared for it.
    if (unavailable) *unavailable = !updated;
    if (!updated) return false;
    inst->afterupdateinstance();
    trace("Instance at gen %lu:\n", static_cast<unsigned long>(generation));
    if (tracefile) inst->printtrace(tracefile);
    state = 1;
    inst->setname(instname.c_str());
    if (!reprepareall()) return false;
    // Keeping the run's state carries generation, evaluations and clock over to the changed data;
    // the age and stagnation counts start again at 1 below.
    if (!prepare(true)) return false;
    lastupdategen = static_cast<uint32_t>(generation);
    age = 1;
    stagnation = 1;
    improvedincall = 0;
    txtprintf(0x1000000, "\r%7lu --> %5u %7luev ", static_cast<unsigned long>(generation), 1u,
              static_cast<unsigned long>(evaluations.load()));
    master->printvalue(1);
    txtprintf(0x1000000, "\n");
    return true;
}

// ---- helpers -------------------------------------------------------------------------------

threaddatatype* population::threaddataof(int32_t t) const {
    // Thread numbers start at 0 for the run thread, so slave t sits at index t - 1: number 3 is
    // threads[2]. Numbers outside the range give null.
    if (t == 0) return runthreaddata;
    if (t < 0 || static_cast<uint32_t>(t) > threads.size()) return nullptr;
    return threads[size_t(t) - 1]->data;
}

individual* population::findbyid(int32_t id) const {
    if (id < 0) return nullptr;
    uint32_t uid = static_cast<uint32_t>(id);
    // Tries the index computed from the id first and checks the id found there, so a gap in the
    // numbering merely leads to the full search below.
    if (uid >= firstid && uid - firstid < indi.size()) {
        individual* p = indi[uid - firstid];
        if (p && p->id == uid) return p;
    }
    for (individual* p : indi)
        if (p && p->id == uid) return p;
    if (master->id == uid) return master;
    if (mastercopy1 && mastercopy1->id == uid) return mastercopy1;
    if (mastercopy2 && mastercopy2->id == uid) return mastercopy2;
    for (individual* p : auxindi)
        if (p->id == uid) return p;
    return nullptr;
}

void population::startgenclock() {
    // The flag makes repeated calls harmless: the clock is resumed once for each stop, and
    // `stopgenclock` mirrors this.
    if (!genclockstopped) return;
    genclockstopped = false;
    genclock->resume();
}

void population::stopgenclock() {
    if (genclockstopped) return;
    genclockstopped = true;
    genclock->pause();
}

void population::graphrequest() { hostcb.graphrequest(reinterpret_cast<intptr_t>(master), 0, 0); }

// Makes all entries idle and sets the append position to the start. It must come before a new
// series of `addjob` calls, which would otherwise continue behind the old list.
void population::clearjobs() {
    for (jobtype& j : jobs) {
        j.status = kv_jobidle;
        j.kind = 0;
    }
    appendindex = 0;
}

jobtype* population::addjob(uint16_t kind, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t seed) {
    // Null tells the caller that the job was not entered.
    if (appendindex >= jobs.size()) return nullptr;  // one job per member at most
    jobtype& j = jobs[appendindex++];
    // The arguments are cut to 16 bits; the limit of 65535 members makes every member number fit.
    j.a = static_cast<uint16_t>(a);
    j.b = static_cast<uint16_t>(b);
    j.c = static_cast<uint16_t>(c);
    j.d = static_cast<uint16_t>(d);
    j.seed = seed;
    j.kind = kind;
    j.unit = 0;
    // Written last, so that a job seen as pending already has its other fields filled in.
    j.status = kv_jobpending;
    return &j;
}

uint32_t population::countpending() const {
    // Each status is read on its own, so while jobs are running the count is a snapshot that may
    // be out of date on return.
    uint32_t n = 0;
    for (const jobtype& j : jobs)
        if (j.status.load() == kv_jobpending) ++n;
    return n;
}

void population::trace(const char* fmt, ...) {
    if (!tracefile) return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(tracefile, fmt, ap);
    va_end(ap);
}

void population::traceindi(const char* prefix, individual* p, uint32_t id) {
    if (!tracefile) return;
    // Holds the stream for both writes, so that output of other threads cannot come between the
    // prefix and the individual. The lock may be taken again by the same thread, as the stdio
    // calls inside do.
    flockfile(tracefile);
    // `prefix` is itself the format and must consume one unsigned number, the id.
    std::fprintf(tracefile, prefix, id);
    p->printtrace(tracefile);
    funlockfile(tracefile);
}
