#pragma once

#include <glm/vec3.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/UIEvent.h"

// Taps on a scene object: a press that starts and ends over the object's collider calls clickAction with
// the point where the ray from the main camera meets the scene.
class ClickProxy : public eng::Component {
    ENG_COMPONENT("ClickProxy")

public:
    void Update() override;
    void OnDisable() override;

    eng::UIEvent<glm::vec3> clickAction;

private:
    bool m_pressed = false;
};
