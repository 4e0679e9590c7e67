#include "engine/core/dates.h"

#include <algorithm>
#include <limits>

namespace {

int64_t floordiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((b - 1 - a) / b); }

// Days from 1 March of year 0 to the given date, counting whole 400-year
// cycles of 146097 days; years begin in March so that 29 February is the
// last day of its year.
int64_t daynumber(int64_t y, int64_t m, int64_t d) {
    // Bring the month into 1..12, carrying whole years.
    int64_t carry = floordiv(m - 1, 12);
    y += carry;
    m -= 12 * carry;

    if (m <= 2) --y;                                    // January, February: end of the March year
    int64_t era = floordiv(y, 400);
    int64_t yoe = y - era * 400;                        // 0..399
    int64_t mp = (m + 9) % 12;                          // March = 0
    int64_t doy = (153 * mp + 2) / 5 + d - 1;           // day of the March year
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

}  // namespace

int32_t isleapyear(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 1 : 0;
}

int32_t daysbetween(int32_t y1, int32_t m1, int32_t d1, int32_t y2, int32_t m2, int32_t d2) {
    int64_t days = daynumber(y2, m2, d2) - daynumber(y1, m1, d1);
    days = std::clamp<int64_t>(days, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(days);
}
