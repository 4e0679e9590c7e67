/*
 * Provides the application root, whose virtual operations return neutral answers until a derived
 * class overrides them, and runs version checks on detached threads. A worker claims a slot
 * through its atomic busy flag, while a count under workermutex_ tells waitforworkers when the
 * last one has ended. Since the threads use the object directly, it must not go away before that
 * count is zero.
 */
#include "engine/core/application.h"

#include <algorithm>
#include <new>
#include <thread>

#include "engine/core/startup_settings.h"

Kvapplication* curapplication = nullptr;

Kvapplication::Kvapplication() = default;

Kvapplication::~Kvapplication() {
    // By now virtual calls reach only this class, so a derived class with its own checkversion has
    // to wait in its own destructor too.
    waitforworkers();
    if (curapplication == this) curapplication = nullptr;
}

Kvapplication* Kvapplication::newobject() { return new (std::nothrow) Kvapplication(); }

void Kvapplication::destroy() { delete this; }

intptr_t Kvapplication::threadcall(int32_t, intptr_t) { return 0; }
intptr_t Kvapplication::threadcallend(int32_t, intptr_t) { return 0; }
intptr_t Kvapplication::checkversion(int32_t, int32_t) { return 0; }
const char* Kvapplication::softwarename() { return nullptr; }
const char* Kvapplication::releasename() { return nullptr; }
const char* Kvapplication::globalreleasename() { return nullptr; }
const char* Kvapplication::buildnumber() { return nullptr; }
bool Kvapplication::netversionavailable() { return false; }

const char* Kvapplication::netversion(const char** version, const char*, const char*, const char*, const char*,
                                      int8_t) {
    if (version) *version = nullptr;
    return nullptr;
}

const char* Kvapplication::grwinhelp(int32_t, intptr_t, intptr_t, individual*) { return nullptr; }
void Kvapplication::showgrwinscallback(intptr_t) {}
const char* Kvapplication::runoptionname() { return nullptr; }
const char* Kvapplication::stopoptionname() { return nullptr; }
const char* Kvapplication::importdata() { return nullptr; }
bool Kvapplication::matherr(int32_t, const char*, double, double, double*) { return false; }

bool appmatherr(int32_t type, const char* function, double a1, double a2, double* result) {
    return curapplication ? curapplication->matherr(type, function, a1, a2, result) : false;
}

const char* Kvapplication::getapppath(const char* name, char separator) {
    if (!name) return nullptr;
    const size_t cut = startdirectory.find_last_of("/\\");
    // From "C:\app\run.exe" and "help.txt" comes "C:\app\help.txt", or "C:/app/help.txt" with
    // separator '/'; a start directory without any slash gives the bare name.
    apppath_ = (cut == std::string::npos ? std::string() : startdirectory.substr(0, cut + 1)) + name;
    if (separator) std::replace(apppath_.begin(), apppath_.end(), '\\', separator);
    return apppath_.c_str();
}

bool Kvapplication::startworker(intptr_t parameter) {
    for (int32_t slot = 0; slot < workerslots; ++slot) {
        // Set anew for each slot, because a failed exchange overwrites it with the value found.
        uint8_t free = 0;
        if (!workers[slot].busy.compare_exchange_strong(free, 1)) continue;
        workers[slot].parameter = parameter;
        workers[slot].result = 0;
        {
            std::lock_guard<std::mutex> lock(workermutex_);
            // Counted before the thread exists, so a waiter cannot see zero while a worker is
            // about to start.
            ++runningworkers_;
        }
        try {
            std::thread([this, slot, parameter] {
                // The object outlives its workers: its destructors wait for them.
                workers[slot].result = checkversion(static_cast<int32_t>(parameter), slot);
                // The result is stored before the slot is freed. Notifying under the lock keeps
                // the object alive through the call, as a waiter cannot return until the lock is
                // released.
                std::lock_guard<std::mutex> lock(workermutex_);
                workers[slot].busy = 0;
                --runningworkers_;
                workerdone_.notify_all();
            }).detach();
        } catch (...) {
            // No thread runs, so the claim and the count are taken back here; otherwise
            // waitforworkers would never return.
            std::lock_guard<std::mutex> lock(workermutex_);
            workers[slot].busy = 0;
            --runningworkers_;
            return false;
        }
        return true;
    }
    return false;
}

void Kvapplication::waitforworkers() {
    std::unique_lock<std::mutex> lock(workermutex_);
    workerdone_.wait(lock, [this] { return runningworkers_ == 0; });
}
