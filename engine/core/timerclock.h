// Stopwatches of run time: status lines, benchmark files, run statistics.
//
// Every stopwatch is linked into one process-wide list (newest first) so that
// all of them can be paused together while the engine waits for the user
// (`pauseall` / `resumeall` around dialogs and host suspensions); a stopwatch
// marked `exempt` keeps running through `pauseall`.  Pauses nest: each
// `pause` needs its `resume`.
//
// Time is read from one clock in milliseconds: by default a monotonic clock
// counted from the start of the process (wall time, not CPU time, which would
// run T times too fast with T threads).  Tests install their own clock with
// `timerclock::setclock`.  Readings are 64-bit milliseconds; "tenths" are
// milliseconds x 10 / 1000, truncated.
//
// Threads: one stopwatch may be read, paused and resumed from several threads
// (each operation is consistent under the stopwatch's own lock).  Creation,
// destruction and the list walks happen on the run thread, or on the GUI
// thread while no run is active; the list has a lock of its own as well, so
// a `pauseall` from the GUI thread cannot meet a half-linked stopwatch.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

class timerclock {
public:
    // A clock reading in milliseconds.
    using clockfn = int64_t (*)();
    // Installs the clock every stopwatch reads; null puts back the default.
    static void setclock(clockfn f);
    // The current reading of the installed clock.
    static int64_t now();

    // Links the stopwatch at the head of the list and starts it running.
    timerclock();
    // Unlinks it (the next one becomes the head when it was the head).
    ~timerclock();
    timerclock(const timerclock&) = delete;
    timerclock& operator=(const timerclock&) = delete;

    // Zero time, counting from now; paused once when `paused` is set.
    void reset(bool paused);
    // Elapsed time in milliseconds (`inms`) or tenths of a second; kept as
    // the last reading.  While paused it is the time accumulated so far.
    int64_t elapsed(bool inms);
    // The last reading, without reading the clock.
    int64_t lastelapsed(bool inms) const;
    // "%02lu:%02lu:%02lu.%lu" (hours, minutes, seconds, tenths) of the
    // elapsed time, kept as the last reading.  The text lies in a buffer of
    // the calling thread, valid until that thread's next call of `hms`.
    const char* hms();
    // The same followed by " (%lu s/10)", the whole time in tenths; its own
    // buffer of the calling thread, valid until the next `hmstenths`.
    const char* hmstenths();
    // One pause more; the clock stops at the first.  Returns the accumulated
    // time in tenths.
    int64_t pause();
    // Undoes one pause; counting restarts when the last one is undone.  On a
    // running stopwatch nothing happens.
    void resume();
    // How many pauses are in force (0: running).
    int32_t pausedepth() const;

    // Pauses every stopwatch of the list that is not exempt.
    static void pauseall();
    // Resumes every stopwatch of the list (an exempt one that is running is
    // left as it is).
    static void resumeall();
    // Destroys every stopwatch of the list, head first.  Only for stopwatches
    // made with `new`.
    static void deleteall();

    // The list: the newest stopwatch, and the one made before this one.
    static timerclock* head();
    timerclock* nextclock() const;

    // 1: `pauseall` leaves this stopwatch running.
    std::atomic<uint8_t> exempt{0};

private:
    int64_t elapsedlocked() const;  // caller holds lock_

    int64_t start_ = 0;        // clock reading when counting last (re)started
    int64_t pausemark_ = 0;    // clock reading at the last pause
    int64_t accumulated_ = 0;  // running time collected up to the last pause
    int64_t last_ = 0;         // the last reading, in milliseconds
    timerclock* next_ = nullptr;
    timerclock* prev_ = nullptr;
    int32_t depth_ = 0;        // 0 running, n > 0 paused n times
    mutable std::mutex lock_;
};
