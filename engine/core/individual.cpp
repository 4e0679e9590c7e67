/*
 * Gives the base behaviour of one member of the population: neutral defaults for the operations a
 * derived problem overrides, and the bookkeeping they share. Fitness and stamp are computed
 * lazily: `markchanged` flags them as out of date, and `getfitness` and `refreshstamp` work them
 * out when next asked. Each thread has one data block with at most one holder; an individual
 * claims it before evaluating, which makes the previous holder release it first. `threadindex`
 * selects the block, the random state and the scratch individuals, so it must be right before any
 * of these are used.
 */
#include "engine/core/individual.h"

#include <cassert>
#include <cfloat>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

#include "engine/core/engine_flags.h"
#include "engine/core/engine_random.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/instance.h"
#include "engine/core/line_readers.h"
#include "engine/core/little_endian.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"

// The emphasis byte of message texts, kept apart so that no letter after it
// is read as part of the escape.
#define EM "\xE6"

individual* masterindi = nullptr;
FITTYPE* fitnessprototype = nullptr;
// Goes up with each construction and down with each destruction, so it follows the number alive.
// With IDs 0, 1 and 2 alive, destroying 1 sets it to 2, and the next individual would share ID 2;
// destroying the newest first avoids this.
std::atomic<uint32_t> nextindiid{0};

namespace {

// Live IDs.  The ID counter counts destructions down, so an individual made
// after another one was destroyed can get the ID of one still alive; the
// population looks individuals up by ID, so debug builds insist that this
// never happens.
// (Never destroyed: individuals may outlive static destruction.)
std::mutex& livemutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::map<uint32_t, uint32_t>& liveids() {
    static auto* ids = new std::map<uint32_t, uint32_t>;
    return *ids;
}

// The count is kept in every build; only the check on it disappears with `NDEBUG`.
void idborn(uint32_t id) {
    std::lock_guard<std::mutex> g(livemutex());
    [[maybe_unused]] uint32_t n = ++liveids()[id];
    assert(n == 1 && "two live individuals share an ID");
}

void iddied(uint32_t id) {
    std::lock_guard<std::mutex> g(livemutex());
    auto it = liveids().find(id);
    // Entries are erased at zero, so the map holds live IDs only and does not grow with the length
    // of the run.
    if (it != liveids().end() && --it->second == 0) liveids().erase(it);
}

void notdefined() { showmsg(-1, "Procedure " EM "not defined." EM " "); }

bool putword(FILE* f, uint32_t w) { return writele32(f, w); }
bool getword(FILE* f, uint32_t& w) { return readle32(f, w); }

// An atomic add, so threads crediting the same parent at once lose nothing.
void addcredit(std::atomic<float>& credit, float amount) { credit.fetch_add(amount); }

}  // namespace

uint32_t individual::liveidcount(uint32_t id) {
    std::lock_guard<std::mutex> g(livemutex());
    auto it = liveids().find(id);
    return it == liveids().end() ? 0 : it->second;
}

// The fitness object is made by the prototype, so `fitnessprototype` must be set before
// individuals are constructed; otherwise `fitness` stays null. `lock` is null if its allocation
// fails.
individual::individual() : randomstate(&threadrandstate[0]), id(nextindiid.fetch_add(1)) {
    idborn(id);
    if (fitnessprototype) fitness = fitnessprototype->newobject();
    lock = new (std::nothrow) pyxaindilock(this);
}

individual::~individual() {
    displayenabled = 0;
    if (fitness) fitness->destroy();
    delete lock;
    // The ID leaves the live map before the counter goes down. In the other order another thread
    // could be given this ID while it is still listed as alive.
    iddied(id);
    nextindiid.fetch_sub(1);
    if (masterindi == this) masterindi = nullptr;
}

// ---- virtual operations -----------------------------------------------------------

individual* individual::newobject() { return new (std::nothrow) individual(); }
// The object must come from `new`, as `newobject` makes it.
void individual::destroy() { delete this; }
void individual::evaluateprobe() {}
FITTYPE* individual::evaluate() { return fitness; }
double individual::distance(individual* other) { return other == this ? 0.0 : 1.0; }
void individual::copyasbest(individual* other) { copyfrom(other); }
void individual::copyextra(individual*) {}

uint32_t individual::scratchcount() {
    // Two job workers per thread when slaves are configured; the extra
    // scratch setting of the engine is 0.
    bool slaves = pop ? pop->threadcount > 0 : false;
    // Gives 2 with slaves and 0 without or outside a population. `getscratch` skips this many
    // places at the start of a thread's block.
    return 2u * (slaves ? 1u : 0u);
}

