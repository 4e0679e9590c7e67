// A small problem for the genetic-algorithm engine's tests: a bit string of
// `length` genes, read as a binary number (gene 0 the lowest bit) and
// maximised.  Every operator draws from the random state of the individual's
// thread and writes one line to an operation log, so the tests can follow
// the exact order of jobs and draws.  Knobs let a test stop the run, make
// fitness constant, raise an abort inside a job, or refuse memory.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/engine_flags.h"
#include "engine/core/engine_random.h"
#include "engine/core/fitness.h"
#include "engine/core/fpu_state.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/individual.h"
#include "engine/core/instance.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/core/timerclock.h"

namespace gatest {

// ---- what the host received -------------------------------------------------------

struct hostlog {
    std::mutex m;
    std::vector<std::pair<uint32_t, std::string>> console;
    std::vector<std::string> messages, questions, work, status, prompts;
    std::deque<std::pair<bool, std::string>> answers;  // gettext answers
    uint8_t yesno = 1;
    int graphrequests = 0;
    int closehelp = 0;
    std::vector<std::pair<int32_t, int32_t>> popinit;  // (total, done)

    void clear() {
        std::lock_guard<std::mutex> g(m);
        console.clear();
        messages.clear();
        questions.clear();
        work.clear();
        status.clear();
        prompts.clear();
        answers.clear();
        yesno = 1;
        graphrequests = 0;
        closehelp = 0;
        popinit.clear();
    }
    // All console text joined.
    std::string text() {
        std::lock_guard<std::mutex> g(m);
        std::string all;
        for (auto& c : console) all += c.second;
        return all;
    }
    bool saw(const std::string& line) {
        std::lock_guard<std::mutex> g(m);
        for (auto& c : console)
            if (c.second == line) return true;
        return false;
    }
    uint32_t colourof(const std::string& line) {
        std::lock_guard<std::mutex> g(m);
        for (auto& c : console)
            if (c.second == line) return c.first;
        return 0xFFFFFFFFu;
    }
    int countwork(const std::string& w) {
        std::lock_guard<std::mutex> g(m);
        return static_cast<int>(std::count(work.begin(), work.end(), w));
    }
};

inline hostlog host;

inline void cb_txt(uint32_t c, const char* t) {
    std::lock_guard<std::mutex> g(host.m);
    host.console.emplace_back(c, t);
}
inline void cb_msg(const char* t, const char*) {
    std::lock_guard<std::mutex> g(host.m);
    host.messages.emplace_back(t);
}
inline uint8_t cb_yn(const char* t, const char*) {
    std::lock_guard<std::mutex> g(host.m);
    host.questions.emplace_back(t);
    return host.yesno;
}
inline void cb_work(const char* t) {
    std::lock_guard<std::mutex> g(host.m);
    host.work.emplace_back(t);
}
inline void cb_status(const char* t) {
    std::lock_guard<std::mutex> g(host.m);
    host.status.emplace_back(t);
}
inline int32_t cb_gettext(const char* prompt, char* value) {
    std::lock_guard<std::mutex> g(host.m);
    host.prompts.emplace_back(prompt);
    if (host.answers.empty()) return 0;
    auto a = host.answers.front();
    host.answers.pop_front();
    std::snprintf(value, 256, "%s", a.second.c_str());
    return a.first ? 1 : 0;
}
inline intptr_t cb_graph(intptr_t, intptr_t, int32_t) {
    std::lock_guard<std::mutex> g(host.m);
    ++host.graphrequests;
    return 0;
}
inline void cb_closehelp() {
    std::lock_guard<std::mutex> g(host.m);
    ++host.closehelp;
    std::fputs("[closehelp]\n", stderr);
}
inline void cb_popinit(int32_t total, int32_t done) {
    std::lock_guard<std::mutex> g(host.m);
    host.popinit.emplace_back(total, done);
}

// ---- a clock the tests set ------------------------------------------------------------

inline std::atomic<int64_t> fakenow{0};
inline int64_t fakeclock() { return fakenow.load(); }

// ---- knobs and the operation log --------------------------------------------------------

struct knobset {
    bool constantfitness = false;  // every solution is worth 0
    double stopat = 1e300;         // stop test: value at least this
    int interruptinit = -1;        // abort request inside the init job of this member
    int interruptcross = -1;       // abort request inside the n-th crossover (0-based)
    int interruptevalid = -1;      // abort request inside the evaluation of this ID
    int interruptmutid = -1;       // abort request inside the mutation of this ID
    // With holdabort set, those requests are raised only once releaseabort
    // is set (a latch a test opens at the moment it wants).
    std::atomic<bool> holdabort{false};
    std::atomic<bool> releaseabort{false};
    int failinitmember = -1;       // the init job of this member fails, leaving all genes 1
    int restartvalue = -1;         // a fresh start (initialize(-1)) gives this solution
    // With probechild set, a crossover asks whether its first child is
    // unique (result in childunique).
    bool probechild = false;
    std::atomic<int> childunique{-1};
    int newobjectlimit = -1;       // clones allowed (-1 no limit)
    uint32_t extrascratch = 0;     // scratch individuals the layer adds
    bool acceptrevisit = false;
    bool recoverinit = false;
    bool failinit = false;
    int64_t initworkms = 0;        // fake milliseconds each init job takes
    std::atomic<int> crossings{0};
    // A job body that corrupts the job table (dispatcher death test).
    std::atomic<jobtype*> clobber{nullptr};
    // Set when an evaluation ran outside the engine's floating-point state.
    std::atomic<bool> fpubad{false};
    bool mutatenoop = false;   // mutation leaves the solution as it was
    // Every evaluation adds this to the solution's worth (a re-evaluation
    // that finds the same solution better) and moves the fake clock on.
    double evaluationbonus = 0.0;
    int64_t evaluationms = 0;
    bool refusemates = false;  // no member may mate
    // Preparing for the instance: each individual then holds this many
    // bytes; the preparation of the n-th one (0-based, the best copy first)
    // fails, or raises an abort request after it.
    uint64_t preparedbytes = 0;
    int failprepare = -1;
    int interruptprepare = -1;
    std::atomic<int> prepared{0};      // preparations so far
    std::atomic<int> released{0};      // individuals whose preparation was freed
    // Seen by mutate: 1 the member's working copy held its state from
    // before the job, 2 it did not (or there was none).
    std::atomic<int> snapshot{0};
};
inline knobset knobs;

struct oplog {
    std::mutex m;
    std::vector<std::string> lines;
    std::map<uint32_t, int> evals;  // evaluations per ID
    void add(std::string s) {
        std::lock_guard<std::mutex> g(m);
        lines.push_back(std::move(s));
    }
    void clear() {
        std::lock_guard<std::mutex> g(m);
        lines.clear();
        evals.clear();
    }
    std::vector<std::string> with(const std::string& prefix) {
        std::lock_guard<std::mutex> g(m);
        std::vector<std::string> r;
        for (auto& l : lines)
            if (l.rfind(prefix, 0) == 0) r.push_back(l);
        return r;
    }
};
inline oplog ops;

inline void simulateabortrequest() {
    interruptflag = 1;
    stoprequested = 1;
    abortflag = 1;
}

inline std::string fmt(const char* f, auto... a) {
    char b[256];
    std::snprintf(b, sizeof b, f, a...);
    return b;
}

// ---- the test problem -------------------------------------------------------------------

class testinst : public instance {
public:
    explicit testinst(uint32_t len = 8) : length(len) { stampsize = len; }
    uint32_t length;
    bool readok = true;
    bool ready = true;     // the answer of readytooptimize
    int32_t readyasked = 0;  // how often readytooptimize was asked
    bool allocdatafails = false;
    bool usetracetable = true;
    int32_t hookresult = -1;
    bool recordselection = false;
    std::vector<std::vector<uint32_t>> selections;
    std::atomic<int> datamade{0};

