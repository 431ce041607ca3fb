#include "engine/world/WorldRenderer.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include <SDL2/SDL_render.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/world/Camera.h"
#include "engine/world/Colors.h"
#include "engine/world/Frustum.h"
#include "engine/world/LodGroup.h"
#include "engine/world/Material.h"
#include "engine/world/Mesh.h"
#include "engine/world/MeshFilter.h"
#include "engine/world/Renderable.h"
#include "engine/world/SoftwareRaster.h"

namespace eng {

namespace {

// Vertices this close to (or behind) a perspective camera's eye are dropped with their triangles.
constexpr float MIN_W = 1e-5f;
// Vertices a band gathers before it fills them.
constexpr std::size_t BAND_BATCH_VERTICES = 4096;
// And before a call into SDL's renderer, which has its own cost per call.
constexpr std::size_t SDL_BATCH_VERTICES = 65536;
// The world layer is patched in square tiles of this many pixels; when more than this share of them changed,
// the whole layer is drawn again (cheaper than patching most of it).
constexpr int TILE = 16;
constexpr float REDRAW_SHARE = 0.5f;
// A draw that changed is drawn over the kept picture each frame (it moves, most likely, again next frame) until
// it has stayed as it is for this many frames; then it is put into the kept picture.
constexpr std::uint64_t SETTLE_PASSES = 20;
// While the camera moves, stand-ins are chosen as for a picture this much smaller: the fill of a zoom or a glide
// costs about half, and the first frame at rest draws the full detail again.
constexpr float MOVING_DETAIL = 0.5f;
// Nothing is made rougher below this many pixels: a small detail's stand-ins differ most (an eye loses its white).
constexpr float ROUGHER_FROM_PIXELS = 16.0f;
// Draw indices carry the gathering thread in their top bit.
constexpr std::uint32_t SHARE_BIT = 0x80000000u;
// No prepared draw.
constexpr std::uint32_t NO_DRAW = 0xFFFFFFFFu;

// A renderer that passed culling, with what it draws; sorted through its key below.
struct Prepared {
    Renderable* renderer;
    const Mesh* mesh;  // nullptr: the renderer's pieces
    const Renderable::Part* parts;
    std::uint32_t partCount;
    // One material is taken out (most renderers have one); more are read from the renderer's list.
    const Material* material;
    const std::vector<std::shared_ptr<Material>>* materials;
    glm::mat4 model;
    float pixelsPerUnit;  // at the renderer's depth: pieces choose their stand-ins by it
    int triangles;        // of one material's draw, counted while gathering so the split costs nothing
    // Screen pixels its bounds cover (software only), so a band or a patch passes over what lies elsewhere.
    float left;
    float top;
    float right;
    float bottom;
    // What it draws, mixed into one number: an unchanged draw leaves the world layer as it is.
    std::uint64_t look;
    int layerSlot;  // its draw in the world layer (the renderer's own mark is brought up to date when looked at)
    bool fresh;     // looked at this frame
};

// Triangles gathered for one call into the renderer or the rasteriser, with the texture they share.
struct WorldBatch {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<unsigned char> dropped;
    const Texture* texture = nullptr;
    const std::string* texturePath = nullptr;
};

// The draw order, kept apart from the renderers so sorting touches no renderer memory.
struct SortKey {
    int sortingOrder;
    float depth;  // along the camera's forward; farther draws first
    std::uint64_t enableOrder;
    std::uint32_t index;  // into a share's prepared list, the share in SHARE_BIT
};

bool DrawsBefore(const SortKey& a, const SortKey& b)
{
    if (a.sortingOrder != b.sortingOrder) {
        return a.sortingOrder < b.sortingOrder;
    }
    if (a.depth != b.depth) {
        return a.depth > b.depth;
    }
    return a.enableOrder < b.enableOrder;
}

// What one thread gathered.
struct Share {
    std::vector<Prepared> prepared;
    std::vector<SortKey> order;
    int culled = 0;
};

// A draw of the world layer: in the kept picture, or drawn over a copy of it each frame (moving).
struct LayerDraw {
    const Renderable* renderer;
    std::uint64_t enableOrder;
    std::uint64_t look;
    SDL_Rect tiles;  // the tiles its pixels may touch
    std::uint64_t seen;
    std::uint64_t changed;  // the pass its look last changed in (0: not since it was first drawn)
    bool moving;
};

// One mark per tile of the screen, with the count of those marked.
struct TileMarks {
    std::vector<std::uint8_t> marks;
    int count = 0;

    void Reset(int tiles)
    {
        marks.assign(static_cast<std::size_t>(tiles), 0);
        count = 0;
    }
};

// The still part of the world drawn last frame, kept whole: a frame draws again only the tiles whose still
// draws changed, copies it onto the screen and draws the moving draws over the copy; the interface comes over.
struct Layer {
    bool valid = false;
    // The camera and screen it was drawn for: any change draws it all again.
    glm::mat4 worldToPixels{1.0f};
    SDL_Rect rect{0, 0, 0, 0};
    SDL_Color background{0, 0, 0, 0};
    bool perspective = false;
    float detail = 1.0f;  // the share of pixels its stand-ins were chosen for
    glm::ivec2 size{0, 0};
    std::vector<LayerDraw> draws;
    std::vector<LayerDraw> next;
    // Tiles of the kept picture to be drawn again this frame.
    TileMarks dirty;
    // Tiles where a moving draw lies under a still one that comes later in order: drawn whole, in order, over
    // the copy.
    TileMarks mixed;
    // The latest still draw (its place in the order, plus one) that may touch each tile.
    std::vector<std::uint32_t> lastStill;
    // Marks summed over the tiles above and to the left, so whether a draw's tiles take in one is one look-up.
    std::vector<int> summed;
    int tilesX = 0;
    int tilesY = 0;
};

struct MaterialLook {
    const Material* material;
    glm::vec4 color;
    const Texture* texture;
    std::size_t path;  // its texture path's hash
};

std::size_t PathHash(const Material& m) { return std::hash<std::string_view>()(m.texturePath()); }

// The materials a picture was drawn with, as they were: a colour or texture changed since tells no renderer.
struct MaterialSet {
    // Kept track of at most: a board shares a few dozen.
    static constexpr std::size_t MAX_MATERIALS = 512;

    std::vector<MaterialLook> looks;
    std::vector<const Material*> seen;  // open addressing, to take each material once

    void Reset()
    {
        looks.clear();
        seen.assign(MAX_MATERIALS * 4, nullptr);
    }

    // Takes a material once; false when there are more than it keeps track of.
    bool Take(const Material* material)
    {
        if (!material) {
            return true;
        }
        const std::size_t mask = seen.size() - 1;
        std::size_t at = (reinterpret_cast<std::uintptr_t>(material) >> 4) & mask;
        while (seen[at] && seen[at] != material) {
            at = (at + 1) & mask;
        }
        if (seen[at]) {
            return true;
        }
        if (looks.size() >= MAX_MATERIALS) {
            return false;
        }
        seen[at] = material;
        looks.push_back({material, material->color, material->texture(), PathHash(*material)});
        return true;
    }

    static bool Differs(const MaterialLook& m)
    {
        return m.material->color != m.color || m.material->texture() != m.texture || PathHash(*m.material) != m.path;
    }

    bool Changed() const { return std::any_of(looks.begin(), looks.end(), Differs); }

    // The materials that changed since taken, which are taken as they are now.
    void TakeChanges(std::vector<const Material*>& changed)
    {
        changed.clear();
        for (MaterialLook& m : looks) {
            if (Differs(m)) {
                changed.push_back(m.material);
                m = {m.material, m.material->color, m.material->texture(), PathHash(*m.material)};
            }
        }
    }
};

// What the last frame drawn with nothing moving rested on: while none of it changes, the kept picture goes back
// onto the screen as it is, without looking at any renderer.
struct Rest {
    bool valid = false;
    std::uint64_t transforms = 0;
    std::uint64_t edits = 0;
    unsigned meshes = 0;
    const Camera* camera = nullptr;
    glm::mat4 worldToPixels{1.0f};
    std::uint32_t cullingMask = 0;
    glm::ivec2 screen{0, 0};
    MaterialSet materials;
    std::vector<std::uint64_t> settings;  // of the renderers that do not tell their changes, in their order
    WorldRenderer::Stats stats;
};

// The last full look at the renderers: while the camera stays and nothing changes for all of them at once, a
// frame looks again only at the renderers that moved or told of a change, and keeps the others' draws.
struct Kept {
    bool valid = false;
    bool reused = false;  // a frame kept draws since: the renderers' own layer marks are behind
    bool expired = false;  // the next frame takes a full look
    std::uint64_t generation = 0;  // the pass of the look: drawn and culled marks of that pass are its own
    const Camera* camera = nullptr;
    glm::mat4 worldToPixels{1.0f};
    std::uint32_t cullingMask = 0;
    glm::ivec2 screen{0, 0};
    float detail = 1.0f;
    std::uint64_t edits = 0;  // changes told for no renderer in particular
    unsigned meshes = 0;
    int culled = 0;
    std::size_t live = 0;  // prepared draws in the order
    MaterialSet materials;
    std::vector<std::uint64_t> settings;  // of the renderers that do not tell their changes
    std::array<std::vector<std::uint8_t>, 2> stale;  // per share's prepared draw: its renderer was looked at again
};

struct WorldRendererState {
    std::vector<Renderable*> renderables;
    std::vector<LodGroup*> groups;
    int groupMembers = 0;
    std::uint64_t sequence = 0;
    std::uint64_t passes = 0;
    WorldRenderer::Raster raster = WorldRenderer::Raster::Auto;
    WorldRenderer::Stats stats;
    bool layerEnabled = true;
    bool keptLooks = true;

