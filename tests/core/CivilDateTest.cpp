#include <cstdint>

#include <gtest/gtest.h>

#include "engine/core/CivilDate.h"

namespace {

// Day counts the calendars, the daily levels, the sign-in ladder and the analytics dates all rest on.
TEST(CivilDateTest, DatesAndDayCountsGoBothWays)
{
    struct Case {
        int year, month, day;
        std::int64_t days;
    };
    const Case cases[] = {
        {1970, 1, 1, 0},     {1969, 12, 31, -1},  {2000, 2, 29, 11016}, {2000, 3, 1, 11017},
        {2025, 1, 1, 20089}, {2024, 12, 31, 20088}, {2100, 2, 28, 47540}, {2100, 3, 1, 47541},
        {2099, 12, 31, 47481}, {1, 1, 1, -719162},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eng::DaysFromCivil(c.year, c.month, c.day), c.days) << c.year << "-" << c.month << "-" << c.day;
        const eng::CivilDate back = eng::CivilFromDays(c.days);
        EXPECT_EQ(back.year, c.year) << c.days;
        EXPECT_EQ(back.month, c.month) << c.days;
        EXPECT_EQ(back.day, c.day) << c.days;
    }
}

}  // namespace
