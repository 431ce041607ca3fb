#include "engine/ui/UIRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include <SDL2/SDL_render.h>
#include <glm/glm.hpp>

#include "engine/app/App.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/AlphaGroup.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UISpace.h"
#include "engine/world/Colors.h"

namespace eng {

namespace {

// Screen-space bounds in renderer pixels (y down).
struct ScreenBounds {
    float x0, y0, x1, y1;
    bool Overlaps(const ScreenBounds& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

struct Item {
    const Texture* texture;
    int clip;  // index into clips, -1 none
    int indexStart;
    int indexCount;
    ScreenBounds bounds;
    int depth;
    int key;
};

struct Key {
    const Texture* texture;
    int clip;
};

struct ScreenBatch {
    const Texture* texture;
    bool clipped;
    SDL_Rect clip;
    int indexStart;
    int indexCount;
    ScreenBounds bounds;
    int itemStart;  // its items' bounds, in UIRendererState::batchItems
    int itemCount;
};

// The screen tiles each batch's items may touch, per batch from the bottom one drawn.
struct BatchTiles {
    std::vector<SDL_Rect> rects;
    std::vector<std::pair<int, int>> ranges;  // first rect, count

    std::span<const SDL_Rect> Of(std::size_t batch) const
    {
        const auto [at, n] = ranges[batch];
        return std::span<const SDL_Rect>(rects).subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(n));
    }
};

// The screen as the interface left it after its lasting batches (those drawn as in the frame before, from the
// bottom one drawn), over a known screen: an opaque picture at the bottom, or what the passes before reported.
// Only a renderer that draws into a surface has the pixels.
struct KeptPicture {
    bool valid = false;
    bool covered = false;      // the batches start with an opaque picture over the whole screen
    std::uint64_t base = 0;    // else the screen report they lie over
    std::vector<std::uint64_t> looks;  // of the batches it holds
    std::vector<std::uint8_t> tiles;   // the screen tiles those batches may touch
    SDL_Surface* surface = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    std::vector<Uint8> pixels;

    int idleFrames = 0;  // frames in a row it was not valid