    // Kept between frames so a steady frame allocates nothing.
    std::vector<Camera*> cameras;
    std::array<Share, 2> shares;
    std::vector<SortKey> order;
    std::vector<SortKey> still;   // of the order: the draws of the kept picture
    std::vector<SortKey> moving;  // and those drawn over it
    std::vector<SortKey> patched;  // the still draws reaching a tile patched this frame
    std::vector<SortKey> mixing;   // the draws reaching a tile drawn whole over the copy
    std::vector<std::pair<std::uint32_t, SDL_Rect>> movingTiles;  // a moving draw's place in the order, its tiles
    std::vector<SDL_Rect> lastMovingTiles;   // the frame before's, and the screen's changed tiles
    std::vector<std::uint8_t> screenChanges;
    WorldBatch batch;                   // through SDL's renderer
    std::array<WorldBatch, 2> bandBatch;  // through our rasteriser, one per band of rows
    std::array<std::vector<SDL_Rect>, 2> bandRects;
    SoftwareRaster softRaster;
    Layer layer;
    Rest rest;
    Kept kept;
    std::uint64_t generation = 0;   // the pass whose look at the renderers this frame draws
    std::uint64_t globalEdits = 0;  // of the edits below, those told for no renderer in particular
    std::vector<Renderable*> changed;   // renderers that moved or told of a change since the last look
    std::vector<LodGroup*> changedGroups;  // groups with such a member: looked at again whole
    std::vector<Transform*> moved;
    std::vector<const Material*> changedMaterials;
    std::vector<SortKey> merged;
    // Renderers a frame keeping the last look looks at again, per thread: those that drew on the thread that
    // gathered their draw, which their new draw takes the place of.
    std::array<std::vector<Renderable*>, 2> relook;
    std::array<std::vector<std::uint32_t>, 2> reuse;
    std::vector<SortKey> fresh;       // their draws, in order
    std::uint64_t edits = 0;  // renderers registered, left, or changed in a way they tell
    std::uint64_t visiblePass = 0;  // the latest pass that looked at the renderers
    std::vector<Renderable*> untold;  // registered renderers that do not tell their changes
    bool cameraMoved = false;  // the layer's camera moved in the last frame
    float detail = 1.0f;       // this frame's, for stand-ins
    bool software = false;
    int hook = 0;
};

WorldRendererState& SharedWorldRenderer()
{
    // Never destroyed: components registered in it may outlive any static teardown order.
    static WorldRendererState* const s = new WorldRendererState();
    return *s;
}

const Prepared& At(const WorldRendererState& s, std::uint32_t index)
{
    return s.shares[(index & SHARE_BIT) ? 1 : 0].prepared[index & ~SHARE_BIT];
}

Prepared& At(WorldRendererState& s, std::uint32_t index) { return s.shares[(index & SHARE_BIT) ? 1 : 0].prepared[index & ~SHARE_BIT]; }

bool IsStale(const WorldRendererState& s, std::uint32_t index)
{
    const auto& stale = s.kept.stale[(index & SHARE_BIT) ? 1 : 0];
    const std::size_t at = index & ~SHARE_BIT;
    return at < stale.size() && stale[at] != 0;
}

bool TakeMaterials(const WorldRendererState& s, const std::vector<SortKey>& draws, MaterialSet& set, bool reset);

bool RendererIsSoftware()
{
    SDL_RendererInfo info{};
    return Renderer::Handle() && SDL_GetRendererInfo(Renderer::Handle(), &info) == 0 &&
           (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void Flush(WorldBatch& batch)
{
    WorldRendererState& s = SharedWorldRenderer();
    if (!batch.indices.empty()) {
        Renderer::DrawGeometry(batch.texture, batch.vertices, batch.indices);
        ++s.stats.drawCalls;
        s.stats.triangles += static_cast<int>(batch.indices.size() / 3);
    }
    batch.vertices.clear();
    batch.indices.clear();
}

const SoftwareRaster::Image* ImageOf(const WorldBatch& batch)
{
    if (batch.texture && batch.texturePath && !batch.texturePath->empty()) {
        return SoftwareRaster::LoadImage(*batch.texturePath);
    }
    return nullptr;
}

// Runs on the band's own thread: nothing here may touch shared state.
void FlushBand(WorldBatch& batch, int band)
{
    if (!batch.indices.empty()) {
        SharedWorldRenderer().softRaster.DrawInBand(band, ImageOf(batch), batch.vertices, batch.indices);
    }
    batch.vertices.clear();
    batch.indices.clear();
}

// The same into each of a band's rectangles.
void FlushRects(WorldBatch& batch, int band, const std::vector<SDL_Rect>& rects)
{
    if (!batch.indices.empty()) {
        const SoftwareRaster::Image* image = ImageOf(batch);
        for (const SDL_Rect& rect : rects) {
            SharedWorldRenderer().softRaster.DrawInRect(band, rect, image, batch.vertices, batch.indices);
        }
    }
    batch.vertices.clear();
    batch.indices.clear();
}

// Clip space to top-left pixels: x from the rect's left, y flipped from the rect's top.
glm::mat4 ClipToPixels(const glm::vec4& rect, int screenHeight)
{
    glm::mat4 clipToPixels(1.0f);
    clipToPixels[0][0] = rect.z * 0.5f;
    clipToPixels[1][1] = -rect.w * 0.5f;
    clipToPixels[3][0] = rect.x + rect.z * 0.5f;
    clipToPixels[3][1] = static_cast<float>(screenHeight) - rect.y - rect.w * 0.5f;
    return clipToPixels;
}

glm::mat4 WorldToPixels(const Camera& camera, int screenHeight)
{
    return ClipToPixels(camera.pixelRect(), screenHeight) * camera.projectionMatrix() * camera.worldToCameraMatrix();
}

// Top-left SDL pixels of a camera's rect on a screen of the given height.
SDL_Rect SdlRect(const glm::vec4& r, int screenHeight)
{
    const int x = static_cast<int>(std::lround(r.x));
    const int w = static_cast<int>(std::lround(r.x + r.z)) - x;
    const int bottom = static_cast<int>(std::lround(r.y));
    const int h = static_cast<int>(std::lround(r.y + r.w)) - bottom;
    return SDL_Rect{x, screenHeight - bottom - h, w, h};
}

// Pixels one world unit covers at a depth along the camera's forward.
float PixelsPerUnit(const Camera& camera, float depth, float pixelHeight)
{
    if (camera.orthographic) {
        return pixelHeight / (2.0f * std::max(camera.orthographicSize, 1e-6f));
    }
    const float halfHeight = std::tan(glm::radians(camera.fieldOfView) * 0.5f) * std::max(depth, 1e-3f);
    return pixelHeight / (2.0f * halfHeight);
}

// Stand-ins fitted to sizes on screen are used (the default), or passed over for the authored ones alone.
bool g_fittedDetail = true;

bool DrawsSomething(const Mesh& mesh) { return mesh.IsValid() && !mesh.triangles().empty(); }

// The stand-in drawn for a mesh whose largest side covers this many pixels; nullptr when it draws nothing. With
// less detail, a coarser one fitted to fewer pixels (the same shape, rougher), never an authored one for fewer
// pixels: no detail that shows goes.
const Mesh* StandIn(const Mesh* mesh, float pixels, float detail = 1.0f)
{
    const Mesh* authored = mesh;
    const float fewer = std::max(pixels * detail, std::min(pixels, ROUGHER_FROM_PIXELS));
    while (mesh->lod()) {
        const Mesh* next = mesh->lod().get();
        if (!(pixels < mesh->lodPixels()) &&
            (!(fewer < mesh->lodPixels()) || !next->fitted() || !DrawsSomething(*next))) {
            break;
        }
        mesh = next;
        authored = mesh->fitted() ? authored : mesh;
    }
    if (!g_fittedDetail) {
        mesh = authored;
    }
    return DrawsSomething(*mesh) ? mesh : nullptr;
}

float LargestScale(const glm::mat4& m)
{
    return std::sqrt(std::max(glm::dot(glm::vec3(m[0]), glm::vec3(m[0])),
                              std::max(glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                                       glm::dot(glm::vec3(m[2]), glm::vec3(m[2])))));
}

// Calls f with each mesh a prepared draw is made of and its matrix relative to the renderer's object.
template <typename F>
void ForEachMesh(const Prepared& p, F&& f)
{
    if (p.mesh) {
        f(*p.mesh, static_cast<const glm::mat4*>(nullptr));
        return;
    }
    const float scale = LargestScale(p.model) * p.pixelsPerUnit;
    for (std::uint32_t i = 0; i < p.partCount; ++i) {
        const Renderable::Part& part = p.parts[i];
        if (const Mesh* mesh = StandIn(part.mesh.get(), part.side * scale, SharedWorldRenderer().detail)) {
            f(*mesh, &part.matrix);
        }
    }
}

int TriangleCount(const Prepared& p)
{
    int n = 0;
    ForEachMesh(p, [&n](const Mesh& mesh, const glm::mat4*) { n += mesh.triangleCount(); });
    return n;
}

void AppendMesh(WorldBatch& batch, const Mesh& mesh, const glm::mat4& toScreen, const glm::vec4& tint, bool perspective)
{
    const auto& positions = mesh.vertices();
    const auto& colors = mesh.colors();
    const auto& uv = mesh.uv();
    const std::size_t n = positions.size();
    const int base = static_cast<int>(batch.vertices.size());
    batch.vertices.resize(batch.vertices.size() + n);
    SDL_Vertex* out = batch.vertices.data() + base;
    const glm::vec4 c0 = toScreen[0];
    const glm::vec4 c1 = toScreen[1];
    const glm::vec4 c2 = toScreen[2];
    const glm::vec4 c3 = toScreen[3];
    const SDL_Color flatTint = Colors::ToSDL(tint);
    bool anyDropped = false;
    if (perspective) {
        batch.dropped.assign(n, 0);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec3& p = positions[i];
        float x = c0.x * p.x + c1.x * p.y + c2.x * p.z + c3.x;
        float y = c0.y * p.x + c1.y * p.y + c2.y * p.z + c3.y;
        if (perspective) {
            const float w = c0.w * p.x + c1.w * p.y + c2.w * p.z + c3.w;
            if (w < MIN_W) {
                batch.dropped[i] = 1;
                anyDropped = true;
                x = y = 0.0f;
            } else {
                x /= w;
                y /= w;
            }
        }
        out[i].position = SDL_FPoint{x, y};
        if (colors.empty()) {
            out[i].color = flatTint;
        } else if (i > 0 && colors[i] == colors[i - 1]) {
            // Shapes come in runs of one colour.
            out[i].color = out[i - 1].color;
        } else {
            out[i].color = Colors::ToSDL(colors[i] * tint);
        }
        out[i].tex_coord = uv.empty() ? SDL_FPoint{0.0f, 0.0f} : SDL_FPoint{uv[i].x, uv[i].y};
    }
    const auto& tris = mesh.triangles();
    if (!anyDropped) {
        const std::size_t at = batch.indices.size();
        batch.indices.resize(at + tris.size());
        int* dst = batch.indices.data() + at;
        for (std::size_t i = 0; i < tris.size(); ++i) {
            dst[i] = base + tris[i];
        }
        return;
    }
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        const auto a = static_cast<std::size_t>(tris[i]);
        const auto b = static_cast<std::size_t>(tris[i + 1]);
        const auto c = static_cast<std::size_t>(tris[i + 2]);
        if (batch.dropped[a] || batch.dropped[b] || batch.dropped[c]) {
            continue;
        }
        batch.indices.insert(batch.indices.end(), {base + tris[i], base + tris[i + 1], base + tris[i + 2]});
    }
}

// Calls f with each material a prepared draw is drawn with (nullptr: its vertex colours, once).
template <typename F>
void ForEachMaterial(const Prepared& p, F&& f)
{
    if (p.materials) {
        for (const auto& material : *p.materials) {
            f(material.get());
        }
    } else {
        f(p.material);
    }
}

// Appends a prepared draw to a batch; flush hands the batch on first when the texture changes.
template <typename Flush>
void AppendDraw(WorldBatch& batch, const Prepared& p, const glm::mat4& worldToPixels, bool perspective, Flush&& flush)
{
    const glm::mat4 toScreen = worldToPixels * p.model;
    ForEachMaterial(p, [&](const Material* material) {
        const Texture* texture = material ? material->texture() : nullptr;
        if (texture != batch.texture) {
            flush();
            batch.texture = texture;
            batch.texturePath = material ? &material->texturePath() : nullptr;
        }
        const glm::vec4 tint = material ? material->color : glm::vec4(1.0f);
        ForEachMesh(p, [&](const Mesh& mesh, const glm::mat4* part) {
            AppendMesh(batch, mesh, part ? toScreen * *part : toScreen, tint, perspective);
        });
    });
}

// Words mixed into a look: cheap, and a change of any one changes the result.
struct LookMix {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;

    void Add(std::uint64_t v)
    {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xFF51AFD7ED558CCDull;
    }
    void Add(const void* p) { Add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))); }
    void Add(const float* f, int n)
    {
        for (int i = 0; i + 1 < n; i += 2) {
            std::uint64_t v = 0;
            std::memcpy(&v, f + i, sizeof v);
            Add(v);
        }
    }
};

