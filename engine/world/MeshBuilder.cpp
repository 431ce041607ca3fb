#include "engine/world/MeshBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/world/Colors.h"
#include "engine/world/Mesh.h"

namespace eng {

namespace {

constexpr int MIN_SEGMENTS = 3;
constexpr int MAX_SEGMENTS = 256;

int Segments(int n) { return std::clamp(n, MIN_SEGMENTS, MAX_SEGMENTS); }

glm::vec4 Shaded(const glm::vec4& c, float k) { return {c.x * k, c.y * k, c.z * k, c.w}; }

void Arc(std::vector<glm::vec2>& out, glm::vec2 centre, float radius, float from, float to, int steps)
{
    for (int i = 0; i <= steps; ++i) {
        const float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
        out.emplace_back(centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius);
    }
}

// The hull of two circles on the z axis, counter-clockwise seen from above (x right, z up).
void CapsuleOutline(std::vector<glm::vec2>& out, float length, float r0, float r1, int segments)
{
    out.clear();
    const float half = length * 0.5f;
    const float sinA = length > 1e-6f ? std::clamp((r0 - r1) / length, -1.0f, 1.0f) : 0.0f;
    const float a = std::asin(sinA);
    const float pi = glm::pi<float>();
    Arc(out, {0.0f, half}, std::max(r1, 0.0f), a, pi - a, segments);
    Arc(out, {0.0f, -half}, std::max(r0, 0.0f), pi - a, 2.0f * pi + a, segments);
}

void EllipseOutline(std::vector<glm::vec2>& out, float rx, float rz, int segments)
{
    out.clear();
    const float step = glm::two_pi<float>() / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        const float a = step * static_cast<float>(i);
        out.emplace_back(std::cos(a) * std::max(rx, 0.0f), std::sin(a) * std::max(rz, 0.0f));
    }
}

void RoundedRectOutline(std::vector<glm::vec2>& out, float width, float depth, float corner, int cornerSegments)
{
    out.clear();
    const float hx = width * 0.5f;
    const float hz = depth * 0.5f;
    const float r = std::clamp(corner, 0.0f, std::min(hx, hz));
    const float pi = glm::pi<float>();
    const std::array<glm::vec2, 4> centres{glm::vec2(hx - r, hz - r), glm::vec2(-hx + r, hz - r),
                                           glm::vec2(-hx + r, -hz + r), glm::vec2(hx - r, -hz + r)};
    for (int c = 0; c < 4; ++c) {
        const float from = pi * 0.5f * static_cast<float>(c);
        Arc(out, centres[static_cast<std::size_t>(c)], r, from, from + pi * 0.5f, cornerSegments);
    }
}

float Number(const nlohmann::json& s, const char* key, float fallback)
{
    const auto it = s.find(key);
    return it != s.end() && it->is_number() ? it->get<float>() : fallback;
}

glm::vec3 Vec3(const nlohmann::json& s, const char* key, const glm::vec3& fallback)
{
    const auto it = s.find(key);
    if (it == s.end()) {
        return fallback;
    }
    if (it->is_number()) {
        return glm::vec3(it->get<float>());
    }
    if (it->is_array() && it->size() == 3 && (*it)[0].is_number() && (*it)[1].is_number() && (*it)[2].is_number()) {
        return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
    }
    return fallback;
}

Shade ReadShade(const nlohmann::json& s, Shade shade)
{
    if (s.value("flat", false)) {
        shade.flat = true;
        return shade;
    }
    if (const auto it = s.find("shade"); it != s.end() && it->is_object()) {
        shade.flat = false;
        shade.rim = Number(*it, "rim", shade.rim);
        shade.body = Number(*it, "body", shade.body);
        shade.top = Number(*it, "top", shade.top);
        shade.inset = Number(*it, "inset", shade.inset);
    }
    return shade;
}

bool AddShape(MeshBuilder& b, const nlohmann::json& s)
{
    if (!s.is_object()) {
        return false;
    }
    const std::string shape = s.value("shape", std::string());
    const glm::vec3 rotation = Vec3(s, "rotation", glm::vec3(0.0f));
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), Vec3(s, "position", glm::vec3(0.0f))) *
                        glm::mat4_cast(Transform::QuatFromEuler(rotation)) *
                        glm::scale(glm::mat4(1.0f), Vec3(s, "scale", glm::vec3(1.0f)));
    b.SetMatrix(m);
    b.SetColor(Colors::Read(s, "color", glm::vec4(1.0f)));
    const int segments = s.value("segments", 12);
    if (shape == "capsule") {
        const float radius = Number(s, "radius", 0.5f);
        b.AddCapsule(Number(s, "length", 0.0f), radius, Number(s, "frontRadius", radius), segments,
                     ReadShade(s, Shade()));
    } else if (shape == "ellipse") {
        b.AddEllipse(Number(s, "radiusX", 0.5f), Number(s, "radiusZ", 0.5f), segments, ReadShade(s, Shade()));
    } else if (shape == "disc") {
        b.AddDisc(Number(s, "radius", 0.5f), segments, ReadShade(s, Shade()));
    } else if (shape == "ring") {
        b.AddRing(Number(s, "innerRadius", 0.4f), Number(s, "outerRadius", 0.5f), segments,
                  Number(s, "innerShade", 1.0f), Number(s, "outerShade", 1.0f));
    } else if (shape == "roundedQuad") {
        b.AddRoundedQuad(Number(s, "width", 1.0f), Number(s, "depth", 1.0f), Number(s, "cornerRadius", 0.1f),
                         s.value("cornerSegments", 4), ReadShade(s, Shade::Flat()));
    } else if (shape == "softShadow") {
        b.AddSoftShadow(Number(s, "width", 1.0f), Number(s, "depth", 1.0f), Number(s, "cornerRadius", 0.2f),
                        Number(s, "softness", 0.2f), Colors::Read(s, "color", glm::vec4(0.0f, 0.0f, 0.0f, 0.3f)),
                        s.value("cornerSegments", 4));
    } else {
        spdlog::error("Mesh shape \"{}\" is unknown", shape);
        return false;
    }
    return true;
}

}  // namespace