    void Forget()
    {
        valid = false;
        looks.clear();
    }
    // A picture left unused this long gives its memory back (a closed window's screen is not held for ever).
    void Age()
    {
        idleFrames = valid ? 0 : idleFrames + 1;
        if (idleFrames > IDLE_FRAMES && pixels.capacity() > 0) {
            std::vector<Uint8>().swap(pixels);
            std::vector<std::uint8_t>().swap(tiles);
        }
    }
    static constexpr int IDLE_FRAMES = 120;
    // Whether the screen is the one the picture was kept from.
    bool Fits(const SDL_Surface* target) const
    {
        return valid && target == surface && target->w == width && target->h == height && target->pitch == pitch;
    }
};
struct UIRendererState {
    int hook = 0;
    int prepareHook = 0;
    std::vector<std::size_t> canvasBatches;  // per canvas prepared, from the top one: its first batch
    std::vector<ScreenBatch> drawOrder;      // scratch
    UIRenderer::Stats stats;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> itemIndices;
    std::vector<Item> items;
    std::vector<int> order;
    std::vector<int> batchIndices;
    std::vector<ScreenBatch> batches;
    std::vector<ScreenBounds> batchItems;
    std::vector<SDL_Rect> clips;
    std::vector<Key> keys;
    std::vector<Canvas*> canvases;
    KeptPicture kept;
    KeptPicture final;  // the whole screen as the interface left it last frame
    BatchTiles tiles;   // this frame's and the last's, per batch from the bottom one drawn
    BatchTiles lastTiles;
    std::vector<std::uint8_t> changes;  // tiles, scratch
    std::vector<std::uint8_t> above;
    // Per batch from the bottom one drawn, this frame and the last (none: its texture may change unseen).
    std::vector<std::optional<std::uint64_t>> looks;
    std::vector<std::optional<std::uint64_t>> lastLooks;
    bool lastCovered = false;
    std::uint64_t lastReport = 0;  // the screen report the last frame was drawn over
    bool keep = true;
    // Per canvas while it is walked.
    glm::mat4 rootInverse{1.0f};
    bool rootIdentity = true;
    float scale = 1.0f;
    glm::vec2 screen{0.0f};
};

UIRendererState& SharedUIRenderer()
{
    static UIRendererState state;
    return state;
}

SDL_Color ToColour(glm::vec4 c)
{
    return SDL_Color{Colors::Byte(c.x), Colors::Byte(c.y), Colors::Byte(c.z), Colors::Byte(c.w)};
}

glm::vec2 ToPixels(const UIRendererState& s, const glm::mat4& m, glm::vec2 p)
{
    const glm::vec2 c{m[0][0] * p.x + m[1][0] * p.y + m[3][0], m[0][1] * p.x + m[1][1] * p.y + m[3][1]};
    return {s.screen.x * 0.5f + c.x * s.scale, s.screen.y - (s.screen.y * 0.5f + c.y * s.scale)};
}

glm::mat4 CanvasMatrix(const UIRendererState& s, const Transform& t)
{
    return s.rootIdentity ? t.localToWorldMatrix() : s.rootInverse * t.localToWorldMatrix();
}

SDL_Rect MaskRect(const UIRendererState& s, const RectTransform& rt)
{
    const glm::mat4 m = CanvasMatrix(s, rt.transform());
    const UIRect r = rt.rect();
    const std::array<glm::vec2, 4> corners = {
        ToPixels(s, m, r.min()), ToPixels(s, m, {r.x, r.yMax()}), ToPixels(s, m, r.max()), ToPixels(s, m, {r.xMax(), r.y})};
    glm::vec2 lo = corners[0];
    glm::vec2 hi = corners[0];
    for (const glm::vec2 c : corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    const int x0 = static_cast<int>(std::floor(lo.x));
    const int y0 = static_cast<int>(std::floor(lo.y));
    return SDL_Rect{x0, y0, static_cast<int>(std::ceil(hi.x)) - x0, static_cast<int>(std::ceil(hi.y)) - y0};
}

int AddClip(UIRendererState& s, SDL_Rect rect, int outer)
{
    if (outer >= 0) {
        SDL_Rect both;
        if (!SDL_IntersectRect(&s.clips[static_cast<std::size_t>(outer)], &rect, &both)) {
            both = SDL_Rect{rect.x, rect.y, 0, 0};
        }
        rect = both;
    }
    s.clips.push_back(rect);
    return static_cast<int>(s.clips.size()) - 1;
}

int KeyOf(UIRendererState& s, const Texture* texture, int clip)
{
    for (std::size_t i = 0; i < s.keys.size(); ++i) {
        if (s.keys[i].texture == texture && s.keys[i].clip == clip) {
            return static_cast<int>(i);
        }
    }
    s.keys.push_back(Key{texture, clip});
    return static_cast<int>(s.keys.size()) - 1;
}

void Emit(UIRendererState& s, Graphic& g, float alpha, int clip)
{
    const UIMesh& mesh = g.Mesh(s.scale);
    if (mesh.indices.empty()) {
        return;
    }
    const glm::vec4 colour = g.color() * g.tint();
    const float a = colour.w * alpha;
    if (a <= 0.0f) {
        return;
    }
    const glm::mat4 m = CanvasMatrix(s, g.transform());
    // Unrotated and unskewed: text quads can sit on whole pixels.
    const bool axisAligned = std::abs(m[1][0]) < 1e-6f && std::abs(m[0][1]) < 1e-6f;
    const ScreenBounds screenBounds{0.0f, 0.0f, s.screen.x, s.screen.y};

    for (const UISubMesh& sub : mesh.subMeshes) {
        if (sub.indexCount == 0) {
            continue;
        }
        int lo = mesh.indices[static_cast<std::size_t>(sub.firstIndex)];
        int hi = lo;
        for (int i = sub.firstIndex; i < sub.firstIndex + sub.indexCount; ++i) {
            lo = std::min(lo, mesh.indices[static_cast<std::size_t>(i)]);
            hi = std::max(hi, mesh.indices[static_cast<std::size_t>(i)]);
        }
        const int base = static_cast<int>(s.vertices.size());
        ScreenBounds b{1e30f, 1e30f, -1e30f, -1e30f};
        for (int v = lo; v <= hi; ++v) {
            const UIVertex& in = mesh.vertices[static_cast<std::size_t>(v)];
            const glm::vec2 p = ToPixels(s, m, in.position);
            const glm::vec4 c = in.inherit > 0.0f ? in.colour * colour : glm::vec4(glm::vec3(in.colour), in.colour.w * colour.w);
            s.vertices.push_back(SDL_Vertex{{p.x, p.y}, ToColour(glm::vec4(glm::vec3(c), c.w * alpha)), {in.uv.x, in.uv.y}});
        }
        if (sub.pixelSnap && axisAligned) {
            // Quads come in fours; each moves as a whole so its raster keeps its size.
            for (int v = base; v + 3 < static_cast<int>(s.vertices.size()); v += 4) {
                SDL_Vertex* q = &s.vertices[static_cast<std::size_t>(v)];
                const float dx = std::round(q[1].position.x) - q[1].position.x;
                const float dy = std::round(q[1].position.y) - q[1].position.y;
                for (int k = 0; k < 4; ++k) {
                    q[k].position.x += dx;
                    q[k].position.y += dy;
                }
            }
        }
        for (int v = base; v < static_cast<int>(s.vertices.size()); ++v) {
            const SDL_FPoint p = s.vertices[static_cast<std::size_t>(v)].position;
            b = ScreenBounds{std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
        }
        bool visible = b.Overlaps(screenBounds);
        if (visible && clip >= 0) {
            const SDL_Rect& r = s.clips[static_cast<std::size_t>(clip)];
            visible = r.w > 0 && r.h > 0 &&
                      b.Overlaps(ScreenBounds{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.x + r.w),
                                        static_cast<float>(r.y + r.h)});
        }
        if (!visible) {
            s.vertices.resize(static_cast<std::size_t>(base));
            continue;
        }
        const int start = static_cast<int>(s.itemIndices.size());
        for (int i = sub.firstIndex; i < sub.firstIndex + sub.indexCount; ++i) {
            s.itemIndices.push_back(base + mesh.indices[static_cast<std::size_t>(i)] - lo);
        }
        s.items.push_back(Item{sub.texture, clip, start, sub.indexCount, b, 0, KeyOf(s, sub.texture, clip)});
    }
    ++s.stats.graphics;
}

void Walk(UIRendererState& s, Transform& node, float alpha, int clip, bool isCanvasRoot)
{
    GameObject& object = node.gameObject();
    if (!object.activeSelf() || object.IsPendingDestroy()) {
        return;
    }
    const auto& components = object.components();
    for (const auto& c : components) {
        if (!isCanvasRoot) {
            if (const auto* nested = dynamic_cast<const Canvas*>(c.get());
                nested && nested->enabled() && nested->drawsSeparately()) {
                return;  // drawn on its own turn
            }
        }
        if (const auto* group = dynamic_cast<const AlphaGroup*>(c.get()); group && group->enabled()) {
            alpha = group->ignoreParentGroups ? group->alpha : alpha * group->alpha;
        }
    }
    for (const auto& c : components) {
        if (const auto* mask = dynamic_cast<const RectMask*>(c.get()); mask && mask->enabled()) {
            if (const RectTransform* rt = object.GetComponent<RectTransform>()) {
                clip = AddClip(s, MaskRect(s, *rt), clip);
            }
        }
    }
    if (alpha > 0.0f) {
        for (const auto& c : components) {
            if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) {
                Emit(s, *g, alpha, clip);
            }
        }
    }
    for (int i = 0; i < node.childCount(); ++i) {
        Walk(s, *node.GetChild(i), alpha, clip, false);
    }
}

void BuildBatches(UIRendererState& s)
{
    const int n = static_cast<int>(s.items.size());
    if (n == 0) {
        return;
    }
    for (int i = 0; i < n; ++i) {
        Item& it = s.items[static_cast<std::size_t>(i)];
        int depth = 0;
        for (int j = 0; j < i; ++j) {
            const Item& before = s.items[static_cast<std::size_t>(j)];
            if (before.bounds.Overlaps(it.bounds)) {
                depth = std::max(depth, before.depth + (before.key == it.key ? 0 : 1));
            }
        }
        it.depth = depth;
    }
    s.order.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        s.order[static_cast<std::size_t>(i)] = i;
    }
    std::sort(s.order.begin(), s.order.end(), [&s](int a, int b) {
        const Item& ia = s.items[static_cast<std::size_t>(a)];
        const Item& ib = s.items[static_cast<std::size_t>(b)];
        if (ia.depth != ib.depth) {
            return ia.depth < ib.depth;
        }
        if (ia.key != ib.key) {
            return ia.key < ib.key;
        }
        return a < b;
    });
    std::size_t k = 0;
    while (k < s.order.size()) {
        const Item& first = s.items[static_cast<std::size_t>(s.order[k])];
        ScreenBatch batch{first.texture, first.clip >= 0, first.clip >= 0 ? s.clips[static_cast<std::size_t>(first.clip)] : SDL_Rect{},
                    static_cast<int>(s.batchIndices.size()), 0, first.bounds, static_cast<int>(s.batchItems.size()), 0};
        std::size_t end = k;
        while (end < s.order.size()) {
            const Item& it = s.items[static_cast<std::size_t>(s.order[end])];
            if (it.key != first.key || it.depth != first.depth) {
                break;
            }
            batch.bounds = ScreenBounds{std::min(batch.bounds.x0, it.bounds.x0), std::min(batch.bounds.y0, it.bounds.y0),
                                  std::max(batch.bounds.x1, it.bounds.x1), std::max(batch.bounds.y1, it.bounds.y1)};
            s.batchItems.push_back(it.bounds);
            ++batch.itemCount;
            s.batchIndices.insert(s.batchIndices.end(), s.itemIndices.begin() + it.indexStart,
                                  s.itemIndices.begin() + it.indexStart + it.indexCount);
            ++end;
        }
        batch.indexCount = static_cast<int>(s.batchIndices.size()) - batch.indexStart;
        s.batches.push_back(batch);
        ++s.stats.drawCalls;
        s.stats.triangles += batch.indexCount / 3;
        k = end;
    }
}

std::span<const int> IndicesOf(const UIRendererState& s, const ScreenBatch& b)
{
    return std::span<const int>(s.batchIndices)
        .subspan(static_cast<std::size_t>(b.indexStart), static_cast<std::size_t>(b.indexCount));
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner)
{
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.w >= inner.x + inner.w &&
           outer.y + outer.h >= inner.y + inner.h;
}

// The last batch (from the one at from) that covers the whole screen with opaque pixels: nothing drawn before it
// shows.
std::optional<std::size_t> LastCover(const UIRendererState& s, const SDL_Rect& screen, std::size_t from = 0)
{
    for (std::size_t i = s.batches.size(); i-- > from;) {
        const ScreenBatch& b = s.batches[i];
        if ((!b.clipped || Contains(b.clip, screen)) && Renderer::CoversOpaquely(b.texture, s.vertices, IndicesOf(s, b), screen)) {
            return i;
        }
    }
    return std::nullopt;
}

void Mix(std::uint64_t& hash, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
    }
}

// What a batch draws: its texture (and revision), clip and vertices. None when the texture may change without
// telling.
std::optional<std::uint64_t> LookOf(const UIRendererState& s, const ScreenBatch& b)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    if (b.texture) {
        if (!b.texture->changesKnown()) {
            return std::nullopt;
        }
        const std::uint64_t id = b.texture->id();
        const unsigned revision = b.texture->revision();
        Mix(hash, &id, sizeof id);
        Mix(hash, &revision, sizeof revision);
    }
    const SDL_Rect clip = b.clipped ? b.clip : SDL_Rect{0, 0, -1, -1};
    Mix(hash, &clip, sizeof clip);
    Mix(hash, &b.indexCount, sizeof b.indexCount);
    for (const int index : IndicesOf(s, b)) {
        const SDL_Vertex& v = s.vertices[static_cast<std::size_t>(index)];
        Mix(hash, &v.position, sizeof v.position);
        Mix(hash, &v.color, sizeof v.color);
        Mix(hash, &v.tex_coord, sizeof v.tex_coord);
    }
    return hash;
}

