/*
 * Converts the pointer's pixel movement into canvas units, adds it to the target's anchored
 * position and clamps the result to keep the rectangle inside the root canvas.
 */
#include "UI/Framework/DragMover.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

ENG_REGISTER_COMPONENT(DragMover)

void DragMover::OnDrag(eng::PointerEventData& data)
{
    eng::RectTransform* target = m_target ? m_target.Get() : gameObject().GetComponent<eng::RectTransform>();
    eng::Canvas* canvas = target ? target->gameObject().GetComponentInParent<eng::Canvas>() : nullptr;
    if (!canvas) {
        return;
    }
    const float scale = std::max(canvas->rootCanvas().scaleFactor(), 1e-3f);
    glm::vec2 position = target->anchoredPosition() + data.delta / scale;
    // Anchored at the screen's top-left corner: x runs right from 0, y down from 0 (negative).
    const glm::vec2 room = canvas->rootCanvas().gameObject().GetComponent<eng::RectTransform>()->size();
    const glm::vec2 size = target->size();
    const glm::vec2 pivot = target->pivot();
    const float xMin = pivot.x * size.x;
    const float yMax = -(1.0f - pivot.y) * size.y;
    // With pivot 0.5 and width 100 in a room 800 wide, x stays within 50 to 750. For a target
    // wider than the room, the inner max collapses the range to xMin, since std::clamp needs low
    // <= high.
    position.x = std::clamp(position.x, xMin, std::max(xMin, room.x - (1.0f - pivot.x) * size.x));
    position.y = std::clamp(position.y, std::min(yMax, -(room.y - pivot.y * size.y)), yMax);
    target->SetAnchoredPosition(position);
}
