/*
 * Checks the calendar arithmetic against tables of known answers. Leap years come first, then the
 * signed number of days from one date to another, then distances that do not fit the 32-bit
 * result. The functions take plain numbers, so the tests need neither a fixture nor an order.
 */
#include "engine/core/dates.h"

#include <gtest/gtest.h>

namespace {

TEST(Dates, LeapYears) {
    // The century rule goes on below year 1: 0 divides by 400 and is leap, while -100 divides by
    // 100 but not by 400 and is not.
    const struct {
        int32_t year;
        int32_t leap;
    } cases[] = {{1900, 0}, {2000, 1}, {2004, 1}, {2001, 0}, {2100, 0}, {2400, 1}, {1600, 1}, {0, 1}, {-4, 1}, {-100, 0}};
    for (const auto& c : cases) EXPECT_EQ(isleapyear(c.year), c.leap) << c.year;
}

TEST(Dates, DaysBetween) {
    const struct {
        int32_t y1, m1, d1, y2, m2, d2;
        // Signed count from the first date to the second. For 1970 to 2000 it is 30 * 365 + 7 leap
        // days = 10957.
        int32_t days;
    } cases[] = {
        {2000, 2, 28, 2000, 3, 1, 2},       // 29 February 2000 lies between
        {1900, 2, 28, 1900, 3, 1, 1},       // 1900 has none
        {2008, 8, 21, 2009, 8, 21, 365},
        {2007, 8, 21, 2008, 8, 21, 366},    // the year's span holds 29 February 2008
        {2012, 5, 17, 2012, 5, 17, 0},
        {2023, 12, 31, 2024, 1, 1, 1},
        {2024, 1, 1, 2024, 12, 31, 365},
        {2000, 2, 29, 2001, 2, 28, 365},
        {2000, 2, 29, 2004, 2, 29, 1461},
        {1999, 1, 1, 2000, 1, 1, 365},
        {1970, 1, 1, 2000, 1, 1, 10957},
        {1, 1, 1, 2000, 1, 1, 730119},
        {2021, 3, 1, 2021, 2, 28, -1},
        // Damaged dates count on into the neighbouring months and years.
        {2020, 13, 1, 2021, 1, 1, 0},
        {2021, 0, 31, 2020, 12, 31, 0},
        {2021, 2, 29, 2021, 3, 1, 0},
        {2021, 3, 0, 2021, 2, 28, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y1 << "-" << c.m1 << "-" << c.d1 << " to " << c.y2 << "-" << c.m2
                                        << "-" << c.d2);
        EXPECT_EQ(daysbetween(c.y1, c.m1, c.d1, c.y2, c.m2, c.d2), c.days);
        // Exact negation holds because no case here reaches the limits; a clamped pair would give
        // INT32_MAX and INT32_MIN, which are not negatives of each other.
        EXPECT_EQ(daysbetween(c.y2, c.m2, c.d2, c.y1, c.m1, c.d1), -c.days) << "swapped";
    }
}

TEST(Dates, ExtremeInputsStayInRange) {
    // Four billion years is about 1.46e12 days, so the result must stop at the limit instead of
    // wrapping.
    EXPECT_EQ(daysbetween(-2000000000, 1, 1, 2000000000, 1, 1), INT32_MAX);
    EXPECT_EQ(daysbetween(2000000000, 1, 1, -2000000000, 1, 1), INT32_MIN);
    // Both dates carry the same extreme month, so it cancels out and one day remains.
    EXPECT_EQ(daysbetween(2000, INT32_MIN, 1, 2000, INT32_MIN, 2), 1);
}

}  // namespace