// The screen tiles a batch's pixels may touch (a pixel beyond its corners, for rounding); empty off screen.
SDL_Rect UIRendererTilesOf(const ScreenBounds& b, glm::ivec2 screen, glm::ivec2 tiles)
{
    const int x0 = std::max(static_cast<int>(std::floor(b.x0)) - 1, 0);
    const int y0 = std::max(static_cast<int>(std::floor(b.y0)) - 1, 0);
    const int x1 = std::min(static_cast<int>(std::ceil(b.x1)) + 1, screen.x - 1);
    const int y1 = std::min(static_cast<int>(std::ceil(b.y1)) + 1, screen.y - 1);
    if (x1 < x0 || y1 < y0) {
        return SDL_Rect{0, 0, 0, 0};
    }
    constexpr int T = Renderer::SCREEN_TILE;
    const int tx1 = std::min(x1 / T, tiles.x - 1);
    const int ty1 = std::min(y1 / T, tiles.y - 1);
    return SDL_Rect{x0 / T, y0 / T, tx1 - x0 / T + 1, ty1 - y0 / T + 1};
}

bool AnyTile(std::span<const std::uint8_t> mask, int tilesX, const SDL_Rect& r)
{
    for (int ty = r.y; ty < r.y + r.h; ++ty) {
        const std::uint8_t* row = mask.data() + static_cast<std::ptrdiff_t>(ty) * tilesX;
        if (std::any_of(row + r.x, row + r.x + r.w, [](std::uint8_t t) { return t != 0; })) {
            return true;
        }
    }
    return false;
}

