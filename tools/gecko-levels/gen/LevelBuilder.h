#pragma once

#include <cstdint>

#include "Board/LevelData.h"
#include "Levels/LevelAnalysis.h"
#include "Levels/LevelDifficulty.h"
#include "gen/ShapeMask.h"

namespace levelgen {

struct BuildRequest {
    ShapeMask mask;  // the board size and the cells geckos may lie on
    int geckos = 0;  // wanted number of geckos; 0 picks one from the board and the difficulty
    LevelDifficulty difficulty = LevelDifficulty::Normal;
    std::uint64_t seed = 1;
    int attempts = 0;  // whole boards tried; 0 takes the difficulty's own
    double fill = 0;   // cover about this share of the shape and no more; 0 fills it as the difficulty does
};

struct BuildResult {
    LevelData level;
    LevelMeasures measures;
};

// Makes levels that are solvable by construction: each new gecko is placed with its way out clear of
// every gecko placed before it, so taking them away in the reverse order clears the board. The board
// fills from the inside out; the difficulty decides how densely, with which bodies and how much each
// new gecko should block the ones before it. Of several boards the one whose measures fit best is kept.
class LevelBuilder {
public:
    static BuildResult Build(const BuildRequest& request);
    // A gecko count that fills the board of a request at the difficulty's density.
    static int DefaultGeckoCount(const ShapeMask& mask, LevelDifficulty difficulty);
};

}  // namespace levelgen
