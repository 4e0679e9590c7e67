/*
 * Reports exceptions that reached an export and checks words from the host against the individuals
 * the engine holds now.
 */
#include "engine/core/export_guard.h"

#include "engine/core/individual.h"
#include "engine/core/population.h"

void reportexportexception(const char* what) noexcept {
    // Reporting can itself throw; in a noexcept function that would end the process.
    try {
        if (!what)
            txtprintf(0xFF, "Out of memory.\n");
        else
            txtprintf(0xFF, "Internal error: %s.\n", *what ? what : "unknown exception");
    } catch (...) {
    }
}

individual* knownindividual(intptr_t word) {
    if (!word) return nullptr;
    // The pointer is only compared, not followed, so a stale word does no harm here.
    auto* p = reinterpret_cast<individual*>(word);
    if (p == masterindi) return p;
    const population* pop = curpopulation;
    if (!pop) return nullptr;
    if (p == pop->master || p == pop->mastercopy1 || p == pop->mastercopy2) return p;
    for (individual* q : pop->indi)
        if (q == p) return p;
    for (individual* q : pop->auxindi)
        if (q == p) return p;
    return nullptr;
}