bool AnyTile(std::span<const std::uint8_t> mask, int tilesX, std::span<const SDL_Rect> rects)
{
    return std::any_of(rects.begin(), rects.end(), [&](const SDL_Rect& r) { return AnyTile(mask, tilesX, r); });
}

int UIRendererMarkTiles(std::vector<std::uint8_t>& mask, int tilesX, std::span<const SDL_Rect> rects)
{
    int marked = 0;
    for (const SDL_Rect& r : rects) {
        for (int ty = r.y; ty < r.y + r.h; ++ty) {
            for (std::uint8_t& t : std::span(mask).subspan(static_cast<std::size_t>(ty * tilesX + r.x), static_cast<std::size_t>(r.w))) {
                marked += t ? 0 : 1;
                t = 1;
            }
        }
    }
    return marked;
}

// Copies the tiles for which pick(tile) holds between two pictures of one size and pitch, a run of tiles per copy.
template <typename Pick>
void CopyTiles(Uint8* to, const Uint8* from, int width, int height, int pitch, glm::ivec2 tiles, Pick pick)
{
    constexpr int T = Renderer::SCREEN_TILE;
    for (int ty = 0; ty < tiles.y; ++ty) {
        const int y0 = ty * T;
        const int y1 = std::min(y0 + T, height);
        for (int tx = 0; tx < tiles.x;) {
            if (!pick(ty * tiles.x + tx)) {
                ++tx;
                continue;
            }
            int end = tx + 1;
            while (end < tiles.x && pick(ty * tiles.x + end)) {
                ++end;
            }
            const std::size_t offset = static_cast<std::size_t>(tx) * T * 4;
            const std::size_t bytes = static_cast<std::size_t>(std::min(end * T, width) - tx * T) * 4;
            for (int y = y0; y < y1; ++y) {
                const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) + offset;
                std::memcpy(to + row, from + row, bytes);
            }
            tx = end;
        }
    }
}

