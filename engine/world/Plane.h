#pragma once

#include <glm/glm.hpp>

namespace eng {

// dot(normal, p) + distance = 0 on the plane; positive on the side the normal points to.
struct Plane {
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;

    Plane() = default;
    Plane(const glm::vec3& n, float d) : normal(n), distance(d) {}
    Plane(const glm::vec3& n, const glm::vec3& point) : normal(glm::normalize(n)), distance(-glm::dot(normal, point)) {}

    float GetDistanceToPoint(const glm::vec3& p) const { return glm::dot(normal, p) + distance; }
    bool GetSide(const glm::vec3& p) const { return GetDistanceToPoint(p) > 0.0f; }
};

}  // namespace eng
