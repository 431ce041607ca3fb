#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace levelstool {

class ToolContext;

// solve FILE: a removal order (gecko indices) that clears the board, or the geckos that can
// never leave (exit 1).
int RunSolve(const std::vector<std::string>& args, ToolContext& context, std::ostream& out);

// stats PATH...: size, gecko count, occupied share, geckos free at the start, the longest chain
// of blockers and the difficulty these suggest; one line per level.
int RunStats(const std::vector<std::string>& args, ToolContext& context, std::ostream& out);

}  // namespace levelstool