void DrawBatch(const UIRendererState& s, const ScreenBatch& b)
{
    if (b.clipped) {
        Renderer::PushClipRect(b.clip);
    }
    Renderer::DrawGeometry(b.texture, s.vertices, IndicesOf(s, b));
    if (b.clipped) {
        Renderer::PopClipRect();
    }
}

}  // namespace

int UIRenderer::Install(int order)
{
    UIRendererState& s = SharedUIRenderer();
    if (s.hook == 0) {
        // Prepared before every other pass, so that under a full-screen window the world need not be drawn.
        s.prepareHook = App::AddRenderPass(std::numeric_limits<int>::min(), [] {
            Prepare();
            const glm::ivec2 out = Renderer::OutputSize();
            if (Renderer::IsReady() && LastCover(SharedUIRenderer(), SDL_Rect{0, 0, out.x, out.y})) {
                Renderer::PromiseCover();
            }
        });
        s.hook = App::AddRenderPass(order, [] { Submit(); });
    }
    return s.hook;
}

void UIRenderer::Uninstall()
{
    UIRendererState& s = SharedUIRenderer();
    if (s.hook != 0) {
        App::Remove(s.prepareHook);
        App::Remove(s.hook);
        s.hook = 0;
        s.prepareHook = 0;
    }
}

const UIRenderer::Stats& UIRenderer::LastFrame() { return SharedUIRenderer().stats; }

void UIRenderer::SetKeptPictures(bool enabled) { SharedUIRenderer().keep = enabled; }

std::size_t UIRenderer::KeptBytes() { return SharedUIRenderer().kept.pixels.capacity() + SharedUIRenderer().final.pixels.capacity(); }

void UIRenderer::Render()
{
    Prepare();
    Submit();
}

