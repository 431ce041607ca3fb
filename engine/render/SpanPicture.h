#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <SDL2/SDL_rect.h>

namespace eng {

class TintBlend;

// A 32-bit picture (alpha in the top byte) kept as the runs of each row that are not fully transparent: those are
// all a tinted blend of it changes, so only they are stored and visited (a vignette's clear middle costs nothing).
class SpanPicture {
public:
    SpanPicture() = default;
    // The rows of pixels (width x height, pitch in bytes).
    SpanPicture(const std::uint32_t* pixels, int width, int height, int pitch);

    int width() const { return m_width; }
    int height() const { return m_height; }
    std::size_t pixelCount() const { return m_pixels.size(); }
    std::size_t bytes() const;

    // Blended with its top-left corner at `at` on a target of that pitch, only inside `bounds` (within the target).
    void Blend(const TintBlend& blend, std::uint32_t* target, int targetPitch, SDL_Point at, const SDL_Rect& bounds) const;

private:
    struct Run {
        std::uint16_t x;
        std::uint16_t count;
        std::uint32_t at;  // its first pixel in m_pixels
    };

    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_rowStart;  // row y's runs are [rowStart[y], rowStart[y + 1])
    std::vector<Run> m_runs;
    std::vector<std::uint32_t> m_pixels;
};

}  // namespace eng
