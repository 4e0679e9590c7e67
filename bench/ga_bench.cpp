// Benchmarks of the genetic-algorithm engine: generations per second of a
// cheap individual with 0, 1, 8 and 32 slave threads, and the dispatcher's
// cost per job (a batch of jobs that do no work).
//
//   zm_bench_ga --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/core/engine_flags.h"
#include "engine/core/engine_random.h"
#include "engine/core/fitness.h"
#include "engine/core/individual.h"
#include "engine/core/instance.h"
#include "engine/core/population.h"

namespace {

constexpr uint32_t genes = 64;

// Extra arithmetic per evaluation (0: the cheap individual); about 50 us at
// 20000 on a current core.
uint32_t evaluationwork = 0;

// A bit string, worth the number of its ones weighted by position.  The
// evaluation does a little arithmetic per gene, far less than a clustering
// evaluation.
class benchindi : public individual {
public:
    uint8_t g[genes] = {};

    static benchindi* of(individual* p) { return static_cast<benchindi*>(p); }
    individual* newobject() override { return new benchindi(); }
    FITTYPE* evaluate() override {
        double v = 0;
        for (uint32_t i = 0; i < genes; ++i) v += g[i] * (1.0 + 0.01 * i);
        double extra = 0;
        for (uint32_t k = 0; k < evaluationwork; ++k) extra += 1e-9 * double(k % 7) * v;
        benchmark::DoNotOptimize(extra);
        static_cast<Dfitness*>(fitness)->value = v;
        return fitness;
    }
    void copyextra(individual* o) override { std::memcpy(g, of(o)->g, genes); }
    bool issame(individual* o) override { return std::memcmp(g, of(o)->g, genes) == 0; }
    uint32_t computestamp() override {
        uint32_t h = 2166136261u;
        for (uint8_t b : g) h = (h ^ b) * 16777619u;
        return h;
    }
    bool getstamp(uint8_t* stamp, uint32_t* hash) override {
        std::memcpy(stamp, g, genes);
        *hash = computestamp();
        return true;
    }
    bool matchesstamp(const uint8_t* stamp) override { return std::memcmp(g, stamp, genes) == 0; }
    void reset() override { std::memset(g, 0, genes); }
    void randomfill() override {
        for (uint32_t i = 0; i < genes; ++i) g[i] = static_cast<uint8_t>(randomdraw(*randomstate, 2));
        markchanged(255);
    }
    void mutate() override {
        g[randomdraw(*randomstate, genes)] ^= 1;
        markchanged(255);
    }
    void crossover(individual* mate, individual* c1, individual* c2) override {
        uint32_t cut = randomdraw(*c1->randomstate, genes);
        for (uint32_t i = 0; i < genes; ++i) {
            of(c1)->g[i] = i < cut ? g[i] : of(mate)->g[i];
            of(c2)->g[i] = i < cut ? of(mate)->g[i] : g[i];
        }
        c1->markchanged(255);
        c2->markchanged(255);
    }
};

class benchinst : public instance {
public:
    benchinst() { stampsize = genes; }
    bool readfile(const char*, int32_t, population*, int32_t) override { return true; }
};

Dfitness prototype;

// Individuals clone the fitness prototype when they are made.
bool prototypeset = (fitnessprototype = &prototype, true);

struct engine {
    benchinst inst;
    benchindi master;
    population* pop;

    engine(uint32_t members, uint32_t slaves) {
        setrandseed(kv_initialrandstate);
        autoinitpop = 1;
        tracememory = 2;
        // The run thread only hands out jobs when slaves exist.
        threadconfig = static_cast<int32_t>(slaves * 10 + (slaves ? 0 : 1));
        threadconfigset = 1;
        curinstance = &inst;
        pop = new population(&master, members, false, 1);
        curpopulation = pop;
        pop->setinstance(&inst);
        pop->readinstance("bench");
    }
    ~engine() { delete pop; }
};

void BM_generations(benchmark::State& state) {
    const uint32_t slaves = static_cast<uint32_t>(state.range(0));
    engine e(64, slaves);
    for (auto _ : state) benchmark::DoNotOptimize(e.pop->nextgeneration(true));
    state.counters["generations/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["evals/gen"] =
        benchmark::Counter(double(e.pop->evaluations.load()) / double(e.pop->generation > 0 ? e.pop->generation : 1));
}
BENCHMARK(BM_generations)->Arg(0)->Arg(1)->Arg(8)->Arg(32)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same with an evaluation of clustering size, where the slaves pay.
void BM_generationsheavy(benchmark::State& state) {
    evaluationwork = 20000;
    BM_generations(state);
    evaluationwork = 0;
}
BENCHMARK(BM_generationsheavy)->Arg(0)->Arg(8)->Arg(32)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A batch of 64 jobs that find nothing to do: what remains is the hand-out,
// the hand-over between threads, the job body's bookkeeping and the
// accounting.
void BM_dispatcheroverhead(benchmark::State& state) {
    const uint32_t slaves = static_cast<uint32_t>(state.range(0));
    const uint32_t n = 64;
    engine e(n, slaves);
    population* p = e.pop;
    for (uint32_t k = 0; k < n; ++k) p->member(k)->getfitness();
    for (auto _ : state) {
        p->clearjobs();
        for (uint32_t k = 0; k < n; ++k) p->addjob(kv_jobevaluate, k, k, 0, 0, k);
        benchmark::DoNotOptimize(p->runjobs(7));
    }
    state.counters["us/job"] = benchmark::Counter(double(state.iterations()) * n * 1e-6,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_dispatcheroverhead)->Arg(0)->Arg(1)->Arg(8)->Arg(32)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One clustering-sized evaluation, for scale: a k-means style pass over a
// modest data set (2000 profiles of 20 values against 10 centres).
void BM_realisticevaluation(benchmark::State& state) {
    static float data[2000][20], centres[10][20];
    for (int i = 0; i < 2000; ++i)
        for (int j = 0; j < 20; ++j) data[i][j] = float((i * 31 + j * 7) % 97) / 97.0f;
    for (int c = 0; c < 10; ++c)
        for (int j = 0; j < 20; ++j) centres[c][j] = data[c * 200][j];
    for (auto _ : state) {
        double total = 0;
        for (int i = 0; i < 2000; ++i) {
            float best = 1e30f;
            for (int c = 0; c < 10; ++c) {
                float d = 0;
                for (int j = 0; j < 20; ++j) {
                    float x = data[i][j] - centres[c][j];
                    d += x * x;
                }
                best = d < best ? d : best;
            }
            total += best;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_realisticevaluation)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
