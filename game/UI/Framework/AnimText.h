#pragma once

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace eng {
class Label;
}

// A number label that counts up (or down) to a new value instead of jumping, unless the change is small.
// Prefab settings: headStr, animTime, skipNumLimit.
class AnimText : public eng::Component {
    ENG_COMPONENT("AnimText")

public:
    void Load(const nlohmann::json& settings) override;
    void Update() override;
    void OnDisable() override;

    void SetTarget(int targetValue);
    void SetHeadStr(std::string headStr);
    void SetAnimTime(float animTime);

    int CurValue() const { return curValue; }
    int TargetValue() const { return targetValue; }

private:
    void ShowValue();

    std::string headStr;
    float animTime = 0.5f;
    float curAnimTime = 0.0f;
    int targetValue = 0;
    int curValue = 0;
    int lastValue = 0;
    bool skipAnim = true;
    int skipNumLimit = 3;
    eng::Ref<eng::Label> m_label;
};
