#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace levelstool {

class ToolContext;

// coverage [--main-upto N] [--days-from DATE --days-to DATE] [--list] [--plot FILE.svg] [--assets DIR]:
// which file every main level and every day selects, the shipped files nothing ever selects, the first
// repeat and the longest stretch without one, the difficulty mix and the measures per hundred levels,
// and whether each file's measures tell the label players see. Exit 1 when a shipped file is
// unreachable or a daily file measures another difficulty than its day shows.
int RunCoverage(const std::vector<std::string>& args, ToolContext& context, std::ostream& out);

}  // namespace levelstool
