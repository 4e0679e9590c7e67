// How many of a process's threads are at work: a sampler that reads every
// thread's /proc/<pid>/task/<tid>/stat (its state and CPU ticks) and
// schedstat (nanoseconds on a processor and waiting in the run queue) every
// few milliseconds, in a thread of its own.
//
// Over the sampled stretch it gives
//   - cores: the threads' time on a processor over the wall time (the
//     process's busy cores, as CPU time / wall time gives them);
//   - busy threads: per interval the threads that ran at least half of it,
//     averaged over the intervals;
//   - waiting: the threads' time ready but without a processor (the run
//     queue) over the wall time - what other work on the machine costs;
//   - per thread its share of the stretch on a processor.
// A thread that starts or ends within the stretch counts from its first or
// to its last sample.  The sampler's own thread is left out when it samples
// its own process.
#pragma once

#include <dirent.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zm_bench {

class threadsampler {
public:
    struct threadshare {
        long tid = 0;
        double cpu = 0.0;   // seconds on a processor within the stretch
        double wait = 0.0;  // seconds in the run queue within the stretch
    };

    // pid 0: this process.
    explicit threadsampler(long pid = 0, std::chrono::milliseconds interval = std::chrono::milliseconds(5))
        : pid_(pid ? pid : long(getpid())), interval_(interval) {}
    ~threadsampler() { stop(); }
    threadsampler(const threadsampler&) = delete;
    threadsampler& operator=(const threadsampler&) = delete;

    void start() {
        stop();
        std::lock_guard<std::mutex> hold(lock_);
        first_.clear();
        last_.clear();
        busysum_ = 0.0;
        intervals_ = 0;
        running_ = true;
        own_ = 0;
        sampler_ = std::thread([this] { loop(); });
    }

    void stop() {
        if (!sampler_.joinable()) return;
        running_ = false;
        sampler_.join();
    }

    double seconds() const { return wall_; }
    double cores() const { return wall_ > 0.0 ? total(&threadshare::cpu) / wall_ : 0.0; }
    double waiting() const { return wall_ > 0.0 ? total(&threadshare::wait) / wall_ : 0.0; }
    double busythreads() const { return intervals_ ? busysum_ / double(intervals_) : 0.0; }
    // The threads seen, most time on a processor first.  (The figures are
    // read after stop(); this one may be read meanwhile too.)
    std::vector<threadshare> shares() const {
        std::lock_guard<std::mutex> hold(lock_);
        std::vector<threadshare> out;
        for (const auto& [tid, f] : first_) {
            const auto l = last_.find(tid);
            if (l == last_.end()) continue;
            out.push_back({tid, 1e-9 * double(l->second.run - f.run), 1e-9 * double(l->second.wait - f.wait)});
        }
        std::sort(out.begin(), out.end(), [](const threadshare& a, const threadshare& b) { return a.cpu > b.cpu; });
        return out;
    }
    // Whether the process could be sampled at all.
    bool sampled() const { return intervals_ > 0; }

    // Called between two samples with the busy threads of that interval, the
    // cores at work and the run-queue waits (for a timeline).
    void ontick(void (*f)(void*, double at, double busy, double cores, double waiting), void* context) {
        tick_ = f;
        tickcontext_ = context;
    }

private:
    struct times {
        unsigned long long run = 0, wait = 0;
    };

    // Every thread's run and wait nanoseconds now.
    bool read(std::map<long, times>& out) const {
        out.clear();
        const std::string folder = "/proc/" + std::to_string(pid_) + "/task";
        DIR* d = opendir(folder.c_str());
        if (!d) return false;
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
            const long tid = std::strtol(e->d_name, nullptr, 10);
            if (tid == own_) continue;
            times t;
            if (readschedstat(folder + "/" + e->d_name, t) || readstat(folder + "/" + e->d_name, t)) out[tid] = t;
        }
        closedir(d);
        return true;
    }

    static bool readschedstat(const std::string& task, times& t) {
        FILE* f = std::fopen((task + "/schedstat").c_str(), "r");
        if (!f) return false;
        const bool ok = std::fscanf(f, "%llu %llu", &t.run, &t.wait) == 2;
        std::fclose(f);
        return ok;
    }

    // The stat file's utime and stime (fields 14 and 15, in clock ticks),
    // where the kernel keeps no schedstat.
    static bool readstat(const std::string& task, times& t) {
        FILE* f = std::fopen((task + "/stat").c_str(), "r");
        if (!f) return false;
        char line[1024];
        const bool got = std::fgets(line, sizeof line, f) != nullptr;
        std::fclose(f);
        if (!got) return false;
        // The command name may hold blanks: the fields start after its ')'.
        const char* p = std::strrchr(line, ')');
        if (!p) return false;
        unsigned long long utime = 0, stime = 0;
        char state = 0;
        if (std::sscanf(p + 1, " %c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &state, &utime, &stime) != 3)
            return false;
        const double tick = 1e9 / double(sysconf(_SC_CLK_TCK));
        t.run = (unsigned long long)(double(utime + stime) * tick);
        t.wait = 0;
        return true;
    }

    double total(double threadshare::*field) const {
        double s = 0.0;
        for (const threadshare& t : shares()) s += t.*field;
        return s;
    }

    void loop() {
        if (pid_ == long(getpid())) own_ = long(syscall(SYS_gettid));
        std::map<long, times> before, now;
        const auto t0 = std::chrono::steady_clock::now();
        auto previous = t0;
        read(before);
        {
            std::lock_guard<std::mutex> hold(lock_);
            first_ = before;
            last_ = before;
        }
        while (running_) {
            std::this_thread::sleep_for(interval_);
            const auto at = std::chrono::steady_clock::now();
            if (!read(now)) break;
            const double span = 1e9 * std::chrono::duration<double>(at - previous).count();
            uint32_t busy = 0;
            double run = 0.0, wait = 0.0;
            std::lock_guard<std::mutex> hold(lock_);
            for (const auto& [tid, t] : now) {
                const auto b = before.find(tid);
                const times from = b == before.end() ? times{} : b->second;
                if (b == before.end()) first_[tid] = t;  // started within the interval: from here
                const double r = double(t.run - from.run);
                busy += b != before.end() && r >= 0.5 * span;
                run += b != before.end() ? r : 0.0;
                wait += b != before.end() ? double(t.wait - from.wait) : 0.0;
                last_[tid] = t;
            }
            busysum_ += busy;
            ++intervals_;
            wall_ = std::chrono::duration<double>(at - t0).count();
            if (tick_)
                tick_(tickcontext_, wall_, double(busy), span > 0.0 ? run / span : 0.0, span > 0.0 ? wait / span : 0.0);
            before.swap(now);
            previous = at;
        }
    }

    long pid_;
    std::chrono::milliseconds interval_;
    long own_ = 0;
    std::atomic<bool> running_{false};
    std::thread sampler_;
    mutable std::mutex lock_;
    std::map<long, times> first_, last_;
    double busysum_ = 0.0, wall_ = 0.0;
    uint64_t intervals_ = 0;
    void (*tick_)(void*, double, double, double, double) = nullptr;
    void* tickcontext_ = nullptr;
};

}  // namespace zm_bench
