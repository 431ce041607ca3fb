#pragma once

#include <array>
#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/platform/Input.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/PointerHandlers.h"

namespace eng {

class GameObject;

// Turns the mouse and touches into pointer events for the UI, once per frame (its Update).
// Each pointer's events go to the topmost raycast target under it only (canvas sorting order, then
// hierarchy order): press, enter and exit, release, click, begin-drag, drag, end-drag. A press becomes a
// drag once the pointer is dragThreshold pixels from where it went down; a drag is never also a click.
// Touches are read when there are any, else the left mouse button (SDL also reports a finger as a mouse,
// and it must not act twice). The last enabled event system is the current one.
// Prefab settings: dragThreshold (pixels).
class EventSystem : public Component {
    ENG_COMPONENT("EventSystem")

public:
    void Load(const nlohmann::json& settings) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static EventSystem* current();

    float dragThreshold = 10.0f;

    // Reads Input and delivers this frame's events (Update does this).
    void Process();

    // Whether a pointer (the mouse, or any touch, when pointerId is -1; else that finger) is over a raycast
    // target of any canvas. Works without an event system.
    static bool IsPointerOverUI(int pointerId = -1);
    static bool IsPointOverUI(glm::vec2 screenPosition);
    // The topmost hit over every canvas.
    static bool Raycast(glm::vec2 screenPosition, RaycastResult& result);

    // The first object, from `start` upwards, that takes this kind of event.
    template <class Handler>
    static GameObject* GetEventHandler(GameObject* start, PointerEventKind kind);

    // Events sent to a pointer's objects, for tests and scripted input that go around Input.
    void PointerDown(int pointerId, glm::vec2 position);
    void PointerMove(int pointerId, glm::vec2 position);
    void PointerUp(int pointerId, glm::vec2 position, bool cancelled = false);

private:
    struct Pointer {
        bool down = false;
        PointerEventData data;
    };
    static constexpr int MOUSE_SLOT = Input::MAX_TOUCHES;
    Pointer* Slot(int pointerId);
    void UpdateHover(Pointer& p, const RaycastResult& hit);

    std::array<Pointer, Input::MAX_TOUCHES + 1> m_pointers{};
};

}  // namespace eng
