#pragma once

#include <glm/vec3.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/UIEvent.h"

// Taps on a scene object: a press that starts and ends over the object's collider calls clickAction with
// the point where the ray from the main camera meets the scene. The taps of every proxy are worked out once a
// frame after the updates (a board carries one per dot), not by each proxy.
class ClickProxy : public eng::Component {
    ENG_COMPONENT("ClickProxy")

public:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    eng::UIEvent<glm::vec3> clickAction;

private:
    static void ResolveTaps();
};
