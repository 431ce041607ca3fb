/*
 * Supplies the fixed tuning numbers that steer how a board of each difficulty is filled and
 * scored. ProfileFor indexes one constant table by the difficulty's numeric value, so the order of
 * the rows has to follow the enum.
 */
#include "gen/DifficultyProfile.h"

#include <array>

namespace levelgen {

namespace {

// Arguments are positional and mostly numeric, so two swapped neighbours still compile; the
// free-share pair comes minimum first, the reverse of the struct's order.
DifficultyProfile Make(double fill, int maxLength, double longChance, double turnChance, int minRay,
                       double blockWeight, double chainWeight, double rayWeight, double depthJitter,
                       int sweepRings, int arcCells, bool ringsKeptOpen, double minFreeShare, double maxFreeShare, double minOccupied,
                       int attempts)
{
    DifficultyProfile p;
    p.fill = fill;
    p.maxLength = maxLength;
    p.longChance = longChance;
    p.turnChance = turnChance;
    p.minRay = minRay;
    // Derived rather than passed in: rows with a minRay of 0 or 1 allow edge filling, those with 2
    // forbid it.
    p.edgeFill = minRay <= 1;
    p.blockWeight = blockWeight;
    p.chainWeight = chainWeight;
    p.rayWeight = rayWeight;
    p.depthJitter = depthJitter;
    p.sweepRings = sweepRings;
    p.arcCells = arcCells;
    p.ringsKeptOpen = ringsKeptOpen;
    p.minFreeShare = minFreeShare;
    p.maxFreeShare = maxFreeShare;
    p.minOccupied = minOccupied;
    p.attempts = attempts;
    return p;
}

const std::array<DifficultyProfile, 4> PROFILES{
    // fill maxL long turn ray block chain rayW jitter rings arc open minFree maxFree minOcc attempts
    Make(0.82, 9, 0.10, 0.35, 0, -0.6, -0.3, 0.0, 3.0, 0, 0, false, 0.20, 1.00, 0.70, 4),  // Normal
    Make(0.90, 11, 0.15, 0.40, 1, 0.8, 0.3, 0.2, 2.0, 2, 0, false, 0.05, 0.25, 0.85, 4),   // Hard
    Make(0.93, 12, 0.18, 0.45, 2, 1.6, 0.6, 0.3, 1.5, 2, 14, true, 0.00, 0.15, 0.90, 4),   // SuperHard
    Make(0.95, 13, 0.20, 0.45, 2, 2.2, 0.9, 0.4, 1.0, 2, 36, true, 0.00, 0.10, 0.90, 4),   // Nightmare
};

}  // namespace

const DifficultyProfile& ProfileFor(LevelDifficulty difficulty)
{
    // A negative value becomes a huge index here, so it falls back to row 0 just as one past the
    // end does.
    const auto i = static_cast<std::size_t>(difficulty);
    return PROFILES[i < PROFILES.size() ? i : 0];
}

}  // namespace levelgen
