#include "UI/Framework/ClickProxy.h"

#include <cstdint>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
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

// Every point of the board carries one of these: the ray is cast once per frame, not once per point.
const std::optional<eng::RaycastHit>& HitThisFrame(glm::vec2 position)
{
    static std::uint64_t frame = ~std::uint64_t{0};
    static glm::vec2 at{0.0f};
    static std::optional<eng::RaycastHit> hit;
    if (frame != eng::Time::frameCount() || at != position) {
        frame = eng::Time::frameCount();
        at = position;
        hit.reset();
        if (const eng::Camera* camera = eng::Camera::main()) {
            hit = eng::Physics::Raycast(camera->ScreenPointToRay(position));
        }
    }
    return hit;
}

}  // namespace

void ClickProxy::Update()
{
    const PointerNow pointer = ReadPointer();
    if (pointer.step == PointerStep::None) {
        return;
    }
    const std::optional<eng::RaycastHit>& hit = HitThisFrame(pointer.position);
    const bool overMe = hit && hit->collider && &hit->collider->gameObject() == &gameObject();
    if (pointer.step == PointerStep::Pressed) {
        m_pressed = overMe;
        return;
    }
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (wasPressed && overMe) {
        clickAction.Invoke(hit->point);
    }
}

void ClickProxy::OnDisable() { m_pressed = false; }
