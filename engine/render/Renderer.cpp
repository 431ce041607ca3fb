#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <vector>

#include <glm/geometric.hpp>
#include <spdlog/spdlog.h>

#include "engine/render/ImageFiles.h"
#include "engine/render/PixelRuns.h"
#include "engine/render/SurfacePtr.h"
#include "engine/render/SpanPicture.h"
#include "engine/render/Texture.h"
#include "engine/render/TintBlend.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
// Beyond this many half-widths a sharp corner is cut short instead of growing a long spike.
constexpr float MITER_LIMIT = 4.0f;
constexpr float RENDERER_MIN_SEGMENT = 1e-4f;

bool g_stateAlive = false;

// A sprite region stretched once to a size it is drawn at again and again (a vignette, a glow, a panel's sides).
// Drawn into pixels we can reach, it keeps only the part that lands on the screen (`shown`, in its own
// coordinates), as the runs that are not fully transparent; else a whole picture for the renderer to blend.
struct Stretched {
    std::uint64_t texture = 0;  // Texture::id
    SDL_Rect src{};
    int width = 0;
    int height = 0;
    SDL_Rect shown{};
    SDL_Texture* picture = nullptr;
    SpanPicture spans;
    std::uint64_t lastUse = 0;
    std::uint64_t lastFrame = 0;

    bool Is(std::uint64_t id, const SDL_Rect& region, int w, int h, const SDL_Rect& part) const
    {
        return texture == id && width == w && height == h && SDL_RectEquals(&src, &region) &&
               SDL_RectEquals(&shown, &part);
    }
    long Pixels() const { return picture ? static_cast<long>(width) * height : static_cast<long>(spans.pixelCount()); }
};
// Below this many pixels a stretch costs too little to keep; all kept stretches stay under three screens (a
// vignette reaching past the screen on every side alone is about two when kept whole).
constexpr long STRETCH_MIN_PIXELS = 4096;
constexpr long STRETCH_SCREENS = 3;
// Stretches asked for once, remembered to tell the ones that come back.
constexpr std::size_t STRETCH_ASKED = 32;
// A stretch not drawn for this many frames goes (a closed window's).
constexpr std::uint64_t STRETCH_IDLE_FRAMES = 120;

struct RendererState {
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
    std::vector<SDL_Rect> clips;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    std::unordered_set<Texture*> textures;
    // Scratch for DrawLines, kept between frames so drawing allocates nothing once warm.
    std::vector<glm::vec2> linePoints;
    std::vector<SDL_Vertex> lineVertices;
    std::vector<int> lineIndices;
    std::vector<int> leftoverIndices;
    bool drawErrorReported = false;
    bool software = false;
    bool shortcuts = true;
    long shortcutsTaken = 0;
    SDL_Surface* surface = nullptr;  // what a renderer made for a surface draws into
    std::vector<Stretched> stretched;
    std::vector<Stretched> stretchAsked;  // no pictures
    std::uint64_t stretchUses = 0;
    std::uint64_t frames = 0;  // presented
    // The screen as the passes drawing it reported it.
    std::uint64_t reports = 0;
    bool reportStands = false;
    bool coverPromised = false;
    Renderer::ScreenReport report;
    std::vector<std::uint8_t> reportTiles;
    std::vector<std::pair<const void*, std::uint64_t>> lastReportOf;  // each source's last report
    SDL_Color clearColour{0, 0, 0, 0};
    glm::ivec2 clearSize{0, 0};

    RendererState() { g_stateAlive = true; }
    ~RendererState()
    {
        // Process exit: SDL may already be gone, so nothing is handed back to it.
        g_stateAlive = false;
        static_cast<void>(renderer.release());
    }
};

RendererState& SharedRenderer()
{
    static RendererState state;
    return state;
}

SDL_FPoint ToPoint(glm::vec2 p) { return SDL_FPoint{p.x, p.y}; }

glm::vec2 Perpendicular(glm::vec2 dir) { return {-dir.y, dir.x}; }

int DrawTrianglesOneByOne(SDL_Renderer* renderer, std::span<const SDL_Vertex> vertices, std::span<const int> indices)
{
    const std::size_t count = indices.empty() ? vertices.size() : indices.size();
    if (count % 3 != 0) {
        return SDL_SetError("Vertex count is not a multiple of 3");
    }
    for (std::size_t i = 0; i < count; i += 3) {
        SDL_Vertex tri[3];
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t at = indices.empty() ? i + k : static_cast<std::size_t>(indices[i + k]);
            if (!indices.empty() && (indices[i + k] < 0 || at >= vertices.size())) {
                return SDL_SetError("Vertex index out of range");
            }
            tri[k] = vertices[at];
        }
        if (const int rc = SDL_RenderGeometry(renderer, nullptr, tri, 3, nullptr, 0); rc != 0) {
            return rc;
        }
    }
    return 0;
}

