/*
 * Tests rays against a sphere in world space by solving the quadratic for where the ray meets its
 * surface. The exact test reads only the world centre and radius that UpdateWorldShape stored, so
 * that has to run first; the setters report changes so that it runs again.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"

namespace eng {

ENG_REGISTER_COMPONENT(SphereCollider)

void SphereCollider::SetCenter(const glm::vec3& center)
{
    m_center = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius)
{
    m_radius = std::max(radius, 0.0f);
    ShapeChanged();
}

void SphereCollider::Load(const nlohmann::json& s)
{
    if (const auto it = s.find("center"); it != s.end() && it->is_array() && it->size() == 3) {
        m_center = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
    }
    m_radius = std::max(s.value("radius", m_radius), 0.0f);
}

Bounds SphereCollider::UpdateWorldShape() const
{
    const Transform& t = transform();
    const glm::vec3 scale = glm::abs(t.lossyScale());
    m_worldCenter = t.TransformPoint(m_center);
    // Absolute scale keeps a mirrored object's radius positive: radius 0.5 under scale (1, -3, 2)
    // becomes 1.5.
    m_worldRadius = m_radius * std::max(scale.x, std::max(scale.y, scale.z));
    return Bounds(m_worldCenter, glm::vec3(m_worldRadius * 2.0f));
}

bool SphereCollider::HitShape(const Ray& ray, float maxDistance, RaycastHit& hit) const
{
    const glm::vec3 oc = ray.origin - m_worldCenter;
    const float b = glm::dot(oc, ray.direction);
    const float c = glm::dot(oc, oc) - m_worldRadius * m_worldRadius;
    if (c <= 0.0f) {
        return false;  // starts inside
    }
    // For a unit direction the roots are -b ± sqrt(b² - c). Starting 5 before the centre of a
    // sphere of radius 1: b = -5, c = 24, disc = 1, so t = 4.
    const float disc = b * b - c;
    if (disc < 0.0f) {
        return false;
    }
    const float t = -b - std::sqrt(disc);
    if (t < 0.0f || t > maxDistance) {
        return false;
    }
    hit.collider = const_cast<SphereCollider*>(this);
    hit.distance = t;
    hit.point = ray.GetPoint(t);
    const glm::vec3 n = hit.point - m_worldCenter;
    const float len = glm::length(n);
    // A sphere of radius zero is hit at its own centre, which gives no direction to normalize.
    hit.normal = len > 0.0f ? n / len : -ray.direction;
    return true;
}

}  // namespace eng