void UIRenderer::Prepare()
{
    UIRendererState& s = SharedUIRenderer();
    s.stats = Stats{};
    s.vertices.clear();
    s.batchIndices.clear();
    s.batches.clear();
    s.batchItems.clear();
    TextAtlas::Validate();
    UILayout::Update();
    if (!Renderer::IsReady()) {
        return;
    }
    Canvas::DrawOrder(s.canvases);
    const glm::ivec2 out = Renderer::OutputSize();
    const SDL_Rect screen{0, 0, out.x, out.y};
    // From the top canvas down: those under one that covers the whole screen with opaque pixels do not show, so
    // their pictures and text are not built (a start's home screen under the loading window).
    s.canvasBatches.clear();
    for (auto canvas = s.canvases.rbegin(); canvas != s.canvases.rend(); ++canvas) {
        const std::size_t first = s.batches.size();
        PrepareCanvas(**canvas);
        s.canvasBatches.push_back(first);
        if (LastCover(s, screen, first)) {
            break;
        }
    }
    // Back to drawing order, the bottom canvas's batches first.
    s.drawOrder.clear();
    for (std::size_t i = s.canvasBatches.size(); i-- > 0;) {
        const std::size_t end = i + 1 < s.canvasBatches.size() ? s.canvasBatches[i + 1] : s.batches.size();
        s.drawOrder.insert(s.drawOrder.end(), s.batches.begin() + static_cast<std::ptrdiff_t>(s.canvasBatches[i]),
                           s.batches.begin() + static_cast<std::ptrdiff_t>(end));
    }
    s.batches.swap(s.drawOrder);
}

namespace {

void KeepScreen(KeptPicture& picture, SDL_Surface* screen, bool covered, std::uint64_t base)
{
    picture.valid = true;
    picture.covered = covered;
    picture.base = base;
    picture.surface = screen;
    picture.width = screen->w;
    picture.height = screen->h;
    picture.pitch = screen->pitch;
    const auto* from = static_cast<const Uint8*>(screen->pixels);
    picture.pixels.assign(from, from + static_cast<std::ptrdiff_t>(screen->pitch) * screen->h);
}

// Where the screen under the batches changed since a picture kept over it: nothing that shows under a cover, the
// tiles reported, or (none) all of it.
std::optional<std::span<const std::uint8_t>> ChangedUnder(const KeptPicture& picture, bool covered,
                                                          const std::optional<Renderer::ScreenReport>& report)
{
    if (!picture.valid || picture.covered != covered) {
        return std::nullopt;
    }
    if (covered) {
        return std::span<const std::uint8_t>{};
    }
    if (report && report->since == picture.base) {
        return report->changed;
    }
    return std::nullopt;
}

// The share of the screen's tiles above which drawing the batches whole costs less than patching.
constexpr float PATCH_SHARE = 0.5f;

}  // namespace

