/*
 * Splits text into rows in their original order, leaving row widths and characters for the callers
 * to check.
 */
#include "gen/GridRows.h"

#include <sstream>

namespace levelgen {

std::vector<std::string> ReadGridRows(const std::string& text)
{
    std::vector<std::string> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Stripped before the empty test, so a blank Windows line is skipped too.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == ';') {
            continue;
        }
        rows.push_back(line);
    }
    return rows;
}

}  // namespace levelgen
