/*
 * Stores a rectangle as a corner plus a size and derives its other edges on demand, with tests and
 * conversions that work on those edges.
 */
#pragma once

#include <algorithm>

#include <glm/vec2.hpp>

namespace eng {

// An axis-aligned rectangle in UI units, y up: (x, y) is the lower-left corner.
struct UIRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }

    bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    // Strict comparisons: rectangles that merely share an edge do not overlap, although Contains
    // accepts points on the edge.
    bool Overlaps(const UIRect& o) const
    {
        return x < o.xMax() && o.x < xMax() && y < o.yMax() && o.y < yMax();
    }
    static UIRect FromMinMax(glm::vec2 lo, glm::vec2 hi) { return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}; }
    static UIRect Intersect(const UIRect& a, const UIRect& b)
    {
        const glm::vec2 lo{std::max(a.x, b.x), std::max(a.y, b.y)};
        const glm::vec2 hi{std::min(a.xMax(), b.xMax()), std::min(a.yMax(), b.yMax())};
        // Clamping keeps sizes from going negative: spans 0 to 10 and 20 to 30 give lo 20 and hi
        // 10, so the result starts at 20 with width 0.
        return FromMinMax(lo, glm::vec2{std::max(lo.x, hi.x), std::max(lo.y, hi.y)});
    }
    bool operator==(const UIRect&) const = default;
};

}  // namespace eng
