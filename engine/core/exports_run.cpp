// Exports of run control and run parameters.
#include "engine/core/engine_flags.h"
#include "engine/core/export_guard.h"
#include "engine/core/individual.h"
#include "engine/core/instance.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"

namespace {

// The run itself, between the flag handling of `ga_optimize`.  `ask`:
// the instance is asked whether it is ready (its run questions).
uint8_t optimizecurrent(bool ask) {
    population* pop = curpopulation;
    instance* inst = curinstance;
    if (!inst || !pop) return 0;
    if (ask && !inst->readytooptimize(pop)) return 1;
    individual* master = pop->master;
    if (!pop->stopquestionanswered && master->stoptest()) {
        if (askyesno(-1, "Stop condition attained. Stop here?")) return 0;
        pop->stopquestionanswered = 1;
    }
    if (!pop->ignoremaxage && pop->age >= pop->workmaxage) return 2;
    // A run that ended on the generational step goes on for a whole new
    // step; a count left from an interrupted step is measured from the
    // population's start while that lies within the step.
    const uint32_t step = pop->genstepsetting;
    if (pop->genstep > 0 && step > 1) {
        if (pop->genstep >= step)
            pop->genstep = 0;
        else if (pop->generation >= 0 && static_cast<uint32_t>(pop->generation) < step)
            pop->genstep = static_cast<uint32_t>(pop->generation);
    }
    const bool loaded = pop->state > 0;
    uint8_t code = pop->optimize(pop->workmaxage, step, false);
    // Without a problem nothing ran: the population must not be taken for
    // an optimised one.
    if (loaded) pop->state = 3;
    master->afterinstance();
    return code;
}

uint8_t optimizeguarded(bool ask) {
    abortflag = 0;
    uint8_t code = kvguard<uint8_t>(1, [ask] { return optimizecurrent(ask); });
    stoprequested = 0;
    abortflag = 0;
    return code;
}

}  // namespace

extern "C" {

KV_API uint8_t ga_optimize(void) { return optimizeguarded(true); }

KV_API uint8_t ga_continue(void) { return optimizeguarded(false); }

KV_API uint32_t getmaxage(void) { return curpopulation ? curpopulation->maxage : 100; }

KV_API uint32_t getgenstep(void) { return curpopulation ? curpopulation->genstepsetting : 1000000; }

KV_API int32_t getgenandage(int32_t* generation, uint32_t* age) {
    const population* pop = curpopulation;
    if (!pop) return 0;
    if (generation) *generation = pop->generation;
    if (age) *age = pop->age;
    return 1;
}

KV_API int32_t setmaxage(uint32_t age) {
    if (!curpopulation) return 0;
    curpopulation->maxage = age;
    curpopulation->workmaxage = age;
    return 1;
}

KV_API int32_t updatemaxage(uint32_t age) {
    if (!curpopulation) return 0;
    curpopulation->workmaxage = age;
    return 1;
}

KV_API int32_t setstep(uint32_t step) {
    if (!curpopulation) return 0;
    curpopulation->genstepsetting = step;
    return 1;
}

KV_API uint32_t setpopsavestep(uint32_t n) {
    popsavestep = n;
    return n;
}

KV_API uint32_t setpopulationsize(uint32_t n) {
    popsizesetting = n;
    return n;
}

KV_API int32_t MMIreset(int32_t flag) {
    return kvguard<int32_t>(0, [&] { return curinstance ? curinstance->MMIreset(flag, curpopulation) : 1; });
}

KV_API int32_t ga_canclose(int32_t reason, intptr_t value) {
    return kvguard<int32_t>(0, [&]() -> int32_t {
        population* pop = curpopulation;
        if (!pop) return 1;
        pop->closereason = reason;
        pop->closevalue = value;
        return pop->confirmdiscard() ? 1 : 0;
    });
}

KV_API int32_t abortrequest(void) {
    interruptflag = 1;
    stoprequested = 1;
    abortflag = 1;
    return 1;
}

KV_API int32_t fastabortrequest(void) {
    displayenabled = 0;
    interruptflag = 1;
    fastabortflag = 1;
    return 1;
}

KV_API void interruptrequest(void) { interruptrequested = 1; }

KV_API int32_t callpreloopfunc(void) {
    abortflag = 0;
    return kvguard<int32_t>(0, [] { return masterindi ? masterindi->preloop() : 0; });
}

}  // extern "C"