// The tiles of the layer a screen box may touch (a pixel's centre decides, so the box's own pixels and one
// more each way are enough); empty when it misses the screen.
SDL_Rect WorldRendererTilesOf(const Layer& layer, float left, float top, float right, float bottom)
{
    const float w = static_cast<float>(layer.size.x);
    const float h = static_cast<float>(layer.size.y);
    if (!(right >= 0.0f && left < w && bottom >= 0.0f && top < h)) {
        return SDL_Rect{0, 0, 0, 0};
    }
    const int x0 = static_cast<int>(std::max(left - 1.0f, 0.0f)) / TILE;
    const int y0 = static_cast<int>(std::max(top - 1.0f, 0.0f)) / TILE;
    const int x1 = std::min(static_cast<int>(std::min(right + 1.0f, w - 1.0f)) / TILE, layer.tilesX - 1);
    const int y1 = std::min(static_cast<int>(std::min(bottom + 1.0f, h - 1.0f)) / TILE, layer.tilesY - 1);
    return SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

void WorldRendererMarkTiles(const Layer& layer, TileMarks& marks, const SDL_Rect& tiles)
{
    for (int ty = tiles.y; ty < tiles.y + tiles.h; ++ty) {
        std::uint8_t* row = marks.marks.data() + static_cast<std::ptrdiff_t>(ty) * layer.tilesX;
        for (int tx = tiles.x; tx < tiles.x + tiles.w; ++tx) {
            marks.count += row[tx] ? 0 : 1;
            row[tx] = 1;
        }
    }
}

// Appends the pixel rectangles of the marked tiles within a range of tiles and a band's rows: runs along each
// row of tiles, a run repeated on the next row growing downwards.
void MarkedRects(const Layer& layer, const TileMarks& marks, const SDL_Rect& tiles, const SDL_Rect& band,
                 std::vector<SDL_Rect>& out)
{
    out.clear();
    const int bandTop = band.y / TILE;
    const int bandBottom = (band.y + band.h - 1) / TILE;
    const int ty0 = std::max(tiles.y, bandTop);
    const int ty1 = std::min(tiles.y + tiles.h - 1, bandBottom);
    std::size_t previousRow = 0;  // the first rect of the row above
    for (int ty = ty0; ty <= ty1; ++ty) {
        const std::uint8_t* row = marks.marks.data() + static_cast<std::ptrdiff_t>(ty) * layer.tilesX;
        const std::size_t rowStart = out.size();
        for (int tx = tiles.x; tx < tiles.x + tiles.w; ++tx) {
            if (!row[tx]) {
                continue;
            }
            const int start = tx;
            while (tx + 1 < tiles.x + tiles.w && row[tx + 1]) {
                ++tx;
            }
            const SDL_Rect r{start * TILE, ty * TILE, (tx - start + 1) * TILE, TILE};
            // The same run just above: that rectangle grows instead.
            bool grown = false;
            for (std::size_t i = previousRow; i < rowStart; ++i) {
                if (out[i].x == r.x && out[i].w == r.w && out[i].y + out[i].h == r.y) {
                    out[i].h += TILE;
                    grown = true;
                    break;
                }
            }
            if (!grown) {
                out.push_back(r);
            }
        }
        // Grown rects of the row above may now end on this row: they count as this row's for the next.
        std::size_t firstOfThisRow = out.size();
        for (std::size_t i = previousRow; i < out.size(); ++i) {
            if (out[i].y + out[i].h == (ty + 1) * TILE) {
                firstOfThisRow = std::min(firstOfThisRow, i);
            }
        }
        previousRow = firstOfThisRow;
    }
}

}  // namespace

// What one camera sees, gathered before sorting.
struct WorldRenderer::Gather {
    const Camera& camera;
    Frustum::Planes planes;
    glm::vec3 eye;
    glm::vec3 forward;
    float pixelHeight;
    glm::mat4 worldToPixels;
    bool boxes;  // screen boxes (software)
    bool looks;  // looks (the world layer)
    float detail;  // stand-ins chosen as for this share of the pixels

