/*
 * Turns direction vectors into rotations for the board's geckos; LookAt and NodeRotation both go
 * through LookRotation, where degenerate input gets a fixed result instead of a division by zero.
 */
#include "Board/GeckoPose.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

glm::vec3 GeckoPose::SafeNormalize(const glm::vec3& v)
{
    const float length = glm::length(v);
    return length < MIN_LENGTH ? glm::vec3(0.0f) : v / length;
}

glm::quat GeckoPose::LookRotation(const glm::vec3& forward, const glm::vec3& up)
{
    const glm::vec3 f = SafeNormalize(forward);
    if (f == glm::vec3(0.0f)) {
        return glm::identity<glm::quat>();
    }
    glm::vec3 u = SafeNormalize(up);
    // An up hint along the direction itself says nothing; any other up will do.
    if (u == glm::vec3(0.0f) || std::abs(glm::dot(f, u)) > 0.9999f) {
        // The spare up must not be nearly parallel to f either, or the cross product below would
        // vanish: for f = (0, 1, 0) it is +z.
        u = std::abs(f.y) < 0.9f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(0.0f, 0.0f, 1.0f);
    }
    const glm::vec3 right = glm::normalize(glm::cross(u, f));
    const glm::vec3 trueUp = glm::cross(f, right);
    return glm::quat_cast(glm::mat3(right, trueUp, f));
}

void GeckoPose::LookAt(eng::Transform& transform, const glm::vec3& target)
{
    const glm::vec3 d = target - transform.position();
    if (glm::dot(d, d) > 0.0f) {
        transform.SetRotation(LookRotation(d));
    }
}

float GeckoPose::NormalizeAngleTo90(float angle)
{
    float a = std::fmod(angle, 360.0f);
    if (a > 180.0f) {
        a -= 360.0f;
    } else if (a <= -180.0f) {
        a += 360.0f;
    }
    // So 350 becomes -10 and stays, 270 becomes -90, and 170 is cut to 90, not mirrored to 10.
    return std::clamp(a, -90.0f, 90.0f);
}

glm::quat GeckoPose::NodeRotation(const glm::vec3& v, const glm::vec3& up)
{
    glm::vec3 euler = eng::Transform::EulerFromQuat(LookRotation(v, up));
    // A pitch of 350 counts as -10 and is kept; 60 is cut to 35.
    euler.x = std::clamp(NormalizeAngleTo90(euler.x), -MAX_NODE_PITCH, MAX_NODE_PITCH);
    return eng::Transform::QuatFromEuler(euler);
}