// Two triangles covering an axis-aligned rectangle whose texture coordinates are axis-aligned too, with one
// colour: exactly what SDL_RenderCopy draws. Fills the destination (on whole pixels; it may come out empty),
// source and flips.
bool AsTexturedRect(std::span<const SDL_Vertex> vertices, const int* tri, int texW, int texH, SDL_FRect& dst,
                    SDL_Rect& src, SDL_RendererFlip& flip, SDL_Color& colour)
{
    const SDL_Vertex* corner[4] = {};
    int unique = 0;
    for (int k = 0; k < 6; ++k) {
        const int at = tri[k];
        if (at < 0 || static_cast<std::size_t>(at) >= vertices.size()) {
            return false;
        }
        const SDL_Vertex* v = &vertices[static_cast<std::size_t>(at)];
        bool seen = false;
        for (int u = 0; u < unique; ++u) {
            seen = seen || corner[u] == v;
        }
        if (!seen) {
            if (unique == 4) {
                return false;
            }
            corner[unique++] = v;
        }
    }
    if (unique != 4) {
        return false;
    }
    float minX = corner[0]->position.x, maxX = minX, minY = corner[0]->position.y, maxY = minY;
    for (const SDL_Vertex* v : corner) {
        minX = std::min(minX, v->position.x);
        maxX = std::max(maxX, v->position.x);
        minY = std::min(minY, v->position.y);
        maxY = std::max(maxY, v->position.y);
    }
    if (maxX - minX < 0.5f || maxY - minY < 0.5f) {
        return false;
    }
    // u must follow x alone and v follow y alone.
    float uAtMinX = 0, uAtMaxX = 0, vAtMinY = 0, vAtMaxY = 0;
    bool corners[4] = {};
    for (const SDL_Vertex* v : corner) {
        const bool left = v->position.x == minX, right = v->position.x == maxX;
        const bool top = v->position.y == minY, bottom = v->position.y == maxY;
        if ((!left && !right) || (!top && !bottom)) {
            return false;
        }
        corners[(left ? 0 : 1) + (top ? 0 : 2)] = true;
        if (v->color.r != corner[0]->color.r || v->color.g != corner[0]->color.g ||
            v->color.b != corner[0]->color.b || v->color.a != corner[0]->color.a) {
            return false;
        }
        (left ? uAtMinX : uAtMaxX) = v->tex_coord.x;
        (top ? vAtMinY : vAtMaxY) = v->tex_coord.y;
    }
    if (!(corners[0] && corners[1] && corners[2] && corners[3])) {
        return false;
    }
    for (const SDL_Vertex* v : corner) {
        const float u = v->position.x == minX ? uAtMinX : uAtMaxX;
        const float w = v->position.y == minY ? vAtMinY : vAtMaxY;
        if (std::abs(v->tex_coord.x - u) > 1e-6f || std::abs(v->tex_coord.y - w) > 1e-6f) {
            return false;
        }
    }
    flip = static_cast<SDL_RendererFlip>((uAtMinX > uAtMaxX ? SDL_FLIP_HORIZONTAL : 0) |
                                         (vAtMinY > vAtMaxY ? SDL_FLIP_VERTICAL : 0));
    const float u0 = std::min(uAtMinX, uAtMaxX), u1 = std::max(uAtMinX, uAtMaxX);
    const float v0 = std::min(vAtMinY, vAtMaxY), v1 = std::max(vAtMinY, vAtMaxY);
    src = {static_cast<int>(std::lround(u0 * static_cast<float>(texW))),
           static_cast<int>(std::lround(v0 * static_cast<float>(texH))), 0, 0};
    src.w = static_cast<int>(std::lround(u1 * static_cast<float>(texW))) - src.x;
    src.h = static_cast<int>(std::lround(v1 * static_cast<float>(texH))) - src.y;
    if (src.w <= 0 || src.h <= 0 || u0 < -1e-4f || v0 < -1e-4f || u1 > 1.0001f || v1 > 1.0001f) {
        return false;
    }
    // Each edge to its nearest whole pixel: SDL would round position and size on their own, so two slices
    // meeting at x = 10.6 could leave pixel 10 to neither of them. Rounded from the corners themselves, the
    // edge two slices share lands on one pixel boundary.
    const float x0 = std::round(minX);
    const float y0 = std::round(minY);
    dst = {x0, y0, std::round(maxX) - x0, std::round(maxY) - y0};
    colour = corner[0]->color;
    return true;
}

// The software renderer's triangle blitter misreads large textures (garbage in part of a full-screen quad), so
// textured rectangles -- nearly everything the interface draws -- go through its rectangle copy instead.
// An opaque fill of the rectangle, whatever the blend mode.
int FillOpaque(RendererState& s, const SDL_FRect& dst, SDL_Color colour)
{
    SDL_Renderer* r = s.renderer.get();
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, colour.r, colour.g, colour.b, 255);
    const int rc = SDL_RenderFillRectF(r, &dst);
    SDL_SetRenderDrawBlendMode(r, s.blend);
    return rc;
}

Uint8 Modulate(Uint8 value, Uint8 by) { return static_cast<Uint8>(value * by / 255); }

bool Modulated(SDL_Color colour) { return colour.r != 255 || colour.g != 255 || colour.b != 255 || colour.a != 255; }

