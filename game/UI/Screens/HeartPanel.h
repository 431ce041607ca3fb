#pragma once

#include <vector>

#include "engine/core/Ref.h"

namespace eng {
class Animator;
class GameObject;
class Transform;
}  // namespace eng

class LevelInfo;

// The hearts of the level being played, on the battle window's heart group: each damage costs one, and the
// last one lost fails the level and, once its icon has shrunk away, opens the game-over window.
// The icons are the grandchildren of the heart group, in display order.
class HeartPanel {
public:
    static constexpr float PULSE_SCALE = 1.2f;
    static constexpr float PULSE_TIME = 0.25f;
    static constexpr float REVIVE_TIME = 0.5f;

    HeartPanel(eng::GameObject* go, eng::GameObject* warningGo);
    HeartPanel(const HeartPanel&) = delete;
    HeartPanel& operator=(const HeartPanel&) = delete;
    ~HeartPanel();

    // A level starts or restarts: every icon up to its hearts shown, the rest hidden.
    void SetData(LevelInfo* levelInfo);
    void DoDamage();
    // Hearts back to the number of icons, popping in.
    void OnRevive();

    int IconCount() const { return static_cast<int>(hearts.size()); }
    eng::Transform* Icon(int index) const;

private:
    // Only the heart icons' own animations: a lost heart still pulsing must not open the game-over window.
    void StopAnimations();

    eng::Ref<eng::GameObject> go;
    eng::Ref<eng::Animator> warnAni;
    LevelInfo* levelInfo = nullptr;
    std::vector<eng::Ref<eng::GameObject>> hearts;
};