    // Screen pixels a box covers; all of them when a corner lies behind a perspective eye.
    void Box(const Bounds& b, Prepared& p) const
    {
        if (camera.orthographic) {
            // An affine map: the centre and the extents carried over.
            const glm::vec4 c = worldToPixels * glm::vec4(b.center, 1.0f);
            const float ex = std::abs(worldToPixels[0][0]) * b.extents.x + std::abs(worldToPixels[1][0]) * b.extents.y +
                             std::abs(worldToPixels[2][0]) * b.extents.z;
            const float ey = std::abs(worldToPixels[0][1]) * b.extents.x + std::abs(worldToPixels[1][1]) * b.extents.y +
                             std::abs(worldToPixels[2][1]) * b.extents.z;
            p.left = c.x - ex;
            p.right = c.x + ex;
            p.top = c.y - ey;
            p.bottom = c.y + ey;
            return;
        }
        p.left = p.top = FLT_MAX;
        p.right = p.bottom = -FLT_MAX;
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 offset((corner & 1) ? b.extents.x : -b.extents.x, (corner & 2) ? b.extents.y : -b.extents.y,
                                   (corner & 4) ? b.extents.z : -b.extents.z);
            const glm::vec4 q = worldToPixels * glm::vec4(b.center + offset, 1.0f);
            if (q.w < MIN_W) {
                p.left = p.top = -FLT_MAX;
                p.right = p.bottom = FLT_MAX;
                return;
            }
            p.left = std::min(p.left, q.x / q.w);
            p.right = std::max(p.right, q.x / q.w);
            p.top = std::min(p.top, q.y / q.w);
            p.bottom = std::max(p.bottom, q.y / q.w);
        }
    }

    static std::uint64_t Look(const Prepared& p, const Renderable& r, float depth)
    {
        LookMix m;
        if (p.mesh) {
            m.Add(p.mesh);
            m.Add(p.mesh->version());
        } else {
            m.Add(r.m_partsVersion);
            m.Add(static_cast<std::uint64_t>(p.partCount));
        }
        m.Add(&p.model[0][0], 16);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &depth, sizeof bits);
        m.Add((static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.sortingOrder)) << 32) | bits);
        ForEachMaterial(p, [&m](const Material* material) {
            m.Add(material);
            if (material) {
                m.Add(&material->color[0], 4);
                m.Add(material->texture());
                m.Add(material->texturePath().data());
            }
        });
        return m.h;
    }

    static void Culled(Renderable& r, Share& share)
    {
        r.m_culledPass = SharedWorldRenderer().generation;
        ++share.culled;
    }

    // reuse: the place in the share's prepared draws to take (a draw of the renderer that was forgotten), or NO_DRAW.
    void Consider(Renderable* r, Share& share, std::uint32_t reuse = NO_DRAW) const
    {
        const int layer = r->gameObject().layer;
        if (layer < 0 || layer >= 32 || (camera.cullingMask & (1u << layer)) == 0) {
            Culled(*r, share);
            return;
        }
        const Bounds b = r->bounds();
        if (!Frustum::TestPlanesAABB(planes, b)) {
            Culled(*r, share);
            return;
        }
        const Mesh* mesh = nullptr;
        glm::mat4 model(1.0f);
        if (!r->PrepareDraw(camera, mesh, model)) {
            return;
        }
        const std::span<const Renderable::Part> parts = mesh ? std::span<const Renderable::Part>() : r->parts();
        if (!mesh && parts.empty()) {
            return;
        }
        const float depth = glm::dot(b.center - eye, forward);
        const float pixelsPerUnit = PixelsPerUnit(camera, depth, pixelHeight);
        // Stand-ins may have stand-ins of their own (an empty one hides a detail too small to see).
        if (mesh) {
            mesh = StandIn(mesh, b.largestSide() * pixelsPerUnit, detail);
            if (!mesh) {
                Culled(*r, share);
                return;
            }
        }
        // Everything the draw needs from the renderer is taken now, while its memory is at hand.
        MarkDrawn(*r, SharedWorldRenderer().generation);
        const auto& materials = r->sharedMaterials();
        Prepared p{r,
                   mesh,
                   parts.data(),
                   static_cast<std::uint32_t>(parts.size()),
                   materials.size() == 1 ? materials.front().get() : nullptr,
                   materials.size() > 1 ? &materials : nullptr,
                   model,
                   pixelsPerUnit,
                   mesh ? mesh->triangleCount() : 0,
                   -FLT_MAX,
                   -FLT_MAX,
                   FLT_MAX,
                   FLT_MAX,
                   0,
                   r->m_layerSlot,
                   true};
        if (!mesh) {
            p.triangles = TriangleCount(p);
        }
        if (boxes) {
            Box(b, p);
        }
        if (looks) {
            p.look = Look(p, *r, depth);
        }
        const std::uint32_t at = reuse != NO_DRAW ? reuse : static_cast<std::uint32_t>(share.prepared.size());
        const std::uint32_t index = at | (&share == &SharedWorldRenderer().shares[1] ? SHARE_BIT : 0);
        r->m_prepared = index;
        share.order.push_back({r->sortingOrder, depth, r->enableOrder(), index});
        if (reuse != NO_DRAW) {
            share.prepared[reuse] = p;
        } else {
            share.prepared.push_back(p);
        }
    }

    // Renderers lie all over memory, and looking at one is mostly waiting for it: the ones a few places ahead,
    // and their objects, are fetched meanwhile.
    // reuse: per renderer, the place Consider takes, or nothing for new places.
    void ConsiderAll(std::span<Renderable* const> renderers, Share& share, const std::uint32_t* reuse = nullptr) const
    {
        constexpr std::size_t AHEAD = 8;
        const std::size_t n = renderers.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i + 2 * AHEAD < n) {
                __builtin_prefetch(renderers[i + 2 * AHEAD]);
            }
            if (i + AHEAD < n) {
                const GameObject& object = renderers[i + AHEAD]->gameObject();
                const auto* pose = reinterpret_cast<const char*>(&object.transform());
                __builtin_prefetch(&object);
                __builtin_prefetch(pose);
                __builtin_prefetch(pose + 64);
            }
            Consider(renderers[i], share, reuse ? reuse[i] : NO_DRAW);
        }
    }

    // False when the group's members are passed over whole: too small to draw anything, or off screen.
    bool GroupShows(LodGroup& group) const
    {
        const float depth = glm::dot(group.transform().position() - eye, forward);
        const Bounds* all = PixelsPerUnit(camera, depth, pixelHeight) < group.cutoffPixelsPerUnit()
                                ? nullptr
                                : group.membersBounds();
        return all && Frustum::TestPlanesAABB(planes, *all);
    }

    static void GroupCulled(LodGroup& group, Share& share)
    {
        group.m_culledPass = SharedWorldRenderer().generation;
        group.m_culled = static_cast<int>(group.registeredMembers().size());
        share.culled += group.m_culled;
    }

    void ConsiderGroup(LodGroup& group, Share& share) const
    {
        if (group.registeredMembers().empty()) {
            return;
        }
        if (!GroupShows(group)) {
            GroupCulled(group, share);
            return;
        }
        ConsiderAll(group.registeredMembers(), share);
    }
};

// Half of the renderers and half of the groups, sorted on the thread that gathered them.
void WorldRenderer::GatherHalf(const Gather& gather, int half)
{
    WorldRendererState& s = SharedWorldRenderer();
    Share& share = s.shares[static_cast<std::size_t>(half)];
    share.prepared.clear();
    share.order.clear();
    share.culled = 0;
    const auto split = [half](std::size_t n) {
        return half == 0 ? std::pair<std::size_t, std::size_t>{0, n / 2} : std::pair<std::size_t, std::size_t>{n / 2, n};
    };
    const auto [r0, r1] = split(s.renderables.size());
    gather.ConsiderAll(std::span<Renderable* const>(s.renderables).subspan(r0, r1 - r0), share);
    const auto [g0, g1] = split(s.groups.size());
    for (std::size_t i = g0; i < g1; ++i) {
        // The next groups' members are on their way meanwhile.
        if (i + 2 < g1) {
            const auto& next = s.groups[i + 2]->registeredMembers();
            __builtin_prefetch(next.data());
        }
        gather.ConsiderGroup(*s.groups[i], share);
    }
    std::sort(share.order.begin(), share.order.end(), DrawsBefore);
}

void WorldRenderer::ListChanged(Renderable& r)
{
    WorldRendererState& s = SharedWorldRenderer();
    if (r.m_slot < 0) {
        return;
    }
    if (!r.m_changeListed) {
        r.m_changeListed = true;
        s.changed.push_back(&r);
    }
    LodGroup* group = r.m_registeredIn;
    if (group && !group->m_changeListed) {
        group->m_changeListed = true;
        s.changedGroups.push_back(group);
    }
}

// The renderer's draw in the kept look is void from now on; it is looked at again or is gone. Returns the draw's
// index, free for the renderer's next draw (NO_DRAW when it had none).
std::uint32_t WorldRenderer::Forget(Renderable& r)
{
    WorldRendererState& s = SharedWorldRenderer();
    Kept& k = s.kept;
    std::uint32_t freed = NO_DRAW;
    if (!k.valid) {
        return freed;
    }
    if (r.m_drawnPass == k.generation) {
        const std::size_t share = (r.m_prepared & SHARE_BIT) ? 1 : 0;
        const std::size_t at = r.m_prepared & ~SHARE_BIT;
        if (at < k.stale[share].size() && k.stale[share][at] == 0) {
            k.stale[share][at] = 1;
            --k.live;
            r.m_layerSlot = s.shares[share].prepared[at].layerSlot;
            freed = r.m_prepared;
        }
        r.m_drawnPass = 0;
    }
    if (r.m_culledPass == k.generation) {
        --k.culled;
        r.m_culledPass = 0;
    }
    return freed;
}

void WorldRenderer::StartFullLook()
{
    WorldRendererState& s = SharedWorldRenderer();
    Kept& k = s.kept;
    // Draws kept across frames wrote their layer marks into the draw alone: the renderers get them back now.
    if (k.valid && k.reused) {
        for (const SortKey& key : s.order) {
            if (!IsStale(s, key.index)) {
                const Prepared& p = At(s, key.index);
                p.renderer->m_layerSlot = p.layerSlot;
            }
        }
    }
    k.valid = false;
    for (Renderable* r : s.changed) {
        r->m_changeListed = false;
    }
    for (LodGroup* g : s.changedGroups) {
        g->m_changeListed = false;
    }
    s.changed.clear();
    s.changedGroups.clear();
    s.generation = s.passes;
}

void WorldRenderer::KeepLook(const Gather& gather, glm::ivec2 screen, bool layered)
{
    WorldRendererState& s = SharedWorldRenderer();
    Kept& k = s.kept;
    k.valid = false;
    k.reused = false;
    if (!layered || !TakeMaterials(s, s.order, k.materials, true)) {
        return;
    }
    k.settings.clear();
    for (const Renderable* r : s.untold) {
        k.settings.push_back(r->SettingsMix());
    }
    k.generation = s.generation;
    k.camera = &gather.camera;
    k.worldToPixels = gather.worldToPixels;
    k.cullingMask = gather.camera.cullingMask;
    k.screen = screen;
    k.detail = gather.detail;
    k.edits = s.globalEdits;
    k.meshes = Mesh::changeCount();
    k.culled = s.shares[0].culled + s.shares[1].culled;
    k.live = s.order.size();
    for (std::size_t i = 0; i < 2; ++i) {
        k.stale[i].assign(s.shares[i].prepared.size(), 0);
    }
    k.expired = false;
    k.valid = true;
}

