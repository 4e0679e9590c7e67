// Benchmarks of the work the slave threads share, on 20,000 genes x 100
// experiments in 30 clusters with 2 % missing values (Euclidean):
//   - one evaluation with its local-search pass, run by one thread while
//     0, 8 or 32 idle slave threads help with its per-gene loops;
//   - a short run (initialisation and a few generations) with 32 slave
//     threads, with the average number of busy cores: the process's CPU time
//     over the wall time;
//   - generations of a population of 16 members (as the program makes by
//     default) with 0, 8, 16 or 32 slave threads, on 20,000 x 100, on
//     200,000 x 20 (20 clusters, 2 % missing), on 20,000 x 20 (12 clusters,
//     2 % missing) and on 2,000 x 20 (8 clusters), the same generations
//     whatever the slaves (so that the criteria of a shape agree, and the
//     times cover the same work): the time of one, the busy
//     cores, the busy threads sampled from /proc (thread_sampler.h) and the
//     threads waiting for a processor.  An idle slave looks out for the next
//     loop for half a millisecond before it sleeps, so the busy cores include
//     those look-outs;
//   - the peak memory of the process after the initialisation and two
//     generations of 16 members on 200,000 x 20 (30 clusters) and on
//     20,000 x 100 (30 clusters, 2 % missing) with 0, 16 or 32 slave
//     threads: run each alone (--benchmark_filter), as the peak is the
//     process's own.
// The criterion is in each label: helping changes who computes, never what.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_world.h"
#include "engine/stats/profile_distance.h"
#include "thread_sampler.h"

namespace {

using zm_bench::world;

// The process's CPU time and the wall time of the timed stretches: their
// ratio is the average number of busy cores.
class busymeter {
public:
    void start() {
        cpu0 = cpuseconds();
        wall0 = std::chrono::steady_clock::now();
    }
    void stop() {
        cpu += cpuseconds() - cpu0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    }
    double cores() const { return wall > 0.0 ? cpu / wall : 0.0; }
    double seconds() const { return wall; }

private:
    static double cpuseconds() {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
    }
    double cpu0 = 0.0, cpu = 0.0, wall = 0.0;
    std::chrono::steady_clock::time_point wall0;
};

// A profiler's control: with ZM_BENCH_PERF_CONTROL naming the control FIFO
// of `perf record --control=fifo:FIFO -D -1`, the profile covers only the
// timed generations.
void perfcontrol(const char* command) {
    const char* fifo = std::getenv("ZM_BENCH_PERF_CONTROL");
    if (!fifo || !*fifo) return;
    if (FILE* f = std::fopen(fifo, "w")) {
        std::fputs(command, f);
        std::fclose(f);
    }
}

// Every iteration starts from the same k-means clustering and the same
// random state, so each does the same work.
void evaluationwithhelpers(benchmark::State& state) {
    const uint32_t helpers = uint32_t(state.range(0));
    // The same population whatever the helpers, so that every variant starts
    // from the same clustering.
    world w(helpers, 32, zm_bench::kmissing);
    if (!w.loaded) {
        state.SkipWithError("dataset not loaded");
        return;
    }
    chipindi* c = w.member(0);
    chipindi* saved = w.member(1);
    // The run thread's draws from a fixed state, however the members were
    // initialised.
    c->bindtothread(0);
    setrandseed(4242);
    threadrandstate[0] = 4242;
    c->initialize(0);
    c->claimthreaddata();
    c->kmeans(0, true, false, false, false, false, false, 0);
    saved->copyfromchipindi(c);
    const uint32_t seed = randstate;
    const uint32_t threadseed = threadrandstate[0];
    busymeter busy;
    for (auto _ : state) {
        state.PauseTiming();
        zm_bench::restartfrom(c, saved);
        randstate = seed;
        threadrandstate[0] = threadseed;
        busy.start();
        state.ResumeTiming();
        benchmark::DoNotOptimize(c->evaluate());
        c->localsearch();
        state.PauseTiming();
        busy.stop();
        state.ResumeTiming();
    }
    state.counters["busy_cores"] = busy.cores();
    char text[128];
    std::snprintf(text, sizeof text, "%u helpers, 20000 x 100, 2 %% missing, 30 clusters, criterion %.17g", helpers,
                  c->criterionvalue());
    state.SetLabel(text);
}
BENCHMARK(evaluationwithhelpers)->Arg(0)->Arg(8)->Arg(32)->Iterations(5)->Unit(benchmark::kMillisecond);

// Initialisation of 32 members and state.range(0) generations with 32
// slave threads.
void shortrun32slaves(benchmark::State& state) {
    const uint32_t generations = uint32_t(state.range(0));
    std::string criterion;
    busymeter busy;
    for (auto _ : state) {
        state.PauseTiming();
        world w(32, 32, zm_bench::kmissing);
        if (!w.loaded) {
            state.SkipWithError("dataset not loaded");
            return;
        }
        setmaxage(100000);
        setstep(generations);
        busy.start();
        state.ResumeTiming();
        ga_optimize();
        state.PauseTiming();
        busy.stop();
        state.counters["generations"] = double(w.pop->generation);
        if (auto* best = dynamic_cast<Dfitness*>(w.pop->master->fitness)) {
            char text[64];
            std::snprintf(text, sizeof text, ", criterion %.17g", best->value);
            criterion = text;
        }
        state.ResumeTiming();
    }
    state.counters["busy_cores"] = busy.cores();
    state.SetLabel("32 slave threads, 32 members, 20000 x 100, 2 % missing, 30 clusters" + criterion);
}
BENCHMARK(shortrun32slaves)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond);

