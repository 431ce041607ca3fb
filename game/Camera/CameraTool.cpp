/*
 * Turns screen points into view rays and ground points, tests points against triangles and
 * four-cornered areas, and finds the nearest point on an area's outline. The functions keep no
 * state, so they can be called in any order. Those that take four corners as an area need them in
 * order around it, because neighbours are joined as edges and the last joins the first. The flat
 * geometry rests on two measures, the cross product of two edges and the projection of a point
 * onto a segment.
 */
#include "Camera/CameraTool.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/ui/EventSystem.h"
#include "engine/world/Camera.h"

namespace Quorzy::QZCamera {

bool CameraTool::ScenePosOnUI(glm::vec2 screenPos) { return eng::EventSystem::IsPointOverUI(screenPos); }

glm::vec3 CameraTool::GetCameraDir(const eng::Camera& camera, glm::vec2 screenPos)
{
    if (camera.orthographic) {
        return camera.transform().forward();
    }
    // The difference is not normalised, so its length is the distance to the near-plane point.
    // TruncatedLines divides by the direction's own y, so that length cancels out.
    const glm::vec3 p = camera.ScreenToWorldPoint(glm::vec3(screenPos, camera.nearClipPlane));
    return p - camera.transform().position();
}

glm::vec3 CameraTool::GetMousePointInPlane(const eng::Camera& camera, float y, glm::vec2 screenPos)
{
    // Orthographic rays all share one direction, so only this starting point carries the screen
    // position.
    const glm::vec3 p = camera.ScreenToWorldPoint(glm::vec3(screenPos, camera.nearClipPlane));
    return TruncatedLines(p, GetCameraDir(camera, screenPos), y);
}

glm::vec3 CameraTool::TruncatedLines(const glm::vec3& origin, const glm::vec3& direction, float goalY)
{
    // Solves origin.y + t * direction.y = goalY for t. From height 10 with direction.y -2 and
    // goalY 0, t is 5. The ray must not be level, and a negative t gives a point behind the
    // origin.
    return origin + direction * (-(origin.y - goalY) / direction.y);
}

bool CameraTool::IsPointInsideQuad(glm::vec2 point, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, glm::vec2 p4)
{
    // Both triangles of a flat area are degenerate and would reject every point, hence the
    // separate outline test.
    if (ArePointsCollinear(p1, p2, p3, p4)) {
        // A flat area still admits points on its outline.
        constexpr float ON_LINE = 0.01f;
        return PointLineDistance(point, p1, p2) <= ON_LINE || PointLineDistance(point, p2, p3) <= ON_LINE ||
               PointLineDistance(point, p3, p4) <= ON_LINE || PointLineDistance(point, p4, p1) <= ON_LINE;
    }
    // The area is split along the diagonal from p1 to p3.
    return IsPointInsideTriangle(point, p1, p2, p3) || IsPointInsideTriangle(point, p1, p3, p4);
}

bool CameraTool::IsPointInsideTriangle(glm::vec2 point, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3)
{
    // Twice the signed area. Its sign cancels in the divisions below, so either winding works.
    const float den = (p2.y - p3.y) * (p1.x - p3.x) + (p3.x - p2.x) * (p1.y - p3.y);
    if (std::abs(den) < 0.0001f) {
        return false;
    }
    // a, b and c are the weights of p1, p2 and p3. For (0,0), (4,0), (0,4) and the point (1,1),
    // den is 16 and the weights are 0.5, 0.25 and 0.25, so it is inside.
    const float a = ((p2.y - p3.y) * (point.x - p3.x) + (p3.x - p2.x) * (point.y - p3.y)) / den;
    const float b = ((p3.y - p1.y) * (point.x - p3.x) + (p1.x - p3.x) * (point.y - p3.y)) / den;
    const float c = 1.0f - a - b;
    auto unit = [](float v) { return v >= 0.0f && v <= 1.0f; };
    return unit(a) && unit(b) && unit(c);
}

float CameraTool::TriangleArea(glm::vec2 p1, glm::vec2 p2, glm::vec2 p3)
{
    return std::abs(CrossProduct(p1, p2, p3)) * 0.5f;
}

bool CameraTool::ArePointsCollinear(glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, glm::vec2 p4)
{
    constexpr float FLAT = 0.001f;
    // All four triples are needed: if p1 and p3 coincide, the first two areas are zero even when
    // the other corners span a real one.
    return TriangleArea(p1, p2, p3) < FLAT && TriangleArea(p1, p3, p4) < FLAT && TriangleArea(p2, p3, p4) < FLAT &&
           TriangleArea(p1, p2, p4) < FLAT;
}

float CameraTool::PointLineDistance(glm::vec2 point, glm::vec2 start, glm::vec2 end)
{
    const glm::vec2 d = end - start;
    const float length = glm::length(d);
    if (length < 0.0001f) {
        return glm::distance(point, start);
    }
    // A fraction of the segment, hence the division by the squared length. Clamping makes a point
    // beyond an end measure to that end.
    const float t = std::clamp(glm::dot(point - start, d) / (length * length), 0.0f, 1.0f);
    return glm::distance(point, start + d * t);
}

glm::vec2 CameraTool::FindClosestPoint(glm::vec2 point, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, glm::vec2 p4)
{
    const glm::vec2 corners[4]{p1, p2, p3, p4};
    glm::vec2 best(0.0f);
    float bestDistance = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 c = GetClosestPointOnLineSegment(point, corners[i], corners[(i + 1) % 4]);
        const float d = glm::distance(point, c);
        // The first edge is taken unconditionally, because no distance is below the initial zero.
        // A point inside the area also ends up on the outline.
        if (i == 0 || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

glm::vec2 CameraTool::GetClosestPointOnLineSegment(glm::vec2 point, glm::vec2 start, glm::vec2 end)
{
    const glm::vec2 d = end - start;
    const float length = glm::length(d);
    const glm::vec2 u = length > 0.00001f ? d / length : glm::vec2(0.0f);
    // Here t is a length, not a fraction. From (0,0) to (10,0), the point (3,4) gives t = 3 and
    // the result (3,0). A segment of almost no length yields start.
    const float t = std::clamp(glm::dot(point - start, u), 0.0f, length);
    return start + u * t;
}

glm::vec2 CameraTool::GetClosestPointOnLineSegment_Dir(glm::vec2 point, glm::vec2 start, glm::vec2 direction)
{
    return GetClosestPointOnLineSegment(point, start, start + direction);
}

float CameraTool::CrossProduct(glm::vec2 p1, glm::vec2 p2, glm::vec2 p3)
{
    // Twice the signed area of the triangle, positive when the points turn counter-clockwise with
    // y up.
    return (p2.x - p1.x) * (p3.y - p1.y) - (p2.y - p1.y) * (p3.x - p1.x);
}

float CameraTool::CrossProduct(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

bool CameraTool::IsPointInQuad(glm::vec2 point, glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d)
{
    const float sides[4]{CrossProduct(a, b, point), CrossProduct(b, c, point), CrossProduct(c, d, point),
                         CrossProduct(d, a, point)};
    const bool anyPositive = std::any_of(std::begin(sides), std::end(sides), [](float s) { return s > 0.0f; });
    const bool anyNegative = std::any_of(std::begin(sides), std::end(sides), [](float s) { return s < 0.0f; });
    // Zero counts as neither sign, so points on an edge pass, and either winding works. The
    // corners must form a convex shape.
    return !(anyPositive && anyNegative);
}

bool CameraTool::IsInCameraView(const glm::vec3& worldPosition, const eng::Camera& camera)
{
    const glm::vec3 v = camera.WorldToViewportPoint(worldPosition);
    return v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f && v.z > 0.0f;
}

eng::GameObject* CameraTool::RayCLick(const eng::Camera& camera, const glm::vec3& position)
{
    const glm::vec3 direction =
        camera.orthographic ? camera.transform().forward() : position - camera.transform().position();
    // Orthographic rays start far back along the view, so objects in front of the given point can
    // be hit too.
    const glm::vec3 origin = camera.orthographic ? position - direction * camera.farClipPlane
                                                 : camera.transform().position();
    const auto hit = eng::Physics::Raycast(eng::Ray(origin, direction));
    if (!hit) {
        return nullptr;
    }
    eng::GameObject* object = hit->gameObject();
    spdlog::info("击中物体: {}", object ? object->name() : std::string());
    return object;
}

}  // namespace Quorzy::QZCamera
