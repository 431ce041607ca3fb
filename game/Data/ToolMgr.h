#pragma once

#include <functional>
#include <random>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/TweenHandle.h"
#include "Frame/Singleton.h"

namespace eng {
class Camera;
class GameObject;
class Transform;
}  // namespace eng

// Small helpers shared by the board and the screens. Interface coordinates: the layer canvases' units
// (750 x 1334 or more, see the layout rules), origin at the screen centre, y up.
class ToolMgr : public Singleton<ToolMgr> {
public:
    static constexpr glm::vec2 windowScale{750.0f, 1334.0f};

    // Runs action once after time seconds. It is a tween (a dummy value from 0 to 1), so it follows the
    // tween time scale and killing all tweens cancels it too.
    static eng::TweenHandle Timer(float time, std::function<void()> action);
    // The direct children, in child order.
    static std::vector<eng::Transform*> FindAllFirstChild(const eng::GameObject& obj);
    static glm::vec3 WorldPosToUI(const eng::Camera& camera, const glm::vec3& pos);
    static glm::vec2 ScreenToUI(glm::vec2 screenPos);
    // The engine's random integer in [min, max).
    static int Range(int min, int max);
    // Uniform in [min, max], both included, never remove (min when nothing else is left).
    static int RandomWithExclusion(int min, int max, int remove);
    static float GetRandomFloat(float min, float max);
    // Into (-180, 180], then clamped to [-90, 90].
    static float NormalizeAngleTo90(float angle);
    // Runs callBack after delayTime seconds from a routine on the routine host.
    static void DelayCallBack(std::function<void()> callBack, float delayTime);
    static std::string ACNum(double num, bool getFloat = false, int unitCount = 3);

    // The interface height for the screen now, in interface units.
    static float curWindowScaleY();

private:
    friend class Singleton<ToolMgr>;
    ToolMgr() = default;

    static std::mt19937& RandomSource();
};
