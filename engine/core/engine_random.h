// The engine's random generator.
//
// One linear congruential step, state = state x 22695477 + 1 (modulo 2^32).
// A draw advances the state twice: with s1 the first and s2 the second new
// state, the raw number is (s1 / 1023) XOR s2 (unsigned 32-bit, integer
// division), and a draw below n is that raw number modulo n.  The state after
// the draw is s2.  A draw below 0 is 0 and leaves the state alone.
//
// Two kinds of state use the same draw:
//   `randstate`         the engine's global state (initial 57615761).  Only
//                       the run thread draws from it: it seeds every job and
//                       makes the choices of the generation step.
//   `threadrandstate`   one state per engine thread: entry 0 the run thread,
//                       entries 1..64 the slave threads.  A job's seed is put
//                       into its thread's entry before the job starts, and the
//                       genetic operators draw from the entry of the thread
//                       their individual is bound to.  Each entry is touched by
//                       its own thread only while jobs run.
#pragma once

#include <cstdint>

// Slave threads at most; `threadrandstate` has one entry more (thread 0).
constexpr uint32_t kv_maxslaves = 64;

extern uint32_t randstate;
extern uint32_t threadrandstate[kv_maxslaves + 1];

// The initial value of `randstate`.
constexpr uint32_t kv_initialrandstate = 57615761u;

uint32_t getrandseed();
void setrandseed(uint32_t value);

// One raw number from `state` (two steps).
uint32_t randomraw(uint32_t& state);
// A draw below n from `state`; 0 without a step when n is 0.
uint32_t randomdraw(uint32_t& state, uint32_t n);

// The same on the global state `randstate`.
uint32_t randomraw();
uint32_t randomdraw(uint32_t n);
