#pragma once

#include "Levels/LevelDifficulty.h"

namespace levelgen {

// How the builder shapes a level of one difficulty. Harder levels are denser, have longer and more
// bent bodies, fewer geckos free at the start and longer chains of blockers.
struct DifficultyProfile {
    double fill = 0.85;           // share of the shape's cells the geckos should cover
    int maxLength = 10;           // longest body, in cells
    double longChance = 0.1;      // chance that a body is drawn much longer than the mean
    double turnChance = 0.35;     // chance per cell that a body turns
    int minRay = 0;               // fewest cells between a head and the board edge
    bool edgeFill = true;         // holes may take geckos whose head faces off the board's edge
    double blockWeight = 0;       // per free gecko a new one covers; negative keeps geckos free
    double chainWeight = 0;       // per step of the blocker chain the new gecko ends
    double rayWeight = 0;         // per cell of a head's way out (up to 8)
    double depthJitter = 2;       // how loosely the fill follows the inside-out order
    int sweepRings = 2;           // outer rings filled by sweeping round the board; 0 for none
    int arcCells = 0;             // edge cells per arc of the sweep; 0 sweeps in one arc
    bool ringsKeptOpen = false;   // inner geckos stay out of the swept rings, so all of them wait
    double maxFreeShare = 1;      // measures a finished level should meet
    double minFreeShare = 0;
    double minOccupied = 0;       // of the shape's cells
    int attempts = 4;             // whole boards tried before keeping the best
};

const DifficultyProfile& ProfileFor(LevelDifficulty difficulty);

}  // namespace levelgen