MeshBuilder::MeshBuilder(std::string name) : m_name(std::move(name)) {}

MeshBuilder& MeshBuilder::SetColor(const glm::vec4& color)
{
    m_color = color;
    return *this;
}

MeshBuilder& MeshBuilder::SetMatrix(const glm::mat4& matrix)
{
    m_matrix = matrix;
    const glm::vec3 n = glm::transpose(glm::inverse(glm::mat3(matrix))) * glm::vec3(0.0f, 1.0f, 0.0f);
    const float len = glm::length(n);
    m_normal = len > 1e-12f ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
    return *this;
}

void MeshBuilder::BeginShape(std::span<const glm::vec2> outline)
{
    glm::vec2 lo(0.0f);
    glm::vec2 hi(0.0f);
    if (!outline.empty()) {
        lo = hi = outline.front();
        for (const glm::vec2 p : outline) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    m_uvMin = lo;
    const glm::vec2 size = hi - lo;
    m_uvScale = {size.x > 1e-9f ? 1.0f / size.x : 0.0f, size.y > 1e-9f ? 1.0f / size.y : 0.0f};
}

int MeshBuilder::Vertex(glm::vec2 p, const glm::vec4& color)
{
    m_vertices.emplace_back(m_matrix * glm::vec4(p.x, 0.0f, p.y, 1.0f));
    m_normals.push_back(m_normal);
    m_colors.push_back(color);
    m_uv.push_back((p - m_uvMin) * m_uvScale);
    return static_cast<int>(m_vertices.size()) - 1;
}

void MeshBuilder::AddFan(std::span<const glm::vec2> outline, glm::vec2 centre, const glm::vec4& rimColor,
                         const glm::vec4& centreColor)
{
    const int n = static_cast<int>(outline.size());
    if (rimColor == centreColor) {
        // One colour needs no centre: the outline is convex, so a fan from its first corner covers the same.
        const int first = static_cast<int>(m_vertices.size());
        for (const glm::vec2 p : outline) {
            Vertex(p, rimColor);
        }
        for (int i = 1; i + 1 < n; ++i) {
            m_triangles.insert(m_triangles.end(), {first, first + i, first + i + 1});
        }
        return;
    }
    const int c = Vertex(centre, centreColor);
    const int first = static_cast<int>(m_vertices.size());
    for (const glm::vec2 p : outline) {
        Vertex(p, rimColor);
    }
    for (int i = 0; i < n; ++i) {
        m_triangles.insert(m_triangles.end(), {c, first + i, first + (i + 1) % n});
    }
}

void MeshBuilder::AddShaded(std::span<const glm::vec2> outer, std::span<const glm::vec2> inner, glm::vec2 centre,
                            const Shade& shade)
{
    BeginShape(outer);
    if (shade.flat) {
        AddFan(outer, centre, m_color, m_color);
        return;
    }
    const int n = static_cast<int>(outer.size());
    const glm::vec4 rim = Shaded(m_color, shade.rim);
    const glm::vec4 body = Shaded(m_color, shade.body);
    const int outerFirst = static_cast<int>(m_vertices.size());
    for (const glm::vec2 p : outer) {
        Vertex(p, rim);
    }
    const int innerFirst = static_cast<int>(m_vertices.size());
    for (const glm::vec2 p : inner) {
        Vertex(p, body);
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        m_triangles.insert(m_triangles.end(),
                           {outerFirst + i, outerFirst + j, innerFirst + j, outerFirst + i, innerFirst + j,
                            innerFirst + i});
    }
    const int c = Vertex(centre, Shaded(m_color, shade.top));
    for (int i = 0; i < n; ++i) {
        m_triangles.insert(m_triangles.end(), {c, innerFirst + i, innerFirst + (i + 1) % n});
    }
}

MeshBuilder& MeshBuilder::AddCapsule(float length, float backRadius, float frontRadius, int segments,
                                     const Shade& shade)
{
    segments = Segments(segments);
    length = std::max(length, 0.0f);
    CapsuleOutline(m_outer, length, backRadius, frontRadius, segments);
    const float inset = std::clamp(shade.inset, 0.0f, 0.95f) * std::min(backRadius, frontRadius);
    CapsuleOutline(m_inner, length, backRadius - inset, frontRadius - inset, segments);
    AddShaded(m_outer, m_inner, glm::vec2(0.0f), shade);
    return *this;
}

MeshBuilder& MeshBuilder::AddEllipse(float radiusX, float radiusZ, int segments, const Shade& shade)
{
    segments = Segments(segments);
    EllipseOutline(m_outer, radiusX, radiusZ, segments);
    const float inset = std::clamp(shade.inset, 0.0f, 0.95f) * std::min(radiusX, radiusZ);
    EllipseOutline(m_inner, radiusX - inset, radiusZ - inset, segments);
    AddShaded(m_outer, m_inner, glm::vec2(0.0f), shade);
    return *this;
}

MeshBuilder& MeshBuilder::AddDisc(float radius, int segments, const Shade& shade)
{
    return AddEllipse(radius, radius, segments, shade);
}

MeshBuilder& MeshBuilder::AddRing(float innerRadius, float outerRadius, int segments, float innerShade,
                                  float outerShade)
{
    segments = Segments(segments);
    EllipseOutline(m_outer, outerRadius, outerRadius, segments);
    EllipseOutline(m_inner, innerRadius, innerRadius, segments);
    BeginShape(m_outer);
    const int n = segments;
    const int outerFirst = static_cast<int>(m_vertices.size());
    for (const glm::vec2 p : m_outer) {
        Vertex(p, Shaded(m_color, outerShade));
    }
    const int innerFirst = static_cast<int>(m_vertices.size());
    for (const glm::vec2 p : m_inner) {
        Vertex(p, Shaded(m_color, innerShade));
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        m_triangles.insert(m_triangles.end(), {outerFirst + i, outerFirst + j, innerFirst + j, outerFirst + i,
                                               innerFirst + j, innerFirst + i});
    }
    return *this;
}

MeshBuilder& MeshBuilder::AddRoundedQuad(float width, float depth, float cornerRadius, int cornerSegments,
                                         const Shade& shade)
{
    cornerSegments = std::clamp(cornerSegments, 1, MAX_SEGMENTS);
    RoundedRectOutline(m_outer, width, depth, cornerRadius, cornerSegments);
    const float inset = std::clamp(shade.inset, 0.0f, 0.95f) * std::min(width, depth) * 0.5f;
    RoundedRectOutline(m_inner, width - 2.0f * inset, depth - 2.0f * inset, cornerRadius - inset, cornerSegments);
    AddShaded(m_outer, m_inner, glm::vec2(0.0f), shade);
    return *this;
}

MeshBuilder& MeshBuilder::AddSoftShadow(float width, float depth, float cornerRadius, float softness,
                                        const glm::vec4& color, int cornerSegments)
{
    cornerSegments = std::clamp(cornerSegments, 1, MAX_SEGMENTS);
    softness = std::clamp(softness, 0.0f, std::min(width, depth) * 0.5f);
    RoundedRectOutline(m_outer, width, depth, cornerRadius, cornerSegments);
    RoundedRectOutline(m_inner, width - 2.0f * softness, depth - 2.0f * softness, cornerRadius - softness,
                       cornerSegments);
    BeginShape(m_outer);
    const glm::vec4 solid = color * m_color;
    const glm::vec4 clear(solid.x, solid.y, solid.z, 0.0f);
    const int n = static_cast<int>(m_outer.size());
    const int outerFirst = static_cast<int>(m_vertices.size());
    for (const glm::vec2 p : m_outer) {
        Vertex(p, clear);
    }
    const int innerFirst = static_cast<int>(m_vertices.size());
    for (const glm::vec2 p : m_inner) {
        Vertex(p, solid);
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        m_triangles.insert(m_triangles.end(), {outerFirst + i, outerFirst + j, innerFirst + j, outerFirst + i,
                                               innerFirst + j, innerFirst + i});
    }
    const int c = Vertex(glm::vec2(0.0f), solid);
    for (int i = 0; i < n; ++i) {
        m_triangles.insert(m_triangles.end(), {c, innerFirst + i, innerFirst + (i + 1) % n});
    }
    return *this;
}

MeshBuilder& MeshBuilder::AddMesh(const Mesh& mesh)
{
    const int base = static_cast<int>(m_vertices.size());
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m_matrix)));
    const auto& v = mesh.vertices();
    for (std::size_t i = 0; i < v.size(); ++i) {
        m_vertices.emplace_back(m_matrix * glm::vec4(v[i], 1.0f));
        const glm::vec3 n = i < mesh.normals().size() ? normalMatrix * mesh.normals()[i] : m_normal;
        const float len = glm::length(n);
        m_normals.push_back(len > 1e-12f ? n / len : m_normal);
        m_colors.push_back((i < mesh.colors().size() ? mesh.colors()[i] : glm::vec4(1.0f)) * m_color);
        m_uv.push_back(i < mesh.uv().size() ? mesh.uv()[i] : glm::vec2(0.0f));
    }
    for (const int t : mesh.triangles()) {
        m_triangles.push_back(base + t);
    }
    return *this;
}

