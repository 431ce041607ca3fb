#pragma once

#include <string_view>

class LevelInfo;

// The steps the home screen's buttons share: leaving the home screen for a level behind the transition
// mask.
class ScreenFlow {
public:
    // Behind the mask: the home window closes, the battle window opens and the level starts. A second
    // call while the mask already covers the screen does nothing.
    static void PlayBehindMask(LevelInfo& levelInfo);
    // At once, without the mask: the same three steps.
    static void Play(LevelInfo& levelInfo);
    // The window the battle is played in.
    static constexpr std::string_view BATTLE_WINDOW = "BattleWindow";
};