    instance* newobject() override { return new testinst(length); }
    bool readfile(const char*, int32_t, population*, int32_t) override { return readok; }
    bool randinstance(int32_t, population*) override { return readok; }
    bool usetrace() override { return usetracetable; }
    bool readytooptimize(population*) override {
        ++readyasked;
        return ready;
    }
    int32_t generationhook(population* p) override {
        if (recordselection) selections.push_back(p->selorder);
        return hookresult;
    }
    bool allocthreaddata(threaddatatype** out) override {
        if (allocdatafails) return false;
        ++datamade;
        if (!instance::allocthreaddata(out)) return false;
        std::lock_guard<std::mutex> g(recordsmutex);
        records.insert(*out);
        return true;
    }
    void freethreaddata(threaddatatype* r) override {
        {
            std::lock_guard<std::mutex> g(recordsmutex);
            records.erase(r);
            withwork.erase(r);
        }
        instance::freethreaddata(r);
    }
    bool allocthreadwork(threaddatatype* r) override {
        std::lock_guard<std::mutex> g(recordsmutex);
        withwork.insert(r);
        return true;
    }
    void freethreadwork(threaddatatype* r) override {
        std::lock_guard<std::mutex> g(recordsmutex);
        withwork.erase(r);
    }
    // Records alive, and records holding work buffers.
    size_t livedata() {
        std::lock_guard<std::mutex> g(recordsmutex);
        return records.size();
    }
    size_t liveworkbuffers() {
        std::lock_guard<std::mutex> g(recordsmutex);
        return withwork.size();
    }
    std::mutex recordsmutex;
    std::set<threaddatatype*> records, withwork;
};

class testindi : public individual {
public:
    uint8_t genes[16] = {};