void MeshBuilder::BuildInto(Mesh& mesh) const
{
    mesh.name = m_name;
    mesh.SetVertices(std::span<const glm::vec3>(m_vertices));
    mesh.SetNormals(std::span<const glm::vec3>(m_normals));
    mesh.SetColors(std::span<const glm::vec4>(m_colors));
    mesh.SetUV(std::span<const glm::vec2>(m_uv));
    mesh.SetTriangles(std::span<const int>(m_triangles));
}

std::shared_ptr<Mesh> MeshBuilder::Build() const
{
    auto mesh = std::make_shared<Mesh>(m_name);
    BuildInto(*mesh);
    return mesh;
}

std::shared_ptr<Mesh> MeshBuilder::FromJson(std::string name, const nlohmann::json& doc)
{
    MeshBuilder builder(name);
    bool ok = true;
    if (const auto it = doc.find("shapes"); it != doc.end()) {
        ok = it->is_array();
        for (std::size_t i = 0; ok && i < it->size(); ++i) {
            ok = AddShape(builder, (*it)[i]);
        }
    } else {
        ok = AddShape(builder, doc);
    }
    if (!ok) {
        spdlog::error("Mesh {}: the shape description is malformed", name);
        return nullptr;
    }
    std::shared_ptr<Mesh> mesh = builder.Build();
    if (const auto it = doc.find("lod"); it != doc.end() && it->is_object()) {
        if (std::shared_ptr<Mesh> lod = FromJson(name + ".lod", *it)) {
            mesh->SetLod(lod, Number(*it, "pixels", 32.0f));
        }
    }
    return mesh;
}

}  // namespace eng
