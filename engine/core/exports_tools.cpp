// Exports of tools, help, user hooks, the parameter editor and the
// application's jobs.
#include "engine/core/application.h"
#include "engine/core/engine_flags.h"
#include "engine/core/export_guard.h"
#include "engine/core/individual.h"
#include "engine/core/instance.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"

extern "C" {

KV_API intptr_t runtool(int32_t n) {
    // Cleared first, so that an abort left over from an earlier call is not taken for one aimed at
    // this tool.
    abortflag = 0;
    return kvguard<intptr_t>(0, [&] { return curinstance ? curinstance->runtool(n) : 0; });
}

KV_API void runhelp(int32_t n) {
    // Leaves abortflag alone, so asking for help does not cancel an abort that is still pending.
    kvguard([&] {
        if (curinstance) curinstance->runhelp(n);
    });
}

KV_API intptr_t calluserfunc(void) {
    abortflag = 0;
    return kvguard<intptr_t>(0, [] { return masterindi ? masterindi->calluserfunc() : 0; });
}

KV_API void callgraphuserfunc(void) {
    abortflag = 0;
    kvguard([] {
        if (displayenabled && masterindi) masterindi->callgraphuserfunc();
    });
}

KV_API intptr_t threadcall(int32_t job, intptr_t object) {
    abortflag = 0;
    // A stop request from before this job is dropped along with the old abort.
    stoprequested = 0;
    intptr_t r = kvguard<intptr_t>(0, [&] { return curapplication ? curapplication->threadcall(job, object) : 0; });
    // An abort raised while the job ran ends with it; the result waits in r so that this reset
    // comes after the work.
    abortflag = 0;
    return r;
}

KV_API intptr_t threadcallend(int32_t job, intptr_t object) {
    // Unlike threadcall, this keeps stoprequested, so the closing step can still see a stop asked
    // for during the job.
    abortflag = 0;
    return kvguard<intptr_t>(0, [&] { return curapplication ? curapplication->threadcallend(job, object) : 0; });
}

KV_API const char* importdata(void) {
    abortflag = 0;
    // The return type is spelled out because nullptr and the call's result would otherwise deduce
    // to different types.
    return kvguard<const char*>(nullptr, []() -> const char* {
        if (!curapplication) {
            showmsg(-1, "Error: application not created.");
            return nullptr;
        }
        return curapplication->importdata();
    });
}

KV_API int32_t paramentrytype(int32_t entry, const char* const** choices, const char* const** helps) {
    return kvguard<int32_t>(0, [&]() -> int32_t {
        if (!curinstance) return 0;
        // The instance takes both output pointers as integers; without an instance neither is
        // written and the answer is 0.
        return static_cast<int32_t>(curinstance->paramentrytype(entry, reinterpret_cast<intptr_t>(choices),
                                                                reinterpret_cast<intptr_t>(helps)));
    });
}

KV_API const char* paramentryinput(int32_t entry, const char* text, int32_t unchecked) {
    return kvguard<const char*>(nullptr, [&]() -> const char* {
        if (!curinstance) return nullptr;
        return reinterpret_cast<const char*>(
            curinstance->paramentryinput(entry, reinterpret_cast<intptr_t>(text), unchecked));
    });
}

KV_API const char* paramfullcheck(int32_t flag) {
    // Null also comes back when there is no instance, so it does not prove that a check ran.
    return kvguard<const char*>(nullptr, [&] { return curinstance ? curinstance->paramfullcheck(flag) : nullptr; });
}

KV_API void showpop(void) {
    kvguard([] {
        if (displayenabled && curpopulation) curpopulation->show();
    });
}

}  // extern "C"
