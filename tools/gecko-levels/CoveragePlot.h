#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace levelstool {

// One hundred main levels as players meet them: the mix of difficulty labels and the average measures
// of the files those levels open.
struct HundredLevels {
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::array<int, 4> mix{};  // levels per difficulty, Normal to Nightmare
    double geckos = 0;
    double freeAtStart = 0;
    double freeShare = 0;  // free geckos / geckos, averaged over the levels
    double longestChain = 0;
    double density = 0;  // occupied cells / board cells
};

// Draws the difficulty mix and the measures per hundred levels as an SVG picture.
class CoveragePlot {
public:
    // An empty text on success, else why the file could not be written.
    static std::string Write(const std::filesystem::path& file, const std::vector<HundredLevels>& rows);
};

}  // namespace levelstool
