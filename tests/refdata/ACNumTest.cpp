/*
 * Checks how ACNum shortens numbers with the suffixes of the units table. That table sits in a
 * shared cache, so each test clears it first; one then loads four units and the other leaves it
 * empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Data/ACNum.h"
#include "Data/D2TableMgr.h"
#include "Data/RefUnits.h"

TEST(ACNum, AbbreviatesWithTheUnitsTable)
{
    RefUnits::cacheMap().Clear();
    D2TableMgr::LoadByTable<RefUnits>(
        D2TableMgr::LoadTableByText("units", "units\nUnitsID\tPart\n0\tK\n1\tM\n2\tB\n3\tT\n", 2, 3), "units");

    struct Case {
        double num;
        bool getFloat;
        int unitCount;
        std::string expected;
    };
    // In these cases unitCount is how many whole digits may stay before the number is divided:
    // 9999 is kept with 4, while 99999 with 2 becomes 99.99K. Negative numbers are not shortened.
    const std::vector<Case> cases = {
        {0, false, 3, "0"},
        {999, false, 3, "999"},
        {999.46, true, 3, "999.5"},
        {12.0, true, 3, "12.0"},
        {-5000, false, 3, "-5000"},
        {1000, false, 3, "1K"},
        {1500, false, 3, "1.50K"},
        {1999, false, 3, "1.99K"},  // truncated, not rounded
        {1150, false, 3, "1.15K"},
        {1234567, false, 3, "1.23M"},
        {2000000000, true, 3, "2B"},
        {5e12, false, 3, "5T"},       // the last row of the table is used too
        {5e15, false, 3, "5"},        // beyond the table: no suffix
        {9999, false, 4, "9999"},
        {12345, false, 4, "12.34K"},
        {123456789, false, 4, "123.45M"},
        {99999, false, 2, "99.99K"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        EXPECT_EQ(ACNum(c.num, c.getFloat, c.unitCount), c.expected);
    }
}

TEST(ACNum, WithoutUnitsNumbersStayBare)
{
    RefUnits::cacheMap().Clear();
    // The division by 1000 still takes place without a table; only the suffix is missing.
    EXPECT_EQ(ACNum(1500), "1.50");
    EXPECT_EQ(GetUnit(1), "");
}
