/*
 * Turns a list of points into a flat ribbon mesh with optional round joints and end caps.
 * PrepareDraw picks the face normal for the camera and calls BakeMesh, which runs Generate only
 * when the positions or the shape settings have changed. Positions are tracked by a version number
 * that their setters and Load raise; the other settings are compared by value through
 * CurrentShape. Generate fills scratch arrays with the vertices of the joints, links them with
 * triangles and hands the result to the one cached mesh. The bounds come straight from the points
 * and need no baked mesh.
 */
#include "engine/world/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/world/Camera.h"
#include "engine/world/Colors.h"

namespace eng {

ENG_REGISTER_COMPONENT(LineRenderer)

namespace {

// Points no farther apart than this are merged, since so short a segment has no dependable
// direction.
constexpr float LINE_RENDERER_MIN_SEGMENT = 1e-5f;

glm::vec3 SafeNormalise(const glm::vec3& v, const glm::vec3& fallback)
{
    const float len = glm::length(v);
    return len > 1e-9f ? v / len : fallback;
}

// A unit vector across the ribbon: perpendicular to the direction of travel, lying in the ribbon's face.
glm::vec3 Across(const glm::vec3& dir, const glm::vec3& normal)
{
    glm::vec3 side = glm::cross(dir, normal);
    if (glm::dot(side, side) < 1e-12f) {
        // Travelling along the face normal: any perpendicular will do.
        side = glm::cross(dir, std::abs(dir.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0));
    }
    return glm::normalize(side);
}

// Turns unit vector a towards b, with angle the angle between them. At 90 degrees and t = 0.5 both
// weights are about 0.707, so the result keeps length 1. For a tiny angle the division by the sine
// would break down, so a normalised blend replaces it.
glm::vec3 Slerp(const glm::vec3& a, const glm::vec3& b, float angle, float t)
{
    const float s = std::sin(angle);
    if (s < 1e-6f) {
        return glm::normalize(glm::mix(a, b, t));
    }
    return (std::sin((1.0f - t) * angle) * a + std::sin(t * angle) * b) / s;
}

}  // namespace

// Keeps the existing points up to count and puts new ones at the origin; a negative count empties
// the line.
void LineRenderer::SetPositionCount(int count)
{
    m_positions.resize(static_cast<std::size_t>(std::max(count, 0)), glm::vec3(0.0f));
    ++m_positionsVersion;
}

void LineRenderer::SetPosition(int index, const glm::vec3& position)
{
    if (index < 0 || index >= positionCount()) {
        spdlog::error("LineRenderer {}: position {} is outside 0..{}", name(), index, positionCount() - 1);
        return;
    }
    // Code that writes m_positions must also raise the version, or BakeMesh goes on returning the
    // old ribbon.
    m_positions[static_cast<std::size_t>(index)] = position;
    ++m_positionsVersion;
}

glm::vec3 LineRenderer::GetPosition(int index) const
{
    if (index < 0 || index >= positionCount()) {
        return glm::vec3(0.0f);
    }
    return m_positions[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const glm::vec3> positions)
{
    m_positions.assign(positions.begin(), positions.end());
    ++m_positionsVersion;
}

// Gathers the settings that shape the mesh. Since the vertex counts are clamped here, raising
// numCapVertices from 90 to 120 causes no rebuild. useWorldSpace is absent because it acts only
// through the normal and the model matrix.
LineRenderer::Shape LineRenderer::CurrentShape(const glm::vec3& normal) const
{
    return Shape{startWidth, endWidth, widthMultiplier, startColor, endColor, std::clamp(numCornerVertices, 0, 90),
                 std::clamp(numCapVertices, 0, 90), loop, normal};
}

// The returned mesh is the renderer's own, and the next rebuild overwrites it. The normal belongs
// to the compared shape, so cameras facing different ways can each cause a rebuild.
const Mesh& LineRenderer::BakeMesh(const glm::vec3& faceNormal)
{
    const Shape shape = CurrentShape(SafeNormalise(faceNormal, glm::vec3(0, 1, 0)));
    if (m_builtVersion != m_positionsVersion || !(shape == m_builtShape)) {
        Generate(shape);
        m_builtShape = shape;
        m_builtVersion = m_positionsVersion;
    }
    return m_mesh;
}

// Appends to the three arrays together so that they stay parallel, and returns the index for use
// in triangles.
int LineRenderer::AddVertex(const glm::vec3& p, const glm::vec4& color, glm::vec2 uv)
{
    m_vertices.push_back(p);
    m_colors.push_back(color);
    m_uv.push_back(uv);
    return static_cast<int>(m_vertices.size()) - 1;
}

// Works in passes: drop near-duplicate points, measure the length, make the vertices of each
// joint, then join neighbouring joints with two triangles per segment. Fewer than two distinct
// points leave an empty mesh.
void LineRenderer::Generate(const Shape& shape)
{
    m_vertices.clear();
    m_colors.clear();
    m_uv.clear();
    m_triangles.clear();
    m_points.clear();
    for (const glm::vec3& p : m_positions) {
        // Measured from the last point kept, not the last one given, so many tiny steps still add
        // a point once they have gone far enough.
        if (m_points.empty() || glm::distance(m_points.back(), p) > LINE_RENDERER_MIN_SEGMENT) {
            m_points.push_back(p);
        }
    }
    // A loop written as A, B, C, A becomes A, B, C; otherwise the closing segment would have no
    // length.
    if (shape.loop && m_points.size() > 2 && glm::distance(m_points.front(), m_points.back()) <= LINE_RENDERER_MIN_SEGMENT) {
        m_points.pop_back();
    }
    const int n = static_cast<int>(m_points.size());
    if (n < 2) {
        m_mesh.Clear();
        return;
    }
    // A loop of two points would only run back over itself, so it is drawn as an open line.
    const bool closed = shape.loop && n > 2;
    const int segments = closed ? n : n - 1;
    const glm::vec3 normal = shape.normal;
    // Indices wrap: -1 is the last point and n the first, which the joints and the closing segment
    // of a loop rely on.
    auto point = [&](int i) { return m_points[static_cast<std::size_t>((i + n) % n)]; };

    // Fraction of the length at every point; a loop's first point stands at both ends.
    m_along.assign(static_cast<std::size_t>(n), 0.0f);
    float total = 0.0f;
    for (int s = 0; s < segments; ++s) {
        total += glm::distance(point(s), point(s + 1));
        // The closing segment ends at point 0, which keeps its fraction of 0. Points at x = 0, 1
        // and 4 on an open line get 0, 0.25 and 1.
        if (s + 1 < n) {
            m_along[static_cast<std::size_t>(s + 1)] = total;
        }
    }
    for (float& a : m_along) {
        a = total > 0.0f ? a / total : 0.0f;
    }
    auto dirOf = [&](int s) { return SafeNormalise(point(s + 1) - point(s), glm::vec3(1, 0, 0)); };
    auto halfWidth = [&](float t) {
        return std::max(0.0f, glm::mix(shape.startWidth, shape.endWidth, t) * shape.widthMultiplier * 0.5f);
    };
    auto colorAt = [&](float t) { return glm::mix(shape.startColor, shape.endColor, t); };

    // The In pair ends the segment arriving at a point and the Out pair starts the one leaving it.
    // They share vertices unless the joint is rounded or doubles back.
    m_joints.assign(static_cast<std::size_t>(n), Joint{-1, -1, -1, -1});
    for (int i = 0; i < n; ++i) {
        const float t = m_along[static_cast<std::size_t>(i)];
        const float hw = halfWidth(t);
        const glm::vec4 c = colorAt(t);
        const glm::vec3 p = point(i);
        Joint& j = m_joints[static_cast<std::size_t>(i)];
        const bool hasIn = closed || i > 0;
        const bool hasOut = closed || i < n - 1;
        if (!hasIn || !hasOut) {
            // An open end, flat or rounded.
            const glm::vec3 dir = hasOut ? dirOf(i) : dirOf(i - 1);
            const glm::vec3 side = Across(dir, normal);
            const int plus = AddVertex(p + side * hw, c, {t, 1.0f});
            const int minus = AddVertex(p - side * hw, c, {t, 0.0f});
            j = Joint{plus, minus, plus, minus};
            if (shape.caps > 0) {
                // Half a circle round the back of the end, from the plus side to the minus side.
                const glm::vec3 back = hasOut ? -dir : dir;
                const int centre = AddVertex(p, c, {t, 0.5f});
                int prev = plus;
                for (int k = 1; k <= shape.caps + 1; ++k) {
                    // The half turn is cut into caps + 1 steps. With caps = 1 the first step is at
                    // 90 degrees, the tip of the cap, and the second reuses the minus vertex,
                    // giving two triangles.
                    const float a = glm::pi<float>() * static_cast<float>(k) / static_cast<float>(shape.caps + 1);
                    const int next = k == shape.caps + 1
                                         ? minus
                                         : AddVertex(p + (side * std::cos(a) + back * std::sin(a)) * hw, c,
                                                     {t, 0.5f + 0.5f * std::cos(a)});
                    m_triangles.insert(m_triangles.end(), {centre, prev, next});
                    prev = next;
                }
            }
            continue;
        }
        const glm::vec3 dirIn = dirOf(i - 1);
        const glm::vec3 dirOut = dirOf(i);
        const glm::vec3 sideIn = Across(dirIn, normal);
        const glm::vec3 sideOut = Across(dirOut, normal);
        const glm::vec3 sum = sideIn + sideOut;
        if (glm::dot(sum, sum) < 1e-8f) {
            // The line doubles back on itself: nothing sensible to join, each side keeps its own edge.
            j.plusIn = AddVertex(p + sideIn * hw, c, {t, 1.0f});
            j.minusIn = AddVertex(p - sideIn * hw, c, {t, 0.0f});
            j.plusOut = AddVertex(p + sideOut * hw, c, {t, 1.0f});
            j.minusOut = AddVertex(p - sideOut * hw, c, {t, 0.0f});
            continue;
        }
        const glm::vec3 miter = glm::normalize(sum);
        // The edge lines meet at half the width divided by the cosine of half the turn: a right
        // angle gives about 1.414 * hw. Sharper turns stretch this without bound, so it is capped,
        // and bounds() counts on the same limit.
        const float miterLength = std::min(hw / std::max(glm::dot(miter, sideIn), 1e-4f), hw * MITER_LIMIT);
        // Positive when the plus side is on the outside of the bend. Travelling +x and then +y
        // with normal +z, the turn is 1 and the plus side points to -y, away from the bend.
        const float turn = glm::dot(glm::cross(dirIn, dirOut), normal);
        if (shape.corners == 0 || std::abs(turn) < 1e-6f) {
            const int plus = AddVertex(p + miter * miterLength, c, {t, 1.0f});
            const int minus = AddVertex(p - miter * miterLength, c, {t, 0.0f});
            j = Joint{plus, minus, plus, minus};
            continue;
        }
        // Round joint: the inner side meets at the miter point, the outer side follows an arc round p.
        const float outer = turn < 0.0f ? -1.0f : 1.0f;
        const glm::vec3 from = sideIn * outer;
        const glm::vec3 to = sideOut * outer;
        // Rounding can push the dot product slightly past 1, where acos would return NaN.
        const float angle = std::acos(std::clamp(glm::dot(from, to), -1.0f, 1.0f));
        const float vOuter = outer > 0.0f ? 1.0f : 0.0f;
        const int inner = AddVertex(p - miter * miterLength * outer, c, {t, 1.0f - vOuter});
        int first = -1;
        int prev = -1;
        // The arc has corners + 2 vertices with both ends included: corners = 1 gives f = 0, 0.5
        // and 1, and two triangles fanned from the inner vertex.
        for (int k = 0; k <= shape.corners + 1; ++k) {
            const float f = static_cast<float>(k) / static_cast<float>(shape.corners + 1);
            const int v = AddVertex(p + Slerp(from, to, angle, f) * hw, c, {t, vOuter});
            if (k == 0) {
                first = v;
            } else {
                m_triangles.insert(m_triangles.end(), {inner, prev, v});
            }
            prev = v;
        }
        // The arriving segment ends at the first arc vertex and the leaving one starts at the
        // last; both share the inner vertex. Which of them is plus depends on the outer side.
        if (outer > 0.0f) {
            j = Joint{first, inner, prev, inner};
        } else {
            j = Joint{inner, first, inner, prev};
        }
    }
    for (int s = 0; s < segments; ++s) {
        const Joint& a = m_joints[static_cast<std::size_t>(s)];
        // The modulo takes the last segment of a loop back to joint 0.
        const Joint& b = m_joints[static_cast<std::size_t>((s + 1) % n)];
        m_triangles.insert(m_triangles.end(), {a.plusOut, a.minusOut, b.minusIn, a.plusOut, b.minusIn, b.plusIn});
    }
    m_mesh.SetVertices(std::span<const glm::vec3>(m_vertices));
    m_mesh.SetNormals(std::span<const glm::vec3>());
    m_mesh.SetColors(std::span<const glm::vec4>(m_colors));
    m_mesh.SetUV(std::span<const glm::vec2>(m_uv));
    m_mesh.SetTriangles(std::span<const int>(m_triangles));
}

Bounds LineRenderer::bounds() const
{
    if (m_positions.empty()) {
        // Without points the box has no size and sits at the transform.
        return Bounds(transform().position(), glm::vec3(0.0f));
    }
    const glm::mat4 toWorld = useWorldSpace ? glm::mat4(1.0f) : transform().localToWorldMatrix();
    glm::vec3 lo(glm::vec3(toWorld * glm::vec4(m_positions.front(), 1.0f)));
    glm::vec3 hi = lo;
    for (const glm::vec3& p : m_positions) {
        const glm::vec3 w(toWorld * glm::vec4(p, 1.0f));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    // However the ribbon turns, it stays within half its widest width of the points (miters within the limit).
    float reach = std::max(startWidth, endWidth) * std::abs(widthMultiplier) * 0.5f * MITER_LIMIT;
    if (!useWorldSpace) {
        const glm::vec3 s = glm::abs(transform().lossyScale());
        // The model matrix scales a local line's width too; the largest axis covers a ribbon
        // facing in whichever direction.
        reach *= std::max(s.x, std::max(s.y, s.z));
    }
    return Bounds::FromMinMax(lo - glm::vec3(reach), hi + glm::vec3(reach));
}

// Condenses the settings and the positions version into one number for telling changes. The normal
// is passed as zero and not mixed in, so the value does not depend on the camera; the transform is
// not part of it either.
std::uint64_t LineRenderer::SettingsMix() const
{
    const Shape shape = CurrentShape(glm::vec3(0.0f));
    std::uint64_t h = 0xcbf29ce484222325ull;
    const auto mix = [&h](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            h = (h ^ bytes[i]) * 0x100000001b3ull;
        }
    };
    // Reads three floats in a row from startWidth, and below two ints from corners, so these
    // members of Shape must stay adjacent and in this order.
    mix(&shape.startWidth, sizeof(float) * 3);
    mix(&shape.startColor, sizeof(glm::vec4));
    mix(&shape.endColor, sizeof(glm::vec4));
    mix(&shape.corners, sizeof(int) * 2);
    const unsigned flags = (loop ? 1u : 0u) | (useWorldSpace ? 2u : 0u) | (alignment == Alignment::View ? 4u : 0u);
    mix(&flags, sizeof flags);
    mix(&m_positionsVersion, sizeof m_positionsVersion);
    return h;
}

// Sets the model matrix and points mesh at the cached ribbon; false means there is nothing to
// draw. A View line faces against the camera's forward, other lines along their own.
bool LineRenderer::PrepareDraw(const Camera& camera, const Mesh*& mesh, glm::mat4& model)
{
    const Transform& t = transform();
    glm::vec3 normal = alignment == Alignment::View ? -camera.transform().forward() : t.forward();
    if (!useWorldSpace) {
        // Local points need the normal in local space too, because Generate combines the two
        // directly.
        normal = t.InverseTransformDirection(normal);
        model = t.localToWorldMatrix();
    } else {
        model = glm::mat4(1.0f);
    }
    mesh = &BakeMesh(normal);
    return mesh->vertexCount() > 0;
}

void LineRenderer::Load(const nlohmann::json& s)
{
    LoadCommon(s);
    startWidth = s.value("startWidth", startWidth);
    endWidth = s.value("endWidth", endWidth);
    // Read after startWidth and endWidth, so a single width overrides both; color does the same
    // for the two colours below.
    if (const auto it = s.find("width"); it != s.end() && it->is_number()) {
        startWidth = endWidth = it->get<float>();
    }
    widthMultiplier = s.value("widthMultiplier", widthMultiplier);
    startColor = Colors::Read(s, "startColor", startColor);
    endColor = Colors::Read(s, "endColor", endColor);
    if (s.contains("color")) {
        startColor = endColor = Colors::Read(s, "color", startColor);
    }
    numCornerVertices = s.value("numCornerVertices", numCornerVertices);
    numCapVertices = s.value("numCapVertices", numCapVertices);
    loop = s.value("loop", loop);
    useWorldSpace = s.value("useWorldSpace", useWorldSpace);
    if (const auto it = s.find("alignment"); it != s.end() && it->is_string()) {
        alignment = it->get<std::string>() == "TransformZ" ? Alignment::TransformZ : Alignment::View;
    }
    if (const auto it = s.find("positions"); it != s.end() && it->is_array()) {
        m_positions.clear();
        for (const auto& p : *it) {
            if (p.is_array() && p.size() == 3 && p[0].is_number() && p[1].is_number() && p[2].is_number()) {
                m_positions.emplace_back(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
            } else {
                // A bad entry is logged and skipped, so the points after it move up one index.
                spdlog::error("LineRenderer: a position is not [x, y, z]: {}", p.dump());
            }
        }
        ++m_positionsVersion;
    }
}

}  // namespace eng
