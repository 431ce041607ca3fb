/*
 * Turns sprite files and surfaces into SDL textures and settles who destroys them. LoadSprite
 * answers from a cache by path; on a miss it takes decoded pixels from PictureCache, or else
 * decodes the file, converts it to RGBA32, bleeds colour into its transparent texels and hands the
 * result to PictureCache. Both ways end in FromSurface, which uploads the pixels. Each texture
 * registers with Renderer when constructed and asks it on destruction whether the SDL handle may
 * still be destroyed. The cache and the id counter are statics used without a lock.
 */
#include "engine/render/Texture.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/render/ImageFiles.h"
#include "engine/render/PixelRuns.h"
#include "engine/render/Renderer.h"
#include "engine/render/SurfacePtr.h"
#include "engine/res/PictureCache.h"
#include "engine/res/Resources.h"

namespace eng {

namespace {

// Enough for linear filtering at any scale we draw sprites at.
constexpr int BLEED_PASSES = 4;
// Of the pixels kept decoded: changes with anything that changes what a sprite file decodes to.
constexpr std::uint32_t DECODED_VERSION = 1 + BLEED_PASSES * 256;

// Failed paths stay cached as nullptr so a missing sprite is reported once, not every frame.
std::map<std::string, std::shared_ptr<Texture>, std::less<>>& TextureCache()
{
    // These are owning pointers, so a sprite stays loaded until ClearCache even when nobody else
    // holds it.
    static std::map<std::string, std::shared_ptr<Texture>, std::less<>> cache;
    return cache;
}

// Linear filtering mixes the colour of fully transparent texels into the edge of a sprite; most
// painted PNGs keep black there, which shows as a dark fringe. Spreading the neighbours' colour
// into those texels keeps edges clean with straight alpha.
void BleedIntoTransparent(SDL_Surface& surface)
{
    const int w = surface.w;
    const int h = surface.h;
    if (SDL_MUSTLOCK(&surface) && SDL_LockSurface(&surface) != 0) {
        // A surface that cannot be locked is left as it is: the sprite still loads, only without
        // the bleeding.
        return;
    }
    auto* pixels = static_cast<std::uint8_t*>(surface.pixels);
    // Counts on four bytes a pixel with alpha in the last, as RGBA32 lays them out in memory.
    auto texel = [&](int x, int y) { return pixels + static_cast<std::ptrdiff_t>(y) * surface.pitch + x * 4; };

    // Kept apart from alpha because a filled texel gets a colour but stays at alpha 0, so alpha
    // alone could not tell that it now has one to pass on.
    std::vector<std::uint8_t> solid(static_cast<std::size_t>(w) * h);
    bool anyHole = false;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Any alpha above 0 counts, even 1: such a texel has a colour of its own, which must
            // not be overwritten.
            const bool opaque = texel(x, y)[3] != 0;
            solid[static_cast<std::size_t>(y) * w + x] = opaque ? 1 : 0;
            anyHole = anyHole || !opaque;
        }
    }
    std::vector<std::size_t> filled;
    // Each pass reaches one texel further out, so holes more than BLEED_PASSES texels from a solid
    // one keep their colour.
    for (int pass = 0; pass < BLEED_PASSES && anyHole; ++pass) {
        filled.clear();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (solid[static_cast<std::size_t>(y) * w + x]) {
                    continue;
                }
                int r = 0, g = 0, b = 0, count = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h ||
                            !solid[static_cast<std::size_t>(ny) * w + nx]) {
                            continue;
                        }
                        const std::uint8_t* n = texel(nx, ny);
                        r += n[0];
                        g += n[1];
                        b += n[2];
                        ++count;
                    }
                }
                // The mean of the solid neighbours, rounded down: reds of 200, 100 and 101 give
                // 401 / 3 = 133. Without such a neighbour the texel waits for a later pass.
                if (count > 0) {
                    std::uint8_t* p = texel(x, y);
                    p[0] = static_cast<std::uint8_t>(r / count);
                    p[1] = static_cast<std::uint8_t>(g / count);
                    p[2] = static_cast<std::uint8_t>(b / count);
                    filled.push_back(static_cast<std::size_t>(y) * w + x);
                }
            }
        }
        // Marked after the pass so each ring only reads the ring inside it.
        for (const std::size_t i : filled) {
            solid[i] = 1;
        }
        // A pass that filled nothing ends the work: either no hole is left or, in a wholly
        // transparent picture, there is no colour to spread.
        anyHole = !filled.empty();
    }
    if (SDL_MUSTLOCK(&surface)) {
        SDL_UnlockSurface(&surface);
    }
}

}  // namespace