void UIRenderer::Submit()
{
    UIRendererState& s = SharedUIRenderer();
    if (!Renderer::IsReady()) {
        return;
    }
    s.kept.Age();
    s.final.Age();
    // Read before anything is drawn: drawing voids it.
    const std::optional<Renderer::ScreenReport> report = Renderer::LastScreenReport();
    const glm::ivec2 out = Renderer::OutputSize();
    const SDL_Rect screen{0, 0, out.x, out.y};
    const std::optional<std::size_t> cover = LastCover(s, screen);
    const bool covered = cover.has_value();
    const std::size_t first = cover.value_or(0);
    const std::size_t count = s.batches.size() - first;
    s.stats.coveredCalls = static_cast<int>(first);
    const glm::ivec2 tiles = Renderer::ScreenTiles();
    const std::size_t tileCount = static_cast<std::size_t>(tiles.x) * static_cast<std::size_t>(tiles.y);

    // Each batch from the bottom: what it draws, and where.
    s.looks.clear();
    s.lastTiles.rects.swap(s.tiles.rects);
    s.lastTiles.ranges.swap(s.tiles.ranges);
    s.tiles.rects.clear();
    s.tiles.ranges.clear();
    for (std::size_t i = first; i < s.batches.size(); ++i) {
        const ScreenBatch& b = s.batches[i];
        s.looks.push_back(LookOf(s, b));
        s.tiles.ranges.emplace_back(static_cast<int>(s.tiles.rects.size()), b.itemCount);
        for (int k = b.itemStart; k < b.itemStart + b.itemCount; ++k) {
            s.tiles.rects.push_back(UIRendererTilesOf(s.batchItems[static_cast<std::size_t>(k)], out, tiles));
        }
    }
    const bool comparable = covered == s.lastCovered;
    std::size_t lasting = 0;
    while (comparable && lasting < count && lasting < s.lastLooks.size() && s.looks[lasting] &&
           s.looks[lasting] == s.lastLooks[lasting]) {
        ++lasting;
    }
    const std::size_t lastCount = s.lastLooks.size();
    s.lastLooks.swap(s.looks);
    s.lastCovered = covered;
    const std::vector<std::optional<std::uint64_t>>& looks = s.lastLooks;
    const std::vector<std::optional<std::uint64_t>>& before = s.looks;

    KeptPicture& kept = s.kept;
    KeptPicture& final = s.final;
    SDL_Surface* target = (covered || report) && count > 0 ? Renderer::DirectSurface() : nullptr;
    const std::optional<std::span<const std::uint8_t>> keptUnder = ChangedUnder(kept, covered, report);
    const std::optional<std::span<const std::uint8_t>> finalUnder = ChangedUnder(final, covered, report);
    // A screen under that went on from the last frame's will likely go on: worth keeping pictures over.
    const bool steady = covered || (report && report->since != 0 && report->since == s.lastReport);
    s.lastReport = report ? report->serial : 0;
    const std::uint64_t base = report ? report->serial : 0;
    auto unchanged = [](std::span<const std::uint8_t> tilesChanged) {
        return std::none_of(tilesChanged.begin(), tilesChanged.end(), [](std::uint8_t t) { return t != 0; });
    };
    if (!s.keep) {
        for (std::size_t i = first; i < s.batches.size(); ++i) {
            DrawBatch(s, s.batches[i]);
        }
        // What is kept stays good over a screen that did not change.
        if (keptUnder && unchanged(*keptUnder)) {
            kept.base = base;
        } else {
            kept.Forget();
        }
        if (finalUnder && unchanged(*finalUnder) && lasting == count && count == lastCount) {
            final.base = base;
        } else {
            final.Forget();
        }
        return;
    }

    // The bottom batches that lasted come back from their picture, drawn again where the screen under changed.
    std::size_t held = 0;
    if (target && keptUnder && kept.Fits(target) && kept.looks.size() <= lasting) {
        held = kept.looks.size();
    }
    Uint8* pixels = target ? static_cast<Uint8*>(target->pixels) : nullptr;
    if (held > 0) {
        const std::span<const std::uint8_t> under = *keptUnder;
        const std::uint8_t* mask = kept.tiles.data();
        if (!under.empty()) {
            for (std::size_t i = 0; i < held; ++i) {
                if (AnyTile(under, tiles.x, s.tiles.Of(i))) {
                    DrawBatch(s, s.batches[first + i]);
                }
            }
            Renderer::DirectSurface();
            CopyTiles(pixels, kept.pixels.data(), kept.width, kept.height, kept.pitch, tiles,
                      [&](int t) { return mask[t] && !under[static_cast<std::size_t>(t)]; });
            CopyTiles(kept.pixels.data(), pixels, kept.width, kept.height, kept.pitch, tiles,
                      [&](int t) { return mask[t] && under[static_cast<std::size_t>(t)]; });
        } else if (covered) {
            std::memcpy(pixels, kept.pixels.data(), kept.pixels.size());
        } else {
            CopyTiles(pixels, kept.pixels.data(), kept.width, kept.height, kept.pitch, tiles, [&](int t) { return mask[t] != 0; });
        }
        kept.base = base;
    } else {
        kept.Forget();
    }
    s.stats.keptBatches = static_cast<int>(held);
    s.stats.keptPicture = held > 0 && held == count;

    // Above them, the tiles that change: where the screen under changed, and where a batch that changed lies now or
    // lay the frame before.
    std::vector<std::uint8_t>& changes = s.changes;
    changes.assign(tileCount, 0);
    int changedTiles = 0;
    if (!comparable) {
        changes.assign(tileCount, 1);
        changedTiles = static_cast<int>(tileCount);
    } else {
        if (finalUnder && finalUnder->size() == tileCount) {
            for (std::size_t t = 0; t < tileCount; ++t) {
                changedTiles += (*finalUnder)[t] ? 1 : 0;
                changes[t] = (*finalUnder)[t] ? 1 : 0;
            }
        }
        for (std::size_t j = held; j < std::max(count, lastCount); ++j) {
            const bool same = j < count && j < lastCount && looks[j] && looks[j] == before[j];
            if (!same && j < count) {
                changedTiles += UIRendererMarkTiles(changes, tiles.x, s.tiles.Of(j));
            }
            if (!same && j < lastCount && j < s.lastTiles.ranges.size()) {
                changedTiles += UIRendererMarkTiles(changes, tiles.x, s.lastTiles.Of(j));
            }
        }
    }
    const bool few = static_cast<float>(changedTiles) < PATCH_SHARE * static_cast<float>(tileCount);
    const bool growsKept = target && steady && lasting > held;
    if (target && finalUnder && final.Fits(target) && few && !growsKept) {
        // The final picture of the frame before stands but in the changed tiles: the batches reaching them are
        // drawn again, over what lies under them.
        int drawn = 0;
        for (std::size_t j = held; j < count; ++j) {
            if (AnyTile(changes, tiles.x, s.tiles.Of(j))) {
                DrawBatch(s, s.batches[first + j]);
                ++drawn;
            }
        }
        std::vector<std::uint8_t>& above = s.above;
        above.assign(tileCount, 0);
        for (std::size_t j = held; j < count; ++j) {
            UIRendererMarkTiles(above, tiles.x, s.tiles.Of(j));
        }
        Renderer::DirectSurface();
        CopyTiles(pixels, final.pixels.data(), final.width, final.height, final.pitch, tiles,
                  [&](int t) { return above[static_cast<std::size_t>(t)] && !changes[static_cast<std::size_t>(t)]; });
        CopyTiles(final.pixels.data(), pixels, final.width, final.height, final.pitch, tiles,
                  [&](int t) { return changes[static_cast<std::size_t>(t)] != 0; });
        final.base = base;
        s.stats.keptPicture = drawn == 0;
        s.stats.patched = true;
        return;
    }

    for (std::size_t i = first + held; i < s.batches.size(); ++i) {
        DrawBatch(s, s.batches[i]);
        // The batches that lasted are kept once drawn: from the next frame on they come back from here.
        if (growsKept && i + 1 == first + lasting) {
            SDL_Surface* now = Renderer::DirectSurface();
            if (now != target || SDL_MUSTLOCK(now)) {
                continue;
            }
            KeepScreen(kept, now, covered, base);
            kept.looks.clear();
            for (std::size_t k = 0; k < lasting; ++k) {
                kept.looks.push_back(*looks[k]);
            }
            kept.tiles.assign(tileCount, 0);
            for (std::size_t k = 0; k < lasting; ++k) {
                UIRendererMarkTiles(kept.tiles, tiles.x, s.tiles.Of(k));
            }
        }
    }
    // The whole picture too, when little of it changes from frame to frame.
    SDL_Surface* now = target && steady && few && held < count ? Renderer::DirectSurface() : nullptr;
    if (now && now == target && !SDL_MUSTLOCK(now)) {
        KeepScreen(final, now, covered, base);
    } else {
        final.Forget();
    }
}

