#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <SDL2/SDL_rect.h>
#include <SDL2/SDL_render.h>
#include <glm/vec2.hpp>

namespace eng {

class Texture;

// Draws triangles into a pixel buffer of its own and hands the result to the renderer as one picture. SDL's
// software renderer spends most of its time per triangle (a temporary surface and a blit for each one when
// blending); the world pass of a full board is tens of thousands of small triangles, so headless runs draw
// the world here. Vertex colours are interpolated, textures sampled nearest and modulated, alpha blended
// straight as SDL's BLEND mode. Pixel centres decide coverage, so triangles sharing an edge never overlap.
class SoftwareRaster {
public:
    // Pixels of a texture for sampling (ARGB8888).
    struct Image {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;
    };
    // A sprite by resource path, read once and kept; nullptr (logged once) when it cannot be read.
    static const Image* LoadImage(const std::string& resourcePath);
    static void ClearImages();

    SoftwareRaster();
    ~SoftwareRaster();
    SoftwareRaster(const SoftwareRaster&) = delete;
    SoftwareRaster& operator=(const SoftwareRaster&) = delete;

    // Draws into a buffer of its own of this size (handed over by Present); false when the buffer was made anew
    // (black), true when it still holds what was drawn into it.
    bool Resize(glm::ivec2 size);
    // Draws straight into a surface's pixels instead (ARGB8888, unlocked); false when it cannot.
    bool Attach(SDL_Surface* surface);
    bool attached() const { return m_attached; }
    glm::ivec2 size() const { return {m_width, m_height}; }

    // Top-left pixel coordinates, as SDL's.
    void Clear(const SDL_Rect& rect, SDL_Color color);
    void SetClip(const SDL_Rect& rect);
    void DrawTriangles(const Image* image, std::span<const SDL_Vertex> vertices, std::span<const int> indices);
    // Threads that fill a large batch (each its own rows): 1, 2, or 0 for 2 when the machine has the cores.
    void SetThreads(int threads);
    // Blending four channels of a pixel at once where the machine can (the default), or pixel by pixel: the same
    // picture either way, the second being the plain arithmetic the first is held to.
    static void SetWideBlending(bool enabled);

    // Runs work once per band of rows of the clip: the upper band on this thread, the lower on a helper at the
    // same time (or one band of all rows). From inside, DrawInBand fills triangles within the band's rows; what
    // work reads must not change meanwhile, and it must not call into SDL.
    // splitRow: where the lower band starts (the middle of the clip when outside it), so the work can be halved.
    using BandWork = void (*)(void* context, int band);
    void ForEachBand(BandWork work, void* context, int splitRow = -1);
    void DrawInBand(int band, const Image* image, std::span<const SDL_Vertex> vertices, std::span<const int> indices);
    // The same within a part of the band's rows.
    void DrawInRect(int band, const SDL_Rect& rect, const Image* image, std::span<const SDL_Vertex> vertices,
                    std::span<const int> indices);
    SDL_Rect BandClip(int band) const;
    // Runs work for 0 here and for 1 on the helper at the same time (or both here, one after the other): any work
    // of a frame that splits in two. The same rules as for bands.
    void Run(BandWork work, void* context);
    // A helper thread shares the work.
    bool twoThreads();

    // The renderer's current picture into the buffer (for passes that draw over what is there); nothing to do
    // when attached.
    bool ReadBack();
    // The buffer onto the renderer, replacing what is under it; false when attached (the pixels are there).
    bool Present();
    // Draws from here on go over a copy of the buffer, the buffer itself kept as it is: into the screen surface's
    // pixels when it can take them, else into a second buffer of its own, which Present then hands over. Until the
    // next Resize; false when attached.
    bool DrawOverCopy(SDL_Surface* screen);
    // Rows [y0, y1) of the buffer into the copy drawn over (from a band's work: its own rows).
    void CopyRowsToCopy(int y0, int y1);
    // Rows [y0, y1) of the buffer into a surface of the same size and format (unlocked); false when it cannot.
    bool CopyRowsTo(SDL_Surface* surface, int y0, int y1) const;
    static bool CanCopyTo(const SDL_Surface* surface, glm::ivec2 size);

    std::uint32_t PixelAt(int x, int y) const;  // ARGB

private:
    // The rows one thread fills, with its scratch.
    struct Band {
        SDL_Rect clip{0, 0, 0, 0};
        std::vector<SDL_FPoint> polygon;
    };
    struct Helper {
        std::thread thread;
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable done;
        bool pending = false;
        bool stop = false;
        Band band;
        BandWork work = nullptr;
        void* context = nullptr;
    };
    // Below this many triangles a batch is not worth a hand-over.
    static constexpr std::size_t SPLIT_TRIANGLES = 64;

    bool StartHelper();
    Band& BandAt(int band) { return band == 0 ? m_band : m_helper->band; }
    void DrawBand(Band& band, const SDL_Rect& clip, const Image* image, std::span<const SDL_Vertex> vertices,
                  std::span<const int> indices);
    void Triangle(const SDL_Rect& clip, const Image* image, const SDL_Vertex& a, const SDL_Vertex& b,
                  const SDL_Vertex& c);
    // Fills a convex polygon in its corners' one colour; false (nothing drawn) when it is not convex.
    bool FlatConvexPolygon(const SDL_Rect& clip, std::span<const SDL_FPoint> corners, SDL_Color color);

    std::uint32_t* Row(int y) const { return m_data + static_cast<std::ptrdiff_t>(y) * m_stride; }

    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_pixels;
    std::vector<std::uint32_t> m_copy;  // drawn over when the screen's own pixels cannot be
    bool m_copyShown = false;           // Present hands over m_copy
    std::uint32_t* m_data = nullptr;  // m_pixels, or the attached surface's, or the copy drawn over
    int m_stride = 0;                 // pixels from one row to the next
    bool m_attached = false;
    SDL_Rect m_clip{0, 0, 0, 0};
    std::shared_ptr<Texture> m_texture;
    std::vector<std::uint32_t> m_converted;
    Band m_band;
    int m_threads = 0;
    bool m_helperFailed = false;
    std::unique_ptr<Helper> m_helper;
};

}  // namespace eng
