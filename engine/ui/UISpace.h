#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace eng {

class Canvas;
class RectTransform;
class Transform;

// Conversions between the spaces UI code meets:
//   screen: pixels, origin at the lower-left corner, y up (what Input reports);
//   renderer: pixels, origin at the upper-left corner, y down (what the Renderer draws in);
//   canvas: a root canvas's local space, origin at the screen centre, canvas units, y up;
//   local: an element's own space (its pivot at the origin).
class UISpace {
public:
    static glm::vec2 ScreenToCanvas(const Canvas& canvas, glm::vec2 screen);
    static glm::vec2 CanvasToScreen(const Canvas& canvas, glm::vec2 canvasPoint);
    static glm::vec2 ScreenToRenderer(glm::vec2 screen);
    static glm::vec2 RendererToScreen(glm::vec2 pixels);

    // From the element's local space into its root canvas's space.
    static glm::mat4 LocalToCanvas(const Transform& element, const Canvas& rootCanvas);
    static glm::vec2 WorldToScreen(const Canvas& rootCanvas, glm::vec3 world);

    // The screen point in the element's local space; false when the element is under no canvas or its
    // transform cannot be inverted (scaled to zero).
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screen, glm::vec2& local);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screen);
    // The point p of a plane transformed by m (its x-y part) back in the plane's own coordinates; false when
    // the transform squashes the plane to a line or a point.
    static bool InverseTransform2D(const glm::mat4& m, glm::vec2 p, glm::vec2& local);
    // The element's pivot on the screen.
    static glm::vec2 ElementToScreen(const RectTransform& rect);
};

}  // namespace eng