bool WorldRenderer::GatherChanged(const Gather& gather, glm::ivec2 screen)
{
    WorldRendererState& s = SharedWorldRenderer();
    Kept& k = s.kept;
    if (!k.valid || k.expired || k.camera != &gather.camera || k.worldToPixels != gather.worldToPixels ||
        k.cullingMask != gather.camera.cullingMask || k.screen != screen || k.detail != gather.detail ||
        k.edits != s.globalEdits || k.meshes != Mesh::changeCount() || k.settings.size() != s.untold.size()) {
        return false;
    }
    // A colour or texture changed in place: the draws with that material are looked at again (one out of view
    // or too small shows no colour).
    k.materials.TakeChanges(s.changedMaterials);
    if (!s.changedMaterials.empty()) {
        const auto& changed = s.changedMaterials;
        for (const SortKey& key : s.order) {
            if (IsStale(s, key.index)) {
                continue;
            }
            const Prepared& p = At(s, key.index);
            bool uses = false;
            ForEachMaterial(p, [&changed, &uses](const Material* m) {
                uses = uses || std::find(changed.begin(), changed.end(), m) != changed.end();
            });
            if (uses) {
                ListChanged(*p.renderer);
            }
        }
    }
    for (std::size_t i = 0; i < s.untold.size(); ++i) {
        const std::uint64_t mix = s.untold[i]->SettingsMix();
        if (mix != k.settings[i]) {
            k.settings[i] = mix;
            ListChanged(*s.untold[i]);
        }
    }
    for (const Transform* t : s.moved) {
        for (const auto& component : t->gameObject().components()) {
            if (auto* r = dynamic_cast<Renderable*>(component.get())) {
                ListChanged(*r);
            }
        }
    }
    // When most changed, a full look on both threads costs less than this one by one on one.
    const std::size_t total = s.renderables.size() + static_cast<std::size_t>(s.groupMembers);
    if (2 * s.changed.size() > total) {
        return false;
    }
    s.generation = k.generation;
    for (std::size_t i = 0; i < 2; ++i) {
        s.shares[i].order.clear();
        s.shares[i].culled = 0;
    }
    // The draws to look at again are forgotten here, then looked at on both threads.
    for (std::size_t i = 0; i < 2; ++i) {
        s.relook[i].clear();
        s.reuse[i].clear();
    }
    auto relook = [&s](Renderable& r) {
        const std::uint32_t freed = Forget(r);
        if (r.m_slot < 0) {
            return;
        }
        const std::size_t half = freed != NO_DRAW ? ((freed & SHARE_BIT) ? 1 : 0)
                                                  : (s.relook[0].size() <= s.relook[1].size() ? 0 : 1);
        s.relook[half].push_back(&r);
        s.reuse[half].push_back(freed != NO_DRAW ? freed & ~SHARE_BIT : NO_DRAW);
    };
    // A group that showed and still shows has its changed members looked at again; one that comes into view
    // or leaves it, all of them.
    for (LodGroup* group : s.changedGroups) {
        group->m_changeListed = false;
        const bool wasCulled = group->m_culledPass == k.generation;
        if (wasCulled) {
            k.culled -= group->m_culled;
            group->m_culledPass = 0;
        }
        const std::vector<Renderable*>& members = group->registeredMembers();
        const bool shows = group->m_slot >= 0 && !members.empty() && gather.GroupShows(*group);
        if (shows && !wasCulled) {
            for (Renderable* r : members) {
                if (r->m_changeListed) {
                    relook(*r);
                }
            }
            continue;
        }
        for (Renderable* r : members) {
            if (shows) {
                relook(*r);
            } else {
                Forget(*r);
            }
        }
        if (!shows && group->m_slot >= 0 && !members.empty()) {
            gather.GroupCulled(*group, s.shares[0]);
        }
    }
    for (Renderable* r : s.changed) {
        r->m_changeListed = false;
        if (!r->m_registeredIn) {
            relook(*r);
        }
    }
    s.changed.clear();
    s.changedGroups.clear();
    // Below this many, handing half to the other thread costs more than it saves.
    constexpr std::size_t SPLIT_RELOOK = 64;
    const auto relookHalf = [](void* context, int half) {
        WorldRendererState& st = SharedWorldRenderer();
        const auto h = static_cast<std::size_t>(half);
        Share& own = st.shares[h];
        static_cast<const Gather*>(context)->ConsiderAll(st.relook[h], own, st.reuse[h].data());
        std::sort(own.order.begin(), own.order.end(), DrawsBefore);
    };
    const std::size_t relooked = s.relook[0].size() + s.relook[1].size();
    if (relooked >= SPLIT_RELOOK) {
        s.softRaster.Run(relookHalf, const_cast<Gather*>(&gather));
    } else {
        relookHalf(const_cast<Gather*>(&gather), 0);
        relookHalf(const_cast<Gather*>(&gather), 1);
    }
    for (std::size_t i = 0; i < 2; ++i) {
        k.culled += s.shares[i].culled;
        k.live += s.shares[i].order.size();
        k.stale[i].resize(s.shares[i].prepared.size(), 0);
    }
    s.fresh.resize(s.shares[0].order.size() + s.shares[1].order.size());
    std::merge(s.shares[0].order.begin(), s.shares[0].order.end(), s.shares[1].order.begin(),
               s.shares[1].order.end(), s.fresh.begin(), DrawsBefore);
    // The kept order without the draws looked at again, and theirs merged in.
    s.merged.clear();
    auto fresh = s.fresh.cbegin();
    for (const SortKey& key : s.order) {
        if (IsStale(s, key.index)) {
            continue;
        }
        while (fresh != s.fresh.cend() && DrawsBefore(*fresh, key)) {
            s.merged.push_back(*fresh++);
        }
        s.merged.push_back(key);
    }
    s.merged.insert(s.merged.end(), fresh, s.fresh.cend());
    // Places taken again are live once more.
    for (const SortKey& key : s.fresh) {
        k.stale[(key.index & SHARE_BIT) ? 1 : 0][key.index & ~SHARE_BIT] = 0;
    }
    s.order.swap(s.merged);
    s.stats.culled += k.culled;
    s.stats.looked += static_cast<int>(relooked);
    k.reused = true;
    // New materials join the watched ones; the prepared lists only grow until the next full look.
    const std::size_t prepared = s.shares[0].prepared.size() + s.shares[1].prepared.size();
    if (!TakeMaterials(s, s.fresh, k.materials, false) || prepared > 2 * k.live + 4096) {
        k.expired = true;
    }
    return true;
}

void WorldRenderer::DrawCamera(Camera& camera, int screenWidth, int screenHeight, bool layered)
{
    const glm::ivec2 screen(screenWidth, screenHeight);
    WorldRendererState& s = SharedWorldRenderer();
    const glm::vec4 rect = camera.pixelRect();
    const SDL_Rect sdlRect = SdlRect(rect, screen.y);
    const bool clears = camera.clearFlags == Camera::ClearFlags::SolidColor;
    // Our rasteriser clears each band of rows on its own thread.
    if (clears && !s.software) {
        const SDL_BlendMode previous = Renderer::BlendMode();
        Renderer::SetBlendMode(SDL_BLENDMODE_NONE);
        Renderer::FillRect(SDL_FRect{static_cast<float>(sdlRect.x), static_cast<float>(sdlRect.y),
                                     static_cast<float>(sdlRect.w), static_cast<float>(sdlRect.h)},
                           Colors::ToSDL(camera.backgroundColor));
        Renderer::SetBlendMode(previous);
    }

    const glm::mat4 worldToClip = camera.projectionMatrix() * camera.worldToCameraMatrix();
    const glm::mat4 worldToPixels = ClipToPixels(rect, screen.y) * worldToClip;

    // The camera moving, this frame and the one before (a zoom, a glide, not a single jump): less detail until
    // it rests.
    const bool moved = layered && s.layer.valid && s.layer.worldToPixels != worldToPixels;
    const bool moving = moved && s.cameraMoved;
    s.cameraMoved = moved;
    s.detail = moving ? MOVING_DETAIL : 1.0f;
    const Gather gather{camera,
                        Frustum::CalculateFrustumPlanes(worldToClip),
                        camera.transform().position(),
                        camera.transform().forward(),
                        rect.w,
                        worldToPixels,
                        s.software,
                        layered,
                        s.detail};
    const auto gatherStart = std::chrono::steady_clock::now();
    // World poses are worked out here, so the two threads only read them.
    Transform::ResolveMoved();
    const bool listed = Transform::TakeFollowedMoved(s.moved);
    if (!(layered && listed && s.keptLooks && GatherChanged(gather, screen))) {
        StartFullLook();
        s.softRaster.Run(
            [](void* context, int half) { GatherHalf(*static_cast<const Gather*>(context), half); },
            const_cast<Gather*>(&gather));
        s.order.resize(s.shares[0].order.size() + s.shares[1].order.size());
        std::merge(s.shares[0].order.begin(), s.shares[0].order.end(), s.shares[1].order.begin(),
                   s.shares[1].order.end(), s.order.begin(), DrawsBefore);
        s.stats.culled += s.shares[0].culled + s.shares[1].culled;
        s.stats.looked += static_cast<int>(s.renderables.size()) + s.groupMembers;
        KeepLook(gather, screen, layered);
    }
    s.stats.gatherSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - gatherStart).count();

    const bool perspective = !camera.orthographic;
    const SDL_Color background = Colors::ToSDL(camera.backgroundColor);
    if (layered) {
        DrawLayer(worldToPixels, perspective, sdlRect, background, screen, gather.detail);
        return;
    }
    if (s.software) {
        DrawInBands(worldToPixels, perspective, sdlRect, clears, background);
        return;
    }
    Renderer::PushClipRect(sdlRect);
    WorldBatch& batch = s.batch;
    batch.texture = nullptr;
    batch.texturePath = nullptr;
    for (const SortKey& key : s.order) {
        ++s.stats.drawn;
        AppendDraw(batch, At(s, key.index), worldToPixels, perspective, [&batch] { Flush(batch); });
        if (batch.vertices.size() >= SDL_BATCH_VERTICES) {
            Flush(batch);
        }
    }
    Flush(batch);
    Renderer::PopClipRect();
}

