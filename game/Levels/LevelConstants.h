#pragma once

// Level-number thresholds of the level rules.
struct LevelConstants {
    static constexpr int LevelsBlockInterstitials = 15;
    static constexpr int LevelsUntilDaily = 19;
    static constexpr int PenTutorial = 9;
    static constexpr int MaxLives = 3;
};
