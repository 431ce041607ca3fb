#pragma once

#include <cstdint>

#include <SDL2/SDL_pixels.h>

namespace eng {

// A tinted, alpha-blended copy onto 32-bit pixels with alpha in the top byte, giving bit for bit what SDL's
// software blitter gives for a tinted copy (tint times the pixel, the colour times its alpha, then the usual
// "over"), eight pixels at a time with vector types the browser build takes too. A pixel of no alpha leaves the
// one under it as it is, so what is fully transparent need not be visited at all.
class TintBlend {
public:
    // The tint in the pixels' own channel order; false when the format is not one blended here.
    static bool For(const SDL_PixelFormat& format, SDL_Color tint, TintBlend& out);

    // dst[i] = src[i] tinted over dst[i].
    void Span(std::uint32_t* dst, const std::uint32_t* src, int count) const;
    // Every dst pixel gets the one pixel tinted over it.
    void Fill(std::uint32_t* dst, std::uint32_t pixel, int count) const;

private:
    // The tint of the low and high 16-bit halves of (pixel & 0x00ff00ff) and of ((pixel >> 8) & 0x00ff00ff).
    std::uint16_t m_low0 = 255, m_high0 = 255, m_low8 = 255, m_high8 = 255;
};

}  // namespace eng
