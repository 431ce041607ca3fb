#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include <SDL2/SDL_blendmode.h>
#include <SDL2/SDL_pixels.h>
#include <SDL2/SDL_rect.h>
#include <SDL2/SDL_render.h>
#include <glm/vec2.hpp>

namespace eng {

class Texture;

// The one SDL renderer, created by Platform::Init. Coordinates are SDL's: pixels, origin top-left.
// Main thread only.
class Renderer {
public:
    static constexpr SDL_Color WHITE{255, 255, 255, 255};

    static bool CreateForWindow(SDL_Window* window);
    // Software rendering into a surface the caller keeps alive: headless runs and tests.
    static bool CreateForSurface(SDL_Surface* target);
    // Textures still held elsewhere become empty: they belong to this renderer.
    static void Destroy();
    static bool IsReady();
    static SDL_Renderer* Handle();
    // The pixels a headless renderer draws into (drawing asked for so far is done first); nullptr when the
    // renderer draws to a window or into a texture.
    static SDL_Surface* DirectSurface();
    static glm::ivec2 OutputSize();

    static void Clear(SDL_Color colour);
    // A pass later in this frame covers the whole screen with opaque pixels, so the passes before it need not draw
    // (the interface says so under a full-screen window). Clear forgets it.
    static void PromiseCover();
    static bool CoverPromised();
    // Triangles; with no indices every three vertices make one. A null texture draws vertex colours.
    static bool DrawGeometry(const Texture* texture, std::span<const SDL_Vertex> vertices,
                             std::span<const int> indices = {});
    // Whether one of the quads DrawGeometry would draw covers the area with opaque pixels, whatever lies under it.
    static bool CoversOpaquely(const Texture* texture, std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                               const SDL_Rect& area);
    // A polyline of the given width with mitred joins.
    static void DrawLines(std::span<const glm::vec2> points, float thickness, SDL_Color colour,
                          bool closed = false);
    static void FillRect(const SDL_FRect& rect, SDL_Color colour);
    static void DrawTexture(const Texture& texture, const SDL_FRect& dest, SDL_Color tint = WHITE);

    // Nested clips intersect; popping restores the outer one.
    static void PushClipRect(const SDL_Rect& rect);
    static void PopClipRect();
    static int ClipDepth();

    // Applies to untextured and textured drawing alike. Blend is straight (not premultiplied) alpha.
    static void SetBlendMode(SDL_BlendMode mode);
    static SDL_BlendMode BlendMode();
    // In software, draws whose pixels come out the same without blending are filled or copied plainly (the
    // default); off, everything goes the general way, the picture the shortcuts are held to.
    static void SetSoftwareShortcuts(bool enabled);
    // Draws that took one so far.
    static long SoftwareShortcutsTaken();
    // Memory the stretches kept for drawing again hold; a stretch not drawn for a couple of seconds goes.
    static std::size_t KeptStretchBytes();

    // Passes that draw the whole screen say what changed on it, so a picture kept over the screen (the interface's)
    // knows where it still holds. The screen is told of in square tiles of SCREEN_TILE pixels, row by row.
    static constexpr int SCREEN_TILE = 16;
    struct ScreenReport {
        std::uint64_t serial = 0;  // one per report
        std::uint64_t since = 0;   // the report whose screen this one is, but for the changed tiles; 0: all new
        std::span<const std::uint8_t> changed;  // one per tile, non-zero where changed (empty when all new)
    };
    // A pass that drew the whole screen: the same as at its own last report but in changedTiles, or (continues
    // false) all new. Clear reports itself. Drawing after it, through this class or DirectSurface, voids it.
    static void ReportScreen(const void* source, bool continues, std::span<const std::uint8_t> changedTiles = {});
    // The last report, unless something drew since.
    static std::optional<ScreenReport> LastScreenReport();
    static glm::ivec2 ScreenTiles();

    // Call before Present: the back buffer is undefined afterwards on most drivers.
    static bool SaveScreenshot(const std::filesystem::path& file);
    static void Present();

private:
    friend class Texture;
    static void Track(Texture* texture);
    // False when the renderer is gone and the texture must not be handed back to SDL.
    static bool Untrack(Texture* texture);
};

}  // namespace eng
