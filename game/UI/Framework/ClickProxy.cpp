/*
 * Turns a press and a release over the same proxy's collider into one clickAction call. OnEnable
 * and OnDisable keep a shared count of live proxies. ResolveTaps reads the pointer, casts one ray
 * and compares the proxy it hits with the one remembered from the press.
 */
#include "UI/Framework/ClickProxy.h"

#include <cstdint>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Input.h"
#include "engine/world/Camera.h"

ENG_REGISTER_COMPONENT(ClickProxy)

namespace {

enum class PointerStep { None, Pressed, Released };

struct PointerNow {
    PointerStep step = PointerStep::None;
    glm::vec2 position{0.0f};
};

PointerNow ReadPointer()
{
    // With exactly one touch the mouse is not consulted, even when the finger merely moves.
    if (eng::Input::TouchCount() == 1) {
        const eng::Touch touch = eng::Input::GetTouch(0);
        if (touch.phase == eng::TouchPhase::Began) {
            return {PointerStep::Pressed, touch.position};
        }
        if (touch.phase == eng::TouchPhase::Ended) {
            return {PointerStep::Released, touch.position};
        }
        return {};
    }
    if (eng::Input::GetMouseButtonDown(0)) {
        return {PointerStep::Pressed, eng::Input::MousePosition()};
    }
    if (eng::Input::GetMouseButtonUp(0)) {
        return {PointerStep::Released, eng::Input::MousePosition()};
    }
    return {};
}

struct Taps {
    int live = 0;                   // proxies enabled on active objects
    eng::Ref<ClickProxy> pressed;  // the proxy a press began over, until the release
};

Taps& TheTaps()
{
    static Taps taps;
    return taps;
}

}  // namespace

void ClickProxy::Awake()
{
    // A function-local static is initialised once, so the first proxy to awake adds the hook and
    // later ones do not.
    static const bool hooked = [] {
        eng::World::Get().AddAfterUpdates(&ClickProxy::ResolveTaps);
        return true;
    }();
    (void)hooked;
}

void ClickProxy::OnEnable() { ++TheTaps().live; }

void ClickProxy::OnDisable()
{
    Taps& taps = TheTaps();
    --taps.live;
    // Disabling a proxy in mid-press cancels its tap.
    if (taps.pressed.Get() == this) {
        taps.pressed = nullptr;
    }
}

void ClickProxy::ResolveTaps()
{
    Taps& taps = TheTaps();
    if (taps.live <= 0) {
        return;
    }
    const PointerNow pointer = ReadPointer();
    if (pointer.step == PointerStep::None) {
        return;
    }
    std::optional<eng::RaycastHit> hit;
    if (const eng::Camera* camera = eng::Camera::main()) {
        hit = eng::Physics::Raycast(camera->ScreenPointToRay(pointer.position));
    }
    ClickProxy* over = hit && hit->collider ? hit->collider->gameObject().GetComponent<ClickProxy>() : nullptr;
    if (over && !over->isActiveAndEnabled()) {
        over = nullptr;
    }
    if (pointer.step == PointerStep::Pressed) {
        // A press over empty space stores null, so sliding onto a proxy before releasing does not
        // click it.
        taps.pressed = over;
        return;
    }
    ClickProxy* pressed = taps.pressed.Get();
    // Cleared before Invoke, so a handler runs with no press pending.
    taps.pressed = nullptr;
    if (pressed && pressed == over) {
        over->clickAction.Invoke(hit->point);
    }
}