    uint32_t length() const { return inst ? static_cast<testinst*>(inst)->length : 8; }
    // The member this individual stands for (a worker stands for its member).
    uint32_t who() const { return ismember || servedid < 0 ? id : static_cast<uint32_t>(servedid); }
    // The solution as a number (gene 0 the lowest bit), and its worth.
    uint32_t number() const {
        uint32_t v = 0;
        for (uint32_t i = length(); i-- > 0;) v = v * 2 + genes[i];
        return v;
    }
    double value() const { return knobs.constantfitness ? 0.0 : double(number()); }
    std::string bits() const {
        std::string s;
        for (uint32_t i = 0; i < length(); ++i) s += char('0' + genes[i]);
        return s;
    }
    static testindi* of(individual* p) { return static_cast<testindi*>(p); }

    bool prepareinstance(instance*) override {
        const int n = knobs.prepared++;
        if (n == knobs.failprepare) return false;
        if (n == knobs.interruptprepare) simulateabortrequest();
        holds = knobs.preparedbytes;
        return true;
    }
    uint64_t memoryneed() const override { return holds; }
    void releaseinstance() override {
        if (holds) ++knobs.released;
        holds = 0;
    }
    uint64_t holds = 0;  // bytes the preparation "made"

    individual* newobject() override {
        if (knobs.newobjectlimit == 0) return nullptr;
        if (knobs.newobjectlimit > 0) --knobs.newobjectlimit;
        return new testindi();
    }
    void setvalue(uint32_t v) {
        for (uint32_t i = 0; i < length(); ++i) genes[i] = static_cast<uint8_t>((v >> i) & 1u);
        markchanged(255);
    }
    // The abort request a knob asks for inside an operation on member `knob`.
    void abortif(int knob) const {
        if (knob < 0 || static_cast<uint32_t>(knob) != who()) return;
        while (knobs.holdabort.load() && !knobs.releaseabort.load()) std::this_thread::yield();
        simulateabortrequest();
    }

