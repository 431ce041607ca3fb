#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider.h"

namespace eng {

// A sphere in the object's space, its radius scaled by the largest axis of the object's scale.
// Template settings: { "center": [x, y, z], "radius": r }.
class SphereCollider : public Collider {
    ENG_COMPONENT("SphereCollider")
public:
    const glm::vec3& center() const { return m_center; }
    void SetCenter(const glm::vec3& center);
    float radius() const { return m_radius; }
    void SetRadius(float radius);

    void Load(const nlohmann::json& settings) override;

protected:
    Bounds UpdateWorldShape() const override;
    bool HitShape(const Ray& ray, float maxDistance, RaycastHit& hit) const override;

private:
    glm::vec3 m_center{0.0f};
    float m_radius = 0.5f;
    mutable glm::vec3 m_worldCenter{0.0f};
    mutable float m_worldRadius = 0.5f;
};

}  // namespace eng
