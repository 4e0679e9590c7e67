// Calendar arithmetic on dates of the Gregorian calendar (proleptic: the
// rules apply to every year).  Dates are (year, month 1-12, day 1-31).
//
// A month outside 1-12 counts on into the neighbouring years (month 13 is
// January of the next year, month 0 December of the year before) and a day
// outside its month counts on into the neighbouring months, so a damaged
// stored date gives a number of days, never a fault.
#pragma once

#include <cstdint>

// 1 for a leap year (divisible by 4 and not by 100, or divisible by 400),
// else 0.
int32_t isleapyear(int32_t year);
// Signed number of days from the first date to the second: positive when the
// second is later, negative when earlier, 0 for the same day.  Limited to
// the range of int32_t.
int32_t daysbetween(int32_t y1, int32_t m1, int32_t d1, int32_t y2, int32_t m2, int32_t d2);
