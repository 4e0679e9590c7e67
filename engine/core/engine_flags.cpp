/*
 * Defines the flags shared between threads; all start at 0, the display flag included.
 */
#include "engine/core/engine_flags.h"

std::atomic<uint8_t> abortflag{0};
std::atomic<uint8_t> fastabortflag{0};
std::atomic<uint8_t> interruptflag{0};
std::atomic<uint8_t> interruptrequested{0};
std::atomic<uint8_t> stoprequested{0};
std::atomic<uint8_t> saving{0};
std::atomic<uint8_t> displayenabled{0};
