/*
 * Single-bit options, joined with the operator below, that a GameObject carries.
 */
#pragma once

#include <cstdint>

namespace eng {

enum class HideFlags : std::uint32_t {
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    // 4 + 16 + 32.
    DontSave = 52,
    // DontSave (52) + 1 + 8, so HideInInspector (2) stays clear.
    HideAndDontSave = 61,
};

constexpr HideFlags operator|(HideFlags a, HideFlags b)
{
    return static_cast<HideFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

}  // namespace eng
