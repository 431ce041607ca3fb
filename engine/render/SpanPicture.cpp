/*
 * Packs the visible pixels of a picture into one array when it is constructed, with a table of
 * runs and one of where each row's runs begin. Blend walks those tables, clips each run to the
 * bounds and hands what is left to TintBlend::Span. The pixels are copied, so the source may go
 * once the constructor returns.
 */
#include "engine/render/SpanPicture.h"

#include <algorithm>
#include <type_traits>

#include "engine/render/TintBlend.h"

namespace eng {

namespace {

// A run keeps its x and count in 16 bits, so a wider row could not be described; height has no
// such limit.
constexpr int SPAN_MAX_SIDE = 65535;

template <typename Pixel>
Pixel* PictureRow(Pixel* pixels, int pitch, int y)
{
    using Byte = std::conditional_t<std::is_const_v<Pixel>, const std::uint8_t, std::uint8_t>;
    // The pitch is in bytes, so the step is taken on a byte pointer.
    return reinterpret_cast<Pixel*>(reinterpret_cast<Byte*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
}

}  // namespace

SpanPicture::SpanPicture(const std::uint32_t* pixels, int width, int height, int pitch)
{
    // Refused input leaves the picture 0 x 0, and Blend then finds no rows to visit.
    if (!pixels || width <= 0 || height <= 0 || width > SPAN_MAX_SIDE) {
        return;
    }
    m_width = width;
    m_height = height;
    m_rowStart.reserve(static_cast<std::size_t>(height) + 1);
    for (int y = 0; y < height; ++y) {
        m_rowStart.push_back(static_cast<std::uint32_t>(m_runs.size()));
        const std::uint32_t* row = PictureRow(pixels, pitch, y);
        // Alphas of 0, 9, 9, 0, 7 give two runs: x 1 count 2, and x 4 count 1.
        for (int x = 0; x < width;) {
            if ((row[x] >> 24) == 0) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < width && (row[x] >> 24) != 0) {
                ++x;
            }
            m_runs.push_back(Run{static_cast<std::uint16_t>(from), static_cast<std::uint16_t>(x - from),
                                 static_cast<std::uint32_t>(m_pixels.size())});
            m_pixels.insert(m_pixels.end(), row + from, row + x);
        }
    }
    // One entry past the last row, so Blend can read an end for that row too.
    m_rowStart.push_back(static_cast<std::uint32_t>(m_runs.size()));
    m_runs.shrink_to_fit();
    m_pixels.shrink_to_fit();
}

std::size_t SpanPicture::bytes() const
{
    return m_pixels.capacity() * sizeof(std::uint32_t) + m_runs.capacity() * sizeof(Run) +
           m_rowStart.capacity() * sizeof(std::uint32_t);
}

void SpanPicture::Blend(const TintBlend& blend, std::uint32_t* target, int targetPitch, SDL_Point at,
                        const SDL_Rect& bounds) const
{
    const int y0 = std::max(bounds.y, at.y);
    const int y1 = std::min(bounds.y + bounds.h, at.y + m_height);
    const int x0 = std::max(bounds.x, at.x);
    const int x1 = std::min(bounds.x + bounds.w, at.x + m_width);
    for (int y = y0; y < y1; ++y) {
        std::uint32_t* row = PictureRow(target, targetPitch, y);
        const std::size_t py = static_cast<std::size_t>(y - at.y);
        for (std::uint32_t r = m_rowStart[py]; r < m_rowStart[py + 1]; ++r) {
            const Run& run = m_runs[r];
            // With at.x 10, a run of x 5 and count 10 spans 15 to 25; bounds starting at 20 leave
            // 20 to 25, read from 20 - 10 - 5 = 5 pixels into the run.
            const int from = std::max(at.x + run.x, x0);
            const int to = std::min(at.x + run.x + run.count, x1);
            if (from < to) {
                blend.Span(row + from, m_pixels.data() + run.at + (from - at.x - run.x), to - from);
            }
        }
    }
}

}  // namespace eng
