#include "engine/world/MeshCombiner.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/world/Mesh.h"
#include "engine/world/MeshFilter.h"

namespace eng {

namespace {

// Scratch kept between calls: combining at set-up time should not churn the allocator.
struct Scratch {
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec4> colors;
    std::vector<glm::vec2> uv;
    std::vector<int> triangles;
};

// The one instance serves every caller, so two combines must not run at the same time. Clearing
// the vectors leaves their capacity for the next call.
Scratch& SharedMeshCombiner()
{
    static Scratch s;
    return s;
}

}  // namespace

void MeshCombiner::CombineInto(Mesh& target, std::span<const CombineInstance> instances)
{
    Scratch& s = SharedMeshCombiner();
    s.vertices.clear();
    s.normals.clear();
    s.colors.clear();
    s.uv.clear();
    s.triangles.clear();
    // An optional attribute is written for all parts as soon as one part has it, so its array
    // stays as long as the vertex array. If no part has it, the target gets an empty span.
    bool anyNormals = false;
    bool anyColors = false;
    bool anyUV = false;
    std::size_t vertexTotal = 0;
    std::size_t indexTotal = 0;
    for (const CombineInstance& ci : instances) {
        if (!ci.mesh || !ci.mesh->IsValid()) {
            continue;
        }
        vertexTotal += ci.mesh->vertices().size();
        indexTotal += ci.mesh->triangles().size();
        anyNormals = anyNormals || !ci.mesh->normals().empty();
        anyColors = anyColors || !ci.mesh->colors().empty();
        anyUV = anyUV || !ci.mesh->uv().empty();
    }
    s.vertices.reserve(vertexTotal);
    s.triangles.reserve(indexTotal);
    for (const CombineInstance& ci : instances) {
        if (!ci.mesh || !ci.mesh->IsValid()) {
            continue;
        }
        const Mesh& m = *ci.mesh;
        // Must be read before this part's vertices are appended. After a first part of 4 vertices
        // base is 4, so index 2 of the second part becomes 6.
        const int base = static_cast<int>(s.vertices.size());
        // The inverse transpose keeps normals perpendicular to their surface under uneven scale,
        // where the plain matrix would tilt them.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(ci.transform)));
        const std::size_t n = m.vertices().size();
        for (std::size_t i = 0; i < n; ++i) {
            s.vertices.emplace_back(ci.transform * glm::vec4(m.vertices()[i], 1.0f));
        }
        if (anyNormals) {
            for (std::size_t i = 0; i < n; ++i) {
                const glm::vec3 nrm = m.normals().empty() ? glm::vec3(0.0f, 1.0f, 0.0f) : m.normals()[i];
                const glm::vec3 t = normalMatrix * nrm;
                const float len = glm::length(t);
                // A length too small to divide by keeps the untransformed normal.
                s.normals.push_back(len > 1e-12f ? t / len : nrm);
            }
        }
        if (anyColors) {
            for (std::size_t i = 0; i < n; ++i) {
                s.colors.push_back(m.colors().empty() ? glm::vec4(1.0f) : m.colors()[i]);
            }
        }
        if (anyUV) {
            for (std::size_t i = 0; i < n; ++i) {
                s.uv.push_back(m.uv().empty() ? glm::vec2(0.0f) : m.uv()[i]);
            }
        }
        for (const int t : m.triangles()) {
            s.triangles.push_back(base + t);
        }
    }
    target.SetVertices(std::span<const glm::vec3>(s.vertices));
    target.SetNormals(std::span<const glm::vec3>(s.normals));
    target.SetColors(std::span<const glm::vec4>(s.colors));
    target.SetUV(std::span<const glm::vec2>(s.uv));
    target.SetTriangles(std::span<const int>(s.triangles));

    // When every part brings a coarser stand-in, the merged mesh gets one too, switching at the smallest size.
    const bool allLod = std::all_of(instances.begin(), instances.end(), [](const CombineInstance& ci) {
        return !ci.mesh || ci.mesh->lod();
    });
    if (allLod && !instances.empty() && target.vertexCount() > 0) {
        std::vector<CombineInstance> coarse;
        coarse.reserve(instances.size());
        float pixels = 0.0f;
        bool first = true;
        for (const CombineInstance& ci : instances) {
            if (!ci.mesh) {
                continue;
            }
            coarse.push_back({ci.mesh->lod(), ci.transform});
            // With parts at 40 and 25 pixels the result is 25, so no part turns coarse earlier
            // than it would alone.
            pixels = first ? ci.mesh->lodPixels() : std::min(pixels, ci.mesh->lodPixels());
            first = false;
        }
        auto lod = std::make_shared<Mesh>(target.name + ".lod");
        CombineInto(*lod, coarse);
        target.SetLod(lod, pixels);
    } else if (target.lod()) {
        target.SetLod(nullptr, 0.0f);
    }
}

std::shared_ptr<Mesh> MeshCombiner::CombineMeshes(std::span<const CombineInstance> instances, std::string name)
{
    auto mesh = std::make_shared<Mesh>(std::move(name));
    CombineInto(*mesh, instances);
    return mesh;
}

std::shared_ptr<Mesh> MeshCombiner::CombineFilters(std::span<MeshFilter* const> filters, const Transform* relativeTo,
                                                   std::string name)
{
    std::vector<CombineInstance> instances;
    instances.reserve(filters.size());
    // Without a reference transform the parts are merged in world space.
    const glm::mat4 toSpace = relativeTo ? relativeTo->worldToLocalMatrix() : glm::mat4(1.0f);
    for (const MeshFilter* f : filters) {
        if (!f || !f->sharedMesh()) {
            continue;
        }
        instances.push_back({f->sharedMesh(), toSpace * f->transform().localToWorldMatrix()});
    }
    return CombineMeshes(instances, std::move(name));
}

}  // namespace eng
