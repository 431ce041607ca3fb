/*
 * Extracts six planes from a world-to-clip matrix and tests boxes against them. Both tests project
 * the half size on a plane's normal and compare that reach with the signed distance of the centre.
 * TestPlanesAABB only rejects, while Classify also tells boxes wholly inside from those crossing a
 * plane.
 */
#include "engine/world/Frustum.h"

#include <cmath>

#include "engine/world/Camera.h"

namespace eng {

Frustum::Planes Frustum::CalculateFrustumPlanes(const glm::mat4& m)
{
    // Rows of the clip matrix (glm stores columns).
    auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const glm::vec4 r0 = row(0);
    const glm::vec4 r1 = row(1);
    const glm::vec4 r2 = row(2);
    const glm::vec4 r3 = row(3);
    // A point is inside when -w <= x <= w, and likewise for y and z, so the sum and the difference
    // of rows are both non-negative there. For the identity matrix r3 + r0 is (1, 0, 0, 1),
    // meaning x >= -1.
    const std::array<glm::vec4, 6> raw{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    Planes planes;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const glm::vec3 n(raw[i]);
        const float len = glm::length(n);
        planes[i] = len > 0.0f ? Plane(n / len, raw[i].w / len) : Plane(glm::vec3(0.0f), 0.0f);
    }
    return planes;
}

Frustum::Planes Frustum::CalculateFrustumPlanes(const Camera& camera)
{
    return CalculateFrustumPlanes(camera.projectionMatrix() * camera.worldToCameraMatrix());
}

bool Frustum::TestPlanesAABB(const Planes& planes, const Bounds& b)
{
    for (const Plane& p : planes) {
        // The corner farthest along the normal.
        const float reach = std::abs(p.normal.x) * b.extents.x + std::abs(p.normal.y) * b.extents.y +
                            std::abs(p.normal.z) * b.extents.z;
        // With the centre at distance -3 and a reach of 2 the sum is -1 and the box is out; with a
        // reach of 3 it just touches and stays.
        if (p.GetDistanceToPoint(b.center) + reach < 0.0f) {
            return false;
        }
    }
    return true;
}

Frustum::Side Frustum::Classify(const Planes& planes, const Bounds& b)
{
    bool straddles = false;
    for (const Plane& p : planes) {
        const float reach = std::abs(p.normal.x) * b.extents.x + std::abs(p.normal.y) * b.extents.y +
                            std::abs(p.normal.z) * b.extents.z;
        const float d = p.GetDistanceToPoint(b.center);
        if (d + reach < 0.0f) {
            return Side::Outside;
        }
        if (d - reach < 0.0f) {
            // No early return here, since a later plane may still put the box outside.
            straddles = true;
        }
    }
    return straddles ? Side::Intersecting : Side::Inside;
}

}  // namespace eng
