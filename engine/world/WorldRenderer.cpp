#include "engine/world/WorldRenderer.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <vector>

#include <SDL2/SDL_render.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/App.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/world/Camera.h"
#include "engine/world/Colors.h"
#include "engine/world/Frustum.h"
#include "engine/world/LodGroup.h"
#include "engine/world/Material.h"
#include "engine/world/Mesh.h"
#include "engine/world/Renderable.h"
#include "engine/world/SoftwareRaster.h"

namespace eng {

namespace {

// Vertices this close to (or behind) a perspective camera's eye are dropped with their triangles.
constexpr float MIN_W = 1e-5f;

// A renderer that passed culling, with what it draws; sorted through its key below.
struct Prepared {
    const Mesh* mesh;
    // One material is taken out (most renderers have one); more are read from the renderer's list.
    const Material* material;
    const std::vector<std::shared_ptr<Material>>* materials;
    glm::mat4 model;
    // Rows of the screen its bounds cover, so a band of rows passes over what lies outside it.
    float top;
    float bottom;
};

// Triangles gathered for one call into the renderer or the rasteriser, with the texture they share.
struct Batch {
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
    std::uint32_t index;  // into the prepared list
};

struct State {
    std::vector<Renderable*> renderables;
    std::vector<LodGroup*> groups;
    int groupMembers = 0;
    std::uint64_t sequence = 0;
    std::uint64_t passes = 0;
    WorldRenderer::Raster raster = WorldRenderer::Raster::Auto;
    WorldRenderer::Stats stats;

