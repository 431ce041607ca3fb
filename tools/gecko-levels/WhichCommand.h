#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace levelstool {

class ToolContext;

// which --main N | --date YYYY-MM-DD [--assets DIR]: the level selection the game makes, as
// "FILE DIFFICULTY BUCKET SHAPED" (FILE is the resource path). Exit 1 when there is no level.
int RunWhich(const std::vector<std::string>& args, ToolContext& context, std::ostream& out);

// "2025-03-14" -> 250314; nothing unless it is a real date of the years 2000 to 2099.
std::optional<std::int32_t> DateCodeOf(std::string_view isoDate);

}  // namespace levelstool
