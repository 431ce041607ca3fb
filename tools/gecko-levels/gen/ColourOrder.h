#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "Board/LevelData.h"

#include "gen/BoardFill.h"

namespace levelgen {

// An order of the geckos in which touching geckos never share a colour: the board colours geckos
// by their index mod 7.
std::vector<int> ColourOrder(const std::vector<PlacedGecko>& geckos, int width, int height);

// Two touching geckos of one colour in a finished level (hand-drawn levels keep their own order),
// or nothing.
std::optional<std::pair<int, int>> SameColourNeighbours(const LevelData& level);

}  // namespace levelgen
