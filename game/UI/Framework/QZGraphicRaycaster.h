#pragma once

#include "engine/ui/GraphicRaycaster.h"

// The pointer hit test of our canvases: at most one element per canvas, the topmost under the pointer,
// and nothing for a pointer outside the screen.
class QZGraphicRaycaster : public eng::GraphicRaycaster {
    ENG_COMPONENT("QZGraphicRaycaster")

public:
    bool Raycast(eng::Canvas& canvas, glm::vec2 screenPosition, eng::RaycastResult& result) override;
};