namespace {

// What the bands do with a list of draws.
enum class BandPass {
    Whole,   // every draw that reaches the band's rows
    Marked,  // the marked tiles cleared, then every draw that reaches one drawn again within them alone
    Over,    // the kept picture's rows copied, the moving draws over them, then the mixed tiles drawn whole
};

struct BandJob {
    glm::mat4 worldToPixels;
    bool perspective;
    bool clear;  // drawing whole: the camera's rect in its background colour first
    SDL_Color background;
    BandPass pass;
    const std::vector<SortKey>* draws;
    const TileMarks* marks;  // the tiles a patch draws in
    SDL_Surface* copyTo;     // the layer's rows go there afterwards
    const std::vector<SortKey>* marked = nullptr;  // over the copy: the draws reaching a tile drawn whole
};

void DrawWhole(const BandJob& job, int band, const std::vector<SortKey>& draws)
{
    WorldRendererState& s = SharedWorldRenderer();
    WorldBatch& batch = s.bandBatch[static_cast<std::size_t>(band)];
    const SDL_Rect clip = s.softRaster.BandClip(band);
    const auto top = static_cast<float>(clip.y);
    const auto bottom = static_cast<float>(clip.y + clip.h);
    batch.texture = nullptr;
    batch.texturePath = nullptr;
    for (const SortKey& key : draws) {
        const Prepared& p = At(s, key.index);
        if (p.bottom < top || p.top > bottom) {
            continue;
        }
        AppendDraw(batch, p, job.worldToPixels, job.perspective, [&batch, band] { FlushBand(batch, band); });
        // Filled as it goes: a whole board's vertices at once would be tens of megabytes, out of the cache.
        if (batch.vertices.size() >= BAND_BATCH_VERTICES) {
            FlushBand(batch, band);
        }
    }
    FlushBand(batch, band);
}

void DrawMarked(const BandJob& job, int band, const std::vector<SortKey>& draws, const TileMarks& marks)
{
    WorldRendererState& s = SharedWorldRenderer();
    const SDL_Rect clip = s.softRaster.BandClip(band);
    if (clip.h <= 0 || marks.count == 0) {
        return;
    }
    const auto top = static_cast<float>(clip.y);
    const auto bottom = static_cast<float>(clip.y + clip.h);
    const Layer& layer = s.layer;
    WorldBatch& batch = s.bandBatch[static_cast<std::size_t>(band)];
    batch.texture = nullptr;
    batch.texturePath = nullptr;
    std::vector<SDL_Rect>& rects = s.bandRects[static_cast<std::size_t>(band)];
    MarkedRects(layer, marks, SDL_Rect{0, 0, layer.tilesX, layer.tilesY}, clip, rects);
    for (const SDL_Rect& r : rects) {
        SDL_Rect inBand{};
        if (SDL_IntersectRect(&r, &clip, &inBand)) {
            s.softRaster.Clear(inBand, job.background);
        }
    }
    for (const SortKey& key : draws) {
        const Prepared& p = At(s, key.index);
        if (p.bottom < top || p.top > bottom) {
            continue;
        }
        MarkedRects(layer, marks, WorldRendererTilesOf(layer, p.left, p.top, p.right, p.bottom), clip, rects);
        if (rects.empty()) {
            continue;
        }
        AppendDraw(batch, p, job.worldToPixels, job.perspective,
                   [&batch, band, &rects] { FlushRects(batch, band, rects); });
        FlushRects(batch, band, rects);
    }
}

// One band of rows: the draws that reach them, in order, projected and filled by this band's thread.
void DrawBandJob(void* context, int band)
{
    const BandJob& job = *static_cast<const BandJob*>(context);
    WorldRendererState& s = SharedWorldRenderer();
    const SDL_Rect clip = s.softRaster.BandClip(band);
    switch (job.pass) {
    case BandPass::Whole:
        if (job.clear) {
            s.softRaster.Clear(clip, job.background);
        }
        DrawWhole(job, band, *job.draws);
        break;
    case BandPass::Marked:
        DrawMarked(job, band, *job.draws, *job.marks);
        break;
    case BandPass::Over:
        s.softRaster.CopyRowsToCopy(clip.y, clip.y + clip.h);
        DrawWhole(job, band, *job.draws);
        DrawMarked(job, band, *job.marked, *job.marks);
        break;
    }
    if (job.copyTo) {
        s.softRaster.CopyRowsTo(job.copyTo, clip.y, clip.y + clip.h);
    }
}

// Textures are loaded before the bands start, so they only read them. Draws in a row mostly share a material:
// it is looked up once for the run.
struct TextureLoads {
    const Material* last = nullptr;

    void operator()(const Material* material)
    {
        if (material != last && material && material->texture() && !material->texturePath().empty()) {
            SoftwareRaster::LoadImage(material->texturePath());
        }
        last = material;
    }
};

void LoadTextures(const WorldRendererState& s, const std::vector<SortKey>& draws)
{
    TextureLoads load;
    for (const SortKey& key : draws) {
        ForEachMaterial(At(s, key.index), load);
    }
}

// The draws of this frame's order (still ones alone, or all) whose tiles take in a marked one, in order: a
// patch or the tiles drawn whole over the copy pass over the rest of the board at one look-up a draw.
void DrawsReaching(WorldRendererState& s, const TileMarks& marks, bool stillOnly, std::vector<SortKey>& out)
{
    out.clear();
    Layer& layer = s.layer;
    if (marks.count == 0) {
        return;
    }
    const auto w = static_cast<std::size_t>(layer.tilesX) + 1;
    layer.summed.assign(w * (static_cast<std::size_t>(layer.tilesY) + 1), 0);
    for (std::size_t ty = 0; ty < static_cast<std::size_t>(layer.tilesY); ++ty) {
        const std::uint8_t* row = marks.marks.data() + ty * (w - 1);
        int run = 0;
        for (std::size_t tx = 0; tx + 1 < w; ++tx) {
            run += row[tx];
            layer.summed[(ty + 1) * w + tx + 1] = layer.summed[ty * w + tx + 1] + run;
        }
    }
    const int* sum = layer.summed.data();
    for (std::size_t i = 0; i < layer.draws.size(); ++i) {
        const LayerDraw& d = layer.draws[i];
        if ((stillOnly && d.moving) || d.tiles.w <= 0 || d.tiles.h <= 0) {
            continue;
        }
        const auto x0 = static_cast<std::size_t>(d.tiles.x);
        const auto y0 = static_cast<std::size_t>(d.tiles.y);
        const std::size_t x1 = x0 + static_cast<std::size_t>(d.tiles.w);
        const std::size_t y1 = y0 + static_cast<std::size_t>(d.tiles.h);
        if (sum[y1 * w + x1] - sum[y0 * w + x1] - sum[y1 * w + x0] + sum[y0 * w + x0] > 0) {
            out.push_back(s.order[i]);
        }
    }
}

// Where the bands split to draw a list whole: half the drawing work above. Counts the draws on the way.
int SplitRow(WorldRendererState& s, const std::vector<SortKey>& draws, const SDL_Rect& clip)
{
    constexpr int BUCKETS = 64;
    std::array<float, BUCKETS> work{};
    const float rowsPerBucket = std::max(1.0f, static_cast<float>(clip.h) / BUCKETS);
    float total = 0.0f;
    TextureLoads load;
    for (const SortKey& key : draws) {
        const Prepared& p = At(s, key.index);
        ++s.stats.drawn;
        const int triangles = p.triangles;
        ForEachMaterial(p, [&s, &load, triangles](const Material* material) {
            load(material);
            s.stats.triangles += triangles;
        });
        const float centre = 0.5f * (std::max(p.top, static_cast<float>(clip.y)) +
                                     std::min(p.bottom, static_cast<float>(clip.y + clip.h)));
        const int bucket = std::clamp(static_cast<int>((centre - static_cast<float>(clip.y)) / rowsPerBucket), 0,
                                      BUCKETS - 1);
        const float weight = 8.0f + static_cast<float>(triangles);
        work[static_cast<std::size_t>(bucket)] += weight;
        total += weight;
    }
    float sum = 0.0f;
    for (int bucket = 0; bucket < BUCKETS && total > 0.0f; ++bucket) {
        sum += work[static_cast<std::size_t>(bucket)];
        if (sum >= total * 0.5f) {
            return clip.y + static_cast<int>(static_cast<float>(bucket + 1) * rowsPerBucket);
        }
    }
    return -1;
}

// The same for a patch: half the marked tiles above.
int PatchSplitRow(const Layer& layer, const TileMarks& marks)
{
    int sum = 0;
    for (int ty = 0; ty < layer.tilesY; ++ty) {
        const std::uint8_t* row = marks.marks.data() + static_cast<std::ptrdiff_t>(ty) * layer.tilesX;
        sum += static_cast<int>(std::count(row, row + layer.tilesX, std::uint8_t{1}));
        if (2 * sum >= marks.count) {
            return (ty + 1) * TILE;
        }
    }
    return -1;
}

}  // namespace

void WorldRenderer::DrawInBands(const glm::mat4& worldToPixels, bool perspective, const SDL_Rect& clip, bool clear,
                                SDL_Color background)
{
    WorldRendererState& s = SharedWorldRenderer();
    s.softRaster.SetClip(clip);
    const int splitRow = SplitRow(s, s.order, clip);
    BandJob job{worldToPixels, perspective, clear, background, BandPass::Whole, &s.order, nullptr, nullptr};
    s.softRaster.ForEachBand(&DrawBandJob, &job, splitRow);
}

