#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider.h"

namespace eng {

// A box in the object's space. Template settings: { "center": [x, y, z], "size": [x, y, z] }.
class BoxCollider : public Collider {
    ENG_COMPONENT("BoxCollider")
public:
    const glm::vec3& center() const { return m_center; }
    void SetCenter(const glm::vec3& center);
    const glm::vec3& size() const { return m_size; }
    void SetSize(const glm::vec3& size);

    void Load(const nlohmann::json& settings) override;

protected:
    Bounds UpdateWorldShape() const override;
    bool HitShape(const Ray& ray, float maxDistance, RaycastHit& hit) const override;

private:
    glm::vec3 m_center{0.0f};
    glm::vec3 m_size{1.0f};
    mutable glm::mat4 m_worldToLocal{1.0f};
    mutable glm::mat3 m_normalToWorld{1.0f};
    mutable bool m_degenerate = false;
};

}  // namespace eng