void UIRenderer::PrepareCanvas(Canvas& canvas)
{
    UIRendererState& s = SharedUIRenderer();
    s.itemIndices.clear();
    s.items.clear();
    s.clips.clear();
    s.keys.clear();
    s.scale = canvas.scaleFactor();
    s.screen = Canvas::ScreenSize();
    const glm::mat4& rootWorld = canvas.rootCanvas().transform().localToWorldMatrix();
    s.rootIdentity = rootWorld == glm::mat4(1.0f);
    s.rootInverse = s.rootIdentity ? glm::mat4(1.0f) : glm::inverse(rootWorld);

    // A nested canvas with its own turn starts from the alpha and clip of what is above it.
    float alpha = 1.0f;
    int clip = -1;
    if (!canvas.isRootCanvas()) {
        alpha = canvas.transform().parent() ? AlphaGroup::EffectiveAlpha(canvas.transform().parent()->gameObject()) : 1.0f;
        for (Transform* t = canvas.transform().parent(); t; t = t->parent()) {
            const RectMask* mask = t->gameObject().GetComponent<RectMask>();
            const RectTransform* rt = t->gameObject().GetComponent<RectTransform>();
            if (mask && mask->enabled() && rt) {
                clip = AddClip(s, MaskRect(s, *rt), clip);
            }
        }
    }
    ++s.stats.canvases;
    Walk(s, canvas.transform(), alpha, clip, true);
    BuildBatches(s);
}

}  // namespace eng
