#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Board/LevelData.h"

// Reads level JSON straight into LevelData without building a document tree: the members the level
// has are matched as they stream past, everything else is checked to be valid JSON and skipped.
// It accepts what a strict JSON reader accepts, and holds the file to LevelData's bounds.
class LevelJsonReader {
public:
    // Nothing on any fault; `error` then names the member ("Arrows[3].Indices[0]") and the reason.
    static std::optional<LevelData> Read(std::string_view text, std::string& error);
};
