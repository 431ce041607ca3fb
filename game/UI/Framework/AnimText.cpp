/*
 * Counts a label from its shown number to a target: SetTarget sets the ends of the count and
 * Update moves along it by elapsed time.
 */
#include "UI/Framework/AnimText.h"

#include <cstdlib>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Label.h"
#include "engine/ui/UIJson.h"

ENG_REGISTER_COMPONENT(AnimText)

void AnimText::Load(const nlohmann::json& settings)
{
    headStr = eng::UIJson::String(settings, "headStr", headStr);
    animTime = eng::UIJson::Float(settings, "animTime", animTime);
    skipNumLimit = eng::UIJson::Int(settings, "skipNumLimit", skipNumLimit);
}

void AnimText::SetTarget(int value)
{
    // The subtraction is done in long long so that distant values cannot overflow. skipAnim makes
    // the first value, and the first after a disable, appear without counting.
    if (std::abs(static_cast<long long>(curValue) - value) <= skipNumLimit || skipAnim) {
        lastValue = curValue = targetValue = value;
        // A full timer keeps Update idle.
        curAnimTime = animTime;
        skipAnim = false;
        ShowValue();
        return;
    }
    targetValue = value;
    // A new target during a count starts from the number now shown.
    lastValue = curValue;
    curAnimTime = 0.0f;
}

void AnimText::SetHeadStr(std::string value) { headStr = std::move(value); }

void AnimText::SetAnimTime(float value) { animTime = value; }

void AnimText::Update()
{
    if (curAnimTime >= animTime) {
        return;
    }
    curAnimTime += eng::Time::deltaTime();
    const float t = animTime > 0.0f ? curAnimTime / animTime : 1.0f;
    if (t >= 1.0f) {
        curValue = targetValue;
    } else if (t > 0.0f) {
        // From 10 to 20 at t = 0.25 this shows 12, as the fraction is cut off.
        curValue = lastValue + static_cast<int>(t * static_cast<float>(targetValue - lastValue));
    }
    ShowValue();
}

void AnimText::OnDisable() { skipAnim = true; }

void AnimText::ShowValue()
{
    if (!m_label) {
        m_label = gameObject().GetComponent<eng::Label>();
    }
    if (m_label) {
        m_label->SetText(fmt::format("{}{}", headStr, curValue));
    }
}
