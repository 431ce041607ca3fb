/*
 * Converts world and screen positions into centred interface coordinates, draws random numbers and
 * runs delayed callbacks. World positions are projected to screen pixels first and then take the
 * same path as screen positions, which scales them by the interface size measured at that moment.
 * Range uses the engine's generator, while the other random helpers share one local generator.
 * Delays come as a tween with a handle or as a routine without one.
 */
#include "Data/ToolMgr.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Data/ACNum.h"
#include "engine/anim/Routine.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/ui/Canvas.h"
#include "engine/world/Camera.h"
#include "Frame/CoDelegator.h"
#include "UI/Framework/UIRootTwoD.h"

namespace {

// The interface's size in its own units: the layer canvases' (they all scale alike), else the design
// width across the screen (no interface yet). Live, so a resized window is followed.
glm::vec2 InterfaceSize()
{
    if (UIRootTwoD::HasInstance()) {
        if (const eng::GameObject* layer = UIRootTwoD::Instance().LayerCanvas(WindowType::Normal)) {
            if (const auto* canvas = layer->GetComponent<eng::Canvas>()) {
                return canvas->canvasSize();
            }
        }
    }
    const glm::vec2 screen = eng::Canvas::ScreenSize();
    if (screen.x <= 0.0f || screen.y <= 0.0f) {
        return ToolMgr::windowScale;
    }
    // Height follows the screen's aspect ratio at a fixed width: a 1080 x 2400 screen gives 750 /
    // 1080 * 2400, about 1667 units.
    return {ToolMgr::windowScale.x, ToolMgr::windowScale.x / screen.x * screen.y};
}

// Both parameters are taken by value so that the coroutine frame owns them across the wait;
// references could dangle by then.
eng::Routine DelayRoutine(std::function<void()> callBack, float delayTime)
{
    co_await eng::WaitSeconds{delayTime};
    if (callBack) {
        callBack();
    }
}

}  // namespace

std::mt19937& ToolMgr::RandomSource()
{
    static std::mt19937 random{
        static_cast<std::mt19937::result_type>(std::chrono::steady_clock::now().time_since_epoch().count())};
    return random;
}

eng::TweenHandle ToolMgr::Timer(float time, std::function<void()> action)
{
    return eng::Tweens::Float(0.0f, 1.0f, time, nullptr).OnComplete(std::move(action));
}

std::vector<eng::Transform*> ToolMgr::FindAllFirstChild(const eng::GameObject& obj)
{
    std::vector<eng::Transform*> children;
    const eng::Transform& t = obj.transform();
    children.reserve(static_cast<std::size_t>(t.childCount()));
    for (int i = 0; i < t.childCount(); ++i) {
        children.push_back(t.GetChild(i));
    }
    return children;
}

glm::vec3 ToolMgr::WorldPosToUI(const eng::Camera& camera, const glm::vec3& pos)
{
    const glm::vec3 screen = camera.WorldToScreenPoint(pos);
    const glm::vec2 ui = ScreenToUI({screen.x, screen.y});
    return {ui.x, ui.y, 0.0f};
}

glm::vec2 ToolMgr::ScreenToUI(glm::vec2 screenPos)
{
    const glm::vec2 screen = eng::Canvas::ScreenSize();
    if (screen.x <= 0.0f || screen.y <= 0.0f) {
        return {0.0f, 0.0f};
    }
    const glm::vec2 ui = InterfaceSize();
    // Subtracting half the size moves the origin from the corner to the centre: with a 750 x 1334
    // interface on a 1500 x 2668 screen, pixel (1500, 0) becomes (375, -667).
    return screenPos * ui / screen - ui / 2.0f;
}

float ToolMgr::curWindowScaleY() { return InterfaceSize().y; }

int ToolMgr::Range(int min, int max) { return eng::Random::Range(min, max); }

int ToolMgr::RandomWithExclusion(int min, int max, int remove)
{
    if (max < min || (min == max && min == remove)) {
        // Nothing but the excluded value (or nothing at all) to draw from: drawing again would never end.
        return min;
    }
    std::uniform_int_distribution<int> pick(min, max);
    int value = pick(RandomSource());
    // Redrawing keeps the remaining values equally likely: 1 to 3 without 2 gives 1 or 3, half the
    // time each. A remove outside the range never matches, so the first draw stands.
    while (value == remove) {
        value = pick(RandomSource());
    }
    return value;
}

float ToolMgr::GetRandomFloat(float min, float max)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    float u = unit(RandomSource());
    if (u >= 1.0f) {
        u = 0.0f;  // some library versions can return the upper bound
    }
    return min + (max - min) * u;
}

float ToolMgr::NormalizeAngleTo90(float angle)
{
    // fmod keeps the sign and leaves a value strictly between -360 and 360, so a single turn added
    // or taken off is enough. 270 becomes -90, while 200 becomes -160 and is then clamped to -90.
    float a = std::fmod(angle, 360.0f);
    if (a > 180.0f) {
        a -= 360.0f;
    } else if (a <= -180.0f) {
        a += 360.0f;
    }
    return std::clamp(a, -90.0f, 90.0f);
}

void ToolMgr::DelayCallBack(std::function<void()> callBack, float delayTime)
{
    // No handle is returned, so whatever the callback captures must stay valid until the delay has
    // passed.
    CoDelegator::StartCoroutine(DelayRoutine(std::move(callBack), delayTime));
}

// The leading :: picks the free function; without it the name would resolve to this method and
// recurse.
std::string ToolMgr::ACNum(double num, bool getFloat, int unitCount) { return ::ACNum(num, getFloat, unitCount); }
