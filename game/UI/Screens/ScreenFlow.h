#pragma once

#include "UI/Screens/MainPanelType.h"

class LevelInfo;

// The steps the screens share on the way into a level and out of it. The callbacks given to the transition
// mask run while it covers the screen.
class ScreenFlow {
public:
    // Behind the mask: the home window closes, the battle window opens and the level starts. A second
    // call while the mask already covers the screen does nothing.
    static void PlayBehindMask(LevelInfo& levelInfo);
    // At once, without the mask: the same three steps.
    static void Play(LevelInfo& levelInfo);

    // The level from scratch: the battle window (re)opened, the saved play state forgotten, the board rebuilt.
    static void Restart(LevelInfo* levelInfo);
    // Back to the home screen after a lost level (always the home panel); an interstitial may follow.
    static void HomeAfterLoss();
    // The board is left for the home screen on the given panel.
    static void LeaveBoard(MainPanelType panelType);
};
