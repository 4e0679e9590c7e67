// Shared pieces of the readers' fuzz harnesses (libFuzzer).
//
// Each harness is one `LLVMFuzzerTestOneInput` over one reader.  Inputs
// that a reader takes as a file are written to a private folder of the
// process first; the engine's per-user folders (XDG_CONFIG_HOME,
// XDG_DATA_HOME) point inside it from the process's start, so no harness
// reads or writes the user's settings.  The host callbacks keep their
// do-nothing defaults unless a harness registers its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zm_fuzz {

// The process's private folder (ends without '/'); removed at exit.
const std::string& folder();

// Writes the input to `name` inside the private folder (sub-folders made
// as needed) and returns its path.
std::string inputfile(const std::string& name, const uint8_t* data, size_t size);

// The input as a text (it may hold zero bytes).
inline std::string text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// Starts the engine once per process through its exports, as a host with
// the default callbacks does: application, start-up (with `linkword` as
// the GeneSpring link word when given, run seed 1) and the main thread.
void startengine(const char* linkword = nullptr);

}  // namespace zm_fuzz
