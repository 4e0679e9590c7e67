// Exports of instance loading and of the outside-caller interface.
//
// Outside callers receive data records from the engine and hand them back.
// The engine keeps the set of records it handed out and dereferences no
// other pointer: `Optimize` and `freedata4ext` refuse any record not in it.
#include <mutex>
#include <set>

#include "engine/core/engine_flags.h"
#include "engine/core/export_guard.h"
#include "engine/core/individual.h"
#include "engine/core/instance.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"

namespace {

// Held for each access to the set of handed-out records.
std::mutex recordsmutex;
std::set<intptr_t>& handedout() {
    static auto* records = new std::set<intptr_t>;  // outlives static destruction
    return *records;
}

void remember(intptr_t record) {
    // A failed load gives 0, which must not enter the set.
    if (!record) return;
    std::lock_guard<std::mutex> g(recordsmutex);
    handedout().insert(record);
}

bool ishandedout(intptr_t record) {
    if (!record) return false;
    std::lock_guard<std::mutex> g(recordsmutex);
    return handedout().count(record) != 0;
}

void forget(intptr_t record) {
    std::lock_guard<std::mutex> g(recordsmutex);
    handedout().erase(record);
}

// The end of every loading export: the master individual learns of the
// instance, and displays come back on when something loaded.
template <typename R>
R afterloading(R result, bool notify) {
    // The master is told before displays come back on. A result of 0 leaves them off, since the
    // loading exports clear displayenabled at their start.
    if (notify && masterindi) masterindi->afterinstance();
    if (result) displayenabled = 1;
    return result;
}

void updatenow() {
    population* pop = curpopulation;
    if (!pop || !curinstance) return;
    bool unavailable = false;
    // The message appears only when the update failed and also reported itself unavailable;
    // another failure returns without a message from here.
    if (!pop->applyinstanceupdate(&unavailable) && unavailable) showmsg(-1, "Procedure failed or unavailable.");
}

// `Optimize` with an outside caller's record.
uint8_t optimizerecord(intptr_t d) {
    // The population's state records how far loading got: 0 without data, 1 once the instance is
    // prepared, 2 once the population is prepared too; the run then sets 3. A failing step returns
    // 0 and leaves the state already reached.
    population* pop = curpopulation;
    instance* inst = curinstance;
    if (!pop || !inst) return 0;
    if (!ishandedout(d)) {
        txtprintf(0xFF, "Optimize: the data record was not made by the engine.\n");
        return 0;
    }
    inst->extdata = d;
    // Data of an earlier load is released and the state falls to 0 before the new record is taken
    // in, so a refusal by setdata4ext does not leave the population claiming a loaded problem.
    if (pop->state > 0) {
        inst->freedata();
        pop->state = 0;
    }
    if (!inst->setdata4ext(d)) return 0;
    // The outcome of prepare4ext is read from this flag, so a value left by an earlier load has to
    // be cleared first.
    inst->preparefailed = 0;
    inst->prepare4ext(pop, 0);
    if (inst->preparefailed) return 0;
    pop->state = 1;
    if (!pop->reprepareall("nbrauxindi")) return 0;
    // Taken before prepare so that loadfailed is called only for a failure nobody has reported: a
    // count of 5 before and 5 after calls it, 6 after does not, nor does a pending abort.
    const uint32_t said = messagesshown();
    if (!pop->prepare(false)) {
        if (!abortpending() && messagesshown() == said) inst->loadfailed(pop);
        return 0;
    }
    pop->state = 2;
    // A pending quiet abort skips the run and returns 1. It is tested here because ga_optimize
    // clears abortflag but not fastabortflag.
    return fastabortflag ? 1 : ga_optimize();
}

}  // namespace

