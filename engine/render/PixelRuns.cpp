/*
 * Scans a surface once, row by row, into two run lists, one of equal colours and one of opaque
 * stretches, and then answers region queries by binary search in each row. The surface is not
 * kept. Each list is dropped on its own when it outgrows the budget, and its query then answers
 * no, as it does for a picture that could not be read. A no therefore means unknown or false, and
 * callers must fall back to ordinary drawing.
 */
#include "engine/render/PixelRuns.h"

#include <algorithm>
#include <cstring>

#include "engine/render/SurfacePtr.h"

namespace eng {

namespace {

// More runs than one in this many pixels and the list costs more than it saves (it would pass half the
// picture's own size).
constexpr std::size_t PIXELS_PER_RUN = 4;
// Run positions are 16-bit, and an opaque run's exclusive end can equal the width, so 65535 is the
// widest that fits. Heights are not stored in runs.
constexpr int MAX_SIDE = 65535;

}  // namespace

PixelRuns::PixelRuns(SDL_Surface* surface)
{
    if (!surface || surface->w <= 0 || surface->h <= 0 || surface->w > MAX_SIDE) {
        return;
    }
    SurfacePtr converted;
    SDL_Surface* rgba = surface;
    // RGBA32 means the bytes lie in memory as r, g, b, a on any byte order, which the alpha read
    // at offset 3 and UniformColour rely on.
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        converted.reset(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0));
        rgba = converted.get();
    }
    if (!rgba || (SDL_MUSTLOCK(rgba) && SDL_LockSurface(rgba) != 0)) {
        return;
    }
    m_width = rgba->w;
    m_height = rgba->h;
    // A 100x80 picture may have 100 * 80 / 4 + 1 = 2001 runs in each list.
    const std::size_t budget = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) / PIXELS_PER_RUN + 1;
    bool keepColours = true;
    bool keepOpaque = true;
    m_colourRowStart.reserve(static_cast<std::size_t>(m_height) + 1);
    m_opaqueRowStart.reserve(static_cast<std::size_t>(m_height) + 1);
    for (int y = 0; y < m_height && (keepColours || keepOpaque); ++y) {
        const auto* row = reinterpret_cast<const Uint8*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        if (keepColours) {
            m_colourRowStart.push_back(static_cast<std::uint32_t>(m_colourX.size()));
        }
        if (keepOpaque) {
            m_opaqueRowStart.push_back(static_cast<std::uint32_t>(m_opaqueRuns.size()));
        }
        int opaqueFrom = -1;
        for (int x = 0; x < m_width; ++x) {
            std::uint32_t word;
            std::memcpy(&word, row + x * 4, 4);
            // Each row starts a run at x 0 even when it continues the colour above; UniformColour
            // needs that, and it keeps back() off an empty list. Whole words are compared, so
            // transparent pixels with different r, g or b are different colours.
            if (keepColours && (x == 0 || m_colourRgba.back() != word)) {
                m_colourX.push_back(static_cast<std::uint16_t>(x));
                m_colourRgba.push_back(word);
            }
            const bool opaque = row[x * 4 + 3] == 255;
            if (opaque && opaqueFrom < 0) {
                opaqueFrom = x;
            }
            if (keepOpaque && !opaque && opaqueFrom >= 0) {
                m_opaqueRuns.push_back(OpaqueRun{static_cast<std::uint16_t>(opaqueFrom), static_cast<std::uint16_t>(x)});
                opaqueFrom = -1;
            }
        }
        // A run reaching the right edge has no following pixel to close it.
        if (keepOpaque && opaqueFrom >= 0) {
            m_opaqueRuns.push_back(OpaqueRun{static_cast<std::uint16_t>(opaqueFrom), static_cast<std::uint16_t>(m_width)});
        }
        // Checked after each row, so a list can pass the budget by at most one row's runs before
        // it goes. The other list carries on.
        if (keepColours && m_colourX.size() > budget) {
            keepColours = false;
            m_colourX = {};
            m_colourRgba = {};
            m_colourRowStart = {};
        }
        if (keepOpaque && m_opaqueRuns.size() > budget) {
            keepOpaque = false;
            m_opaqueRuns = {};
            m_opaqueRowStart = {};
        }
    }
    if (SDL_MUSTLOCK(rgba)) {
        SDL_UnlockSurface(rgba);
    }
    if (keepColours) {
        // One extra entry marks the end of the last row, so rowStart[y + 1] is valid for every
        // row.
        m_colourRowStart.push_back(static_cast<std::uint32_t>(m_colourX.size()));
        m_colourX.shrink_to_fit();
        m_colourRgba.shrink_to_fit();
    }
    if (keepOpaque) {
        m_opaqueRowStart.push_back(static_cast<std::uint32_t>(m_opaqueRuns.size()));
        m_opaqueRuns.shrink_to_fit();
    }
}

bool PixelRuns::Inside(const SDL_Rect& r) const
{
    return r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0 && r.x + r.w <= m_width && r.y + r.h <= m_height;
}

// In each row the region must lie in a single run, and all rows must agree on the colour. With
// runs starting at 0, 4 and 9, x 5 and width 3 finds the run from 4 to 9 and passes, as 8 <= 9;
// width 5 ends at 10 and fails.
std::optional<SDL_Color> PixelRuns::UniformColour(const SDL_Rect& r) const
{
    if (m_colourRowStart.empty() || !Inside(r)) {
        return std::nullopt;
    }
    std::optional<std::uint32_t> colour;
    for (int y = r.y; y < r.y + r.h; ++y) {
        const auto first = m_colourX.begin() + m_colourRowStart[static_cast<std::size_t>(y)];
        const auto last = m_colourX.begin() + m_colourRowStart[static_cast<std::size_t>(y) + 1];
        // The run holding x (every row's first run starts at 0), and where it ends.
        const auto next = std::upper_bound(first, last, r.x);
        const int end = next < last ? *next : m_width;
        const std::uint32_t rgba = m_colourRgba[static_cast<std::size_t>(next - 1 - m_colourX.begin())];
        if (end < r.x + r.w || (colour && *colour != rgba)) {
            return std::nullopt;
        }
        colour = rgba;
    }
    Uint8 bytes[4];
    std::memcpy(bytes, &*colour, 4);
    return SDL_Color{bytes[0], bytes[1], bytes[2], bytes[3]};
}

// Neighbouring opaque runs are always separated by a pixel that is not opaque, so one run must
// hold the region's whole row. With runs [2, 6) and [8, 12), x 3 and width 3 passes, while x 6 and
// width 1 finds [2, 6) and fails.
bool PixelRuns::IsOpaque(const SDL_Rect& r) const
{
    if (m_opaqueRowStart.empty() || !Inside(r)) {
        return false;
    }
    for (int y = r.y; y < r.y + r.h; ++y) {
        const auto first = m_opaqueRuns.begin() + m_opaqueRowStart[static_cast<std::size_t>(y)];
        const auto last = m_opaqueRuns.begin() + m_opaqueRowStart[static_cast<std::size_t>(y) + 1];
        const auto run = std::upper_bound(first, last, r.x, [](int x, const OpaqueRun& o) { return x < o.x0; });
        // When run is first, no opaque run starts at or before r.x, and run[-1] would belong to
        // another row or lie before the list.
        if (run == first || run[-1].x1 < r.x + r.w) {
            return false;
        }
    }
    return true;
}

}  // namespace eng