void WorldRenderer::DrawLayer(const glm::mat4& worldToPixels, bool perspective, const SDL_Rect& clip,
                              SDL_Color background, glm::ivec2 screen, float detail)
{
    WorldRendererState& s = SharedWorldRenderer();
    Layer& layer = s.layer;
    const bool same = layer.valid && layer.size == screen && layer.perspective == perspective &&
                      std::memcmp(&layer.rect, &clip, sizeof clip) == 0 &&
                      std::memcmp(&layer.background, &background, sizeof background) == 0 &&
                      layer.worldToPixels == worldToPixels && layer.detail == detail;
    if (!same) {
        layer.detail = detail;
        layer.size = screen;
        layer.tilesX = (screen.x + TILE - 1) / TILE;
        layer.tilesY = (screen.y + TILE - 1) / TILE;
        layer.worldToPixels = worldToPixels;
        layer.rect = clip;
        layer.background = background;
        layer.perspective = perspective;
    }
    const int tileCount = layer.tilesX * layer.tilesY;
    layer.dirty.Reset(tileCount);
    layer.mixed.Reset(tileCount);
    s.still.clear();
    s.moving.clear();
    s.movingTiles.clear();

    // What changed since the last frame. A draw that changed is drawn over the kept picture until it settles; one
    // that leaves the kept picture or joins it, comes or goes, marks its tiles there. When the camera moved, the
    // picture is drawn whole anyway: every draw goes into it in order, none over a copy (drawing some over it
    // would draw again every tile where a later still draw lies over them).
    const std::uint64_t pass = s.passes;
    layer.next.clear();
    for (std::size_t i = 0; i < s.order.size(); ++i) {
        const SortKey& key = s.order[i];
        Prepared& p = At(s, key.index);
        const Renderable* r = p.renderer;
        const SDL_Rect tiles = WorldRendererTilesOf(layer, p.left, p.top, p.right, p.bottom);
        const auto slot = static_cast<std::size_t>(p.layerSlot);
        LayerDraw* before = p.layerSlot >= 0 && slot < layer.draws.size() ? &layer.draws[slot] : nullptr;
        if (before && (before->renderer != r || before->enableOrder != key.enableOrder)) {
            before = nullptr;
        }
        LayerDraw d{r, key.enableOrder, p.look, tiles, pass, same ? pass : 0, same};
        if (before) {
            before->seen = pass;
        }
        if (before && same) {
            const bool changed = before->look != p.look;
            d.changed = changed ? pass : before->changed;
            d.moving = d.changed != 0 && pass - d.changed < SETTLE_PASSES;
            if (!before->moving && (d.moving || changed)) {
                WorldRendererMarkTiles(layer, layer.dirty, before->tiles);
            }
            if (!d.moving && (before->moving || changed)) {
                WorldRendererMarkTiles(layer, layer.dirty, tiles);
            }
        }
        if (d.moving) {
            s.moving.push_back(key);
            s.movingTiles.emplace_back(static_cast<std::uint32_t>(i), tiles);
        } else {
            s.still.push_back(key);
        }
        // A draw kept from an earlier look leaves its renderer alone (its memory is far away): the mark is
        // handed back when the renderer is looked at again.
        p.layerSlot = static_cast<int>(layer.next.size());
        if (p.fresh) {
            p.renderer->m_layerSlot = p.layerSlot;
            p.fresh = false;
        }
        layer.next.push_back(d);
    }
    if (same) {
        for (const LayerDraw& d : layer.draws) {
            if (d.seen != pass && !d.moving) {
                WorldRendererMarkTiles(layer, layer.dirty, d.tiles);
            }
        }
    }
    layer.draws.swap(layer.next);
    // Both lists hold a frame's draws by turns: room for one in each, so no later frame grows them.
    layer.next.reserve(layer.draws.size());
    // Where a moving draw lies under a later still one, drawing it over the kept picture would put it on top.
    if (!s.movingTiles.empty()) {
        layer.lastStill.assign(static_cast<std::size_t>(tileCount), 0);
        for (std::size_t i = 0; i < layer.draws.size(); ++i) {
            const LayerDraw& d = layer.draws[i];
            if (d.moving) {
                continue;
            }
            const SDL_Rect& tiles = d.tiles;
            for (int ty = tiles.y; ty < tiles.y + tiles.h; ++ty) {
                std::uint32_t* row = layer.lastStill.data() + static_cast<std::ptrdiff_t>(ty) * layer.tilesX;
                std::fill(row + tiles.x, row + tiles.x + tiles.w, static_cast<std::uint32_t>(i + 1));
            }
        }
    }
    for (const auto& [at, tiles] : s.movingTiles) {
        for (int ty = tiles.y; ty < tiles.y + tiles.h; ++ty) {
            const std::uint32_t* row = layer.lastStill.data() + static_cast<std::ptrdiff_t>(ty) * layer.tilesX;
            for (int tx = tiles.x; tx < tiles.x + tiles.w; ++tx) {
                if (row[tx] > at + 1) {
                    WorldRendererMarkTiles(layer, layer.mixed, SDL_Rect{tx, ty, 1, 1});
                }
            }
        }
    }

    const bool redraw = !same || static_cast<float>(layer.dirty.count) > REDRAW_SHARE * static_cast<float>(tileCount);
    const bool over = !s.moving.empty();
    SDL_Surface* screenSurface = s.softRaster.attached() ? nullptr : Renderer::DirectSurface();
    if (screenSurface && !SoftwareRaster::CanCopyTo(screenSurface, screen)) {
        screenSurface = nullptr;
    }
    s.softRaster.SetClip(clip);
    layer.valid = true;
    // The kept picture first, copied onto the screen unless the moving draws go over a copy of it.
    SDL_Surface* copyTo = over ? nullptr : screenSurface;
    if (redraw) {
        s.stats.layer = LayerUse::Redrawn;
        BandJob job{worldToPixels, perspective, true, background, BandPass::Whole, &s.still, nullptr, copyTo};
        s.softRaster.ForEachBand(&DrawBandJob, &job, SplitRow(s, s.still, clip));
    } else {
        s.stats.drawn += static_cast<int>(s.still.size());
        s.stats.patchedTiles = layer.dirty.count;
        s.stats.layer = layer.dirty.count > 0 ? LayerUse::Patched : LayerUse::Kept;
        DrawsReaching(s, layer.dirty, true, s.patched);
        LoadTextures(s, s.patched);
        if (layer.dirty.count > 0 || copyTo) {
            BandJob job{worldToPixels, perspective, true, background, BandPass::Marked, &s.patched, &layer.dirty, copyTo};
            s.softRaster.ForEachBand(&DrawBandJob, &job, layer.dirty.count > 0 ? PatchSplitRow(layer, layer.dirty) : -1);
        }
    }
    if (!over || !s.softRaster.DrawOverCopy(screenSurface)) {
        return;
    }
    s.stats.moving = static_cast<int>(s.moving.size());
    s.stats.mixedTiles = layer.mixed.count;
    DrawsReaching(s, layer.mixed, false, s.mixing);
    LoadTextures(s, s.mixing);
    BandJob job{worldToPixels, perspective, false, background, BandPass::Over, &s.moving, &layer.mixed, nullptr,
                &s.mixing};
    s.softRaster.ForEachBand(&DrawBandJob, &job, SplitRow(s, s.moving, clip));
}