    FITTYPE* evaluate() override {
        {
            std::lock_guard<std::mutex> g(ops.m);
            ++ops.evals[who()];
        }
        abortif(knobs.interruptevalid);
        if (jobtype* j = knobs.clobber.exchange(nullptr)) j->status = kv_jobidle;
        if (!isenginefpustate()) knobs.fpubad = true;
        static_cast<Dfitness*>(fitness)->value = value() + knobs.evaluationbonus;
        fakenow += knobs.evaluationms;
        return fitness;
    }
    uint32_t scratchcount() override { return individual::scratchcount() + knobs.extrascratch; }
    void copyextra(individual* other) override { std::memcpy(genes, of(other)->genes, sizeof genes); }
    bool issame(individual* other) override { return std::memcmp(genes, of(other)->genes, length()) == 0; }
    uint32_t computestamp() override {
        uint32_t h = 2166136261u;
        for (uint32_t i = 0; i < length(); ++i) h = (h ^ genes[i]) * 16777619u;
        return h;
    }
    bool getstamp(uint8_t* stamp, uint32_t* hash) override {
        std::memcpy(stamp, genes, length());
        *hash = computestamp();
        return true;
    }
    bool matchesstamp(const uint8_t* stamp) override { return std::memcmp(genes, stamp, length()) == 0; }
    void reset() override { std::memset(genes, 0, sizeof genes); }
    void randomfill() override {
        for (uint32_t i = 0; i < length(); ++i) genes[i] = static_cast<uint8_t>(randomdraw(*randomstate, 2));
        markchanged(255);
    }
    bool initialize(int32_t argument) override {
        ops.add(fmt("init %d state %u thread %d", argument, *randomstate, threadindex));
        if (argument >= 0) fakenow += knobs.initworkms;
        if (argument >= 0 && argument == knobs.interruptinit) simulateabortrequest();
        individual::initialize(argument);
        if (argument < 0 && knobs.restartvalue >= 0) setvalue(static_cast<uint32_t>(knobs.restartvalue));
        if (argument >= 0 && argument == knobs.failinitmember) {
            setvalue((1u << length()) - 1u);
            return false;
        }
        return !knobs.failinit;
    }
    bool recoverinit() override { return knobs.recoverinit; }
    bool stoptest() override { return value() >= knobs.stopat; }
    bool acceptrevisit(individual*) override { return knobs.acceptrevisit; }
    void mutate() override {
        ops.add(fmt("mut %u state %u", who(), *randomstate));
        if (knobs.snapshot == 0) {
            bool held = workingcopy && workingcopy == pop->mastercopy1 && workingcopy->issame(this) &&
                        workingcopy->servedid == static_cast<int32_t>(id);
            knobs.snapshot = held ? 1 : 2;
        }
        abortif(knobs.interruptmutid);
        uint32_t g = randomdraw(*randomstate, length());
        if (!knobs.mutatenoop) genes[g] ^= 1;
        markchanged(255);
    }
    bool canmate(individual*) override { return !knobs.refusemates; }
    void invert() override {
        ops.add(fmt("inv %u state %u", who(), *randomstate));
        std::reverse(genes, genes + length());
        markchanged(255);
    }
    void crossover(individual* mate, individual* c1, individual* c2) override {
        int n = knobs.crossings++;
        ops.add(fmt("cross %u+%u -> %u,%u state %u", id, mate->id, of(c1)->who(), of(c2)->who(), *c1->randomstate));
        if (n == knobs.interruptcross) simulateabortrequest();
        uint32_t cut = randomdraw(*c1->randomstate, length());
        testindi* a = of(c1);
        testindi* b = of(c2);
        const testindi* m = of(mate);
        for (uint32_t i = 0; i < length(); ++i) {
            a->genes[i] = i < cut ? genes[i] : m->genes[i];
            b->genes[i] = i < cut ? m->genes[i] : genes[i];
        }
        c1->markchanged(255);
        c2->markchanged(255);
        if (knobs.probechild) knobs.childunique = pop->isunique(c1, 0);
    }
    void printtrace(FILE* f) override { std::fprintf(f, "%s", bits().c_str()); }
};

// ---- a whole engine on the test problem -------------------------------------------------

// Puts everything the engine keeps process-wide back to its start.
inline void resetengine() {
    kv::resethostcallbacks();
    settxtwritefunc(cb_txt);
    setmsgfunc(cb_msg);
    setynfunc(cb_yn);
    setworkwritefunc(cb_work);
    setgrstatusfunc(cb_status);
    setgettextfunc(cb_gettext);
    setgraphrequestfunc(cb_graph);
    setclosehelpfunc(cb_closehelp);
    setpopinitcallback(cb_popinit);
    setmonitoravailable(1);
    host.clear();
    ops.clear();
    knobs.constantfitness = false;
    knobs.evaluationbonus = 0.0;
    knobs.evaluationms = 0;
    knobs.stopat = 1e300;
    knobs.interruptinit = -1;
    knobs.interruptcross = -1;
    knobs.interruptevalid = -1;
    knobs.interruptmutid = -1;
    knobs.holdabort = false;
    knobs.releaseabort = false;
    knobs.failinitmember = -1;
    knobs.restartvalue = -1;
    knobs.probechild = false;
    knobs.childunique = -1;
    knobs.newobjectlimit = -1;
    knobs.extrascratch = 0;
    knobs.acceptrevisit = false;
    knobs.recoverinit = false;
    knobs.failinit = false;
    knobs.initworkms = 0;
    knobs.crossings = 0;
    knobs.clobber = nullptr;
    knobs.fpubad = false;
    knobs.mutatenoop = false;
    knobs.refusemates = false;
    knobs.preparedbytes = 0;
    knobs.failprepare = -1;
    knobs.interruptprepare = -1;
    knobs.prepared = 0;
    knobs.released = 0;
    unsetenv("ZELMARINTH_MEMORY_BUDGET");
    knobs.snapshot = 0;
    abortflag = 0;
    fastabortflag = 0;
    interruptflag = 0;
    stoprequested = 0;
    displayenabled = 0;
    popsizesetting = 0;
    threadconfig = 0;
    threadconfigset = 0;
    popsavestep = 0;
    tracememory = 20;
    autoinitpop = 1;
    progresseverygeneration = 0;
    tracesuppress = 0;
    crossoverrate = 1.0f;
    setrandseed(kv_initialrandstate);
    fakenow = 0;
    timerclock::setclock(fakeclock);
}

inline Dfitness prototypefitness;

// A test instance and a population around a new master of class Indi, as
// the exports find them.
template <class Indi>
struct worldof {
    testinst* inst;
    Indi* master;
    population* pop;