int32_t individual::setparam(void*, int32_t) { return 0; }
int32_t individual::applyparam(void*, int32_t) { return 0; }

// Takes over the other's results and history, but keeps its own `id`, thread binding and
// `changegen`.
void individual::copyfrom(individual* other) {
    if (fitness && other->fitness) fitness->assign(other->fitness);
    changed = other->changed;
    stampstale = other->stampstale;
    // A stale hash describes older content, so it is not copied; the stale flag copied above makes
    // `refreshstamp` compute a new one.
    if (!other->stampstale) stamphash = other->stamphash;
    initialised = other->initialised;
    offspringcredit.store(other->offspringcredit.load());
    origin.store(other->origin.load());
    prevorigin.store(other->prevorigin.load());
    // Runs after the base fields are copied, so an override can already rely on them.
    copyextra(other);
    ++copycount;
}

bool individual::issame(individual*) { return false; }
bool individual::matchesstamp(const uint8_t*) { return false; }
void individual::reset() {}
// Sets every bit of `changed`, marking the whole content as new, where `crossover` sets bit 1
// only.
void individual::randomfill() { markchanged(255); }
bool individual::beforeinit() { return true; }

// The argument is ignored here; `reinit` passes -1.
bool individual::initialize(int32_t) {
    reset();
    randomfill();
    return true;
}

// This and the plain hooks around it answer with a neutral value, so a derived class overrides
// only those it needs.
bool individual::recoverinit() { return false; }
void individual::afterpopinit() {}
bool individual::acceptrevisit(individual*) { return false; }
bool individual::stoptest() { return false; }
bool individual::preloop() { return true; }
void individual::pregeneration() {}
bool individual::canmate(individual*) { return true; }

// Leaves the children's content alone and only marks them, so their fitness is worked out again.
void individual::crossover(individual*, individual* child1, individual* child2) {
    child1->markchanged(1);
    child2->markchanged(1);
}

void individual::crossstats(individual* b, individual* c, individual* d) {
    if (pop) pop->childrenmade += 2;
    if (changed) fitness->assign(evaluate());
    if (b->changed) b->fitness->assign(b->evaluate());
    for (individual* child : {c, d}) {
        // Asked for before the population test, so the children are evaluated even when there is
        // nothing to count into.
        FITTYPE* f = child->getfitness();
        if (!pop) continue;
        // A child counts as better only if it beats both parents, and as worse only if it loses to
        // both. One that lies between them, or equals either, is in neither count.
        if (f->isbetter(fitness) && f->isbetter(b->fitness))
            ++pop->crossbetter;
        else if (f->isworse(fitness) && f->isworse(b->fitness))
            ++pop->crossworse;
    }
}

void individual::postcross() {}

void individual::mutate() {
    txtprintf(0x100007F, "Mut%u ", id);
    markchanged(255);
}

void individual::reinit() {
    // The thread's block is claimed first, so that an override of `initialize` finds it bound to
    // this individual.
    claimthreaddata();
    reset();
    initialize(-1);
}

void individual::invert() {}

void individual::setorigin(int32_t code) {
    // The old code must be saved before the new one overwrites it.
    prevorigin.store(origin.load());
    origin.store(code);
}

void individual::startgeneration() {}
// The individual itself gets the largest float, so no other can score as more similar.
float individual::similarity(individual* other) { return other->id == id ? FLT_MAX : 0.0f; }
uint32_t individual::computestamp() { return 0; }
bool individual::getstamp(uint8_t*, uint32_t*) { return false; }

void individual::worklog(const char* text) {
    // Only one thread's operators reach the work log: the run thread's when
    // it runs jobs, otherwise the run thread's and the first slave's.
    bool masterworks = pop ? pop->masterworks != 0 : true;
    bool mine = masterworks ? threadindex == 0 : (threadindex == 0 || threadindex == 1);
    if (mine) workprintf("%s", text);
}

void individual::afterinstance() {}
void individual::showinitialbest() {}
void individual::beforepopdestroy() {}

