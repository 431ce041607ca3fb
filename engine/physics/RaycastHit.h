#pragma once

#include <glm/vec3.hpp>

namespace eng {

class Collider;
class GameObject;
class Transform;

// Where a ray met a collider.
struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;

    GameObject* gameObject() const;
    Transform* transform() const;
};

}  // namespace eng
