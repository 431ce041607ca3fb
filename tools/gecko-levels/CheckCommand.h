#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace levelstool {

class ToolContext;

// check PATH...: every level file (plain or encrypted, folders recursively) must parse, be sound
// and solvable, and no two may be the same level; a progression config met on the way must
// point only at existing files. One line per failing file, then "N levels checked, M failed".
// Exit 1 when any failed.
int RunCheck(const std::vector<std::string>& args, ToolContext& context, std::ostream& out);

}  // namespace levelstool