// The pixels of the screen a copy to dst reaches (whole pixels, as the renderer takes them), within the clip.
SDL_Rect Reached(const RendererState& s, const SDL_FRect& dst, const SDL_Surface& screen)
{
    const SDL_Rect whole{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w), static_cast<int>(dst.h)};
    const SDL_Rect bounds = s.clips.empty() ? SDL_Rect{0, 0, screen.w, screen.h} : s.clips.back();
    SDL_Rect both{0, 0, 0, 0};
    SDL_Rect onScreen{0, 0, 0, 0};
    const SDL_Rect full{0, 0, screen.w, screen.h};
    if (SDL_IntersectRect(&whole, &bounds, &both) && SDL_IntersectRect(&both, &full, &onScreen)) {
        return onScreen;
    }
    return SDL_Rect{0, 0, 0, 0};
}

// The screen's pixels to blend into ourselves, with the tint in their order; null when the renderer draws
// elsewhere or the format is one not blended here.
SDL_Surface* BlendTarget(RendererState& s, SDL_Color colour, TintBlend& blend)
{
    if (!s.surface || SDL_MUSTLOCK(s.surface) || !TintBlend::For(*s.surface->format, colour, blend) ||
        SDL_GetRenderTarget(s.renderer.get()) != nullptr) {
        return nullptr;
    }
    return Renderer::DirectSurface();
}

std::uint32_t* ScreenRow(SDL_Surface& surface, int y)
{
    return reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(surface.pixels) + static_cast<std::ptrdiff_t>(y) * surface.pitch);
}

// Textured rectangles the software renderer need not blend (it stretches into a temporary picture and blends
// that): a region of one colour is a fill of that colour modulated (or nothing, when it comes out transparent),
// an opaque region drawn unmodulated is a plain copy. Blending them would give the same pixels. Returns false
// when the rectangle needs the general path.
bool DrawShortcut(RendererState& s, const Texture& texture, const SDL_Rect& src, const SDL_FRect& dst, SDL_RendererFlip flip,
                  SDL_Color colour, int& rc)
{
    const PixelRuns* runs = texture.Runs();
    if (!s.shortcuts || !runs || s.blend != SDL_BLENDMODE_BLEND) {
        return false;
    }
    if (const std::optional<SDL_Color> one = runs->UniformColour(src)) {
        const Uint8 alpha = Modulate(one->a, colour.a);
        if (alpha == 0) {
            rc = 0;
            return true;
        }
        if (alpha == 255) {
            rc = FillOpaque(s, dst, {Modulate(one->r, colour.r), Modulate(one->g, colour.g), Modulate(one->b, colour.b), 255});
            return true;
        }
        // A tinted copy of one colour is that colour blended over the rectangle: no stretch, no picture. (Untinted,
        // the renderer blends with other rounding.)
        TintBlend blend;
        SDL_Surface* screen = Modulated(colour) ? BlendTarget(s, colour, blend) : nullptr;
        if (!screen) {
            return false;
        }
        const SDL_Rect area = Reached(s, dst, *screen);
        const std::uint32_t pixel = SDL_MapRGBA(screen->format, one->r, one->g, one->b, one->a);
        for (int y = area.y; y < area.y + area.h; ++y) {
            blend.Fill(ScreenRow(*screen, y) + area.x, pixel, area.w);
        }
        rc = 0;
        return true;
    }
    if (colour.r == 255 && colour.g == 255 && colour.b == 255 && colour.a == 255 && runs->IsOpaque(src)) {
        SDL_Texture* handle = texture.Handle();
        SDL_SetTextureBlendMode(handle, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(handle, 255, 255, 255);
        SDL_SetTextureAlphaMod(handle, 255);
        rc = SDL_RenderCopyExF(s.renderer.get(), handle, &src, &dst, 0.0, nullptr, flip);
        SDL_SetTextureBlendMode(handle, s.blend);
        return true;
    }
    return false;
}

// The region stretched to w x h as the renderer stretches it (linear), into a picture of the renderer's own.
SDL_Texture* Stretch(RendererState& s, const Texture& texture, const SDL_Rect& src, int w, int h)
{
    SDL_Renderer* r = s.renderer.get();
    SDL_Texture* picture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!picture) {
        return nullptr;
    }
    SDL_Texture* handle = texture.Handle();
    SDL_SetTextureBlendMode(handle, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(handle, 255, 255, 255);
    SDL_SetTextureAlphaMod(handle, 255);
    const bool ok = SDL_SetRenderTarget(r, picture) == 0 && SDL_RenderCopy(r, handle, &src, nullptr) == 0;
    SDL_SetRenderTarget(r, nullptr);
    SDL_SetTextureBlendMode(handle, s.blend);
    if (!ok) {
        SDL_DestroyTexture(picture);
        return nullptr;
    }
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
    return picture;
}

// Of a stretch, only the part shown in pixels we blend ourselves (in the screen's format): its runs that are not
// fully transparent.
std::optional<SpanPicture> StretchedSpans(RendererState& s, const Texture& texture, const SDL_Rect& src, int w, int h,
                                          const SDL_Rect& shown, Uint32 format)
{
    SDL_Texture* picture = Stretch(s, texture, src, w, h);
    if (!picture) {
        return std::nullopt;
    }
    SDL_Renderer* r = s.renderer.get();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(shown.w) * static_cast<std::size_t>(shown.h));
    const bool ok = SDL_SetRenderTarget(r, picture) == 0 &&
                    SDL_RenderReadPixels(r, &shown, format, pixels.data(), shown.w * 4) == 0;
    SDL_SetRenderTarget(r, nullptr);
    SDL_DestroyTexture(picture);
    if (!ok) {
        return std::nullopt;
    }
    return SpanPicture(pixels.data(), shown.w, shown.h, shown.w * 4);
}

