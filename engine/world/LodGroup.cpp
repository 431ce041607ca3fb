#include "engine/world/LodGroup.h"

#include <algorithm>
#include <cfloat>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/world/Mesh.h"
#include "engine/world/Renderable.h"
#include "engine/world/WorldRenderer.h"

namespace eng {

ENG_REGISTER_COMPONENT(LodGroup)

namespace {

// Pixels below which a mesh's chain of stand-ins reaches an empty one; 0 when it never does.
float VanishPixels(const Mesh* mesh)
{
    float pixels = FLT_MAX;
    for (const Mesh* m = mesh; m && m->lod(); m = m->lod().get()) {
        // The draw walks down while the size is under each level's threshold in turn.
        pixels = std::min(pixels, m->lodPixels());
        const Mesh* next = m->lod().get();
        if (!next->IsValid() || next->triangles().empty()) {
            return pixels;
        }
    }
    return 0.0f;
}

// A member at its full size: eyelids shut to nothing between blinks, so their own scale is left out.
float FullSide(const Renderable& r, const Mesh& mesh)
{
    const Transform* parent = r.transform().parent();
    const glm::vec3 scale = glm::abs(parent ? parent->lossyScale() : glm::vec3(1.0f));
    const float meshSide = mesh.bounds().largestSide() * std::max(scale.x, std::max(scale.y, scale.z));
    return std::max(r.bounds().largestSide(), meshSide);
}

}  // namespace

LodGroup::~LodGroup()
{
    if (m_slot >= 0) {
        OnDisable();
    }
}

void LodGroup::Load(const nlohmann::json& settings)
{
    if (const auto it = settings.find("renderers"); it != settings.end() && it->is_array()) {
        for (const auto& path : *it) {
            if (path.is_string()) {
                m_paths.push_back(path.get<std::string>());
            }
        }
    }
}

void LodGroup::ResolvePaths()
{
    m_resolved = true;
    for (const std::string& path : m_paths) {
        Transform* t = transform().Find(path);
        Renderable* r = t ? t->gameObject().GetComponent<Renderable>() : nullptr;
        if (!r) {
            spdlog::error("LODGroup on {}: no renderer at {}", gameObject().name(), path);
            continue;
        }
        m_members.emplace_back(r);
    }
    // Read once: a board holds a group per gecko.
    m_paths.clear();
    m_paths.shrink_to_fit();
}

void LodGroup::OnEnable()
{
    if (!m_resolved) {
        ResolvePaths();
    }
    std::erase_if(m_members, [](const Ref<Renderable>& r) { return !r.Get(); });
    WorldRenderer::RegisterGroup(*this);
    for (const Ref<Renderable>& r : m_members) {
        WorldRenderer::Join(*this, *r.Get());
    }
    m_cutoffDirty = true;
}

void LodGroup::OnDisable()
{
    for (const Ref<Renderable>& r : m_members) {
        if (Renderable* renderer = r.Get()) {
            WorldRenderer::Leave(*renderer);
        }
    }
    WorldRenderer::UnregisterGroup(*this);
}

void LodGroup::Add(Renderable& renderer)
{
    m_memberElsewhere = m_memberElsewhere || !renderer.transform().IsChildOf(transform());
    // Merged meshes come and go as a gecko rests and moves: the gone ones are dropped here.
    std::erase_if(m_members, [](const Ref<Renderable>& r) { return !r.Get(); });
    m_members.emplace_back(&renderer);
    if (m_slot >= 0) {
        WorldRenderer::Join(*this, renderer);
    }
    m_cutoffDirty = true;
}

std::size_t LodGroup::memberCount() const
{
    return static_cast<std::size_t>(
        std::count_if(m_members.begin(), m_members.end(), [](const Ref<Renderable>& r) { return r.Get(); }));
}

const Bounds* LodGroup::membersBounds()
{
    if (m_drawList.empty()) {
        return nullptr;
    }
    const unsigned version = transform().subtreeVersion();
    if (m_boundsDirty || m_memberElsewhere || version != m_boundsVersion) {
        m_boundsDirty = false;
        m_boundsVersion = version;
        m_bounds = m_drawList.front()->bounds();
        for (const Renderable* r : m_drawList) {
            m_bounds.Encapsulate(r->bounds());
        }
    }
    return &m_bounds;
}

float LodGroup::cutoffPixelsPerUnit()
{
    if (!m_cutoffDirty) {
        return m_cutoff;
    }
    m_cutoffDirty = false;
    m_cutoff = m_drawList.empty() ? 0.0f : FLT_MAX;
    // A member vanishes below its own pixels per unit; the group, below the least of them.
    auto include = [this](const Mesh* mesh, float side) {
        const float pixels = VanishPixels(mesh);
        if (pixels <= 0.0f || side <= 0.0f) {
            m_cutoff = 0.0f;
            return false;
        }
        m_cutoff = std::min(m_cutoff, pixels / side);
        return true;
    };
    for (Renderable* r : m_drawList) {
        const std::span<const Renderable::Part> parts = r->parts();
        if (parts.empty()) {
            const Mesh* mesh = r->lodMesh();
            if (!include(mesh, VanishPixels(mesh) > 0.0f ? FullSide(*r, *mesh) : 0.0f)) {
                break;
            }
            continue;
        }
        const glm::vec3 scale = glm::abs(r->transform().lossyScale());
        const float largest = std::max(scale.x, std::max(scale.y, scale.z));
        if (!std::all_of(parts.begin(), parts.end(),
                         [&](const Renderable::Part& p) { return include(p.mesh.get(), p.side * largest); })) {
            break;
        }
    }
    return m_cutoff;
}

}  // namespace eng
