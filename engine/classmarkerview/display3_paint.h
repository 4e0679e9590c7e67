// Small helpers shared by the painters and handlers of a class-marker page
// (display3_*.cpp).  GUI thread.
#pragma once

#include <cstdint>

// Selects graphics device 0 and forgets the cached pen: what a handler does
// before it draws outside the page's painters.
void cmresetdevice();
// A rectangle filled and outlined in one colour.
void cmfillrect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour);
// The refusal of an action that would disturb a running engine task, and
// whether one runs.
extern const char* const cmsorry;
bool cmtaskrunning();
