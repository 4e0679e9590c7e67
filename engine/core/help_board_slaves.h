// The slave side of the help board (help_board.h): what a slave thread does
// between jobs.  Only the slave loop calls these.
#pragma once

#include <cstdint>

class pyxathread;

namespace helpboard {

// A slave starts to help (once, before its first wait).
void enlist();
// Slave `number` (1 and up) stops helping: no poster wakes it any more.
void retire(uint32_t number);
// Until the slave's slot holds a job or its go event comes: chunks of
// posted tasks, then sleep (a poster's wake-up also ends it).
void idle(pyxathread& self);

}  // namespace helpboard