extern "C" {

KV_API int32_t readinstance(const char* path) {
    // A request left from earlier must not abort this load, and displays stay off while the data
    // changes.
    abortflag = 0;
    displayenabled = 0;
    autoinitpop = 0;
    return kvguard<int32_t>(0, [&]() -> int32_t {
        if (!curpopulation || !curinstance) return 0;
        if (!path) {
            showmsg(-1, "No file name given.");
            return 0;
        }
        int32_t r = curpopulation->readinstance(path);
        // Here the master is told only after a successful read; the other loading exports tell it
        // whatever the result.
        return afterloading(r, r != 0);
    });
}

KV_API int32_t randinstance(void) {
    abortflag = 0;
    displayenabled = 0;
    autoinitpop = 0;
    return kvguard<int32_t>(0, []() -> int32_t {
        if (!curpopulation || !curinstance) return 0;
        return afterloading(curpopulation->randinstance(), true);
    });
}

KV_API int32_t reruninstance(void) {
    abortflag = 0;
    displayenabled = 0;
    autoinitpop = 0;
    return kvguard<int32_t>(0, []() -> int32_t {
        if (!curpopulation || !curinstance) return 0;
        return afterloading(curpopulation->reruninstance(), true);
    });
}

KV_API void updateinstancenow(void) {
    abortflag = 0;
    kvguard(updatenow);
}

KV_API struct extdatatype* randinstance4ext(void) {
    abortflag = 0;
    displayenabled = 0;
    autoinitpop = 0;
    intptr_t r = kvguard<intptr_t>(0, []() -> intptr_t {
        if (!curpopulation || !curinstance) return 0;
        intptr_t record = curpopulation->randinstance4ext();
        // From here on Optimize and freedata4ext accept this record.
        remember(record);
        return afterloading(record, true);
    });
    return reinterpret_cast<struct extdatatype*>(r);
}

KV_API struct extdatatype* readinstance4ext(const char* path) {
    abortflag = 0;
    displayenabled = 0;
    autoinitpop = 0;
    intptr_t r = kvguard<intptr_t>(0, [&]() -> intptr_t {
        // A null path gives a null record without a message, unlike readinstance.
        if (!curpopulation || !curinstance || !path) return 0;
        intptr_t record = curpopulation->readinstance4ext(reinterpret_cast<intptr_t>(path));
        remember(record);
        return afterloading(record, true);
    });
    return reinterpret_cast<struct extdatatype*>(r);
}

KV_API intptr_t setinstancememio(const void* data, intptr_t size) {
    abortflag = 0;
    displayenabled = 0;
    return kvguard<intptr_t>(0, [&]() -> intptr_t {
        if (!curpopulation || !curinstance) return 0;
        // A block the caller names must exist: no size without data, no
        // negative size.
        if (size < 0 || (!data && size > 0)) {
            txtprintf(0xFF, "setinstancememio: invalid memory block.\n");
            return 0;
        }
        intptr_t r = curpopulation->setinstancememio(reinterpret_cast<intptr_t>(data), size);
        return afterloading(r, true);
    });
}

KV_API int32_t freedata4ext(struct extdatatype* record) {
    abortflag = 0;
    return kvguard<int32_t>(0, [&]() -> int32_t {
        const intptr_t word = reinterpret_cast<intptr_t>(record);
        // A null or unknown word returns 0, and so does a second call for the same record, because
        // the first call took it out of the set.
        if (!curinstance || !ishandedout(word)) return 0;
        curinstance->freedata4ext(word);
        // The address may be reused by a later record, which remember then enters anew.
        forget(word);
        // The instance must not keep the freed record as its outside data.
        if (curinstance->extdata == word) curinstance->extdata = 0;
        return 1;
    });
}

KV_API uint8_t Optimize(struct extdatatype* data, intptr_t) {
    abortflag = 0;
    const intptr_t d = reinterpret_cast<intptr_t>(data);
    uint8_t r = kvguard<uint8_t>(0, [&]() -> uint8_t {
        // Without a record the run uses the instance already loaded.
        if (!d) return fastabortflag ? 1 : ga_optimize();
        return optimizerecord(d);
    });
    // ga_optimize clears these two flags as well, but the paths that return before reaching it do
    // not, and a stop request must not carry over into the next run.
    stoprequested = 0;
    abortflag = 0;
    return r;
}

KV_API const char* getdatafromclipboard(void) {
    return kvguard<const char*>(nullptr, []() -> const char* {
        // The instance returns the text as an integer word, hence the cast.
        return curinstance ? reinterpret_cast<const char*>(curinstance->getdatafromclipboard()) : nullptr;
    });
}

KV_API intptr_t putresultinclipboard(void) {
    return kvguard<intptr_t>(0, [] { return curinstance ? curinstance->putresultinclipboard(curpopulation) : 0; });
}

}  // extern "C"
