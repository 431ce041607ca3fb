#pragma once

#include <string_view>

// Tells a daily-challenge level from a main-sequence level wherever level state is stored.
// The member names are part of saved keys ("LEVEL_Main_12_HEART"), so they never change.
enum class LevelType { Challenge = 0, Main = 1 };

constexpr std::string_view ToString(LevelType type)
{
    switch (type) {
    case LevelType::Challenge: return "Challenge";
    case LevelType::Main: return "Main";
    }
    return "Unknown";
}
