// The parameter file "zelprm.txt": the run parameters of the expression-data
// instance between runs.
//
// Format (text, LF line ends when written; CR LF, LF CR and CR accepted when
// read):
//   ";"
//   ";  Zelmarinth generated file, please do not edit."
//   ";  <maker's notice>"
//   ";"
//   then for every parameter row that is shown and whose value slot equals
//   its identifier, in table order: a comment line ";<label>" and a value
//   line "<key> <value>" (counts "%u", reals "%g", texts and Yes/No as they
//   are).  The Gaussian-mixture and class-marker layers add rows of their
//   own the same way.
// Lines beginning with ';' are comments; a value line is split at its first
// blank (the value keeps any further blanks); keys are case-sensitive;
// unknown keys are ignored; a key given twice is applied twice.
//
// Where: the path given with the engine option -f, else "zelprm.txt" in the
// per-user settings folder (the program folder is read-only once installed).
// The file is read and written only through the host's local-file services
// (`hostcb.readlocalfile`, `hostcb.writelocalfile`), so a host may redirect
// it; the host's writer is the one that replaces the file safely.
//
// The operations are members of `chipinstance` (chipinstance.h):
// `paramstotext`, `writeparamfile`, `readparamfile`, `paramfilepath`.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/messages.h"

constexpr const char* kv_paramfilename = "zelprm.txt";
// Bytes of the file the reader takes and the writer may produce.  Files of
// the original format hold at most 2048; the layers' rows fit well within.
constexpr size_t kv_paramfilemax = 8192;
// Characters of a line that are looked at.
constexpr size_t kv_paramlinemax = 255;

// The four header lines, each ended by "\n".
extern const char* const paramfileheader;

// Helpers of the layers' parameter texts and editors.
// Formats at *cursor; false, with the text cut back to where it started,
// when it does not fit before `limit` with its terminator.
bool paramput(char** cursor, const char* limit, const char* fmt, ...) KV_PRINTF(3, 4);
// "Yes" or "No", as the file and the editor write a switch.
const char* paramyesno(uint8_t v);
// The editor's answer to a refused value, formatted into one buffer that
// the next refusal overwrites (the editor shows it at once).
const char* paramrefusal(const char* fmt, ...) KV_PRINTF(1, 2);
