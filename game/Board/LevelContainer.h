#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Board/LevelData.h"
#include "Levels/LevelDifficulty.h"

// What level selection hands to the board: the parsed level and the facts selection adds to it.
struct LevelContainer {
    LevelDifficulty Difficulty = LevelDifficulty::Normal;
    std::string LevelFileName;
    std::int32_t BucketIdx = -1;
    bool IsShaped = false;
    // Absent when the file is missing or does not parse.
    std::optional<::LevelData> LevelData;
};