// The stretch kept of the region at w x h (its part `shown`), made the second time it is asked for; null when not
// kept. `spans`: kept as runs (blended by us) rather than as a picture of the renderer's.
const Stretched* StretchedPicture(RendererState& s, const Texture& texture, const SDL_Rect& src, int w, int h,
                                  const SDL_Rect& shown, bool spans, Uint32 format)
{
    ++s.stretchUses;
    for (Stretched& kept : s.stretched) {
        if (kept.Is(texture.id(), src, w, h, shown)) {
            kept.lastUse = s.stretchUses;
            kept.lastFrame = s.frames;
            return &kept;
        }
    }
    // Kept only when asked for a second time: a stretch whose size changes every frame (a pulsing glow) would
    // cost a new picture each frame.
    const auto seen = std::find_if(s.stretchAsked.begin(), s.stretchAsked.end(),
                                   [&](const Stretched& a) { return a.Is(texture.id(), src, w, h, shown); });
    if (seen == s.stretchAsked.end()) {
        if (s.stretchAsked.size() >= STRETCH_ASKED) {
            s.stretchAsked.erase(s.stretchAsked.begin());
        }
        s.stretchAsked.push_back(Stretched{texture.id(), src, w, h, shown, nullptr, {}, s.stretchUses});
        return nullptr;
    }
    s.stretchAsked.erase(seen);
    Stretched made{texture.id(), src, w, h, shown, nullptr, {}, s.stretchUses, s.frames};
    if (spans) {
        std::optional<SpanPicture> runs = StretchedSpans(s, texture, src, w, h, shown, format);
        if (!runs) {
            return nullptr;
        }
        made.spans = std::move(*runs);
    } else if (made.picture = Stretch(s, texture, src, w, h); !made.picture) {
        return nullptr;
    }
    const glm::ivec2 out = Renderer::OutputSize();
    const long budget = STRETCH_SCREENS * out.x * out.y;
    long pixels = made.Pixels();
    for (const Stretched& kept : s.stretched) {
        pixels += kept.Pixels();
    }
    // The least recently used go first.
    while (!s.stretched.empty() && pixels > budget) {
        auto oldest = std::min_element(s.stretched.begin(), s.stretched.end(),
                                       [](const Stretched& a, const Stretched& b) { return a.lastUse < b.lastUse; });
        pixels -= oldest->Pixels();
        if (oldest->picture) {
            SDL_DestroyTexture(oldest->picture);
        }
        s.stretched.erase(oldest);
    }
    if (pixels > budget) {
        if (made.picture) {
            SDL_DestroyTexture(made.picture);
        }
        return nullptr;
    }
    s.stretched.push_back(std::move(made));
    return &s.stretched.back();
}

