/*
 * Draws pseudo-random numbers by stepping a 32-bit state twice; the overloads without a state
 * argument step the global one.
 */
#include "engine/core/engine_random.h"

uint32_t randstate = kv_initialrandstate;
uint32_t threadrandstate[kv_maxslaves + 1] = {};

uint32_t getrandseed() { return randstate; }
void setrandseed(uint32_t value) { randstate = value; }

uint32_t randomraw(uint32_t& state) {
    uint32_t s1 = state * 22695477u + 1u;
    uint32_t s2 = s1 * 22695477u + 1u;
    state = s2;
    // Unsigned arithmetic wraps, which supplies the modulo 2^32 of both steps.
    return (s1 / 1023u) ^ s2;
}

uint32_t randomdraw(uint32_t& state, uint32_t n) {
    if (n == 0) return 0;
    return randomraw(state) % n;
}

uint32_t randomraw() { return randomraw(randstate); }
uint32_t randomdraw(uint32_t n) { return randomdraw(randstate, n); }
