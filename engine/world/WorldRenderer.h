#pragma once

#include <cstdint>
#include <vector>

#include <SDL2/SDL_pixels.h>
#include <SDL2/SDL_rect.h>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

namespace eng {

class Camera;
class LodGroup;
class Renderable;

// The world pass: for every enabled camera in depth order, the renderers in its view (bounds against the
// frustum, layer against the culling mask), sorted by sortingOrder, then farther first, then enable order,
// projected to the screen and drawn in as few calls as the textures allow. Buffers are kept between frames.
class WorldRenderer {
public:
    // Where triangles are filled: SDL's renderer, or our own rasteriser (much faster than SDL's software
    // renderer with many small triangles). Auto picks ours exactly when SDL renders in software.
    enum class Raster { Auto, Sdl, Software };
    // How a frame used the world layer (software, one camera over the whole screen): not at all, drawn whole,
    // patched where its still draws changed, or kept as it was (moving draws go over a copy of it either way).
    enum class LayerUse { None, Redrawn, Patched, Kept };

    struct Stats {
        int cameras = 0;
        int renderers = 0;  // registered (enabled, active) renderers
        int drawn = 0;      // renderer draws, summed over cameras
        int culled = 0;     // renderers outside a camera's view or layers, or too small, summed over cameras
        int triangles = 0;
        int drawCalls = 0;  // calls into the renderer (one picture upload in software)
        double seconds = 0.0;        // the whole pass, wall clock
        double gatherSeconds = 0.0;  // of which culling, choosing stand-ins and sorting
        LayerUse layer = LayerUse::None;
        int patchedTiles = 0;  // tiles of the world layer drawn again when patched
        int moving = 0;        // draws drawn over a copy of the world layer
        int mixedTiles = 0;    // tiles of that copy drawn whole, where a moving draw lies under a still one
        bool rested = false;   // nothing changed since the last frame at rest: no renderer was looked at
        int looked = 0;        // renderers looked at: all of them, or only those that changed since the last look
    };

    // Adds the pass to the frame loop at order 0, under the UI, once; returns the hook id.
    static int Install();
    static void Uninstall();
    // Draws the world for every enabled camera.
    static void Render();

    static void SetRaster(Raster raster);
    // Threads our rasteriser fills a large batch with: 1, 2, or 0 for 2 when the machine has the cores.
    static void SetSoftwareThreads(int threads);
    // The world layer on (the default) or off: off, every frame draws the world from nothing.
    static void SetWorldLayer(bool enabled);
    // Stand-ins fitted to each size on screen (the default), or only the authored ones: the detail the board
    // had before fitting, which pictures with fitting are held close to.
    static void SetFittedDetail(bool enabled);
    // Frames that keep the last look at the renderers and look again only at those that changed (the default),
    // or a look at every renderer each frame: the same picture, for measuring.
    static void SetKeptLooks(bool enabled);
    static Raster raster();
    static const Stats& lastStats();
    // Counts world passes.
    static std::uint64_t passCount();
    // A setting of a renderer that tells no one else changed (its draw order): the next frame looks at every
    // renderer again rather than keep the picture of a frame at rest.
    static void NoteChange();
    // A change one renderer tells of (its mesh, pieces or materials): it alone is looked at again.
    static void NoteChange(Renderable& renderable);

private:
    friend class LodGroup;
    friend class Renderable;
    static void Register(Renderable& renderable);
    static void Unregister(Renderable& renderable);
    static void RegisterGroup(LodGroup& group);
    static void UnregisterGroup(LodGroup& group);
    // Moves a renderer into a group's list (or back to the world's), registered or not.
    static void Join(LodGroup& group, Renderable& renderable);
    static void Leave(Renderable& renderable);
    static void Move(Renderable& renderable, LodGroup* group);
    static std::vector<Renderable*>& ListOf(LodGroup* group);
    static void MarkDrawn(Renderable& renderable, std::uint64_t pass);
    // The latest pass that looked at the renderers: those it drew report isVisible.
    static std::uint64_t visiblePass();
    struct Gather;
    static void GatherHalf(const Gather& gather, int half);
    // A frame with the camera as at the last full look: only the renderers that changed are looked at again
    // (false: a full look is needed).
    static bool GatherChanged(const Gather& gather, glm::ivec2 screen);
    static void StartFullLook();
    static void KeepLook(const Gather& gather, glm::ivec2 screen, bool layered);
    static std::uint32_t Forget(Renderable& renderable);
    static void ListChanged(Renderable& renderable);
    static void DrawCamera(Camera& camera, int screenWidth, int screenHeight, bool layered);
    static void DrawInBands(const glm::mat4& worldToPixels, bool perspective, const SDL_Rect& clip, bool clear,
                            SDL_Color background);
    static void DrawLayer(const glm::mat4& worldToPixels, bool perspective, const SDL_Rect& clip,
                          SDL_Color background, glm::ivec2 screen, float detail);
};

}  // namespace eng
