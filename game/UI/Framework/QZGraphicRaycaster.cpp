/*
 * Lets a hit test through to RaycastCanvas only for a pointer on the screen, edges included.
 */
#include "UI/Framework/QZGraphicRaycaster.h"

#include "engine/ui/Canvas.h"

ENG_REGISTER_COMPONENT(QZGraphicRaycaster)

bool QZGraphicRaycaster::Raycast(eng::Canvas& canvas, glm::vec2 screenPosition, eng::RaycastResult& result)
{
    const glm::vec2 screen = eng::Canvas::ScreenSize();
    // Checked first, because the position is divided by this size below.
    if (screen.x <= 0.0f || screen.y <= 0.0f) {
        return false;
    }
    const glm::vec2 viewport = screenPosition / screen;
    if (viewport.x < 0.0f || viewport.x > 1.0f || viewport.y < 0.0f || viewport.y > 1.0f) {
        return false;
    }
    return RaycastCanvas(canvas, screenPosition, result);
}
