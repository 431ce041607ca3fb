#pragma once

#include <cstdint>
#include <string_view>

#include <SDL2/SDL_rect.h>

#include "engine/render/SurfacePtr.h"

namespace eng {

class Texture;

// A rasterised run of text: where it lies in an atlas texture, and its ascent (pixels above the baseline).
struct TextRaster {
    const Texture* texture = nullptr;
    SDL_Rect rect{0, 0, 0, 0};
    int ascent = 0;
};

// Shaped runs of text rasterised once (white, so colours are vertex colours) and packed into shared
// pages, so labels batch together and a run shown twice is drawn from one raster. When the pages are
// full they are all dropped and the generation changes; labels then rasterise again. Pages dropped during
// a frame stay alive until the next one, so what was already queued still draws.
class TextAtlas {
public:
    static constexpr int PAGE_SIZE = 1024;
    static constexpr int MAX_PAGES = 6;

    // The raster of `text` in a face at a pixel size, made on first request; null when it cannot be made
    // (no renderer, no font, empty text). The pointer stays valid while Generation() is unchanged.
    static const TextRaster* Get(int face, bool bold, int pixelSize, std::string_view script, std::string_view text);
    // The pixels of such a raster (white, coverage in alpha), made again without keeping them; null as above.
    static SurfacePtr Rasterise(int face, bool bold, int pixelSize, std::string_view script, std::string_view text);
    // Once per frame before drawing: frees pages dropped last frame, starts over if the renderer changed.
    static void Validate();
    static unsigned Generation();
    static std::uint64_t RasterCount();
    static int PageCount();
    static void Reset();
};

}  // namespace eng
