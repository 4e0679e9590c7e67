/*
 * Running time is kept as a sum plus a start mark: pausing folds the stretch since start_ into
 * accumulated_, and resuming moves start_ to the present. The stopwatches form a doubly linked
 * list under listlock, while the figures of each are under its own lock_. Where both are held,
 * listlock comes first, so code holding lock_ must not ask for listlock.
 */
#include "engine/core/timerclock.h"

#include <chrono>
#include <cstdio>

namespace {

const std::chrono::steady_clock::time_point processstart = std::chrono::steady_clock::now();

int64_t steadymilliseconds() {
    auto d = std::chrono::steady_clock::now() - processstart;
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

std::atomic<timerclock::clockfn> clocksource{steadymilliseconds};

// The list of all stopwatches, newest first.
std::mutex listlock;
timerclock* listhead = nullptr;

// Multiplying first keeps the tenths: 1990 ms gives 19900 / 1000 = 19.
int64_t totenths(int64_t ms) { return ms * 10 / 1000; }

// "hh:mm:ss.t" of a time in tenths.
void formathms(char* buf, size_t size, int64_t tenths) {
    auto t = static_cast<unsigned long>(tenths);
    unsigned long s = t / 10;
    // Hours do not wrap at 24. For 37235 tenths, s is 3723 and the text 01:02:03.5.
    std::snprintf(buf, size, "%02lu:%02lu:%02lu.%lu", s / 3600, (s / 60) % 60, s % 60, t % 10);
}

}  // namespace

// Marks already in start_ keep the old clock's scale, so a running stopwatch needs a reset after a
// swap.
void timerclock::setclock(clockfn f) { clocksource.store(f ? f : steadymilliseconds); }

int64_t timerclock::now() { return clocksource.load()(); }

timerclock::timerclock() {
    reset(false);
    std::lock_guard g(listlock);
    next_ = listhead;
    if (listhead) listhead->prev_ = this;
    listhead = this;
}

timerclock::~timerclock() {
    std::lock_guard g(listlock);
    if (prev_) prev_->next_ = next_;
    if (next_) next_->prev_ = prev_;
    if (listhead == this) listhead = next_;
}

void timerclock::reset(bool paused) {
    std::lock_guard g(lock_);
    accumulated_ = 0;
    start_ = now();
    depth_ = paused ? 1 : 0;
}

int64_t timerclock::elapsedlocked() const {
    // Started at 1000 with 500 accumulated, a reading at 1800 gives 1300 ms.
    return depth_ > 0 ? accumulated_ : now() + accumulated_ - start_;
}

int64_t timerclock::elapsed(bool inms) {
    std::lock_guard g(lock_);
    last_ = elapsedlocked();
    return inms ? last_ : totenths(last_);
}

int64_t timerclock::lastelapsed(bool inms) const {
    std::lock_guard g(lock_);
    return inms ? last_ : totenths(last_);
}

const char* timerclock::hms() {
    thread_local char text[64];
    formathms(text, sizeof text, elapsed(false));
    return text;
}

const char* timerclock::hmstenths() {
    thread_local char text[112];
    int64_t tenths = elapsed(false);
    char head[64];
    formathms(head, sizeof head, tenths);
    std::snprintf(text, sizeof text, "%s (%lu s/10)", head, static_cast<unsigned long>(tenths));
    return text;
}

int64_t timerclock::pause() {
    std::lock_guard g(lock_);
    // Only the first pause adds the stretch; a nested one would count it again.
    if (depth_++ == 0) {
        int64_t t = now();
        accumulated_ += t - start_;
        pausemark_ = t;
    }
    return totenths(accumulated_);
}

void timerclock::resume() {
    std::lock_guard g(lock_);
    if (depth_ > 0 && --depth_ == 0) start_ = now();
}

int32_t timerclock::pausedepth() const {
    std::lock_guard g(lock_);
    return depth_;
}

void timerclock::pauseall() {
    std::lock_guard g(listlock);
    for (timerclock* t = listhead; t; t = t->next_)
        if (!t->exempt.load()) t->pause();
}

void timerclock::resumeall() {
    std::lock_guard g(listlock);
    for (timerclock* t = listhead; t; t = t->next_) t->resume();
}

void timerclock::deleteall() {
    for (;;) {
        timerclock* t;
        {
            // The lock ends before the delete because the destructor takes listlock itself, and a
            // std::mutex cannot be locked twice by one thread.
            std::lock_guard g(listlock);
            t = listhead;
        }
        if (!t) return;
        delete t;  // unlinks itself, so the next one becomes the head
    }
}

timerclock* timerclock::head() {
    std::lock_guard g(listlock);
    return listhead;
}

timerclock* timerclock::nextclock() const {
    std::lock_guard g(listlock);
    return next_;
}
