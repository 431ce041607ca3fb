#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {
class Transform;
}

// Orientation helpers of the board: rotations that look along a direction, as the engine's own.
class GeckoPose {
public:
    static constexpr float MIN_LENGTH = 0.00001f;
    static constexpr float MAX_NODE_PITCH = 35.0f;

    // The vector normalised, or zero when shorter than MIN_LENGTH.
    static glm::vec3 SafeNormalize(const glm::vec3& v);
    // +z along forward, +y as close to up as it can be; identity for a zero forward.
    static glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0.0f, 1.0f, 0.0f));
    // Turns the transform so its +z points at target.
    static void LookAt(eng::Transform& transform, const glm::vec3& target);
    // Degrees wrapped into (-180, 180], then limited to [-90, 90].
    static float NormalizeAngleTo90(float angle);
    // A body node's rotation looking along v: its pitch kept within MAX_NODE_PITCH.
    static glm::quat NodeRotation(const glm::vec3& v, const glm::vec3& up);
};
