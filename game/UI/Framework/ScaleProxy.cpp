/*
 * Swings the object's scale between MinScale and MaxScale, from a phase that Update accumulates.
 */
#include "UI/Framework/ScaleProxy.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/UIJson.h"

ENG_REGISTER_COMPONENT(ScaleProxy)

void ScaleProxy::Load(const nlohmann::json& settings)
{
    MinScale = eng::UIJson::Float(settings, "MinScale", MinScale);
    MaxScale = eng::UIJson::Float(settings, "MaxScale", MaxScale);
    Speed = eng::UIJson::Float(settings, "Speed", Speed);
}

void ScaleProxy::Update()
{
    // Speed scales the step, not the total, so changing it midway does not make the pulse jump.
    timer += eng::Time::deltaTime() * Speed;
    // Maps the sine from [-1, 1] to [0, 1].
    const float s = std::clamp((std::sin(timer) + 1.0f) / 2.0f, 0.0f, 1.0f);
    transform().SetLocalScale(glm::vec3(MinScale + (MaxScale - MinScale) * s));
}