// A stretched, blended, modulated copy drawn from the region stretched once before: the renderer stretches into a
// temporary picture (of the whole copy when it reaches off the screen) and blends that, so blending the kept
// stretch gives the same pixels. Not under a clip (the renderer stretches a cut copy from a cut source), and only
// modulated (unmodulated, the renderer blends a plain copy with other rounding than a stretch).
bool DrawKeptStretch(RendererState& s, const Texture& texture, const SDL_Rect& src, const SDL_FRect& dst, SDL_RendererFlip flip,
                     SDL_Color colour, int& rc)
{
    const int w = static_cast<int>(dst.w);
    const int h = static_cast<int>(dst.h);
    if (!Modulated(colour) || !s.shortcuts || !texture.Runs() || s.blend != SDL_BLENDMODE_BLEND || flip != SDL_FLIP_NONE ||
        !s.clips.empty() || (w == src.w && h == src.h) || static_cast<long>(w) * h < STRETCH_MIN_PIXELS ||
        SDL_GetRenderTarget(s.renderer.get()) != nullptr) {
        return false;
    }
    TintBlend blend;
    const bool ours = s.surface && !SDL_MUSTLOCK(s.surface) && TintBlend::For(*s.surface->format, colour, blend);
    SDL_Rect shown{0, 0, w, h};
    SDL_Rect onScreen{0, 0, 0, 0};
    if (ours) {
        onScreen = Reached(s, dst, *s.surface);
        if (onScreen.w <= 0 || onScreen.h <= 0) {
            rc = 0;
            return true;
        }
        shown = SDL_Rect{onScreen.x - static_cast<int>(dst.x), onScreen.y - static_cast<int>(dst.y), onScreen.w, onScreen.h};
    }
    const Stretched* kept = StretchedPicture(s, texture, src, w, h, shown, ours, ours ? s.surface->format->format : 0);
    if (!kept) {
        return false;
    }
    if (ours) {
        SDL_Surface* screen = Renderer::DirectSurface();
        kept->spans.Blend(blend, static_cast<std::uint32_t*>(screen->pixels), screen->pitch, SDL_Point{onScreen.x, onScreen.y},
                          onScreen);
        rc = 0;
        return true;
    }
    SDL_SetTextureColorMod(kept->picture, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(kept->picture, colour.a);
    rc = SDL_RenderCopyF(s.renderer.get(), kept->picture, nullptr, &dst);
    return true;
}

int DrawTexturedSoftware(RendererState& s, const Texture& texture, std::span<const SDL_Vertex> vertices,
                         std::span<const int> indices)
{
    SDL_Texture* handle = texture.Handle();
    const int texW = texture.Width();
    const int texH = texture.Height();
    if (indices.empty() || indices.size() % 6 != 0) {
        return SDL_RenderGeometry(s.renderer.get(), handle, vertices.data(), static_cast<int>(vertices.size()),
                                  indices.empty() ? nullptr : indices.data(), static_cast<int>(indices.size()));
    }
    auto& leftover = s.leftoverIndices;
    leftover.clear();
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureColorMod(handle, &r, &g, &b);
    SDL_GetTextureAlphaMod(handle, &a);
    for (std::size_t i = 0; i < indices.size(); i += 6) {
        SDL_FRect dst;
        SDL_Rect src;
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        SDL_Color colour;
        if (AsTexturedRect(vertices, &indices[i], texW, texH, dst, src, flip, colour)) {
            if (dst.w <= 0.0f || dst.h <= 0.0f) {
                continue;  // thinner than half a pixel: nothing of it shows
            }
            if (int rc = 0; DrawShortcut(s, texture, src, dst, flip, colour, rc) ||
                            DrawKeptStretch(s, texture, src, dst, flip, colour, rc)) {
                ++s.shortcutsTaken;
                if (rc != 0) {
                    return rc;
                }
                continue;
            }
            SDL_SetTextureColorMod(handle, colour.r, colour.g, colour.b);
            SDL_SetTextureAlphaMod(handle, colour.a);
            if (const int rc = SDL_RenderCopyExF(s.renderer.get(), handle, &src, &dst, 0.0, nullptr, flip); rc != 0) {
                return rc;
            }
        } else {
            leftover.insert(leftover.end(), indices.begin() + static_cast<std::ptrdiff_t>(i),
                            indices.begin() + static_cast<std::ptrdiff_t>(i + 6));
        }
    }
    SDL_SetTextureColorMod(handle, r, g, b);
    SDL_SetTextureAlphaMod(handle, a);
    if (leftover.empty()) {
        return 0;
    }
    return SDL_RenderGeometry(s.renderer.get(), handle, vertices.data(), static_cast<int>(vertices.size()),
                              leftover.data(), static_cast<int>(leftover.size()));
}

// Untextured triangles blended in software: those of full alpha need no blending (the renderer would blend each
// through a temporary picture of its bounds), those of none draw nothing. Runs of triangles keep their order.
int DrawUntexturedSoftware(RendererState& s, std::span<const SDL_Vertex> vertices, std::span<const int> indices)
{
    const std::size_t count = indices.empty() ? vertices.size() : indices.size();
    if (count % 3 != 0) {
        return SDL_SetError("Vertex count is not a multiple of 3");
    }
    auto index = [&](std::size_t i) { return indices.empty() ? static_cast<int>(i) : indices[i]; };
    enum class Kind { Opaque, Clear, Blended };
    auto kindOf = [&](std::size_t t) {
        int opaque = 0, clear = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            const int at = index(t + k);
            if (at < 0 || static_cast<std::size_t>(at) >= vertices.size()) {
                return Kind::Blended;  // the renderer reports it
            }
            const Uint8 alpha = vertices[static_cast<std::size_t>(at)].color.a;
            opaque += alpha == 255 ? 1 : 0;
            clear += alpha == 0 ? 1 : 0;
        }
        return opaque == 3 ? Kind::Opaque : clear == 3 ? Kind::Clear : Kind::Blended;
    };
    SDL_Renderer* r = s.renderer.get();
    auto& run = s.leftoverIndices;
    for (std::size_t t = 0; t < count;) {
        const Kind kind = kindOf(t);
        run.clear();
        std::size_t end = t;
        for (; end < count && kindOf(end) == kind; end += 3) {
            run.insert(run.end(), {index(end), index(end + 1), index(end + 2)});
        }
        t = end;
        if (kind == Kind::Clear) {
            continue;
        }
        if (kind == Kind::Opaque) {
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        }
        const int rc = SDL_RenderGeometry(r, nullptr, vertices.data(), static_cast<int>(vertices.size()), run.data(),
                                          static_cast<int>(run.size()));
        if (kind == Kind::Opaque) {
            SDL_SetRenderDrawBlendMode(r, s.blend);
        }
        if (rc != 0) {
            return rc;
        }
    }
    return 0;
}

