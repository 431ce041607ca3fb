#pragma once

#include "engine/core/Ref.h"

namespace eng {
class Button;
class GameObject;
class Image;
class Label;
}  // namespace eng

class MainWindow;

// The home screen's tab bar: home, leaderboard and challenge, the selection marks, and the challenge
// tab's lock and first-visit badge.
class MainBottemPanel {
public:
    // The dimming of the challenge tab while the calendar is locked.
    static constexpr float LOCKED_ALPHA = 0.4f;

    MainBottemPanel(eng::GameObject& itemGo, MainWindow& window);

    void RefreshSelect();
    void RefreshChallage();
    void OnOpen();

    void OnHomeClick();
    void OnLeaderClick();
    void OnChallengeClick();

private:
    MainWindow& m_window;
    eng::Ref<eng::GameObject> m_go;
    eng::Ref<eng::Button> btnLeader;
    eng::Ref<eng::Button> btnHome;
    eng::Ref<eng::Button> btnChallenge;
    eng::Ref<eng::GameObject> homeSelectGo;
    eng::Ref<eng::GameObject> challengeSelectGo;
    eng::Ref<eng::GameObject> leaderSelectGo;
    eng::Ref<eng::GameObject> challengeLockGo;
    eng::Ref<eng::GameObject> challengeUnlockGo;
    eng::Ref<eng::GameObject> challengeTipGo;
    eng::Ref<eng::Label> txtChallenge;
    eng::Ref<eng::Image> imgChallenge;
};