void individual::printtermination(uint8_t code, bool quiet) {
    // A fast abort ends without any message or sound.
    if (fastabortflag) return;
    if (pop && pop->age > 1) txtprintf(0, "\n");
    switch (code) {
        case 1: txtprintf(0xFF, "User break detected.\n"); break;
        case 2: txtprintf(0x7F7F, "Maximum age attained.\n"); break;
        case 3: txtprintf(0x7F7F, "Generational step attained.\n"); break;
        case 4: txtprintf(0x7F7F, "Maximum time exceeded.\n"); break;
        case 5:
            txtprintf(0x1007F00, "Stop condition attained.\n");
            // The completion sound belongs to the host; an outside caller's
            // run and a quiet end stay silent.
            if (!quiet && !(inst && inst->extdata)) hostcb.beep();
            break;
        default: txtprintf(0xFF, "Unknown termination condition.\n"); break;
    }
}

void individual::printvalue(int32_t) {
    if (fitness) fitness->print();
}

void individual::printsummary(int32_t) {
    if (fitness) fitness->print();
}

void individual::printdetails() {
    if (fitness) fitness->print();
}

intptr_t individual::graphdisplay(intptr_t, int32_t) {
    // Only records that a display was asked for; drawing is left to overrides.
    displaywanted = 1;
    return 0;
}

void individual::showstatus(int32_t n) {
    if (fastabortflag || abortflag) return;
    char text[90];
    long generation = pop ? pop->generation : 0;
    // A nonzero `n` reports that individual; 0 reports the run as a whole, with zeros where there
    // is no population or clock.
    if (n != 0) {
        std::snprintf(text, sizeof text, "Gen %ld. Individual %u", generation, static_cast<uint32_t>(n));
    } else {
        const char* elapsed = pop && pop->genclock ? pop->genclock->hms() : "00:00:00.0";
        char best[40];
        // The division turns `timeofbest` into the unit `tenthstohms` takes, dropping the
        // remainder: 12345 is passed as 123.
        std::snprintf(best, sizeof best, "%s", tenthstohms(pop ? uint64_t(pop->timeofbest) / 100 : 0));
        std::snprintf(text, sizeof text, "Gen %ld. Age %u. Time %s (best %s)", generation, pop ? pop->age : 0u,
                      elapsed, best);
    }
    hostcb.grstatus(text);
}

