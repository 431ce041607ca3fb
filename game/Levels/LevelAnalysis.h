#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Board/LevelData.h"
#include "Levels/LevelDifficulty.h"

// Offline questions about a level file: is it sound, can it be cleared, how hard does it look.
// The path rule is the board's own: a gecko leaves when no cell ahead of its head, up to
// max(XSize, YSize) cells, holds a gecko still lying on the board -- its own body included.

// The first fault of a level as a readable reason, or nothing when the level is sound.
std::optional<std::string> ValidateLevel(const LevelData& level);

struct LevelSolution {
    bool solvable = false;
    std::vector<int> order;  // gecko indices in a removal order that clears the board
    std::vector<int> stuck;  // geckos that can never leave, ascending (empty when solvable)
};

// Removing a gecko only frees cells, so taking away every gecko whose way is clear, for as long
// as there is one, decides solvability exactly.
LevelSolution SolveLevel(const LevelData& level);

struct LevelMeasures {
    int xSize = 0, ySize = 0, geckos = 0;
    double occupiedShare = 0;     // occupied cells / grid cells
    int freeAtStart = 0;          // geckos whose way is clear before any tap
    int longestBlockerChain = 0;  // most geckos in a row where each waits for the next; 1 when all are free
    LevelDifficulty suggested = LevelDifficulty::Normal;

    bool operator==(const LevelMeasures&) const = default;
};

LevelMeasures MeasureLevel(const LevelData& level);

// The difficulty that the measures of a level point to.
LevelDifficulty SuggestDifficulty(const LevelMeasures& measures);
