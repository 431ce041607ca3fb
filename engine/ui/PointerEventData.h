#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Ref.h"

namespace eng {

class Canvas;
class GameObject;
class Graphic;

// What a pointer hit: the topmost raycast target under it.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    int sortingOrder = 0;
    glm::vec2 screenPosition{0.0f};
    bool IsValid() const { return static_cast<bool>(gameObject); }
};

// One pointer (the mouse, -1, or a finger, 0 up) as the event system tracks it from press to release.
// Positions are screen pixels, origin lower-left, y up.
struct PointerEventData {
    int pointerId = -1;
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};
    glm::vec2 pressPosition{0.0f};
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<GameObject> pointerEnter;  // the hovered handler
    Ref<GameObject> pointerPress;  // the object that took the press
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> pointerDrag;  // the object that takes drags
    bool dragging = false;
    bool eligibleForClick = false;
    int clickCount = 0;
};

}  // namespace eng
