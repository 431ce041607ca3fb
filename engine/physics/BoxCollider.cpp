/*
 * Implements a box that may be moved, rotated and scaled with its object. UpdateWorldShape caches
 * the inverse matrices, and HitShape uses them to test a ray against an axis-aligned box in local
 * space, so the cache must be current before a hit test; Collider::Raycast sees to that.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"

namespace eng {

ENG_REGISTER_COMPONENT(BoxCollider)

namespace {

glm::vec3 BoxColliderReadVec3(const nlohmann::json& s, const char* key, const glm::vec3& fallback)
{
    const auto it = s.find(key);
    // A missing key or an array of another length keeps the fallback; a non-numeric element makes
    // get throw.
    if (it != s.end() && it->is_array() && it->size() == 3) {
        return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
    }
    return fallback;
}

}  // namespace

void BoxCollider::SetCenter(const glm::vec3& center)
{
    m_center = center;
    ShapeChanged();
}

void BoxCollider::SetSize(const glm::vec3& size)
{
    // Negative sizes are mirrored, so the low corner never exceeds the high one in HitShape.
    m_size = glm::abs(size);
    ShapeChanged();
}

void BoxCollider::Load(const nlohmann::json& s)
{
    m_center = BoxColliderReadVec3(s, "center", m_center);
    m_size = glm::abs(BoxColliderReadVec3(s, "size", m_size));
}

Bounds BoxCollider::UpdateWorldShape() const
{
    const glm::mat4& toWorld = transform().localToWorldMatrix();
    // A scale of zero on any axis flattens the box and leaves no inverse; such a box is never hit.
    m_degenerate = std::abs(glm::determinant(glm::mat3(toWorld))) < 1e-12f;
    if (!m_degenerate) {
        m_worldToLocal = glm::inverse(toWorld);
        // The inverse transpose keeps normals perpendicular to their faces under uneven scale.
        m_normalToWorld = glm::transpose(glm::mat3(m_worldToLocal));
    }
    return Bounds(m_center, m_size).Transformed(toWorld);
}

bool BoxCollider::HitShape(const Ray& ray, float maxDistance, RaycastHit& hit) const
{
    if (m_degenerate) {
        return false;
    }
    // The slab test in the box's own space; the ray parameter stays a world distance.
    const glm::vec3 o(m_worldToLocal * glm::vec4(ray.origin, 1.0f));
    // Not normalised again, since that would turn the ray parameter into a local distance.
    const glm::vec3 d(m_worldToLocal * glm::vec4(ray.direction, 0.0f));
    const glm::vec3 lo = m_center - m_size * 0.5f;
    const glm::vec3 hi = m_center + m_size * 0.5f;
    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    float enterSign = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to this pair of faces either misses outright or is not limited by them.
        if (std::abs(d[axis]) < 1e-12f) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) {
                return false;
            }
            continue;
        }
        const float inv = 1.0f / d[axis];
        float t0 = (lo[axis] - o[axis]) * inv;
        float t1 = (hi[axis] - o[axis]) * inv;
        float sign = -1.0f;
        if (t0 > t1) {
            std::swap(t0, t1);
            // The ray runs towards the negative side, so it enters through the high face, whose
            // normal is positive.
            sign = 1.0f;
        }
        if (t0 > enter) {
            enter = t0;
            enterAxis = axis;
            enterSign = sign;
        }
        exit = std::min(exit, t1);
        if (enter > exit) {
            return false;
        }
    }
    // A negative entry means the ray starts inside the box or past it, and both count as a miss.
    // For a unit box at the origin, a ray from z = -5 along +z enters at 4.5 with normal (0, 0,
    // -1).
    if (enterAxis < 0 || enter < 0.0f || enter > maxDistance) {
        return false;
    }
    glm::vec3 localNormal(0.0f);
    localNormal[enterAxis] = enterSign;
    hit.collider = const_cast<BoxCollider*>(this);
    hit.distance = enter;
    hit.point = ray.GetPoint(enter);
    hit.normal = glm::normalize(m_normalToWorld * localNormal);
    return true;
}

}  // namespace eng
