/*
 * Names nine positions in a rectangle and turns each into a pair of factors for sharing out free
 * space, with a name table for lookups by text.
 */
#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>

#include <glm/vec2.hpp>

namespace eng {

// Nine ways to place something in a rectangle.
enum class TextAnchor {
    // The values are row * 3 + column, and AnchorFactor computes with them, so they must not be
    // reordered.
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

// How far along the free space: x 0 left .. 1 right, y 0 top .. 1 bottom.
inline glm::vec2 AnchorFactor(TextAnchor a)
{
    // LowerCenter is 7: 7 % 3 = 1 gives x 0.5, and 7 / 3 = 2 gives y 1.0.
    const int i = static_cast<int>(a);
    return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

inline std::initializer_list<std::pair<std::string_view, TextAnchor>> TextAnchorNames()
{
    // Static because copying an initializer_list does not copy its elements; the returned list
    // still refers to this array.
    static const std::initializer_list<std::pair<std::string_view, TextAnchor>> NAMES = {
        {"UpperLeft", TextAnchor::UpperLeft},     {"UpperCenter", TextAnchor::UpperCenter},
        {"UpperRight", TextAnchor::UpperRight},   {"MiddleLeft", TextAnchor::MiddleLeft},
        {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
        {"LowerLeft", TextAnchor::LowerLeft},     {"LowerCenter", TextAnchor::LowerCenter},
        {"LowerRight", TextAnchor::LowerRight},
    };
    return NAMES;
}

}  // namespace eng
