#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <SDL2/SDL_pixels.h>
#include <SDL2/SDL_rect.h>
#include <SDL2/SDL_surface.h>

namespace eng {

// What a picture holds row by row, as runs of equal pixels and runs of opaque ones, so drawing can ask of any
// region whether it is one colour (a stretch of it is a fill) or opaque (nothing under it shows) without the
// pixels. Pictures with too many runs to be worth it answer no to the question they cannot keep.
class PixelRuns {
public:
    PixelRuns() = default;
    // Reads any surface format.
    explicit PixelRuns(SDL_Surface* surface);

    // The one colour of every pixel of the region (inside the picture, not empty), if there is one.
    std::optional<SDL_Color> UniformColour(const SDL_Rect& region) const;
    // Every pixel of the region has full alpha.
    bool IsOpaque(const SDL_Rect& region) const;
    std::size_t runCount() const { return m_colourX.size() + m_opaqueRuns.size(); }

private:
    struct OpaqueRun {
        std::uint16_t x0, x1;  // [x0, x1)
    };

    bool Inside(const SDL_Rect& region) const;

    int m_width = 0;
    int m_height = 0;
    // Row y's runs are [rowStart[y], rowStart[y + 1]); an empty row start list: not kept.
    std::vector<std::uint32_t> m_colourRowStart;
    // A run of one colour starts at its x and ends where the next one of its row starts (apart, so no padding).
    std::vector<std::uint16_t> m_colourX;
    std::vector<std::uint32_t> m_colourRgba;
    std::vector<std::uint32_t> m_opaqueRowStart;
    std::vector<OpaqueRun> m_opaqueRuns;
};

}  // namespace eng