// Generations 3 to 2 + state.range(1) of 16 members with state.range(0)
// slave threads, timed per generation (the initialisation and the first two
// generations untimed), on 20,000 x 100 (30 clusters, 2 % missing) or on
// 200,000 x 20 (20 clusters, 2 % missing).
void generationsof16members(benchmark::State& state, const zm_bench::shape& sh) {
    const uint32_t slaves = uint32_t(state.range(0)), generations = uint32_t(state.range(1));
    std::string label;
    busymeter busy;
    zm_bench::threadsampler sampler;
    uint32_t running = 0, timed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world w(slaves, 16, sh);
        if (!w.loaded) {
            state.SkipWithError("dataset not loaded");
            return;
        }
        setmaxage(100000);
        setstep(2);
        ga_optimize();
        setstep(2 + generations);  // counted from the population's start
        running = uint32_t(w.pop->threads.size());
        perfcontrol("enable\n");
        sampler.start();
        busy.start();
        state.ResumeTiming();
        ga_optimize();
        state.PauseTiming();
        busy.stop();
        sampler.stop();
        perfcontrol("disable\n");
        timed += uint32_t(w.pop->generation - 2);
        char text[64] = "";
        if (auto* best = dynamic_cast<Dfitness*>(w.pop->master->fitness))
            std::snprintf(text, sizeof text, ", criterion %.17g", best->value);
        label = std::to_string(running) + " slave threads running, 16 members, " + w.describe() + text;
        state.ResumeTiming();
    }
    state.counters["busy_cores"] = busy.cores();
    // Sampled from /proc over the last iteration: the threads that ran at
    // least half of each 5 ms, and the threads ready but without a processor.
    state.counters["busy_threads"] = sampler.busythreads();
    state.counters["waiting"] = sampler.waiting();
    state.counters["generations"] = double(timed);
    state.counters["s_per_generation"] = timed ? busy.seconds() / timed : 0.0;
    state.SetLabel(label);
}
// The same generations for every number of slaves.
void slavecounts(benchmark::internal::Benchmark* b, int64_t generations) {
    for (int64_t slaves : {0, 8, 16, 32}) b->Args({slaves, generations});
    b->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}
void generationsof16members(benchmark::State& state) { generationsof16members(state, zm_bench::kmissing); }
BENCHMARK(generationsof16members)->Apply([](benchmark::internal::Benchmark* b) { slavecounts(b, 10); });
void generationsof16members200000x20(benchmark::State& state) {
    generationsof16members(state, zm_bench::ktallrun);
}
BENCHMARK(generationsof16members200000x20)->Apply([](benchmark::internal::Benchmark* b) { slavecounts(b, 6); });
void generationsof16members20000x20(benchmark::State& state) { generationsof16members(state, zm_bench::kmidrun); }
BENCHMARK(generationsof16members20000x20)->Apply([](benchmark::internal::Benchmark* b) { slavecounts(b, 20); });
void generationsof16members2000x20(benchmark::State& state) { generationsof16members(state, zm_bench::krun); }
BENCHMARK(generationsof16members2000x20)->Apply([](benchmark::internal::Benchmark* b) { slavecounts(b, 40); });

void peakmemory(benchmark::State& state, const zm_bench::shape& sh) {
    const uint32_t slaves = uint32_t(state.range(0));
    std::string label;
    for (auto _ : state) {
        world w(slaves, 16, sh);
        if (!w.loaded) {
            state.SkipWithError("dataset not loaded");
            return;
        }
        setmaxage(100000);
        setstep(2);
        ga_optimize();
        label = std::to_string(w.pop->threads.size()) + " slave threads running (" +
                std::to_string(w.pop->jobunits) + " taking jobs), 16 members, " + w.describe();
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_MB"] = double(u.ru_maxrss) / 1024.0;
    state.SetLabel(label);
}

void peakmemory200000x20(benchmark::State& state) { peakmemory(state, zm_bench::ktall); }
void peakmemory20000x100(benchmark::State& state) { peakmemory(state, zm_bench::kmissing); }
BENCHMARK(peakmemory200000x20)->Arg(0)->Arg(16)->Arg(32)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(peakmemory20000x100)->Arg(0)->Arg(16)->Arg(32)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