bool Adopt(SDL_Renderer* renderer)
{
    RendererState& s = SharedRenderer();
    if (!renderer) {
        spdlog::error("Renderer creation failed: {}", SDL_GetError());
        return false;
    }
    s.renderer.reset(renderer);
    s.surface = nullptr;
    s.clips.clear();
    s.clips.reserve(16);
    s.blend = SDL_BLENDMODE_BLEND;
    s.drawErrorReported = false;
    SDL_SetRenderDrawBlendMode(renderer, s.blend);
    SDL_RendererInfo info{};
    s.software = false;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        s.software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        spdlog::info("Renderer: {}", info.name ? info.name : "?");
    }
    return true;
}

}  // namespace

bool Renderer::CreateForWindow(SDL_Window* window)
{
    Destroy();
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) {
        spdlog::warn("No accelerated renderer ({}), drawing in software", SDL_GetError());
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    return Adopt(renderer);
}

bool Renderer::CreateForSurface(SDL_Surface* target)
{
    Destroy();
    const bool ok = Adopt(SDL_CreateSoftwareRenderer(target));
    SharedRenderer().surface = ok ? target : nullptr;
    return ok;
}

SDL_Surface* Renderer::DirectSurface()
{
    RendererState& s = SharedRenderer();
    if (!s.renderer || !s.surface || SDL_GetRenderTarget(s.renderer.get()) != nullptr) {
        return nullptr;
    }
    // Drawing already asked for lands first, so what is drawn straight into the pixels goes over it.
    SDL_RenderFlush(s.renderer.get());
    s.reportStands = false;
    return s.surface;
}

void Renderer::Destroy()
{
    RendererState& s = SharedRenderer();
    if (!s.renderer) {
        return;
    }
    Texture::ClearCache();
    for (const Stretched& kept : s.stretched) {
        if (kept.picture) {
            SDL_DestroyTexture(kept.picture);
        }
    }
    s.stretched.clear();
    s.stretchAsked.clear();
    for (Texture* texture : s.textures) {
        texture->Release();
    }
    s.textures.clear();
    s.clips.clear();
    s.reportStands = false;
    s.lastReportOf.clear();
    s.renderer.reset();
}

bool Renderer::IsReady() { return SharedRenderer().renderer != nullptr; }

SDL_Renderer* Renderer::Handle() { return SharedRenderer().renderer.get(); }

glm::ivec2 Renderer::OutputSize()
{
    glm::ivec2 size{0};
    if (SDL_Renderer* r = Handle()) {
        SDL_GetRendererOutputSize(r, &size.x, &size.y);
    }
    return size;
}

