/*
 * Caches a collider's world shape and rebuilds it on demand, when the transform's version or the
 * shape itself has changed, while enabling and disabling add it to and remove it from Physics.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"

namespace eng {

Bounds Collider::bounds() const
{
    Refresh();
    return m_bounds;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const
{
    Refresh();
    return HitShape(ray, maxDistance, hit);
}

// Returns true only if the shape was rebuilt.
bool Collider::Refresh() const
{
    const unsigned version = transform().version();
    if (!m_shapeDirty && version == m_transformVersion) {
        return false;
    }
    m_bounds = UpdateWorldShape();
    m_transformVersion = transform().version();
    m_shapeDirty = false;
    return true;
}

void Collider::ShapeChanged()
{
    m_shapeDirty = true;
    Physics::ShapeChanged(*this);
}

void Collider::OnEnable() { Physics::Register(*this); }

void Collider::OnDisable() { Physics::Unregister(*this); }

}  // namespace eng
