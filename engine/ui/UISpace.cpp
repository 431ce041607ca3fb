/*
 * Converts points between screen pixels, renderer pixels, canvas units and an element's local
 * space. The element queries climb the parents to the root canvas, then join two steps: screen to
 * or from canvas by centre and scale factor, and canvas to or from local by the element's matrix.
 * Nothing is cached here, so results follow the transforms and screen size at the time of the
 * call.
 */
#include "engine/ui/UISpace.h"

#include <cmath>

#include <glm/matrix.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace eng {

namespace {

// Keeps climbing after the first hit, so with nested canvases the topmost one wins; null when
// there is none.
Canvas* RootCanvasOf(const Transform& t)
{
    Canvas* root = nullptr;
    for (const Transform* p = &t; p; p = p->parent()) {
        if (Canvas* c = p->gameObject().GetComponent<Canvas>()) {
            root = c;
        }
    }
    return root;
}

}  // namespace

glm::vec2 UISpace::ScreenToCanvas(const Canvas& canvas, glm::vec2 screen)
{
    const float scale = canvas.scaleFactor();
    const glm::vec2 centre = Canvas::ScreenSize() * 0.5f;
    // On a 1920x1080 screen at scale 2, (1160, 540) gives (100, 0). A scale of zero or less skips
    // the division and leaves plain pixels from the centre.
    return scale > 0.0f ? (screen - centre) / scale : screen - centre;
}

glm::vec2 UISpace::CanvasToScreen(const Canvas& canvas, glm::vec2 p)
{
    return Canvas::ScreenSize() * 0.5f + p * canvas.scaleFactor();
}

glm::vec2 UISpace::ScreenToRenderer(glm::vec2 screen) { return {screen.x, Canvas::ScreenSize().y - screen.y}; }

glm::vec2 UISpace::RendererToScreen(glm::vec2 pixels) { return {pixels.x, Canvas::ScreenSize().y - pixels.y}; }

glm::mat4 UISpace::LocalToCanvas(const Transform& element, const Canvas& rootCanvas)
{
    const Transform& root = rootCanvas.transform();
    if (&root == &element) {
        return glm::mat4(1.0f);
    }
    const glm::mat4& rootWorld = root.localToWorldMatrix();
    // An identity root needs no matrix inverse; world space already is canvas space.
    if (rootWorld == glm::mat4(1.0f)) {
        return element.localToWorldMatrix();
    }
    return glm::inverse(rootWorld) * element.localToWorldMatrix();
}

glm::vec2 UISpace::WorldToScreen(const Canvas& rootCanvas, glm::vec3 world)
{
    const glm::vec3 local = rootCanvas.transform().InverseTransformPoint(world);
    return CanvasToScreen(rootCanvas, {local.x, local.y});
}

bool UISpace::ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screen, glm::vec2& local)
{
    const Canvas* canvas = RootCanvasOf(rect.transform());
    if (!canvas) {
        return false;
    }
    const glm::vec2 c = ScreenToCanvas(*canvas, screen);
    return InverseTransform2D(LocalToCanvas(rect.transform(), *canvas), c, local);
}

bool UISpace::InverseTransform2D(const glm::mat4& m, glm::vec2 p, glm::vec2& local)
{
    const float a = m[0][0];
    const float b = m[1][0];
    const float c = m[0][1];
    const float d = m[1][1];
    const float det = a * d - b * c;
    // The determinant is the area scale, so a uniform scale below about 3e-5 also counts as
    // squashed; `local` is then left untouched.
    if (std::abs(det) < 1e-9f) {
        return false;
    }
    const glm::vec2 q = p - glm::vec2(m[3][0], m[3][1]);
    local = {(d * q.x - b * q.y) / det, (-c * q.x + a * q.y) / det};
    return true;
}

bool UISpace::RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screen)
{
    glm::vec2 local;
    // `local` is unset until the conversion succeeds, so the order of the two tests matters.
    return ScreenPointToLocalPointInRectangle(rect, screen, local) && rect.rect().Contains(local);
}

glm::vec2 UISpace::ElementToScreen(const RectTransform& rect)
{
    const Canvas* canvas = RootCanvasOf(rect.transform());
    if (!canvas) {
        // Under no canvas the result is (0, 0), which a caller cannot tell from a real corner
        // position.
        return glm::vec2(0.0f);
    }
    const glm::vec4 p = LocalToCanvas(rect.transform(), *canvas) * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    return CanvasToScreen(*canvas, {p.x, p.y});
}

}  // namespace eng
