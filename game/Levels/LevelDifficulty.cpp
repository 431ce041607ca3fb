/*
 * Converts difficulties to and from their names through one table, indexed by the enum's numeric
 * value.
 */
#include "Levels/LevelDifficulty.h"

#include <array>

namespace {
constexpr std::array<std::string_view, 4> NAMES{"Normal", "Hard", "SuperHard", "Nightmare"};
}

std::string_view ToString(LevelDifficulty difficulty)
{
    const auto i = static_cast<std::size_t>(difficulty);
    return i < NAMES.size() ? NAMES[i] : std::string_view("Unknown");
}

std::optional<LevelDifficulty> ParseLevelDifficulty(std::string_view name)
{
    // The match is exact and case-sensitive: "SuperHard" gives value 2, "hard" gives nothing.
    for (std::size_t i = 0; i < NAMES.size(); ++i) {
        if (NAMES[i] == name) {
            return static_cast<LevelDifficulty>(i);
        }
    }
    return std::nullopt;
}