    // n members, thread configuration `config` (slaves x 10 + 1 when the run
    // thread works), loaded and prepared unless `load` is false.
    worldof(uint32_t n, int32_t config, bool load = true, uint32_t length = 8) {
        fitnessprototype = &prototypefitness;
        threadconfig = config;
        threadconfigset = 1;
        inst = new testinst(length);
        curinstance = inst;
        master = new Indi();
        masterindi = master;
        pop = new population(master, n, false, 1);
        curpopulation = pop;
        pop->setinstance(inst);
        if (load) pop->readinstance("test.dat");
    }
    ~worldof() {
        delete pop;
        delete inst;
        delete master;
    }
    worldof(const worldof&) = delete;
    worldof& operator=(const worldof&) = delete;
};

struct world : worldof<testindi> {
    using worldof::worldof;
    testindi* m(uint32_t k) const { return testindi::of(pop->member(k)); }
};

// Reference copy of the engine generator, for expected draws.
struct refgen {
    uint32_t s;
    explicit refgen(uint32_t seed) : s(seed) {}
    uint32_t raw() {
        uint32_t s1 = s * 22695477u + 1u;
        uint32_t s2 = s1 * 22695477u + 1u;
        s = s2;
        return (s1 / 1023u) ^ s2;
    }
    uint32_t below(uint32_t n) { return n ? raw() % n : 0; }
};

class enginetest : public ::testing::Test {
protected:
    void SetUp() override { resetengine(); }
    void TearDown() override {
        resetengine();
        timerclock::setclock(nullptr);
        kv::resethostcallbacks();
        setmonitoravailable(0);
    }
};

}  // namespace gatest
