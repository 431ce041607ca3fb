#pragma once

#include <cstdint>
#include <vector>

#include "gen/DifficultyProfile.h"
#include "gen/ShapeMask.h"

namespace levelgen {

struct PlacedGecko {
    std::vector<int> cells;  // cell indices, head first
    int bends = 0;
};

// Fills one board with geckos, each placed with its way out clear of all geckos placed before it,
// so the reverse of the returned order clears the board. fillCap > 0 stops at about that share of
// the shape's cells.
std::vector<PlacedGecko> FillBoard(const ShapeMask& mask, const DifficultyProfile& profile, int target,
                                   double fillCap, std::uint64_t seed);

}  // namespace levelgen
