// How many threads of a process are at work, sampled from outside it
// (thread_sampler.h): a line per second while it runs, then over the whole
// stretch the busy cores, the average busy threads, the time its threads
// waited for a processor, and each thread's share.
//
//   zm_busy_threads [-i MS] [-q] PID
//   zm_busy_threads [-i MS] [-q] -- COMMAND [ARG ...]
//
// -i: the sampling interval (5 ms); -q: no timeline.  With a command it is
// started, sampled until it ends, and its exit status returned.  Meant for
// the program's whole runs (`zelmarinth -r -b -t321 ...`); the benchmarks
// sample their own timed stretches with the same sampler.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "thread_sampler.h"

namespace {

struct timeline {
    bool quiet = false;
    double next = 1.0;
    double busy = 0.0, cores = 0.0, waiting = 0.0;
    int ticks = 0;
};

void tick(void* context, double at, double busy, double cores, double waiting) {
    auto& t = *static_cast<timeline*>(context);
    t.busy += busy;
    t.cores += cores;
    t.waiting += waiting;
    ++t.ticks;
    if (at < t.next) return;
    if (!t.quiet && t.ticks)
        std::fprintf(stderr, "%8.1f s  busy threads %5.1f  cores %5.1f  waiting for a processor %5.1f\n", at,
                     t.busy / t.ticks, t.cores / t.ticks, t.waiting / t.ticks);
    t.busy = t.cores = t.waiting = 0.0;
    t.ticks = 0;
    t.next = at + 1.0;
}

bool alive(pid_t pid, bool child, int& status) {
    if (child) return waitpid(pid, &status, WNOHANG) == 0;
    return kill(pid, 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    int interval = 5;
    bool quiet = false;
    int a = 1;
    for (; a < argc; ++a) {
        if (std::strcmp(argv[a], "-i") == 0 && a + 1 < argc)
            interval = std::atoi(argv[++a]);
        else if (std::strcmp(argv[a], "-q") == 0)
            quiet = true;
        else
            break;
    }
    if (a >= argc || interval < 1) {
        std::fprintf(stderr, "usage: %s [-i MS] [-q] PID | -- COMMAND [ARG ...]\n", argv[0]);
        return 2;
    }
    pid_t pid = 0;
    const bool child = std::strcmp(argv[a], "--") == 0;
    if (child) {
        if (a + 1 >= argc) return 2;
        pid = fork();
        if (pid < 0) return 1;
        if (pid == 0) {
            execvp(argv[a + 1], argv + a + 1);
            std::perror(argv[a + 1]);
            _exit(127);
        }
    } else {
        pid = pid_t(std::strtol(argv[a], nullptr, 10));
        if (pid <= 0 || kill(pid, 0) != 0) {
            std::fprintf(stderr, "no process %s\n", argv[a]);
            return 2;
        }
    }
    timeline line;
    line.quiet = quiet;
    zm_bench::threadsampler sampler(pid, std::chrono::milliseconds(interval));
    sampler.ontick(tick, &line);
    sampler.start();
    int status = 0;
    while (alive(pid, child, status)) usleep(2000);
    sampler.stop();
    std::fprintf(stderr,
                 "over %.2f s: %.2f cores busy, %.2f threads busy on average, %.2f threads waiting for a processor\n",
                 sampler.seconds(), sampler.cores(), sampler.busythreads(), sampler.waiting());
    int shown = 0;
    for (const auto& t : sampler.shares()) {
        if (++shown > 48) break;
        std::fprintf(stderr, "  thread %7ld  %6.2f s on a processor (%5.1f %%), %6.2f s waiting\n", t.tid, t.cpu,
                     sampler.seconds() > 0.0 ? 100.0 * t.cpu / sampler.seconds() : 0.0, t.wait);
    }
    if (child) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return 0;
}
