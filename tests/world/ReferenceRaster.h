/*
 * Declares a CPU triangle filler that keeps its target as 32-bit pixels, reached through a base
 * pointer and a row stride, so that a picture can be checked pixel by pixel through PixelAt().
 */
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <SDL2/SDL_render.h>
#include <glm/vec2.hpp>

#include "engine/world/SoftwareRaster.h"

namespace reference {

// The plain triangle filler the fast one is held to, pixel for pixel.
class ReferenceRaster {
public:
    using Image = eng::SoftwareRaster::Image;

    void Resize(glm::ivec2 size);
    void Clear(const SDL_Rect& rect, SDL_Color color);
    void SetClip(const SDL_Rect& rect);
    void DrawTriangles(const Image* image, std::span<const SDL_Vertex> vertices, std::span<const int> indices);
    static void SetWideBlending(bool enabled);
    std::uint32_t PixelAt(int x, int y) const;

private:
    void DrawBand(const SDL_Rect& clip, const Image* image, std::span<const SDL_Vertex> vertices,
                  std::span<const int> indices);
    void Triangle(const SDL_Rect& clip, const Image* image, const SDL_Vertex& a, const SDL_Vertex& b,
                  const SDL_Vertex& c);
    bool FlatConvexPolygon(const SDL_Rect& clip, std::span<const SDL_FPoint> corners, SDL_Color color);
    // The stride counts pixels, not bytes, since m_data points at 32-bit values. Widening y before
    // the multiply keeps the offset from being worked out in int. y is not checked here.
    std::uint32_t* Row(int y) const { return m_data + static_cast<std::ptrdiff_t>(y) * m_stride; }

    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_pixels;
    std::uint32_t* m_data = nullptr;
    int m_stride = 0;
    SDL_Rect m_clip{0, 0, 0, 0};
    std::vector<SDL_FPoint> m_polygon;
};

}  // namespace reference