intptr_t individual::grsynchronize(intptr_t, intptr_t) { return 0; }
void individual::spendtime() {}
bool individual::grshowwinsatstart() { return true; }
intptr_t individual::grmousedn(int32_t, int32_t, int32_t) { return 0; }
intptr_t individual::grmousehint(int32_t, int32_t, int32_t) { return 0; }
void individual::grmousewheel(int32_t, int32_t, int32_t, int32_t) {}
void individual::grkeydn(uint8_t, uint8_t, intptr_t, intptr_t, int32_t) {}
int32_t individual::cmdgrkeydn(uint8_t, uint8_t, intptr_t, intptr_t) { return 0; }
void individual::grsetwinsize(int32_t, int32_t, int32_t, uint8_t) {}
void individual::grmouseup(int32_t, int32_t, int32_t) {}
bool individual::grmouseok4drag(int32_t, int32_t, int32_t) { return true; }
void individual::grmousedrag(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void individual::grmousedrop(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void individual::printtrace(FILE*) {}
const char* individual::getsavefilefilter() { return nullptr; }
bool individual::beforesavesolution() { return true; }
bool individual::beforesavesolutionGUIthread() { return true; }

bool individual::savesolution(FILE*) {
    notdefined();
    return false;
}

void individual::aftersavesolution(const char*) {}
int32_t individual::savesolutionas(const char*) { return -1; }
const char* individual::resultproblem() { return nullptr; }
const char* individual::savepathproblem(const char*) { return nullptr; }

bool individual::savesolutiondirect() {
    notdefined();
    return false;
}

bool individual::savebinary(FILE* file) {
    // Fitness and stamp are brought up to date before writing, because `loadbinary` marks both as
    // current without computing them.
    getfitness();
    if (!fitness || !fitness->savebinary(file)) return false;
    refreshstamp();
    float credit = offspringcredit.load();
    uint32_t creditbits;
    std::memcpy(&creditbits, &credit, sizeof creditbits);
    // Three words follow the fitness: generation, credit, hash. `loadbinary` reads them in this
    // order, so the two must change together. The credit travels as its bit pattern and comes back
    // exactly.
    return putword(file, changegen) && putword(file, creditbits) && putword(file, stamphash);
}

bool individual::loadbinary(FILE* file) {
    if (!fitness || !fitness->loadbinary(file)) return false;
    uint32_t gen, creditbits, hash;
    // All three words are read before any of these fields is set, so a file that ends early leaves
    // them as they were. The fitness has been loaded by then and is not put back.
    if (!getword(file, gen) || !getword(file, creditbits) || !getword(file, hash)) return false;
    float credit;
    std::memcpy(&credit, &creditbits, sizeof credit);
    changegen = gen;
    offspringcredit.store(credit);
    stamphash = hash;
    // The file's fitness and hash now count as current, so the next `getfitness` does not
    // evaluate.
    changed = 0;
    stampstale = 0;
    return true;
}

bool individual::prepareinstance(instance*) { return true; }
uint64_t individual::memoryneed() const { return objsize; }
void individual::releaseinstance() {}
bool individual::postprepare(instance*) { return true; }

void individual::askstoponbenchmarks() {
    if (pop && pop->nbrbenchmarks > 0)
        pop->stoponbenchmarks = askyesno(-1, "Stop on " EM "benchmarks?" EM " ") ? 1 : 0;
    else
        notdefined();
}

bool individual::benchmarkreached(uint32_t) { return false; }

void individual::printbenchmark(FILE* file, uint32_t i) {
    if (!file) return;
    // Without a population the three lines are still written, with zeros.
    unsigned long generation = pop ? static_cast<unsigned long>(pop->generation) : 0;
    unsigned long tenths = pop && pop->genclock ? static_cast<unsigned long>(pop->genclock->elapsed(false)) : 0;
    unsigned long evals = pop ? pop->evaluations.load() : 0;
    std::fprintf(file, "BENCHGENS%u %lu\n", i, generation);
    std::fprintf(file, "BENCHTIME%u %lu\n", i, tenths);
    std::fprintf(file, "BENCHEVALS%u %lu\n", i, evals);
}

void individual::creditparents(individual* parent1, individual* parent2) {
    // An individual that is both parents gets 2. `markchanged` sets the credit back to 0.
    addcredit(parent1->offspringcredit, 1.0f);
    addcredit(parent2->offspringcredit, 1.0f);
}

intptr_t individual::calluserfunc() { return 0; }
void individual::callgraphuserfunc() { calluserfunc(); }
int32_t individual::grpopup(int32_t, int32_t, int32_t, void*) { return 0; }
intptr_t individual::grpopupoptcall(intptr_t, intptr_t, intptr_t, intptr_t) { return 0; }
void individual::updateextdata(intptr_t) {}

void individual::progresscallback(uint8_t flag, int32_t generation, uint32_t age) {
    hostcb.callback(flag, generation, static_cast<int32_t>(age));
}

void individual::bindthreaddata(threaddatatype* data) {
    int32_t t = data ? data->thread : threadindex;
    // Thread 0 is the run thread and slaves count from 1, so `kv_maxslaves` itself is a valid
    // index. Anything outside the range, such as -1, falls back to the run thread's random state.
    if (t < 0 || t > static_cast<int32_t>(kv_maxslaves)) t = 0;
    randomstate = &threadrandstate[t];
    stale = 0;
}

void individual::copythreaddata(individual* other) {
    // Shares the other's random state, so both draw from one sequence and must stay on the same
    // thread.
    randomstate = other->randomstate;
    stale = 0;
}

bool individual::releasethreaddata() {
    successorid = -1;
    threaddatatype* data = pop ? pop->threaddataof(threadindex) : nullptr;
    // Reports whether the block has a holder but does not clear it; `claimthreaddata` and
    // `dropthreaddata` write `holder`.
    return data && data->holder != -1;
}

// Called by `claimthreaddata` only when the block had another holder, whose data may still be in
// it; a free block needs just the binding.
void individual::rebindthreaddata() {}

// ---- non-virtual operations ---------------------------------------------------------

FITTYPE* individual::getfitness() {
    // An unchanged individual answers from its stored fitness, and only real evaluations are
    // counted and traced.
    if (changed) {
        // Must come before `evaluate`, which may work in the thread's block. It costs little when
        // this individual already holds it.
        claimthreaddata();
        FILE* tf = nullptr;
        if (pop) {
            pop->evaluations.fetch_add(1, std::memory_order_relaxed);
            population::noteevaluation();
            if (pop->tracefile && !tracesuppress) tf = pop->tracefile;
        }
        if (tf) {
            // One whole trace line, even with slave threads writing too.
            flockfile(tf);
            std::fprintf(tf, "EvID%-3u ", id);
            printtrace(tf);
        }
        FITTYPE* result = evaluate();
        // The base `evaluate` returns `fitness` itself, so `assign` can be handed its own object.
        if (fitness && result) fitness->assign(result);
        if (tf) {
            std::fputs("   ---> ", tf);
            if (fitness) fitness->fprint(tf);
            std::fputc('\n', tf);
            // The lock is held across `evaluate` so that the line's two halves stay together;
            // other threads' trace lines wait that long. The same thread may lock a stream
            // repeatedly, so the writes in between do not block.
            funlockfile(tf);
        }
        // Cleared last, so the individual counts as changed for the whole evaluation.
        changed = 0;
    }
    return fitness;
}

// Evaluates outside the statistics: nothing is counted or traced and the thread's block is not
// claimed. `changed` stays set, so the next `getfitness` evaluates again.
void individual::refreshfitness() {
    if (!changed) return;
    FITTYPE* result = evaluate();
    if (fitness && result) fitness->assign(result);
}

void individual::markchanged(uint8_t bits) {
    // Bits add up until the next evaluation: 1 from a crossover followed by 255 from a mutation
    // leaves 255.
    changed |= bits;
    stampstale = 1;
    changegen = pop ? static_cast<uint32_t>(pop->generation) : 0;
    // The credit was earned by the old content, so the new content starts from 0.
    offspringcredit.store(0.0f);
}

individual* individual::getscratch(uint32_t n) {
    if (!pop || threadindex < 0) return nullptr;
    // The thread's block starts with its two job workers when slaves exist
    // (the base count); scratch n lies after them, for every thread alike.
    uint32_t base = individual::scratchcount();
    // `scratchper` covers the job workers too: with 5 per thread and a base of 2, `n` may be 0 to
    // 2.
    if (base + n >= pop->scratchper) return nullptr;
    // Scratch individuals follow the population in `indi`, one block per thread. With 100
    // individuals, 5 scratch per thread, thread 2, base 2 and `n` 1, the place is 100 + 10 + 2 + 1
    // = 113.
    size_t k = size_t(pop->nbrindis) + size_t(pop->scratchper) * uint32_t(threadindex) + base + n;
    if (k >= pop->indi.size()) return nullptr;
    individual* s = pop->indi[k];
    if (!s) return nullptr;
    pop->makescratch(s);
    // Thread data is copied only if the scratch was last bound to another thread or has gone
    // stale; otherwise its binding still holds.
    if (s->threadindex != threadindex || s->stale) {
        s->threadindex = threadindex;
        s->copythreaddata(this);
        // Set here as well, since an override of `copythreaddata` need not clear it.
        s->stale = 0;
    }
    return s;
}

// Answers true only when the block changes hands; false means there is no block or this individual
// holds it already.
bool individual::claimthreaddata() {
    successorid = -1;
    threaddatatype* data = pop ? pop->threaddataof(threadindex) : nullptr;
    if (!data) return false;
    if (data->holder == static_cast<int32_t>(id)) return false;
    if (data->holder == -1) {
        bindthreaddata(data);
    } else {
        individual* holder = pop->findbyid(data->holder);
        if (holder) {
            holder->releasethreaddata();
            // Must follow the release, which sets the old holder's `successorid` to -1.
            holder->successorid = static_cast<int32_t>(id);
        } else {
            // The takeover goes on even when the recorded holder cannot be found, so a vanished
            // individual does not keep the block occupied.
            txtprintf(0xFF, "Can't find individual of ID %u.\n", static_cast<uint32_t>(data->holder));
        }
        bindthreaddata(data);
        rebindthreaddata();
    }
    // Written last, so the release and both binding hooks still see the previous holder in the
    // block.
    data->holder = static_cast<int32_t>(id);
    return true;
}

void individual::dropthreaddata() {
    threaddatatype* data = pop ? pop->threaddataof(threadindex) : nullptr;
    releasethreaddata();
    // Freed only if this individual holds it: if `holder` is 7 and individual 5 drops its data, 7
    // keeps the block.
    if (data && data->holder == static_cast<int32_t>(id)) data->holder = -1;
}

void individual::bindtothread(int32_t t) {
    // Set first, because `bindthreaddata` falls back on `threadindex` when there is no block to
    // pass.
    threadindex = t;
    bindthreaddata(pop ? pop->threaddataof(t) : nullptr);
}

void individual::refreshstamp() {
    if (!stampstale) return;
    stamphash = computestamp();
    // Until `markchanged` sets the flag again, further calls return at once, so the population's
    // counter shows real computations only.
    stampstale = 0;
    if (pop) pop->stampcomputations.fetch_add(1, std::memory_order_relaxed);
}

bool individual::takestoptest() {
    // The answer is also kept in `stoptestresult`, so it can be read later without running the
    // test again.
    stoptestresult = stoptest() ? 1 : 0;
    return stoptestresult != 0;
}
