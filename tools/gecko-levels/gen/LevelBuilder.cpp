/*
 * Builds several whole boards for one request and keeps the one that comes closest to the
 * difficulty's profile. Each attempt passes from FillBoard through ToLevel to MeasureLevel, and
 * Misfit turns the measures into one number where lower is better. Attempts share nothing but the
 * request and the best result so far.
 */
#include "gen/LevelBuilder.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "gen/BoardFill.h"
#include "gen/ColourOrder.h"
#include "gen/DifficultyProfile.h"
#include "gen/Rng.h"

namespace levelgen {

namespace {

// Cells run from head to tail as y * width + x, and each gecko needs at least two of them. The
// direction points from the second cell to the head: at width 5, head 7 and second cell 6 are
// (2,1) and (1,1), giving (1,0). Arrows are stored in the sequence ColourOrder returns.
LevelData ToLevel(const std::vector<PlacedGecko>& geckos, int width, int height)
{
    LevelData level;
    level.XSize = width;
    level.YSize = height;
    for (const int g : ColourOrder(geckos, width, height)) {
        const PlacedGecko& gecko = geckos[g];
        ArrowData arrow;
        const int head = gecko.cells[0];
        const int second = gecko.cells[1];
        arrow.X = head % width;
        arrow.Y = head / width;
        arrow.Dx = arrow.X - second % width;
        arrow.Dy = arrow.Y - second / width;
        arrow.Indices.assign(gecko.cells.begin(), gecko.cells.end());
        arrow.BendCount = gecko.bends;
        level.Arrows.push_back(std::move(arrow));
    }
    return level;
}

double Misfit(const LevelMeasures& m, const DifficultyProfile& profile, LevelDifficulty wanted, int target,
              int allowed, int width, int height)
{
    if (m.geckos == 0) {
        return std::numeric_limits<double>::infinity();
    }
    // The measured share refers to the full rectangle, so it is rescaled to the shape: 0.45 of a
    // 10 by 10 board is 45 cells, which is 0.9 of a 50-cell shape.
    const double occupied = m.occupiedShare * width * height / std::max(1, allowed);
    const double freeShare = static_cast<double>(m.freeAtStart) / m.geckos;
    // Each term is zero while its goal is met. The weights rank the goals: missing a tenth of the
    // occupancy costs 1.0, as much as being two difficulty steps away.
    double misfit = 10.0 * std::max(0.0, profile.minOccupied - occupied);
    misfit += 5.0 * std::max(0.0, freeShare - profile.maxFreeShare);
    misfit += 5.0 * std::max(0.0, profile.minFreeShare - freeShare);
    misfit += 2.0 * std::abs(m.geckos - target) / std::max(1, target);
    misfit += 0.5 * std::abs(static_cast<int>(m.suggested) - static_cast<int>(wanted));
    // Among boards that fit, harder ones prefer the longer chain, easier ones the shorter.
    const double chainPull = wanted == LevelDifficulty::Normal ? 0.002 : -0.002;
    return misfit + chainPull * m.longestBlockerChain;
}

}  // namespace

int LevelBuilder::DefaultGeckoCount(const ShapeMask& mask, LevelDifficulty difficulty)
{
    constexpr double MEAN_LENGTH = 4.0;
    // Adding 0.5 rounds to the nearest count: 100 inside cells at a fill of 0.95 give 23.75, so 24
    // geckos.
    return std::max(1, static_cast<int>(mask.InsideCount() * ProfileFor(difficulty).fill / MEAN_LENGTH + 0.5));
}

BuildResult LevelBuilder::Build(const BuildRequest& request)
{
    const DifficultyProfile& profile = ProfileFor(request.difficulty);
    const int target = request.geckos > 0 ? request.geckos : DefaultGeckoCount(request.mask, request.difficulty);
    const int attempts = request.attempts > 0 ? request.attempts : profile.attempts;
    const int allowed = request.mask.InsideCount();
    BuildResult best;
    double bestMisfit = std::numeric_limits<double>::infinity();
    for (int a = 0; a < attempts; ++a) {
        const std::vector<PlacedGecko> placed =
            FillBoard(request.mask, profile, target, request.fill, Rng::Mix(request.seed, static_cast<std::uint64_t>(a)));
        LevelData level = ToLevel(placed, request.mask.Width(), request.mask.Height());
        const LevelMeasures measures = MeasureLevel(level);
        const double misfit = Misfit(measures, profile, request.difficulty, target, allowed, request.mask.Width(),
                                     request.mask.Height());
        // The first board is taken even when its misfit is infinite, so the result always holds a
        // level of the requested size. On a tie the earlier attempt stays.
        if (a == 0 || misfit < bestMisfit) {
            bestMisfit = misfit;
            best.level = std::move(level);
            best.measures = measures;
        }
    }
    return best;
}

}  // namespace levelgen
