#include "engine/addons/spawner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/core/messages.h"

extern char** environ;

namespace {

constexpr uint32_t red = 0x000000FF;
constexpr size_t blocksize = 4096;

// One task slot.  `lock` guards pid, reaped and the thread objects; the
// flags are atomics because the waiting window and the writer poll them.
struct prgspawntasktype {
    std::mutex lock;
    std::string description;
    std::string inputpath;
    bool keepinput = false;
    std::string cleanupfolder;
    bool waited = false;    // the caller waits and takes the output
    bool finished = false;  // the watcher has cleaned up (under lock)
    pid_t pid = 0;         // the child while it is not reaped
    std::thread watcher;   // joinable from start until the slot is reused or joined
    std::thread writer;
    std::atomic<bool> running{false};  // the watcher has not finished
    std::atomic<bool> ended{true};     // the child has ended (or there never was one)
    std::atomic<bool> stopwriter{false};
    std::atomic<bool> abandoned{false};
    int32_t identifier = -1;

    ~prgspawntasktype() = default;
};

struct prgspawntable {
    std::array<prgspawntasktype, prgspawnslots> slots;
    ~prgspawntable() { prgspawnshutdown(); }
};

prgspawntable& table() {
    static prgspawntable t;
    return t;
}

// Writes every byte of a block; false on EPIPE, a stop request or another
// failure.  The pipe is non-blocking so that a child that never reads
// cannot hold the writer past a stop request.
bool writeblock(int pipefd, const char* data, size_t n, const std::atomic<bool>& stop) {
    while (n > 0) {
        if (stop.load()) return false;
        const ssize_t w = ::write(pipefd, data, n);
        if (w > 0) {
            data += w;
            n -= static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno == EAGAIN) {
            pollfd p{pipefd, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        return false;  // EPIPE: the child closed its input
    }
    return true;
}

void prgspawnwriter(int sourcefd, int pipefd, const std::atomic<bool>* stop) {
    char buffer[blocksize];
    for (;;) {
        const ssize_t r = ::read(sourcefd, buffer, sizeof buffer);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        if (!writeblock(pipefd, buffer, static_cast<size_t>(r), *stop)) break;
    }
    // Closing the write end gives the child the end of its input.
    if (::close(pipefd) != 0) txtprintf(red, "Error closing write pipe.\n");
    if (::close(sourcefd) != 0) txtprintf(red, "Error closing input file.\n");
}

void removefolder(const std::string& folder);

void prgspawnwatcher(prgspawntasktype* slot, pid_t pid) {
    // Wait without reaping first, so that the process id stays ours (and
    // a shutdown's signal cannot reach a stranger) until `pid` is cleared.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    {
        std::lock_guard<std::mutex> hold(slot->lock);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        slot->pid = 0;
    }
    slot->stopwriter = true;
    if (slot->writer.joinable()) slot->writer.join();
    if (!slot->inputpath.empty() && !slot->keepinput) std::remove(slot->inputpath.c_str());
    {
        // Exactly one of the watcher and an abandoning caller removes the
        // folder: whoever comes second.
        std::lock_guard<std::mutex> hold(slot->lock);
        slot->finished = true;
        if (!slot->waited || slot->abandoned.load()) removefolder(slot->cleanupfolder);
    }
    slot->ended = true;
    slot->running = false;
}

void removefolder(const std::string& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// Joins a finished watcher so that the slot can take a new task.
void clearslot(prgspawntasktype& slot) {
    if (slot.watcher.joinable()) slot.watcher.join();
    slot.description.clear();
    slot.inputpath.clear();
    slot.keepinput = false;
    slot.cleanupfolder.clear();
    slot.waited = false;
    slot.finished = false;
    slot.stopwriter = false;
    slot.abandoned = false;
}

void ignoresigpipe() {
    static std::once_flag once;
    std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

// Descriptors opened for the child; closed in the engine after the start.
struct childfds {
    int input = -1, pipewrite = -1, pipesource = -1, output = -1, error = -1;
    void closeall() {
        for (int* fd : {&input, &pipewrite, &pipesource, &output, &error})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
    }
};

int createoutput(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

}  // namespace

spawnwaitfn spawnwaiter = [](const std::string&, const std::atomic<bool>*) { return true; };

std::string quotedarguments(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& a : arguments) {
        if (!text.empty()) text += ' ';
        text += '"' + a + '"';
    }
    return text;
}

int32_t spawnprogram(const spawnrequest& request) {
    ignoresigpipe();
    if (request.arguments.empty() || request.arguments[0].empty()) return spawnfailed;
    prgspawntable& t = table();
    prgspawntasktype* slot = nullptr;
    if (request.slot >= 0 && request.slot < prgspawnslots) {
        if (prgspawnslotfree(request.slot)) slot = &t.slots[static_cast<size_t>(request.slot)];
    } else {
        for (int32_t i = 0; i < prgspawnslots && !slot; ++i)
            if (prgspawnslotfree(i)) slot = &t.slots[static_cast<size_t>(i)];
    }
    if (!slot) return spawnnoslot;
    clearslot(*slot);
    slot->keepinput = request.keepinput;
    slot->description = request.description;

    childfds fds;
    if (!request.inputpath.empty()) {
        fds.pipesource = ::open(request.inputpath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fds.pipesource < 0) {
            txtprintf(red, "Can't open '%s' for reading.\n", request.inputpath.c_str());
            return spawnnoinput;
        }
        int p[2];
        if (::pipe2(p, O_CLOEXEC) != 0) {
            fds.closeall();
            txtprintf(red, "Stdin pipe creation failed\n");
            return spawnnopipe;
        }
        fds.input = p[0];
        fds.pipewrite = p[1];
        ::fcntl(fds.pipewrite, F_SETFL, ::fcntl(fds.pipewrite, F_GETFL) | O_NONBLOCK);
    }
    if (!request.outputpath.empty() && (fds.output = createoutput(request.outputpath)) < 0) {
        fds.closeall();
        return spawnstdoutfile;
    }
    if (!request.errorpath.empty() && (fds.error = createoutput(request.errorpath)) < 0) {
        fds.closeall();
        return spawnstderrfile;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    if (fds.input >= 0) posix_spawn_file_actions_adddup2(&actions, fds.input, 0);
    if (fds.output >= 0) posix_spawn_file_actions_adddup2(&actions, fds.output, 1);
    if (fds.error >= 0) posix_spawn_file_actions_adddup2(&actions, fds.error, 2);
    if (!request.workfolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, request.workfolder.c_str());
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The engine ignores SIGPIPE; the child gets the default back, and no
    // signal the engine blocks stays blocked in it.
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> argv;
    for (const std::string& a : request.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int started;
    {
        // The slot's lock covers the start, so that the watcher's reaping
        // and a shutdown's signal see the process id set.
        std::lock_guard<std::mutex> hold(slot->lock);
        started = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
        if (started == 0) {
            slot->pid = pid;
            slot->ended = false;
            slot->running = true;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (fds.input >= 0) {
        ::close(fds.input);
        fds.input = -1;
    }
    for (int* fd : {&fds.output, &fds.error})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    if (started != 0) {
        fds.closeall();
        return spawnfailed;
    }

    // From here the input file belongs to the task: the watcher deletes it.
    slot->inputpath = request.inputpath;
    slot->cleanupfolder = request.cleanupfolder;
    slot->waited = request.wait;
    try {
        if (fds.pipewrite >= 0) {
            const int source = fds.pipesource, sink = fds.pipewrite;
            fds.pipesource = fds.pipewrite = -1;
            slot->writer = std::thread(prgspawnwriter, source, sink, &slot->stopwriter);
        }
        slot->watcher = std::thread(prgspawnwatcher, slot, pid);
    } catch (...) {
        // No thread: the child runs on unfed; the shutdown reaps it.
        fds.closeall();
        txtprintf(red, "Can't start sending data.\n");
    }

    if (request.wait && !spawnwaiter(slot->description, &slot->ended)) {
        std::lock_guard<std::mutex> hold(slot->lock);
        slot->abandoned = true;
        if (slot->finished) removefolder(slot->cleanupfolder);
        return spawnabandoned;
    }
    return spawnstarted;
}

bool prgspawnslotfree(int32_t slot) {
    if (slot < 0 || slot >= prgspawnslots) return false;
    return !table().slots[static_cast<size_t>(slot)].running.load();
}

const std::atomic<bool>* prgspawnended(int32_t slot) {
    if (slot < 0 || slot >= prgspawnslots) return nullptr;
    return &table().slots[static_cast<size_t>(slot)].ended;
}

int32_t prgspawnpid(int32_t slot) {
    if (slot < 0 || slot >= prgspawnslots) return 0;
    prgspawntasktype& s = table().slots[static_cast<size_t>(slot)];
    std::lock_guard<std::mutex> hold(s.lock);
    return static_cast<int32_t>(s.pid);
}

void prgspawnjoin(int32_t slot) {
    if (slot < 0 || slot >= prgspawnslots) return;
    prgspawntasktype& s = table().slots[static_cast<size_t>(slot)];
    if (s.watcher.joinable()) s.watcher.join();
}

void prgspawnshutdown() {
    prgspawntable& t = table();
    auto signalall = [&](int sig) {
        for (prgspawntasktype& s : t.slots) {
            std::lock_guard<std::mutex> hold(s.lock);
            if (s.pid > 0) ::kill(-s.pid, sig);  // its process group: the add-on and its helpers
        }
    };
    signalall(SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    auto anyrunning = [&] {
        for (prgspawntasktype& s : t.slots)
            if (s.running.load()) return true;
        return false;
    };
    while (anyrunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (anyrunning()) signalall(SIGKILL);
    for (prgspawntasktype& s : t.slots) {
        if (s.watcher.joinable()) s.watcher.join();
        clearslot(s);
    }
}