void Renderer::Clear(SDL_Color colour)
{
    RendererState& s = SharedRenderer();
    SDL_Renderer* r = Handle();
    if (!r) {
        return;
    }
    SDL_SetRenderDrawColor(r, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderClear(r);
    s.coverPromised = false;
    const glm::ivec2 size = OutputSize();
    const bool same = size == s.clearSize && std::memcmp(&colour, &s.clearColour, sizeof colour) == 0;
    s.clearColour = colour;
    s.clearSize = size;
    static const char clearSource = 0;
    ReportScreen(&clearSource, same);
}

void Renderer::PromiseCover() { SharedRenderer().coverPromised = true; }

bool Renderer::CoverPromised() { return SharedRenderer().coverPromised; }

void Renderer::ReportScreen(const void* source, bool continues, std::span<const std::uint8_t> changedTiles)
{
    RendererState& s = SharedRenderer();
    auto last = std::find_if(s.lastReportOf.begin(), s.lastReportOf.end(),
                             [source](const auto& entry) { return entry.first == source; });
    if (last == s.lastReportOf.end()) {
        s.lastReportOf.emplace_back(source, 0);
        last = s.lastReportOf.end() - 1;
    }
    const glm::ivec2 tiles = ScreenTiles();
    const std::size_t count = static_cast<std::size_t>(tiles.x) * static_cast<std::size_t>(tiles.y);
    const bool told = changedTiles.empty() || changedTiles.size() == count;
    s.report.serial = ++s.reports;
    s.report.since = continues && told ? last->second : 0;
    s.reportTiles.assign(changedTiles.begin(), changedTiles.end());
    if (s.report.since != 0 && s.reportTiles.empty()) {
        s.reportTiles.assign(count, 0);
    }
    s.report.changed = s.reportTiles;
    s.reportStands = true;
    last->second = s.report.serial;
}

std::optional<Renderer::ScreenReport> Renderer::LastScreenReport()
{
    const RendererState& s = SharedRenderer();
    if (!s.reportStands) {
        return std::nullopt;
    }
    return s.report;
}

glm::ivec2 Renderer::ScreenTiles()
{
    const glm::ivec2 size = OutputSize();
    return {(size.x + SCREEN_TILE - 1) / SCREEN_TILE, (size.y + SCREEN_TILE - 1) / SCREEN_TILE};
}

bool Renderer::DrawGeometry(const Texture* texture, std::span<const SDL_Vertex> vertices,
                            std::span<const int> indices)
{
    RendererState& s = SharedRenderer();
    if (!s.renderer || vertices.empty()) {
        return false;
    }
    s.reportStands = false;
    SDL_Texture* handle = nullptr;
    if (texture) {
        handle = texture->Handle();
        if (!handle) {
            return false;
        }
        texture->UseBlendMode(s.blend);
    }
    int rc = 0;
    if (s.software && !handle && s.blend != SDL_BLENDMODE_BLEND) {
        // The software renderer turns pairs of triangles that form a rectangle into plain fills and
        // blends those as alpha whatever the mode; single triangles keep the mode.
        rc = DrawTrianglesOneByOne(s.renderer.get(), vertices, indices);
    } else if (s.software && handle) {
        rc = DrawTexturedSoftware(s, *texture, vertices, indices);
    } else if (s.software && s.shortcuts) {
        rc = DrawUntexturedSoftware(s, vertices, indices);
    } else {
        rc = SDL_RenderGeometry(s.renderer.get(), handle, vertices.data(), static_cast<int>(vertices.size()),
                                indices.empty() ? nullptr : indices.data(), static_cast<int>(indices.size()));
    }
    if (rc != 0) {
        // Once is enough: the same faulty mesh comes back every frame.
        if (!s.drawErrorReported) {
            spdlog::error("DrawGeometry failed: {}", SDL_GetError());
            s.drawErrorReported = true;
        }
        return false;
    }
    return true;
}

bool Renderer::CoversOpaquely(const Texture* texture, std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                              const SDL_Rect& area)
{
    RendererState& s = SharedRenderer();
    const PixelRuns* runs = texture ? texture->Runs() : nullptr;
    if (!runs || indices.size() % 6 != 0 || (s.blend != SDL_BLENDMODE_BLEND && s.blend != SDL_BLENDMODE_NONE)) {
        return false;
    }
    for (std::size_t i = 0; i < indices.size(); i += 6) {
        SDL_FRect dst;
        SDL_Rect src;
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        SDL_Color colour;
        if (AsTexturedRect(vertices, &indices[i], texture->Width(), texture->Height(), dst, src, flip, colour) &&
            colour.a == 255 && dst.x <= static_cast<float>(area.x) && dst.y <= static_cast<float>(area.y) &&
            dst.x + dst.w >= static_cast<float>(area.x + area.w) && dst.y + dst.h >= static_cast<float>(area.y + area.h) &&
            runs->IsOpaque(src)) {
            return true;
        }
    }
    return false;
}

void Renderer::DrawLines(std::span<const glm::vec2> points, float thickness, SDL_Color colour, bool closed)
{
    RendererState& s = SharedRenderer();
    if (!s.renderer || thickness <= 0.0f) {
        return;
    }
    auto& pts = s.linePoints;
    pts.clear();
    for (const glm::vec2 p : points) {
        if (pts.empty() || glm::distance(pts.back(), p) > RENDERER_MIN_SEGMENT) {
            pts.push_back(p);
        }
    }
    if (closed && pts.size() > 2 && glm::distance(pts.front(), pts.back()) <= RENDERER_MIN_SEGMENT) {
        pts.pop_back();
    }
    const std::size_t n = pts.size();
    if (n < 2) {
        return;
    }
    closed = closed && n > 2;
    const float half = thickness * 0.5f;

    auto& verts = s.lineVertices;
    auto& idx = s.lineIndices;
    verts.clear();
    idx.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const bool hasPrev = closed || i > 0;
        const bool hasNext = closed || i + 1 < n;
        const glm::vec2 p = pts[i];
        const glm::vec2 inDir = hasPrev ? glm::normalize(p - pts[(i + n - 1) % n]) : glm::vec2(0.0f);
        const glm::vec2 outDir = hasNext ? glm::normalize(pts[(i + 1) % n] - p) : glm::vec2(0.0f);
        glm::vec2 offset;
        if (!hasPrev) {
            offset = Perpendicular(outDir) * half;
        } else if (!hasNext) {
            offset = Perpendicular(inDir) * half;
        } else {
            const glm::vec2 nIn = Perpendicular(inDir);
            const glm::vec2 sum = nIn + Perpendicular(outDir);
            const float len = glm::length(sum);
            if (len < 1e-3f) {
                // Doubling straight back: no mitre exists.
                offset = nIn * half;
            } else {
                const glm::vec2 miter = sum / len;
                const float scale = std::min(half / std::max(glm::dot(miter, nIn), 1e-3f), half * MITER_LIMIT);
                offset = miter * scale;
            }
        }
        verts.push_back(SDL_Vertex{ToPoint(p + offset), colour, SDL_FPoint{0.0f, 0.0f}});
        verts.push_back(SDL_Vertex{ToPoint(p - offset), colour, SDL_FPoint{0.0f, 0.0f}});
    }
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const int a = static_cast<int>(2 * i);
        const int b = static_cast<int>(2 * ((i + 1) % n));
        idx.insert(idx.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
    DrawGeometry(nullptr, verts, idx);
}

void Renderer::FillRect(const SDL_FRect& rect, SDL_Color colour)
{
    // Not through geometry: the software renderer turns rectangular quads into fills of its own
    // and drops the blend mode on the way.
    SDL_Renderer* r = Handle();
    if (!r) {
        return;
    }
    SharedRenderer().reportStands = false;
    SDL_SetRenderDrawColor(r, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderFillRectF(r, &rect);
}

void Renderer::DrawTexture(const Texture& texture, const SDL_FRect& dest, SDL_Color tint)
{
    const SDL_Vertex verts[4] = {
        {{dest.x, dest.y}, tint, {0.0f, 0.0f}},
        {{dest.x + dest.w, dest.y}, tint, {1.0f, 0.0f}},
        {{dest.x + dest.w, dest.y + dest.h}, tint, {1.0f, 1.0f}},
        {{dest.x, dest.y + dest.h}, tint, {0.0f, 1.0f}},
    };
    static constexpr int QUAD[6] = {0, 1, 2, 2, 3, 0};
    DrawGeometry(&texture, verts, QUAD);
}

void Renderer::PushClipRect(const SDL_Rect& rect)
{
    RendererState& s = SharedRenderer();
    if (!s.renderer) {
        return;
    }
    SDL_Rect clip = rect;
    if (clip.w < 0) {
        clip.w = 0;
    }
    if (clip.h < 0) {
        clip.h = 0;
    }
    if (!s.clips.empty() && !SDL_IntersectRect(&s.clips.back(), &rect, &clip)) {
        clip = SDL_Rect{rect.x, rect.y, 0, 0};
    }
    s.clips.push_back(clip);
    SDL_RenderSetClipRect(s.renderer.get(), &s.clips.back());
}

void Renderer::PopClipRect()
{
    RendererState& s = SharedRenderer();
    if (!s.renderer) {
        return;
    }
    if (s.clips.empty()) {
        spdlog::error("PopClipRect without a matching PushClipRect");
        return;
    }
    s.clips.pop_back();
    SDL_RenderSetClipRect(s.renderer.get(), s.clips.empty() ? nullptr : &s.clips.back());
}

int Renderer::ClipDepth() { return static_cast<int>(SharedRenderer().clips.size()); }

void Renderer::SetBlendMode(SDL_BlendMode mode)
{
    RendererState& s = SharedRenderer();
    s.blend = mode;
    if (s.renderer) {
        SDL_SetRenderDrawBlendMode(s.renderer.get(), mode);
    }
}

SDL_BlendMode Renderer::BlendMode() { return SharedRenderer().blend; }

void Renderer::SetSoftwareShortcuts(bool enabled) { SharedRenderer().shortcuts = enabled; }

long Renderer::SoftwareShortcutsTaken() { return SharedRenderer().shortcutsTaken; }

bool Renderer::SaveScreenshot(const fs::path& file)
{
    SDL_Renderer* r = Handle();
    if (!r) {
        spdlog::error("Screenshot {}: no renderer", file.string());
        return false;
    }
    const glm::ivec2 size = OutputSize();
    // Opaque RGB: the back buffer's alpha is whatever blending left behind.
    const SurfacePtr shot(
        SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 24, SDL_PIXELFORMAT_RGB24));
    if (!shot) {
        spdlog::error("Screenshot {}: {}", file.string(), SDL_GetError());
        return false;
    }
    if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) != 0) {
        spdlog::error("Screenshot {}: reading pixels failed: {}", file.string(), SDL_GetError());
        return false;
    }
    if (file.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
    }
    if (ImageFiles::SavePng(shot.get(), file.string()) != 0) {
        spdlog::error("Screenshot {}: {}", file.string(), SDL_GetError());
        return false;
    }
    return true;
}

void Renderer::Present()
{
    RendererState& s = SharedRenderer();
    if (SDL_Renderer* r = Handle()) {
        SDL_RenderPresent(r);
    }
    ++s.frames;
    std::erase_if(s.stretched, [&s](const Stretched& kept) {
        if (s.frames - kept.lastFrame <= STRETCH_IDLE_FRAMES) {
            return false;
        }
        if (kept.picture) {
            SDL_DestroyTexture(kept.picture);
        }
        return true;
    });
}

std::size_t Renderer::KeptStretchBytes()
{
    std::size_t bytes = 0;
    for (const Stretched& kept : SharedRenderer().stretched) {
        bytes += kept.picture ? static_cast<std::size_t>(kept.width) * static_cast<std::size_t>(kept.height) * 4 : kept.spans.bytes();
    }
    return bytes;
}

void Renderer::Track(Texture* texture) { SharedRenderer().textures.insert(texture); }

bool Renderer::Untrack(Texture* texture)
{
    if (!g_stateAlive) {
        return false;
    }
    SharedRenderer().textures.erase(texture);
    return SharedRenderer().renderer != nullptr;
}

}  // namespace eng
