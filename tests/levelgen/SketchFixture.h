#pragma once

#include <string>

#include <gtest/gtest.h>

#include "Board/LevelData.h"
#include "gen/LevelSketch.h"

// A level drawn as text (see LevelSketch): the top line is the highest row, upper case marks a head.
inline LevelData Sketch(const std::string& text)
{
    std::string why;
    const auto level = levelgen::LevelSketch::Parse(text, &why);
    EXPECT_TRUE(level.has_value()) << why << "\n" << text;
    return level.value_or(LevelData{});
}
