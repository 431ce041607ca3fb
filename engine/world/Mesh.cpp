/*
 * Mesh data sits behind setters that stamp a new version on each change, and finished meshes are
 * shared by name. Find returns a registered mesh or reads a file through FromJson, which fills the
 * arrays itself or passes shape descriptions to MeshBuilder. IsValid checks the arrays against
 * each other and remembers its answer for the current version, so every change of the arrays must
 * go through Changed.
 */
#include "engine/world/Mesh.h"

#include <map>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/res/Resources.h"
#include "engine/world/Colors.h"
#include "engine/world/MeshBuilder.h"

namespace eng {

namespace {

// Names that failed stay as nullptr so they are reported once.
std::map<std::string, std::shared_ptr<const Mesh>, std::less<>>& MeshRegistry()
{
    static std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> registry;
    return registry;
}

// The span must not view the vector being filled, since assign may overwrite or free the elements
// it is reading.
template <class T>
void Assign(std::vector<T>& to, std::span<const T> from)
{
    to.assign(from.begin(), from.end());
}

// Extra numbers in an item are ignored: [1, 2, 3, 4] read with N = 3 gives (1, 2, 3). On failure
// the output may hold the items read so far, so the caller has to drop it.
template <int N>
bool ReadVectors(const nlohmann::json& list, std::vector<glm::vec<N, float, glm::defaultp>>& out)
{
    if (!list.is_array()) {
        return false;
    }
    out.clear();
    out.reserve(list.size());
    for (const auto& item : list) {
        if (!item.is_array() || item.size() < static_cast<std::size_t>(N)) {
            return false;
        }
        glm::vec<N, float, glm::defaultp> v(0.0f);
        for (int i = 0; i < N; ++i) {
            if (!item[static_cast<std::size_t>(i)].is_number()) {
                return false;
            }
            v[i] = item[static_cast<std::size_t>(i)].get<float>();
        }
        out.push_back(v);
    }
    return true;
}

}  // namespace

// Even an empty mesh takes a version of its own, so the first one is 1 and a holder can start from
// 0 as not built yet.
Mesh::Mesh(std::string n) : name(std::move(n)) { Changed(); }

namespace {
// Unique across meshes, so a holder keyed on (mesh, version) is never fooled by a new mesh at an old address.
unsigned s_versions = 0;
}  // namespace

// The counter is a plain integer shared by all meshes, so meshes must not be changed on two
// threads at once, even different ones.
void Mesh::Changed() { m_version = ++s_versions; }

unsigned Mesh::changeCount() { return s_versions; }

void Mesh::SetVertices(std::span<const glm::vec3> v)
{
    Assign(m_vertices, v);
    RecalculateBounds();
    Changed();
}

void Mesh::SetVertices(std::vector<glm::vec3>&& v)
{
    m_vertices = std::move(v);
    RecalculateBounds();
    Changed();
}

void Mesh::SetNormals(std::span<const glm::vec3> n)
{
    Assign(m_normals, n);
    Changed();
}

void Mesh::SetNormals(std::vector<glm::vec3>&& n)
{
    m_normals = std::move(n);
    Changed();
}

void Mesh::SetColors(std::span<const glm::vec4> c)
{
    Assign(m_colors, c);
    Changed();
}

void Mesh::SetColors(std::vector<glm::vec4>&& c)
{
    m_colors = std::move(c);
    Changed();
}

void Mesh::SetUV(std::span<const glm::vec2> uv)
{
    Assign(m_uv, uv);
    Changed();
}

void Mesh::SetUV(std::vector<glm::vec2>&& uv)
{
    m_uv = std::move(uv);
    Changed();
}

void Mesh::SetTriangles(std::span<const int> t)
{
    Assign(m_triangles, t);
    Changed();
}

void Mesh::SetTriangles(std::vector<int>&& t)
{
    m_triangles = std::move(t);
    Changed();
}

void Mesh::Clear()
{
    m_vertices.clear();
    m_normals.clear();
    m_colors.clear();
    m_uv.clear();
    m_triangles.clear();
    m_bounds = Bounds();
    Changed();
}

void Mesh::RecalculateBounds()
{
    if (m_vertices.empty()) {
        m_bounds = Bounds();
        return;
    }
    // Starts from a real vertex and not from zero, or a mesh away from the origin would get a box
    // stretched to reach it.
    glm::vec3 lo = m_vertices.front();
    glm::vec3 hi = lo;
    for (const glm::vec3& v : m_vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    m_bounds = Bounds::FromMinMax(lo, hi);
}

bool Mesh::IsValid() const
{
    // The acquire pairs with the release below: a thread that sees the current version here also
    // sees the answer stored before it.
    if (m_validatedVersion.load(std::memory_order_acquire) == m_version) {
        return m_valid.load(std::memory_order_relaxed);
    }
    const std::size_t n = m_vertices.size();
    // Optional arrays may be empty but not partly filled: 4 vertices with 3 colours fail. A mesh
    // with nothing in it passes.
    bool valid = m_triangles.size() % 3 == 0 && (m_normals.empty() || m_normals.size() == n) &&
                 (m_colors.empty() || m_colors.size() == n) && (m_uv.empty() || m_uv.size() == n);
    for (std::size_t i = 0; valid && i < m_triangles.size(); ++i) {
        valid = m_triangles[i] >= 0 && static_cast<std::size_t>(m_triangles[i]) < n;
    }
    if (!valid) {
        spdlog::error("Mesh {} is malformed ({} vertices, {} indices); it is not drawn", name, n, m_triangles.size());
    }
    m_valid.store(valid, std::memory_order_relaxed);
    // Must come after m_valid is stored, or another thread could match the version and read the
    // previous answer.
    m_validatedVersion.store(m_version, std::memory_order_release);
    return valid;
}

void Mesh::SetLod(std::shared_ptr<const Mesh> lod, float pixels)
{
    m_lod = std::move(lod);
    m_lodPixels = m_lod ? pixels : 0.0f;
    Changed();
}

void Mesh::Register(const std::string& meshName, std::shared_ptr<const Mesh> mesh)
{
    // Replaces an earlier entry, also a nullptr left by a failed Find. Whoever holds the old mesh
    // keeps it.
    MeshRegistry()[meshName] = std::move(mesh);
}

std::shared_ptr<const Mesh> Mesh::Find(std::string_view meshName)
{
    auto& registry = MeshRegistry();
    if (const auto it = registry.find(meshName); it != registry.end()) {
        return it->second;
    }
    std::shared_ptr<const Mesh> mesh;
    const std::string path = "Meshes/" + std::string(meshName);
    if (const auto doc = Resources::LoadJson(path)) {
        mesh = FromJson(std::string(meshName), *doc);
    } else {
        spdlog::error("Mesh {} is neither registered nor a valid file ({})", meshName, path);
    }
    registry.emplace(std::string(meshName), mesh);
    return mesh;
}

void Mesh::ClearRegistry() { MeshRegistry().clear(); }

std::shared_ptr<Mesh> Mesh::FromJson(std::string meshName, const nlohmann::json& doc)
{
    if (!doc.is_object()) {
        spdlog::error("Mesh {}: not a JSON object", meshName);
        return nullptr;
    }
    // Either key sends the whole document to the builder, so arrays beside it are not read.
    if (doc.contains("shapes") || doc.contains("shape")) {
        return MeshBuilder::FromJson(std::move(meshName), doc);
    }
    auto mesh = std::make_shared<Mesh>(meshName);
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec4> colors;
    std::vector<glm::vec2> uv;
    std::vector<int> triangles;
    // Each later step runs only while ok holds, so the first malformed array ends the reading.
    // Vertices and triangles are required; the rest may be left out.
    bool ok = doc.contains("vertices") && ReadVectors<3>(doc["vertices"], vertices);
    if (ok && doc.contains("normals")) {
        ok = ReadVectors<3>(doc["normals"], normals);
    }
    if (ok && doc.contains("uv")) {
        ok = ReadVectors<2>(doc["uv"], uv);
    }
    if (ok && doc.contains("colors")) {
        const auto& list = doc["colors"];
        ok = list.is_array();
        for (std::size_t i = 0; ok && i < list.size(); ++i) {
            const auto c = Colors::Parse(list[i]);
            ok = c.has_value();
            if (ok) {
                colors.push_back(*c);
            }
        }
    }
    if (ok) {
        const auto it = doc.find("triangles");
        ok = it != doc.end() && it->is_array();
        for (std::size_t i = 0; ok && i < it->size(); ++i) {
            // A number written as 1.0 is refused as an index. Whether the index is in range is
            // checked by IsValid once the vertices are set.
            ok = (*it)[i].is_number_integer();
            if (ok) {
                triangles.push_back((*it)[i].get<int>());
            }
        }
    }
    if (!ok) {
        spdlog::error("Mesh {}: vertices, colors, uv, normals or triangles are malformed", meshName);
        return nullptr;
    }
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetColors(std::move(colors));
    mesh->SetUV(std::move(uv));
    mesh->SetTriangles(std::move(triangles));
    // Catches what the readers above can't see, such as arrays of different lengths. The answer is
    // kept for this version, so the first draw doesn't repeat the check.
    if (!mesh->IsValid()) {
        return nullptr;
    }
    return mesh;
}

}  // namespace eng
