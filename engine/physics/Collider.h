#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/physics/RaycastHit.h"
#include "engine/world/Bounds.h"
#include "engine/world/Ray.h"

namespace eng {

// A shape in its object's space that ray casts can hit. A ray starting inside a shape does not hit it.
class Collider : public Component {
public:
    // World box of the shape as it is now.
    Bounds bounds() const;
    // This collider alone, whatever the layers.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Called when a shape setting changes, so the broad phase picks it up.
    void ShapeChanged();
    // Recomputes what the exact test needs in world space; returns the world box.
    virtual Bounds UpdateWorldShape() const = 0;
    // Exact test against the shape as last updated. maxDistance along the (unit) ray direction.
    virtual bool HitShape(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;

private:
    friend class Physics;

    // Refreshes the world shape when the transform or the settings moved on; true when it did.
    bool Refresh() const;

    mutable Bounds m_bounds;
    mutable unsigned m_transformVersion = 0;
    mutable bool m_shapeDirty = true;
    mutable std::uint64_t m_queryStamp = 0;
    int m_slot = -1;
};

}  // namespace eng