namespace {

// The materials of a list of draws into a set (emptied first, or not); false when it holds too many.
bool TakeMaterials(const WorldRendererState& s, const std::vector<SortKey>& draws, MaterialSet& set, bool reset)
{
    if (reset) {
        set.Reset();
    }
    bool kept = true;
    for (const SortKey& key : draws) {
        ForEachMaterial(At(s, key.index), [&set, &kept](const Material* m) { kept = kept && set.Take(m); });
        if (!kept) {
            return false;
        }
    }
    return true;
}

// After a frame drawn with nothing moving: what it rested on.
void CaptureRest(WorldRendererState& s, const Camera& camera, glm::ivec2 screen)
{
    Rest& rest = s.rest;
    rest.valid = false;
    if (!s.layer.valid || !s.moving.empty()) {
        return;
    }
    if (!TakeMaterials(s, s.order, rest.materials, true)) {
        return;
    }
    rest.settings.clear();
    for (const Renderable* r : s.untold) {
        rest.settings.push_back(r->SettingsMix());
    }
    rest.transforms = Transform::changeCount();
    rest.edits = s.edits;
    rest.meshes = Mesh::changeCount();
    rest.camera = &camera;
    rest.worldToPixels = WorldToPixels(camera, screen.y);
    rest.cullingMask = camera.cullingMask;
    rest.screen = screen;
    rest.valid = true;
}

// Nothing the last frame at rest drew from changed: no transform moved, no renderer came, went or told of a
// change, no mesh or material changed, the camera is where it was.
bool Resting(const WorldRendererState& s, const Camera& camera, glm::ivec2 screen)
{
    const Rest& rest = s.rest;
    if (!rest.valid || !s.layer.valid || &camera != rest.camera || rest.transforms != Transform::changeCount() ||
        rest.edits != s.edits || rest.meshes != Mesh::changeCount() || rest.screen != screen ||
        rest.cullingMask != camera.cullingMask || rest.settings.size() != s.untold.size()) {
        return false;
    }
    const SDL_Color background = Colors::ToSDL(camera.backgroundColor);
    if (std::memcmp(&background, &s.layer.background, sizeof background) != 0 ||
        rest.worldToPixels != WorldToPixels(camera, screen.y)) {
        return false;
    }
    if (rest.materials.Changed()) {
        return false;
    }
    for (std::size_t i = 0; i < s.untold.size(); ++i) {
        if (s.untold[i]->SettingsMix() != rest.settings[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

int WorldRenderer::Install()
{
    WorldRendererState& s = SharedWorldRenderer();
    if (s.hook == 0) {
        s.hook = App::AddRenderPass(0, [] { Render(); });
    }
    return s.hook;
}

void WorldRenderer::Uninstall()
{
    WorldRendererState& s = SharedWorldRenderer();
    if (s.hook != 0) {
        App::Remove(s.hook);
        s.hook = 0;
    }
}

void WorldRenderer::Render()
{
    // Before the threads gather: they read the meshes of shown objects only.
    if (Renderer::CoverPromised()) {
        // Nothing of the world shows this frame: the next frame that shows it draws it from nothing.
        WorldRendererState& s = SharedWorldRenderer();
        ++s.passes;
        s.visiblePass = s.passes;
        s.stats = Stats{};
        s.layer.valid = false;
        s.rest.valid = false;
        s.kept.valid = false;
        return;
    }
    MeshFilter::ResolveShown();
    WorldRendererState& s = SharedWorldRenderer();
    const auto started = std::chrono::steady_clock::now();
    ++s.passes;
    const std::uint64_t lookedBefore = s.visiblePass;
    s.visiblePass = s.passes;
    s.stats = Stats{};
    s.stats.renderers = static_cast<int>(s.renderables.size()) + s.groupMembers;
    if (!Renderer::IsReady()) {
        s.layer.valid = false;
        return;
    }
    Camera::GetAllCameras(s.cameras);
    s.stats.cameras = static_cast<int>(s.cameras.size());
    if (s.cameras.empty()) {
        s.layer.valid = false;
        return;
    }
    const glm::ivec2 screen = Renderer::OutputSize();
    s.software = s.raster == Raster::Software || (s.raster == Raster::Auto && RendererIsSoftware());
    // One camera over the whole screen, clearing it: its picture is kept as the world layer between frames.
    const Camera& first = *s.cameras.front();
    const SDL_Rect firstRect = SdlRect(first.pixelRect(), screen.y);
    const bool coversAll = first.clearFlags == Camera::ClearFlags::SolidColor && firstRect.x <= 0 &&
                           firstRect.y <= 0 && firstRect.x + firstRect.w >= screen.x &&
                           firstRect.y + firstRect.h >= screen.y;
    const bool layered = s.software && s.layerEnabled && coversAll && s.cameras.size() == 1;
    if (layered) {
        if (!s.softRaster.Resize(screen)) {
            s.layer.valid = false;
        }
    } else {
        s.layer.valid = false;
        if (s.software && s.softRaster.Attach(Renderer::DirectSurface())) {
            // Drawn straight into the screen's pixels.
        } else if (s.software) {
            s.softRaster.Resize(screen);
            // Our picture replaces the screen, so it starts from the screen unless the first camera clears it all.
            if (!coversAll) {
                s.softRaster.ReadBack();
            }
        }
    }
    const bool resting = layered && Resting(s, first, screen);
    if (resting) {
        // The renderers drawn in the pass that last looked at them are still the ones drawn.
        s.visiblePass = lookedBefore;
        s.cameraMoved = false;
        s.stats = s.rest.stats;
        s.stats.layer = LayerUse::Kept;
        s.stats.rested = true;
        s.stats.patchedTiles = 0;
        s.stats.triangles = 0;
        s.stats.drawCalls = 0;
        s.stats.gatherSeconds = 0.0;
        s.layer.dirty.Reset(s.layer.tilesX * s.layer.tilesY);
        SDL_Surface* screenSurface = Renderer::DirectSurface();
        if (SoftwareRaster::CanCopyTo(screenSurface, screen)) {
            BandJob job{s.layer.worldToPixels, s.layer.perspective, false, s.layer.background, BandPass::Marked,
                        &s.still, &s.layer.dirty, screenSurface};
            s.softRaster.SetClip(s.layer.rect);
            s.softRaster.ForEachBand(&DrawBandJob, &job);
        }
    } else {
        for (Camera* camera : s.cameras) {
            DrawCamera(*camera, screen.x, screen.y, layered);
        }
        // A frame that kept the last look's draws reports its renderers as drawn still.
        s.visiblePass = s.generation;
        s.rest.valid = false;
        if (layered) {
            CaptureRest(s, first, screen);
        }
    }
    // The layer goes onto the screen: copied by the bands into a headless screen's pixels, else uploaded.
    const bool copied = layered && !s.softRaster.attached() &&
                        SoftwareRaster::CanCopyTo(Renderer::DirectSurface(), screen);
    if (s.software && !copied && s.softRaster.Present()) {
        ++s.stats.drawCalls;
    }
    // What changed on the screen, for the interface to keep its picture elsewhere: the kept picture's patches and
    // where moving draws lie now or lay the frame before.
    if (layered && s.stats.layer != LayerUse::None) {
        s.screenChanges = s.layer.dirty.marks;
        auto mark = [&s](const SDL_Rect& t) {
            for (int ty = t.y; ty < t.y + t.h; ++ty) {
                std::fill_n(s.screenChanges.begin() + static_cast<std::ptrdiff_t>(ty) * s.layer.tilesX + t.x, t.w, 1);
            }
        };
        std::for_each(s.lastMovingTiles.begin(), s.lastMovingTiles.end(), mark);
        s.lastMovingTiles.clear();
        for (const auto& moving : s.movingTiles) {
            mark(moving.second);
            s.lastMovingTiles.push_back(moving.second);
        }
        Renderer::ReportScreen(&s.layer, s.stats.layer != LayerUse::Redrawn, s.screenChanges);
    }
    s.stats.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!resting && s.rest.valid) {
        s.rest.stats = s.stats;
    }
}

void WorldRenderer::SetRaster(Raster raster) { SharedWorldRenderer().raster = raster; }

void WorldRenderer::SetSoftwareThreads(int threads) { SharedWorldRenderer().softRaster.SetThreads(threads); }

void WorldRenderer::SetFittedDetail(bool enabled)
{
    g_fittedDetail = enabled;
    SharedWorldRenderer().layer.valid = false;
}

void WorldRenderer::SetWorldLayer(bool enabled)
{
    WorldRendererState& s = SharedWorldRenderer();
    s.layerEnabled = enabled;
    s.layer.valid = false;
}

void WorldRenderer::SetKeptLooks(bool enabled) { SharedWorldRenderer().keptLooks = enabled; }

WorldRenderer::Raster WorldRenderer::raster() { return SharedWorldRenderer().raster; }

const WorldRenderer::Stats& WorldRenderer::lastStats() { return SharedWorldRenderer().stats; }

std::uint64_t WorldRenderer::passCount() { return SharedWorldRenderer().passes; }

std::uint64_t WorldRenderer::visiblePass() { return SharedWorldRenderer().visiblePass; }

void WorldRenderer::NoteChange()
{
    WorldRendererState& s = SharedWorldRenderer();
    ++s.edits;
    ++s.globalEdits;
}

void WorldRenderer::NoteChange(Renderable& renderable)
{
    ++SharedWorldRenderer().edits;
    ListChanged(renderable);
}

std::vector<Renderable*>& WorldRenderer::ListOf(LodGroup* group)
{
    return group ? group->m_drawList : SharedWorldRenderer().renderables;
}

void WorldRenderer::Register(Renderable& r)
{
    WorldRendererState& s = SharedWorldRenderer();
    if (r.m_slot >= 0) {
        return;
    }
    std::vector<Renderable*>& list = ListOf(r.m_group);
    r.m_slot = static_cast<int>(list.size());
    r.m_registeredIn = r.m_group;
    r.m_sequence = ++s.sequence;
    list.push_back(&r);
    ++s.edits;
    r.transform().Follow(true);
    ListChanged(r);
    if (!r.TellsChanges()) {
        s.untold.push_back(&r);
    }
    if (r.m_group) {
        ++s.groupMembers;
        r.m_group->m_cutoffDirty = true;
        r.m_group->m_boundsDirty = true;
    }
}

void WorldRenderer::Unregister(Renderable& r)
{
    WorldRendererState& s = SharedWorldRenderer();
    if (r.m_slot < 0) {
        return;
    }
    Forget(r);
    if (r.m_changeListed) {
        std::erase(s.changed, &r);
        r.m_changeListed = false;
    }
    if (LodGroup* group = r.m_registeredIn; group && !group->m_changeListed) {
        group->m_changeListed = true;
        s.changedGroups.push_back(group);
    }
    r.transform().Follow(false);
    std::vector<Renderable*>& list = ListOf(r.m_registeredIn);
    const auto slot = static_cast<std::size_t>(r.m_slot);
    Renderable* last = list.back();
    list[slot] = last;
    last->m_slot = r.m_slot;
    list.pop_back();
    r.m_slot = -1;
    ++s.edits;
    if (!r.TellsChanges()) {
        std::erase(s.untold, &r);
    }
    if (r.m_registeredIn) {
        --s.groupMembers;
        r.m_registeredIn->m_cutoffDirty = true;
        r.m_registeredIn->m_boundsDirty = true;
    }
    r.m_registeredIn = nullptr;
}

// Moving keeps the renderer's place in the enable order, so a group changes no picture.
void WorldRenderer::Join(LodGroup& group, Renderable& r) { Move(r, &group); }

void WorldRenderer::Leave(Renderable& r) { Move(r, nullptr); }

void WorldRenderer::Move(Renderable& r, LodGroup* group)
{
    if (r.m_group == group) {
        return;
    }
    const bool registered = r.m_slot >= 0;
    const std::uint64_t sequence = r.m_sequence;
    Unregister(r);
    r.m_group = group;
    if (registered) {
        Register(r);
        r.m_sequence = sequence;
    }
}

void WorldRenderer::MarkDrawn(Renderable& r, std::uint64_t pass) { r.m_drawnPass = pass; }

void WorldRenderer::RegisterGroup(LodGroup& group)
{
    WorldRendererState& s = SharedWorldRenderer();
    if (group.m_slot >= 0) {
        return;
    }
    group.m_slot = static_cast<int>(s.groups.size());
    s.groups.push_back(&group);
    ++s.edits;
    ++s.globalEdits;
}

void WorldRenderer::UnregisterGroup(LodGroup& group)
{
    WorldRendererState& s = SharedWorldRenderer();
    if (group.m_slot < 0) {
        return;
    }
    LodGroup* last = s.groups.back();
    s.groups[static_cast<std::size_t>(group.m_slot)] = last;
    last->m_slot = group.m_slot;
    s.groups.pop_back();
    group.m_slot = -1;
    ++s.edits;
    ++s.globalEdits;
    if (group.m_changeListed) {
        std::erase(s.changedGroups, &group);
        group.m_changeListed = false;
    }
}

}  // namespace eng
