#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace eng {
class Animator;
}

// A decorative sleeping gecko: one of two sleeping poses, and a little stir every interval seconds.
// Template settings: interval.
class SleepGeckoProxy : public eng::Component {
    ENG_COMPONENT("SleepGeckoProxy")
public:
    eng::Ref<eng::Animator> animator;
    float time = 0.0f;
    float interval = 15.0f;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void Load(const nlohmann::json& settings) override;

private:
    void PickSleepPose(bool playPose);
};
