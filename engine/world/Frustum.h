#pragma once

#include <array>

#include <glm/glm.hpp>

#include "engine/world/Bounds.h"
#include "engine/world/Plane.h"

namespace eng {

class Camera;

// The six planes of a view volume, normals pointing inwards, in the order left, right, bottom, top, near, far.
class Frustum {
public:
    enum class Side { Outside, Intersecting, Inside };
    using Planes = std::array<Plane, 6>;

    static Planes CalculateFrustumPlanes(const glm::mat4& worldToClip);
    static Planes CalculateFrustumPlanes(const Camera& camera);

    // The usual culling test: true unless the box lies wholly behind one plane. A box near a corner of the
    // volume may pass without touching it; that is fine for culling.
    static bool TestPlanesAABB(const Planes& planes, const Bounds& bounds);
    static Side Classify(const Planes& planes, const Bounds& bounds);
};

}  // namespace eng
