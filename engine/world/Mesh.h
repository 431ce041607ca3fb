#pragma once

#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/world/Bounds.h"

namespace eng {

// Triangles over vertex arrays. Colours are per vertex (white when absent) and may go above 1 to lighten the
// material colour; normals and uv are optional. Bounds follow the positions.
class Mesh {
public:
    explicit Mesh(std::string name = {});

    std::string name;

    const std::vector<glm::vec3>& vertices() const { return m_vertices; }
    const std::vector<glm::vec3>& normals() const { return m_normals; }
    const std::vector<glm::vec4>& colors() const { return m_colors; }
    const std::vector<glm::vec2>& uv() const { return m_uv; }
    const std::vector<int>& triangles() const { return m_triangles; }
    int vertexCount() const { return static_cast<int>(m_vertices.size()); }
    int triangleCount() const { return static_cast<int>(m_triangles.size() / 3); }

    // Spans are copied into the arrays already held, so a mesh rebuilt every change allocates only when it grows.
    void SetVertices(std::span<const glm::vec3> v);
    void SetVertices(std::vector<glm::vec3>&& v);
    void SetNormals(std::span<const glm::vec3> n);
    void SetNormals(std::vector<glm::vec3>&& n);
    void SetColors(std::span<const glm::vec4> c);
    void SetColors(std::vector<glm::vec4>&& c);
    void SetUV(std::span<const glm::vec2> uv);
    void SetUV(std::vector<glm::vec2>&& uv);
    void SetTriangles(std::span<const int> t);
    void SetTriangles(std::vector<int>&& t);
    void Clear();

    void RecalculateBounds();
    const Bounds& bounds() const { return m_bounds; }
    // Bumped by every change, so holders can tell when to refresh what they derived.
    unsigned version() const { return m_version; }
    // Bumped by every change of any mesh.
    static unsigned changeCount();
    // Index triple count, index range and attribute sizes agree; a mesh that fails is not drawn.
    bool IsValid() const;

    // A coarser stand-in, drawn when the mesh's bounds cover fewer than `pixels` on screen (their larger side).
    // The stand-in's own stand-in is followed the same way; an empty one draws nothing.
    void SetLod(std::shared_ptr<const Mesh> lod, float pixels);
    const std::shared_ptr<const Mesh>& lod() const { return m_lod; }
    float lodPixels() const { return m_lodPixels; }
    // A stand-in made to fit a size on screen rather than authored (see MeshBuilder::FromJson).
    bool fitted() const { return m_fitted; }
    void SetFitted(bool fitted) { m_fitted = fitted; }

    // Meshes by name for templates: registered ones first, then assets/Meshes/<name>.json, cached.
    static void Register(const std::string& name, std::shared_ptr<const Mesh> mesh);
    static std::shared_ptr<const Mesh> Find(std::string_view name);
    static void ClearRegistry();
    // Either arrays ("vertices": [[x,y,z]...], "colors", "uv", "normals", "triangles") or a shape description
    // for MeshBuilder ("shapes": [...] or a single "shape"). nullptr (logged) when it does not make a valid mesh.
    static std::shared_ptr<Mesh> FromJson(std::string name, const nlohmann::json& doc);

private:
    void Changed();

    std::vector<glm::vec3> m_vertices;
    std::vector<glm::vec3> m_normals;
    std::vector<glm::vec4> m_colors;
    std::vector<glm::vec2> m_uv;
    std::vector<int> m_triangles;
    Bounds m_bounds;
    unsigned m_version = 0;
    // Checked once per version, possibly by two drawing threads at once: both reach the same answer.
    mutable std::atomic<unsigned> m_validatedVersion{~0u};
    mutable std::atomic<bool> m_valid{true};
    std::shared_ptr<const Mesh> m_lod;
    float m_lodPixels = 0.0f;
    bool m_fitted = false;
};

}  // namespace eng
