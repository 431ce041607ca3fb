#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"

namespace eng {
class RectTransform;
}

// Dragging the element moves a rectangle (its own, or one given) with the pointer, kept within the screen.
// A drag is never a click, so a button on the same element still works by tapping.
class DragMover : public eng::Component, public eng::IDragHandler {
    ENG_COMPONENT("DragMover")
public:
    void SetTarget(eng::RectTransform* target) { m_target = target; }
    void OnDrag(eng::PointerEventData& data) override;

private:
    eng::Ref<eng::RectTransform> m_target;
};
