#pragma once

#include <cstdint>

namespace sfx {

// A seeded generator, so every render of a recipe gives the same bytes.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_state(seed ? seed : 0x9E3779B9U) {}

    // Uniform in [-1, 1).
    float Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<float>(m_state) / 2147483648.0F - 1.0F;
    }

    // Uniform in [lo, hi).
    float Range(float lo, float hi) { return lo + (Next() + 1.0F) * 0.5F * (hi - lo); }

private:
    std::uint32_t m_state;
};

}  // namespace sfx