    // Kept between frames so a steady frame allocates nothing.
    std::vector<Camera*> cameras;
    std::vector<Prepared> prepared;
    std::vector<SortKey> order;
    Batch batch;          // through SDL's renderer
    Batch bandBatch[2];   // through our rasteriser, one per band of rows
    SoftwareRaster softRaster;
    bool software = false;
    int hook = 0;
};

State& S()
{
    static State s;
    return s;
}

bool RendererIsSoftware()
{
    SDL_RendererInfo info{};
    return Renderer::Handle() && SDL_GetRendererInfo(Renderer::Handle(), &info) == 0 &&
           (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void Flush(Batch& batch)
{
    State& s = S();
    if (!batch.indices.empty()) {
        Renderer::DrawGeometry(batch.texture, batch.vertices, batch.indices);
        ++s.stats.drawCalls;
        s.stats.triangles += static_cast<int>(batch.indices.size() / 3);
    }
    batch.vertices.clear();
    batch.indices.clear();
}

// Runs on the band's own thread: nothing here may touch shared state.
void FlushBand(Batch& batch, int band)
{
    if (!batch.indices.empty()) {
        const SoftwareRaster::Image* image = nullptr;
        if (batch.texture && batch.texturePath && !batch.texturePath->empty()) {
            image = SoftwareRaster::LoadImage(*batch.texturePath);
        }
        S().softRaster.DrawInBand(band, image, batch.vertices, batch.indices);
    }
    batch.vertices.clear();
    batch.indices.clear();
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

void AppendMesh(Batch& batch, const Mesh& mesh, const glm::mat4& toScreen, const glm::vec4& tint, bool perspective)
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
void AppendDraw(Batch& batch, const Prepared& p, const glm::mat4& worldToPixels, bool perspective, Flush&& flush)
{
    const glm::mat4 toScreen = worldToPixels * p.model;
    ForEachMaterial(p, [&](const Material* material) {
        const Texture* texture = material ? material->texture() : nullptr;
        if (texture != batch.texture) {
            flush();
            batch.texture = texture;
            batch.texturePath = material ? &material->texturePath() : nullptr;
        }
        AppendMesh(batch, *p.mesh, toScreen, material ? material->color : glm::vec4(1.0f), perspective);
    });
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

    // Screen rows a box covers; all of them when a corner lies behind a perspective eye.
    void Rows(const Bounds& b, float& top, float& bottom) const
    {
        top = FLT_MAX;
        bottom = -FLT_MAX;
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 offset((corner & 1) ? b.extents.x : -b.extents.x, (corner & 2) ? b.extents.y : -b.extents.y,
                                   (corner & 4) ? b.extents.z : -b.extents.z);
            const glm::vec4 p = worldToPixels * glm::vec4(b.center + offset, 1.0f);
            if (p.w < MIN_W) {
                top = -FLT_MAX;
                bottom = FLT_MAX;
                return;
            }
            top = std::min(top, p.y / p.w);
            bottom = std::max(bottom, p.y / p.w);
        }
    }

    void Consider(Renderable* r) const
    {
        State& s = S();
        const int layer = r->gameObject().layer;
        if (layer < 0 || layer >= 32 || (camera.cullingMask & (1u << layer)) == 0) {
            ++s.stats.culled;
            return;
        }
        const Bounds b = r->bounds();
        if (!Frustum::TestPlanesAABB(planes, b)) {
            ++s.stats.culled;
            return;
        }
        const Mesh* mesh = nullptr;
        glm::mat4 model(1.0f);
        if (!r->PrepareDraw(camera, mesh, model) || !mesh) {
            return;
        }
        const float depth = glm::dot(b.center - eye, forward);
        // Stand-ins may have stand-ins of their own (an empty one hides a detail too small to see).
        if (mesh->lod()) {
            const float pixels = b.largestSide() * PixelsPerUnit(camera, depth, pixelHeight);
            while (mesh->lod() && pixels < mesh->lodPixels()) {
                mesh = mesh->lod().get();
            }
        }
        if (!mesh->IsValid() || mesh->triangles().empty()) {
            ++s.stats.culled;
            return;
        }
        // Everything the draw needs from the renderer is taken now, while its memory is at hand.
        MarkDrawn(*r, s.passes);
        s.order.push_back({r->sortingOrder, depth, r->enableOrder(), static_cast<std::uint32_t>(s.prepared.size())});
        const auto& materials = r->sharedMaterials();
        float top = -FLT_MAX;
        float bottom = FLT_MAX;
        if (s.software) {
            Rows(b, top, bottom);
        }
        s.prepared.push_back({mesh, materials.size() == 1 ? materials.front().get() : nullptr,
                              materials.size() > 1 ? &materials : nullptr, model, top, bottom});
    }

    void ConsiderGroup(LodGroup& group) const
    {
        State& s = S();
        if (group.registeredMembers().empty()) {
            return;
        }
        const float depth = glm::dot(group.transform().position() - eye, forward);
        if (PixelsPerUnit(camera, depth, pixelHeight) < group.cutoffPixelsPerUnit()) {
            s.stats.culled += static_cast<int>(group.registeredMembers().size());
            return;
        }
        for (Renderable* r : group.registeredMembers()) {
            Consider(r);
        }
    }
};

void WorldRenderer::DrawCamera(Camera& camera, int screenWidth, int screenHeight)
{
    const glm::ivec2 screen(screenWidth, screenHeight);
    State& s = S();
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
    // Clip space to top-left pixels: x from the rect's left, y flipped from the rect's top.
    glm::mat4 clipToPixels(1.0f);
    clipToPixels[0][0] = rect.z * 0.5f;
    clipToPixels[1][1] = -rect.w * 0.5f;
    clipToPixels[3][0] = rect.x + rect.z * 0.5f;
    clipToPixels[3][1] = static_cast<float>(screen.y) - rect.y - rect.w * 0.5f;
    const glm::mat4 worldToPixels = clipToPixels * worldToClip;

    const Gather gather{camera,         Frustum::CalculateFrustumPlanes(worldToClip), camera.transform().position(),
                        camera.transform().forward(), rect.w, worldToPixels};
    s.prepared.clear();
    s.order.clear();
    // Room for everything once, so panning onto more of the board does not grow them mid-game.
    const std::size_t all = s.renderables.size() + static_cast<std::size_t>(s.groupMembers);
    s.prepared.reserve(all);
    s.order.reserve(all);
    for (Renderable* r : s.renderables) {
        gather.Consider(r);
    }
    for (LodGroup* group : s.groups) {
        gather.ConsiderGroup(*group);
    }

    std::sort(s.order.begin(), s.order.end(), [](const SortKey& a, const SortKey& b) {
        if (a.sortingOrder != b.sortingOrder) {
            return a.sortingOrder < b.sortingOrder;
        }
        if (a.depth != b.depth) {
            return a.depth > b.depth;
        }
        return a.enableOrder < b.enableOrder;
    });

    const bool perspective = !camera.orthographic;
    if (s.software) {
        DrawInBands(worldToPixels, perspective, sdlRect, clears, Colors::ToSDL(camera.backgroundColor));
        return;
    }
    Renderer::PushClipRect(sdlRect);
    Batch& batch = s.batch;
    batch.texture = nullptr;
    batch.texturePath = nullptr;
    for (const SortKey& key : s.order) {
        ++s.stats.drawn;
        AppendDraw(batch, s.prepared[key.index], worldToPixels, perspective, [&batch] { Flush(batch); });
    }
    Flush(batch);
    Renderer::PopClipRect();
}

namespace {

struct BandJob {
    glm::mat4 worldToPixels;
    bool perspective;
    bool clear;  // the camera's rect in its background colour first
    SDL_Color background;
};

// One band of rows: every draw that reaches them, in order, projected and filled by this band's thread.
void DrawBandJob(void* context, int band)
{
    const BandJob& job = *static_cast<const BandJob*>(context);
    State& s = S();
    Batch& batch = s.bandBatch[band];
    const SDL_Rect clip = s.softRaster.BandClip(band);
    const auto top = static_cast<float>(clip.y);
    const auto bottom = static_cast<float>(clip.y + clip.h);
    if (job.clear) {
        s.softRaster.Clear(clip, job.background);
    }
    batch.texture = nullptr;
    batch.texturePath = nullptr;
    for (const SortKey& key : s.order) {
        const Prepared& p = s.prepared[key.index];
        if (p.bottom < top || p.top > bottom) {
            continue;
        }
        AppendDraw(batch, p, job.worldToPixels, job.perspective, [&batch, band] { FlushBand(batch, band); });
    }
    FlushBand(batch, band);
}

}  // namespace

void WorldRenderer::DrawInBands(const glm::mat4& worldToPixels, bool perspective, const SDL_Rect& clip, bool clear,
                                SDL_Color background)
{
    State& s = S();
    s.softRaster.SetClip(clip);
    // Textures and their pixels are looked up here, so the bands only read them. The bands split where half the
    // work lies above: a rough count of triangles (and a little for each draw) by the rows they centre on.
    constexpr int BUCKETS = 64;
    std::array<float, BUCKETS> work{};
    const float rowsPerBucket = std::max(1.0f, static_cast<float>(clip.h) / BUCKETS);
    float total = 0.0f;
    for (const SortKey& key : s.order) {
        const Prepared& p = s.prepared[key.index];
        ++s.stats.drawn;
        ForEachMaterial(p, [&s, &p](const Material* material) {
            if (material && material->texture() && !material->texturePath().empty()) {
                SoftwareRaster::LoadImage(material->texturePath());
            }
            s.stats.triangles += p.mesh->triangleCount();
        });
        const float centre = 0.5f * (std::max(p.top, static_cast<float>(clip.y)) +
                                     std::min(p.bottom, static_cast<float>(clip.y + clip.h)));
        const int bucket = std::clamp(static_cast<int>((centre - static_cast<float>(clip.y)) / rowsPerBucket), 0,
                                      BUCKETS - 1);
        const float weight = 8.0f + static_cast<float>(p.mesh->triangleCount());
        work[static_cast<std::size_t>(bucket)] += weight;
        total += weight;
    }
    int splitRow = -1;
    float sum = 0.0f;
    for (int bucket = 0; bucket < BUCKETS && total > 0.0f; ++bucket) {
        sum += work[static_cast<std::size_t>(bucket)];
        if (sum >= total * 0.5f) {
            splitRow = clip.y + static_cast<int>(static_cast<float>(bucket + 1) * rowsPerBucket);
            break;
        }
    }
    BandJob job{worldToPixels, perspective, clear, background};
    s.softRaster.ForEachBand(&DrawBandJob, &job, splitRow);
}

int WorldRenderer::Install()
{
    State& s = S();
    if (s.hook == 0) {
        s.hook = App::AddRenderPass(0, [] { Render(); });
    }
    return s.hook;
}

void WorldRenderer::Uninstall()
{
    State& s = S();
    if (s.hook != 0) {
        App::Remove(s.hook);
        s.hook = 0;
    }
}

void WorldRenderer::Render()
{
    State& s = S();
    ++s.passes;
    s.stats = Stats{};
    s.stats.renderers = static_cast<int>(s.renderables.size()) + s.groupMembers;
    if (!Renderer::IsReady()) {
        return;
    }
    Camera::GetAllCameras(s.cameras);
    s.stats.cameras = static_cast<int>(s.cameras.size());
    if (s.cameras.empty()) {
        return;
    }
    const glm::ivec2 screen = Renderer::OutputSize();
    s.software = s.raster == Raster::Software || (s.raster == Raster::Auto && RendererIsSoftware());
    if (s.software && s.softRaster.Attach(Renderer::DirectSurface())) {
        // Drawn straight into the screen's pixels.
    } else if (s.software) {
        s.softRaster.Resize(screen);
        // Our picture replaces the screen, so it starts from the screen unless the first camera clears it all.
        const Camera& first = *s.cameras.front();
        const SDL_Rect firstRect = SdlRect(first.pixelRect(), screen.y);
        const bool coversAll = first.clearFlags == Camera::ClearFlags::SolidColor && firstRect.x <= 0 &&
                               firstRect.y <= 0 && firstRect.x + firstRect.w >= screen.x &&
                               firstRect.y + firstRect.h >= screen.y;
        if (!coversAll) {
            s.softRaster.ReadBack();
        }
    }
    for (Camera* camera : s.cameras) {
        DrawCamera(*camera, screen.x, screen.y);
    }
    if (s.software && s.softRaster.Present()) {
        ++s.stats.drawCalls;
    }
}

void WorldRenderer::SetRaster(Raster raster) { S().raster = raster; }

void WorldRenderer::SetSoftwareThreads(int threads) { S().softRaster.SetThreads(threads); }

WorldRenderer::Raster WorldRenderer::raster() { return S().raster; }

const WorldRenderer::Stats& WorldRenderer::lastStats() { return S().stats; }

std::uint64_t WorldRenderer::passCount() { return S().passes; }

std::vector<Renderable*>& WorldRenderer::ListOf(LodGroup* group)
{
    return group ? group->m_drawList : S().renderables;
}

void WorldRenderer::Register(Renderable& r)
{
    State& s = S();
    if (r.m_slot >= 0) {
        return;
    }
    std::vector<Renderable*>& list = ListOf(r.m_group);
    r.m_slot = static_cast<int>(list.size());
    r.m_registeredIn = r.m_group;
    r.m_sequence = ++s.sequence;
    list.push_back(&r);
    if (r.m_group) {
        ++s.groupMembers;
        r.m_group->m_cutoffDirty = true;
    }
}

void WorldRenderer::Unregister(Renderable& r)
{
    State& s = S();
    if (r.m_slot < 0) {
        return;
    }
    std::vector<Renderable*>& list = ListOf(r.m_registeredIn);
    const auto slot = static_cast<std::size_t>(r.m_slot);
    Renderable* last = list.back();
    list[slot] = last;
    last->m_slot = r.m_slot;
    list.pop_back();
    r.m_slot = -1;
    if (r.m_registeredIn) {
        --s.groupMembers;
        r.m_registeredIn->m_cutoffDirty = true;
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
    State& s = S();
    if (group.m_slot >= 0) {
        return;
    }
    group.m_slot = static_cast<int>(s.groups.size());
    s.groups.push_back(&group);
}

void WorldRenderer::UnregisterGroup(LodGroup& group)
{
    State& s = S();
    if (group.m_slot < 0) {
        return;
    }
    LodGroup* last = s.groups.back();
    s.groups[static_cast<std::size_t>(group.m_slot)] = last;
    last->m_slot = group.m_slot;
    s.groups.pop_back();
    group.m_slot = -1;
}

}  // namespace eng
