// The engine's fatal ends.  A state the engine cannot go on from ends the
// process with a fixed code, after the help browser was told to close:
//
//   -1  the population could not be allocated (exit status 255)
//   -2  the slave threads could not be started (254)
//   -3  the job dispatcher found its tables inconsistent (253)
//
// The caller has already shown its message.  Other threads are not waited
// for and no static destructor runs: open streams are flushed, the private
// temporary folder is removed, then the process ends at once.
#pragma once

constexpr int kv_exitnomemory = -1;
constexpr int kv_exitnothreads = -2;
constexpr int kv_exitdispatcher = -3;

[[noreturn]] void fatalexit(int code);
