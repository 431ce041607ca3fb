#include "Data/ACNum.h"

#include <cmath>

#include <fmt/format.h>

#include "Data/RefUnits.h"

std::string GetUnit(int u)
{
    if (u <= 0) {
        return {};
    }
    // Every step the table names gets its suffix, the last row included.
    const RefUnits* row = RefUnits::cacheMap().Find(u - 1);
    return row == nullptr ? std::string() : row->Part;
}

std::string ACNum(double num, bool getFloat, int unitCount)
{
    const double threshold = unitCount == 3 ? 1000.0 : std::pow(10.0, unitCount);
    if (!std::isfinite(num) || num < threshold) {
        return getFloat ? fmt::format("{:.1f}", num) : fmt::format("{:.0f}", num);
    }
    int u = 0;
    while (num >= threshold && u < 128) {
        num /= 1000.0;
        ++u;
    }
    // Truncate, not round: 1999 stays "1.99K". The nudge keeps 1150 / 1000 from landing on 1.1499...
    const double truncated = std::trunc(num * 100.0 + 1e-9) / 100.0;
    std::string text = fmt::format("{:.2f}", truncated);
    if (text.size() > 3 && text.compare(text.size() - 3, 3, ".00") == 0) {
        text.resize(text.size() - 3);
    }
    return text + GetUnit(u);
}
