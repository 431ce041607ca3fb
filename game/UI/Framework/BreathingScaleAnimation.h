#pragma once

#include <glm/vec3.hpp>

#include "engine/anim/Ease.h"
#include "engine/anim/TweenHandle.h"
#include "engine/core/ComponentRegistry.h"

// A slow pulse of the object's scale between minScale and maxScale (a button asking to be pressed).
// Prefab settings: minScale, maxScale, duration, easeType, playOnStart, loops, startDelay, uniformScale,
// scaleAxis.
class BreathingScaleAnimation : public eng::Component {
    ENG_COMPONENT("BreathingScaleAnimation")

public:
    void Load(const nlohmann::json& settings) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void PlayBreathing();
    void StopBreathing();
    void PauseBreathing();
    void ResumeBreathing();
    void ResetScale();

    bool IsBreathing() const { return scaleTween.IsActive(); }

    float minScale = 0.9f;
    float maxScale = 1.1f;
    float duration = 1.5f;
    eng::Ease easeType = eng::Ease::InOutSine;
    bool playOnStart = true;
    int loops = -1;
    float startDelay = 0.0f;
    bool uniformScale = true;
    glm::vec3 scaleAxis{1.0f};

private:
    glm::vec3 originalScale{1.0f};
    eng::TweenHandle scaleTween;
};
