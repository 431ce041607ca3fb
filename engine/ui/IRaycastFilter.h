#pragma once

#include <glm/vec2.hpp>

namespace eng {

// A component on a raycast target (or above it, within its canvas) that can refuse hits: all filters
// must accept for the element to be hit.
class IRaycastFilter {
public:
    virtual ~IRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(glm::vec2 screenPosition) const = 0;
};

}  // namespace eng
