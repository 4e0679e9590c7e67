// Engine-wide flags set by the exports and polled by the run loop, the job
// dispatcher and the long data steps on other threads.  They cross threads,
// so every one is an atomic byte.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<uint8_t> abortflag;           // abort the run at the next test
extern std::atomic<uint8_t> fastabortflag;       // quiet abort: console output suppressed
extern std::atomic<uint8_t> interruptflag;       // interrupt the current batch of jobs
extern std::atomic<uint8_t> interruptrequested;  // set by interruptrequest; read by none
extern std::atomic<uint8_t> stoprequested;       // set by abortrequest
extern std::atomic<uint8_t> saving;              // a save export runs (the run thread's save tasks)
extern std::atomic<uint8_t> displayenabled;      // window events and displays are served
