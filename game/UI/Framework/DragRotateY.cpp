/*
 * Turns sideways pointer movement into rotation about the world's Y axis. Update compares the
 * pointer with lastTouchPosition, hands the x difference to RotateBy and stores the new position,
 * so a step covers just the movement since the previous one. Enabling resets the local rotation,
 * and disabling ends a mouse drag in progress.
 */
#include "UI/Framework/DragRotateY.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "engine/ui/UIJson.h"

ENG_REGISTER_COMPONENT(DragRotateY)

void DragRotateY::Load(const nlohmann::json& settings)
{
    rotateSensitivity = eng::UIJson::Float(settings, "rotateSensitivity", rotateSensitivity);
}

void DragRotateY::OnEnable() { transform().SetLocalRotation(glm::identity<glm::quat>()); }

void DragRotateY::OnDisable() { isDragging = false; }

void DragRotateY::Update()
{
    using eng::Input;
    if (Input::GetMouseButtonDown(0)) {
        isDragging = true;
        lastTouchPosition = Input::MousePosition();
    } else if (Input::GetMouseButtonUp(0)) {
        isDragging = false;
    } else if (isDragging) {
        const glm::vec2 now = Input::MousePosition();
        RotateBy(now.x - lastTouchPosition.x);
        lastTouchPosition = now;
    }
    if (Input::TouchCount() == 1) {
        const eng::Touch touch = Input::GetTouch(0);
        switch (touch.phase) {
        case eng::TouchPhase::Began:
            isDragging = true;
            lastTouchPosition = touch.position;
            break;
        case eng::TouchPhase::Moved:
            RotateBy(touch.position.x - lastTouchPosition.x);
            lastTouchPosition = touch.position;
            break;
        case eng::TouchPhase::Ended:
        case eng::TouchPhase::Canceled: isDragging = false; break;
        case eng::TouchPhase::Stationary: break;
        }
    }
}

void DragRotateY::RotateBy(float dx)
{
    // At sensitivity 1, dragging 10 pixels right gives a turn of -10 degrees. Multiplying on the
    // left applies it about the world axis; on the right it would follow the object's own tilt.
    const glm::quat turn = glm::angleAxis(glm::radians(-dx * rotateSensitivity), glm::vec3(0.0f, 1.0f, 0.0f));
    eng::Transform& t = transform();
    t.SetRotation(turn * t.rotation());
}
