/*
 * Stores a box as centre and half size, which keeps the overlap tests to a few absolute
 * differences. Building from corners and growing both go through SetMinMax, which turns two
 * corners back into that form.
 */
#pragma once

#include <algorithm>
#include <array>

#include <glm/glm.hpp>

namespace eng {

// An axis-aligned box by centre and half size.
struct Bounds {
    // A default box is a zero-size box at the origin, not an empty one, so encapsulating points
    // into it also takes in the origin.
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};

    Bounds() = default;
    Bounds(const glm::vec3& c, const glm::vec3& size) : center(c), extents(size * 0.5f) {}

    static Bounds FromMinMax(const glm::vec3& min, const glm::vec3& max)
    {
        Bounds b;
        b.SetMinMax(min, max);
        return b;
    }

    glm::vec3 size() const { return extents * 2.0f; }
    float largestSide() const { return 2.0f * std::max(extents.x, std::max(extents.y, extents.z)); }
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    void SetMinMax(const glm::vec3& lo, const glm::vec3& hi)
    {
        center = (lo + hi) * 0.5f;
        extents = (hi - lo) * 0.5f;
    }

    void Encapsulate(const glm::vec3& p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }
    void Encapsulate(const Bounds& b)
    {
        SetMinMax(glm::min(min(), b.min()), glm::max(max(), b.max()));
    }
    // Grows the size by amount: half of it on each side.
    void Expand(float amount) { extents += glm::vec3(amount * 0.5f); }

    // Faces count as inside: with centre 5 and half size 2 on x, a point at 7 gives 2 <= 2.
    bool Contains(const glm::vec3& p) const
    {
        const glm::vec3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    bool Intersects(const Bounds& b) const
    {
        const glm::vec3 d = glm::abs(b.center - center);
        const glm::vec3 e = extents + b.extents;
        return d.x <= e.x && d.y <= e.y && d.z <= e.z;
    }

    // The box around this box carried by an affine matrix.
    Bounds Transformed(const glm::mat4& m) const
    {
        // The columns of the 3x3 part are the images of the axes, so summing their absolute values
        // times the half sizes gives the farthest reach. A box of half size 1 turned 45 degrees
        // about y reaches about 1.414 on x and z.
        const glm::vec3 c = glm::vec3(m * glm::vec4(center, 1.0f));
        const glm::mat3 a = glm::mat3(m);
        const glm::vec3 e = glm::abs(a[0]) * extents.x + glm::abs(a[1]) * extents.y + glm::abs(a[2]) * extents.z;
        Bounds out;
        out.center = c;
        out.extents = e;
        return out;
    }
};

}  // namespace eng
