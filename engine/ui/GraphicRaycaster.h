#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/PointerEventData.h"

namespace eng {

class Canvas;
class Transform;

// The pointer hit test of a canvas: the topmost (last drawn) active, enabled raycast target whose
// rectangle (or own HitTest) holds the point, outside no rect mask, under no alpha group that lets
// raycasts through, and accepted by every IRaycastFilter on it and above it. A canvas without this
// component is hit-tested the same way; a game component deriving from it and overriding Raycast
// replaces the test for its canvas.
class GraphicRaycaster : public Component {
    ENG_COMPONENT("GraphicRaycaster")

public:
    // The one topmost hit in this canvas, if any.
    virtual bool Raycast(Canvas& canvas, glm::vec2 screenPosition, RaycastResult& result);

    // The standard test, for canvases without a raycaster and for overrides that add to it.
    static bool RaycastCanvas(Canvas& canvas, glm::vec2 screenPosition, RaycastResult& result);

private:
    static bool Visit(Transform& node, Canvas& canvas, glm::vec2 screen, glm::vec2 canvasPoint, bool blocks,
                      RaycastResult& result);
};

}  // namespace eng
