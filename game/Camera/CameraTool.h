#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace eng {
class Camera;
class GameObject;
}  // namespace eng

namespace Quorzy::QZCamera {

// Geometry of the touch camera. Ground points are (world x, world z) pairs.
class CameraTool {
public:
    // A screen point (pixels, bottom-left origin) lies over an interface element.
    static bool ScenePosOnUI(glm::vec2 screenPos);

    // Direction of the view ray through a screen point: the camera's forward when orthographic.
    static glm::vec3 GetCameraDir(const eng::Camera& camera, glm::vec2 screenPos);
    // Where the view ray through a screen point meets the horizontal plane at height y.
    static glm::vec3 GetMousePointInPlane(const eng::Camera& camera, float y, glm::vec2 screenPos);
    static glm::vec3 TruncatedLines(const glm::vec3& origin, const glm::vec3& direction, float goalY);

    static bool IsPointInsideQuad(glm::vec2 point, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, glm::vec2 p4);
    // Edges count as inside.
    static bool IsPointInsideTriangle(glm::vec2 point, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3);
    static bool ArePointsCollinear(glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, glm::vec2 p4);
    static float TriangleArea(glm::vec2 p1, glm::vec2 p2, glm::vec2 p3);
    // Distance to the nearest point of the segment.
    static float PointLineDistance(glm::vec2 point, glm::vec2 start, glm::vec2 end);
    // The nearest point on the quadrilateral's outline; the first edge wins ties.
    static glm::vec2 FindClosestPoint(glm::vec2 point, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, glm::vec2 p4);
    static glm::vec2 GetClosestPointOnLineSegment(glm::vec2 point, glm::vec2 start, glm::vec2 end);
    // The segment runs from start along direction, as long as direction is.
    static glm::vec2 GetClosestPointOnLineSegment_Dir(glm::vec2 point, glm::vec2 start, glm::vec2 direction);

    static float CrossProduct(glm::vec2 p1, glm::vec2 p2, glm::vec2 p3);
    static float CrossProduct(glm::vec2 a, glm::vec2 b);
    // The point lies on the same side of all four edges of A, B, C, D.
    static bool IsPointInQuad(glm::vec2 point, glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d);

    static bool IsInCameraView(const glm::vec3& worldPosition, const eng::Camera& camera);
    // The object a physics ray along the camera's view through a world point hits, or nullptr.
    static eng::GameObject* RayCLick(const eng::Camera& camera, const glm::vec3& position);
};

}  // namespace Quorzy::QZCamera
