// Message and log routines: the only way engine code reports to the user.
//
// Every message box, yes/no question, console (text-log) line, work-log line
// and user menu goes through the host callback table.  All routines may be
// called from the run thread and from slave threads: each formats into a
// buffer of the calling thread, never into a shared one.
//
// Console colour word: bits 0-23 are a COLORREF (0x00BBGGRR); a top byte of 1
// (0x1000000) asks for bold; 0x2000000 marks fatal diagnostics.  A console
// text that begins with "\r" replaces the last console line; a text ending in
// "\n" ends its line.
//
// Message and question texts may enclose words in the emphasis byte 0xE6;
// the routines remove every such byte from the engine's format before the
// host sees the text.  Values formatted into it (user text) pass unchanged.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/korvexa.h"

#define KV_PRINTF(fmt, first) __attribute__((format(printf, fmt, first)))

// Longest texts of one message box, one console write and one work-log line;
// longer output is cut.
constexpr size_t kv_msgmax = 1035;
constexpr size_t kv_consolemax = 10240;
constexpr size_t kv_workmax = 258;

// The emphasis marker of message texts.
constexpr char kv_emphasis = static_cast<char>(0xE6);

void showmsg(int32_t ignored, const char* fmt, ...) KV_PRINTF(2, 3);
void showmsghelp(const char* helppage, const char* fmt, ...) KV_PRINTF(2, 3);
// How many messages `showmsg` and `showmsghelp` have shown since start-up.
// A step that failed after saying why is not followed by a second, general
// message: its caller compares the count from before the step.
uint32_t messagesshown();
bool askyesno(int32_t ignored, const char* fmt, ...) KV_PRINTF(2, 3);
bool askyesnohelp(const char* helppage, const char* fmt, ...) KV_PRINTF(2, 3);
void txtprintf(uint32_t colour, const char* fmt, ...) KV_PRINTF(2, 3);
void workprintf(const char* fmt, ...) KV_PRINTF(1, 2);

// A user menu: an array of text pointers - title, message, options, then a
// null pointer after the last option.  Every text is a private copy owned by
// the list.  Option numbers count from 0.
using menutype = char**;
constexpr int kv_menumaxoptions = 32;

menutype menucreate(const char* title, const char* message);
menutype menucreatesized(const char* title, const char* message, int32_t n);
bool menusetoption(menutype list, int32_t i, const char* text);
// Copies the texts (ending with a null pointer) into options 0, 1, ... and
// ends the list after them; at most 32 texts are taken.
bool menusetoptions(menutype list, ...);
void menufree(menutype list);
// The chosen option number, or -1 when the user aborted.
int32_t menuchoose(menutype list);
// Whether a menu shown again after each action can end: false while the
// host has no menu of its own (its default answers the first option at
// once, and a loop over it would never end).
bool menurepeats();

// Asks the host for a folder.  Returns 0 with the path in `path` when one was
// chosen, 1 with an empty path when cancelled.  Re-selects the current
// drawing device afterwards, since the host's dialog may have taken it.
int32_t choosefolder(char* path, size_t capacity, const char* title);

// Modifier keys held at the moment of the call: 1 Shift, 2 Ctrl, 4 Alt.
uint32_t getmodifierkeys();
// Whether the left mouse button is held at the moment of the call.
bool isleftbuttondown();

// Engine-wide output state.
extern std::atomic<uint8_t> monitorenabled;
// Number of host dialogs open right now (several threads may each hold one).
extern std::atomic<int32_t> dialogrunningflag;

// Hook run by `choosefolder` to re-select the drawing device; the drawing
// layer installs it (it marks the cached pen as none and sets the device).
using reselectdevice_fn = void (*)(uint8_t device);
void setreselectdevicehook(reselectdevice_fn f);