// Takes over the SDL texture. Key can only be made inside Texture, which keeps the constructor
// closed to others while make_shared can still call it.
Texture::Texture(Key, SDL_Texture* texture, int width, int height, std::string name)
    : m_texture(texture), m_width(width), m_height(height), m_name(std::move(name))
{
    static std::uint64_t made = 0;
    // Ids start at 1, so 0 is never the id of a texture.
    m_id = ++made;
    Renderer::Track(this);
}

Texture::~Texture()
{
    // SDL destroys a renderer's textures along with it, so once the renderer is gone the handle is
    // let go without a second SDL_DestroyTexture.
    if (!Renderer::Untrack(this)) {
        static_cast<void>(m_texture.release());
    }
}

void Texture::Release() { m_texture.reset(); }

void Texture::UseBlendMode(SDL_BlendMode mode) const
{
    // SDL is called only on a change. Without a handle the remembered mode stays as it was, since
    // nothing was set.
    if (mode != m_blendMode && m_texture) {
        SDL_SetTextureBlendMode(m_texture.get(), mode);
        m_blendMode = mode;
    }
}

std::shared_ptr<Texture> Texture::FromSurface(SDL_Surface* surface, std::string name, bool fixedPixels)
{
    SDL_Renderer* renderer = Renderer::Handle();
    if (!renderer || !surface) {
        spdlog::error("Texture {}: {}", name, renderer ? "no pixels" : "no renderer yet");
        return nullptr;
    }
    // SDL copies the pixels, so the surface stays the caller's and may be freed afterwards.
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (!texture) {
        spdlog::error("Texture {}: {}", name, SDL_GetError());
        return nullptr;
    }
    // Must agree with the initial m_blendMode, or UseBlendMode would skip a change that is needed.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    auto made = std::make_shared<Texture>(Key{}, texture, surface->w, surface->h, std::move(name));
    if (fixedPixels) {
        // Built while the surface is at hand. It describes these pixels only, hence the promise
        // that they never change.
        made->m_runs = std::make_unique<const PixelRuns>(surface);
    }
    return made;
}

std::shared_ptr<Texture> Texture::LoadSprite(std::string_view resourcePath)
{
    auto& cache = TextureCache();
    if (const auto it = cache.find(resourcePath); it != cache.end()) {
        // This may be nullptr, from an earlier failure.
        return it->second;
    }
    if (!Renderer::IsReady()) {
        // Not cached: the same path may well load once the renderer exists.
        spdlog::error("Sprite {}: no renderer yet", resourcePath);
        return nullptr;
    }
    std::shared_ptr<Texture> texture;
    const auto file = Resources::Resolve(resourcePath, ResourceKind::Sprite);
    std::optional<PictureCache::Picture> kept = file ? PictureCache::Read(*file, DECODED_VERSION) : std::nullopt;
    if (!file) {
        spdlog::error("Sprite not found: {}", resourcePath);
    } else if (kept) {
        // The surface borrows the memory of kept and has no padding between rows (width 10 gives a
        // pitch of 40), so kept must outlive it; the upload below is done by then.
        const SurfacePtr pixels(SDL_CreateRGBSurfaceWithFormatFrom(kept->pixels.data(), kept->width, kept->height, 32,
                                                                   kept->width * 4, SDL_PIXELFORMAT_RGBA32));
        texture = FromSurface(pixels.get(), Resources::NameOf(resourcePath), true);
    } else if (const SurfacePtr loaded(ImageFiles::Load(file->string())); !loaded) {
        spdlog::error("Sprite {} could not be read: {}", file->string(), SDL_GetError());
    } else if (const SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0)); !rgba) {
        spdlog::error("Sprite {} could not be converted: {}", file->string(), SDL_GetError());
    } else {
        // Done before the write, so pixels read back later are already bled. That is why
        // BLEED_PASSES is part of DECODED_VERSION: 4 passes give 1025, 5 would give 1281.
        BleedIntoTransparent(*rgba);
        PictureCache::Write(*file, DECODED_VERSION, rgba->w, rgba->h, static_cast<const std::uint8_t*>(rgba->pixels),
                            rgba->pitch);
        texture = FromSurface(rgba.get(), Resources::NameOf(resourcePath), true);
    }
    cache.emplace(std::string(resourcePath), texture);
    return texture;
}

// Textures held elsewhere live on, and loading their path again makes a second Texture.
void Texture::ClearCache() { TextureCache().clear(); }

}  // namespace eng
