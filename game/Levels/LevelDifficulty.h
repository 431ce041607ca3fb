#pragma once

#include <optional>
#include <string_view>

// The member names are shown on screen and written in the progression config.
enum class LevelDifficulty { Normal = 0, Hard = 1, SuperHard = 2, Nightmare = 3 };

std::string_view ToString(LevelDifficulty difficulty);
std::optional<LevelDifficulty> ParseLevelDifficulty(std::string_view name);
