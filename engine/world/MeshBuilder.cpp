#include "engine/world/MeshBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include <fmt/format.h>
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
// Generated stand-ins: outlines within this many pixels of their curve; shading as a gradient only on shapes of
// at least this radius in pixels (a gradient costs a triangle set-up every few pixels, a flat ring fills a row at
// a time); a faint shadow's fade in flat steps, one while it spans fewer pixels than this (its few levels of
// contrast show no more); a stand-in every factor of this in size, none below the smallest size.
constexpr float CHORD_ERROR = 0.4f;
constexpr float SOFT_CHORD_ERROR = 2.0f;
// A floor for fitting only: a shape authored with fewer segments keeps its own count.
constexpr int MIN_FIT_SEGMENTS = 4;
constexpr float GRADIENT_MIN_RADIUS = 12.0f;
constexpr float SOFT_EDGE_MIN = 12.0f;
// The square root of two, so two steps halve the size: 128, about 90.5, 64.
constexpr float DETAIL_STEP = 1.41421356f;
constexpr float FINE_STEPS_BELOW = 128.0f;
// Also stands for no upper limit when passed to FromJsonBelow, which then keeps the shapes at
// their authored detail.
constexpr float LARGEST_FIT_PIXELS = 2048.0f;
constexpr float SMALLEST_FIT_PIXELS = 2.0f;

int Segments(int n) { return std::clamp(n, MIN_SEGMENTS, MAX_SEGMENTS); }

// Alpha is left alone, so shading never changes how transparent a shape is.
glm::vec4 Shaded(const glm::vec4& c, float k) { return {c.x * k, c.y * k, c.z * k, c.w}; }

// Both ends are included, so this adds steps + 1 points, and steps must be above 0. A radius of 0
// still adds them all, on one spot, which keeps the counts of paired outlines equal.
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
    // The straight sides touch both circles at the same angle, whose sine is the difference of the
    // radii over the length: radii 0.5 and 0.3 at length 1 give 0.2, about 0.2 radians. The clamp
    // keeps asin defined when one circle lies inside the other.
    const float sinA = length > 1e-6f ? std::clamp((r0 - r1) / length, -1.0f, 1.0f) : 0.0f;
    const float a = std::asin(sinA);
    const float pi = glm::pi<float>();
    // The front arc ends at the angle where the back arc begins, so the sides need no points of
    // their own. The outline has 2 * (segments + 1) points whatever the radii.
    Arc(out, {0.0f, half}, std::max(r1, 0.0f), a, pi - a, segments);
    Arc(out, {0.0f, -half}, std::max(r0, 0.0f), pi - a, 2.0f * pi + a, segments);
}

void EllipseOutline(std::vector<glm::vec2>& out, float rx, float rz, int segments)
{
    out.clear();
    const float step = glm::two_pi<float>() / static_cast<float>(segments);
    // The first point is not repeated at the end; callers close the outline by wrapping the index.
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
    // A corner can take at most half the shorter side: a 2 by 1 rectangle with corner 0.8 gets
    // 0.5, which makes its short ends half circles.
    const float r = std::clamp(corner, 0.0f, std::min(hx, hz));
    const float pi = glm::pi<float>();
    const std::array<glm::vec2, 4> centres{glm::vec2(hx - r, hz - r), glm::vec2(-hx + r, hz - r),
                                           glm::vec2(-hx + r, -hz + r), glm::vec2(hx - r, -hz + r)};
    // Corner c starts at c quarter turns, which matches the order of the centres. Another order
    // would make the outline cross itself. The result has 4 * (cornerSegments + 1) points, also
    // when the corners are sharp.
    for (int c = 0; c < 4; ++c) {
        const float from = pi * 0.5f * static_cast<float>(c);
        Arc(out, centres[static_cast<std::size_t>(c)], r, from, from + pi * 0.5f, cornerSegments);
    }
}

// A missing key and a value that is not a number both give the fallback, without a message.
float MeshBuilderNumber(const nlohmann::json& s, const char* key, float fallback)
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
    // One number fills all three axes, so a scale of 2 means (2, 2, 2).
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
    // Flat wins over a shade object in the same shape.
    if (s.value("flat", false)) {
        shade.flat = true;
        return shade;
    }
    if (const auto it = s.find("shade"); it != s.end() && it->is_object()) {
        // Giving a shade object turns shading on even where the default passed in is flat, as for
        // rounded quads. Keys left out keep the values passed in.
        shade.flat = false;
        shade.rim = MeshBuilderNumber(*it, "rim", shade.rim);
        shade.body = MeshBuilderNumber(*it, "body", shade.body);
        shade.top = MeshBuilderNumber(*it, "top", shade.top);
        shade.inset = MeshBuilderNumber(*it, "inset", shade.inset);
    }
    return shade;
}

enum class MeshBuilderKind { Capsule, Ellipse, Ring, RoundedQuad, SoftShadow };

// One shape of a description, read once and built at any detail.
struct ShapeSpec {
    // Ellipses and discs rely on this default; ReadShape sets the kind for the other shapes.
    MeshBuilderKind kind = MeshBuilderKind::Ellipse;
    glm::mat4 matrix{1.0f};
    float scale = 1.0f;  // the largest of the shape's own scale factors
    glm::vec4 color{1.0f};
    Shade shade;
    int segments = 12;
    float a = 0.5f;  // capsule: back radius; ellipse: x radius; ring: inner radius; quad, shadow: width
    float b = 0.5f;  // capsule: front radius; ellipse: z radius; ring: outer radius; quad, shadow: depth
    float length = 0.0f;
    float corner = 0.1f;  // quad, shadow: corner radius
    float softness = 0.2f;
    float innerShade = 1.0f;
    float outerShade = 1.0f;
    glm::vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.3f};
};

std::optional<ShapeSpec> ReadShape(const nlohmann::json& s)
{
    if (!s.is_object()) {
        return std::nullopt;
    }
    ShapeSpec spec;
    const std::string shape = s.value("shape", std::string());
    const glm::vec3 scale = Vec3(s, "scale", glm::vec3(1.0f));
    // Applied from right to left: the shape is scaled about its own origin, then turned, then
    // moved.
    spec.matrix = glm::translate(glm::mat4(1.0f), Vec3(s, "position", glm::vec3(0.0f))) *
                  glm::mat4_cast(Transform::QuatFromEuler(Vec3(s, "rotation", glm::vec3(0.0f)))) *
                  glm::scale(glm::mat4(1.0f), scale);
    // Absolute values, because a negative factor mirrors the shape without making it smaller. The
    // largest one is taken so that a stretched shape gets the detail its longest direction needs.
    spec.scale = std::max(std::abs(scale.x), std::max(std::abs(scale.y), std::abs(scale.z)));
    spec.color = Colors::Read(s, "color", glm::vec4(1.0f));
    spec.segments = s.value("segments", 12);
    spec.shade = ReadShade(s, Shade());
    if (shape == "capsule") {
        spec.kind = MeshBuilderKind::Capsule;
        spec.a = MeshBuilderNumber(s, "radius", 0.5f);
        // The radius has to be read first, as the front takes it over when it has none of its own.
        spec.b = MeshBuilderNumber(s, "frontRadius", spec.a);
        spec.length = MeshBuilderNumber(s, "length", 0.0f);
    } else if (shape == "ellipse") {
        spec.a = MeshBuilderNumber(s, "radiusX", 0.5f);
        spec.b = MeshBuilderNumber(s, "radiusZ", 0.5f);
    } else if (shape == "disc") {
        spec.a = spec.b = MeshBuilderNumber(s, "radius", 0.5f);
    } else if (shape == "ring") {
        spec.kind = MeshBuilderKind::Ring;
        spec.a = MeshBuilderNumber(s, "innerRadius", 0.4f);
        spec.b = MeshBuilderNumber(s, "outerRadius", 0.5f);
        spec.innerShade = MeshBuilderNumber(s, "innerShade", 1.0f);
        spec.outerShade = MeshBuilderNumber(s, "outerShade", 1.0f);
    } else if (shape == "roundedQuad" || shape == "softShadow") {
        const bool quad = shape == "roundedQuad";
        spec.kind = quad ? MeshBuilderKind::RoundedQuad : MeshBuilderKind::SoftShadow;
        spec.a = MeshBuilderNumber(s, "width", 1.0f);
        spec.b = MeshBuilderNumber(s, "depth", 1.0f);
        spec.corner = MeshBuilderNumber(s, "cornerRadius", quad ? 0.1f : 0.2f);
        // Replaces the segments read above: here they count along one corner and not around the
        // shape.
        spec.segments = s.value("cornerSegments", 4);
        if (quad) {
            // Read again from a flat default, so a quad is shaded only when its description asks
            // for it.
            spec.shade = ReadShade(s, Shade::Flat());
        } else {
            spec.softness = MeshBuilderNumber(s, "softness", 0.2f);
            spec.shadowColor = Colors::Read(s, "color", glm::vec4(0.0f, 0.0f, 0.0f, 0.3f));
        }
    } else {
        spdlog::error("Mesh shape \"{}\" is unknown", shape);
        return std::nullopt;
    }
    return spec;
}

// Corners of a whole circle of this radius in pixels that keep every chord within CHORD_ERROR of the curve;
// never more than authored, never fewer than a few.
int FitSegments(int authored, float radiusPixels, float error = CHORD_ERROR)
{
    // Handles tiny and zero radii before the division below, where the error would be too large a
    // part of the radius for acos.
    if (radiusPixels <= error * 2.0f) {
        return std::min(authored, MIN_FIT_SEGMENTS);
    }
    // A chord of an n-sided polygon strays from its circle by r * (1 - cos(pi / n)), solved here
    // for n. A radius of 10 pixels with an error of 0.4 gives pi / acos(0.96), about 11.07, so 12
    // corners.
    const float needed = glm::pi<float>() / std::acos(1.0f - error / radiusPixels);
    // The lower limit is capped by the authored count as well, since clamp needs its limits in
    // order: a shape authored with 3 corners stays at 3.
    return std::clamp(static_cast<int>(std::ceil(needed)), std::min(authored, MIN_FIT_SEGMENTS), authored);
}

// Flat rings in place of a gradient whose rim band is this narrow (its smaller radius, in pixels).
int StepsFor(float radiusPixels)
{
    // 0 asks for the real gradient. Below that, 5 pixels give three rings, 2 pixels give two and 1
    // pixel gives one.
    if (radiusPixels >= GRADIENT_MIN_RADIUS) {
        return 0;
    }
    return radiusPixels >= 3.0f ? 3 : (radiusPixels >= 1.5f ? 2 : 1);
}

// How finely one shape is built: as authored, or with the detail a size on screen can show.
struct Choice {
    int segments = 0;
    Shade shade;
    int shadowSteps = 0;  // soft shadows: that many flat steps in place of the fading edge

    // Compares just what Choose changes. The tones come unchanged from the spec, so the answer
    // holds only for two choices made from the same spec.
    bool operator==(const Choice& o) const
    {
        return segments == o.segments && shade.steps == o.shade.steps && shadowSteps == o.shadowSteps;
    }
};

// pixelsPerUnit 0: as authored.
Choice Choose(const ShapeSpec& spec, float pixelsPerUnit)
{
    Choice c{spec.segments, spec.shade, 0};
    if (pixelsPerUnit <= 0.0f) {
        return c;
    }
    // Turns a length in the shape's own units into pixels.
    const float toPixels = spec.scale * pixelsPerUnit;
    // Shading that is not flat fits the smaller radius.
    auto fitShade = [&](float smallRadius) {
        if (!c.shade.flat) {
            c.shade.steps = StepsFor(smallRadius * toPixels);
        }
    };
    switch (spec.kind) {
    // Doubled to a whole circle for the fit and halved again: 12 segments per end count as 24, a
    // radius of 10 pixels needs 12, and each end gets 6.
    case MeshBuilderKind::Capsule:
        // Its segments run along each round end, half a circle.
        c.segments = std::max(1, FitSegments(2 * spec.segments, std::max(spec.a, spec.b) * toPixels) / 2);
        fitShade(std::min(spec.a, spec.b));
        break;
    case MeshBuilderKind::Ellipse:
        c.segments = FitSegments(spec.segments, std::max(spec.a, spec.b) * toPixels);
        fitShade(std::min(spec.a, spec.b));
        break;
    // The outer circle decides because it is the larger. The inner one gets the same count, as the
    // two are joined point by point.
    case MeshBuilderKind::Ring: c.segments = FitSegments(spec.segments, spec.b * toPixels); break;
    // Four corners make the whole circle: 4 segments per corner count as 16, a corner radius of 2
    // pixels needs 5, and the division leaves 1, a plain cut across the corner.
    case MeshBuilderKind::RoundedQuad:
        // Its segments run along each corner, a quarter circle.
        c.segments = std::max(1, FitSegments(4 * spec.segments, spec.corner * toPixels) / 4);
        // Half the shorter side plays the part of the smaller radius.
        fitShade(std::min(spec.a, spec.b) * 0.5f);
        break;
    case MeshBuilderKind::SoftShadow: {
        // A fading edge hides corners: its outline may stray further from the curve.
        const float soft = spec.softness * toPixels;
        // The allowed error is a quarter of the fading edge, kept between the two limits: an edge
        // 4 pixels wide may stray by 1 pixel.
        c.segments = std::max(1, FitSegments(4 * spec.segments, spec.corner * toPixels, std::clamp(soft / 4.0f, CHORD_ERROR, SOFT_CHORD_ERROR)) / 4);
        // Never 0 here, so a shadow fitted to a size is built in flat steps however large it is.
        c.shadowSteps = soft < SOFT_EDGE_MIN ? 1 : 2;
        break;
    }
    }
    return c;
}

// Segments and shading come from the choice and not from the spec, which lets one spec serve every
// level of detail.
void AddShape(MeshBuilder& b, const ShapeSpec& spec, const Choice& c)
{
    b.SetMatrix(spec.matrix);
    b.SetColor(spec.color);
    switch (spec.kind) {
    case MeshBuilderKind::Capsule: b.AddCapsule(spec.length, spec.a, spec.b, c.segments, c.shade); break;
    case MeshBuilderKind::Ellipse: b.AddEllipse(spec.a, spec.b, c.segments, c.shade); break;
    case MeshBuilderKind::Ring: b.AddRing(spec.a, spec.b, c.segments, spec.innerShade, spec.outerShade); break;
    case MeshBuilderKind::RoundedQuad: b.AddRoundedQuad(spec.a, spec.b, spec.corner, c.segments, c.shade); break;
    case MeshBuilderKind::SoftShadow:
        b.AddSoftShadow(spec.a, spec.b, spec.corner, spec.softness, spec.shadowColor, c.segments, c.shadowSteps);
        break;
    }
}

// A shape description: the authored "shapes" list, or a lone shape at the top.
std::optional<std::vector<ShapeSpec>> ReadShapes(const nlohmann::json& doc)
{
    std::vector<ShapeSpec> specs;
    // A list takes precedence over a lone shape at the top. An empty list is accepted and gives an
    // empty mesh.
    if (const auto it = doc.find("shapes"); it != doc.end()) {
        if (!it->is_array()) {
            return std::nullopt;
        }
        for (const auto& shape : *it) {
            auto spec = ReadShape(shape);
            // One bad shape rejects the whole description, so a mesh is not built with a part left
            // out.
            if (!spec) {
                return std::nullopt;
            }
            specs.push_back(*spec);
        }
    } else if (auto spec = ReadShape(doc)) {
        specs.push_back(*spec);
    } else {
        return std::nullopt;
    }
    return specs;
}

// The choices keep the order of the specs; BuildShapes pairs them by index.
std::vector<Choice> ChooseAll(const std::vector<ShapeSpec>& specs, float pixelsPerUnit)
{
    std::vector<Choice> choices;
    choices.reserve(specs.size());
    for (const ShapeSpec& spec : specs) {
        choices.push_back(Choose(spec, pixelsPerUnit));
    }
    return choices;
}

// Stand-ins carry no normals: nothing draws by them, and a board's stand-ins are many.
std::shared_ptr<Mesh> BuildShapes(const std::string& name, const std::vector<ShapeSpec>& specs,
                                  const std::vector<Choice>& choices, bool standIn)
{
    MeshBuilder builder(name);
    // Shapes are appended in the authored order, so the triangles of a later shape follow those of
    // an earlier one.
    for (std::size_t i = 0; i < specs.size(); ++i) {
        AddShape(builder, specs[i], choices[i]);
    }
    std::shared_ptr<Mesh> mesh = builder.Build();
    if (standIn) {
        mesh->SetNormals(std::vector<glm::vec3>());
    }
    mesh->SetFitted(standIn);
    return mesh;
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
    // The inverse transpose keeps the normal at right angles to the surface under uneven scale.
    // The outlines lie in the plane y = 0, so one normal serves all their vertices until the
    // matrix changes.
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
    // Vertex maps this box to 0..1: with x from -2 to 2 the scale is 0.25, and x = 1 gets u =
    // 0.75. Inner outlines and centres use the same box, so a texture runs across the whole shape.
    m_uvMin = lo;
    const glm::vec2 size = hi - lo;
    // A side without extent gets scale 0, which puts its uv at 0 and avoids the division.
    m_uvScale = {size.x > 1e-9f ? 1.0f / size.x : 0.0f, size.y > 1e-9f ? 1.0f / size.y : 0.0f};
}

int MeshBuilder::Vertex(glm::vec2 p, const glm::vec4& color)
{
    // The second outline coordinate becomes z. All four arrays grow together here, so the returned
    // index is good for each of them.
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
    // An outline of 12 corners takes 12 vertices and 10 triangles this way, against 13 and 12 with
    // a centre.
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
        // The remainder joins the last corner to the first.
        m_triangles.insert(m_triangles.end(), {c, first + i, first + (i + 1) % n});
    }
}

// Both outlines need the same number of points, in the same order, because point i of one is
// joined to point i of the other. The shade decides between a single flat fan, flat rings, and a
// gradient from rim through body to top.
void MeshBuilder::AddShaded(std::span<const glm::vec2> outer, std::span<const glm::vec2> inner, glm::vec2 centre,
                            const Shade& shade)
{
    // Set before the branches, since each of them adds vertices that need the uv box.
    BeginShape(outer);
    if (shade.flat) {
        AddFan(outer, centre, m_color, m_color);
        return;
    }
    if (shade.steps > 0) {
        AddSteps(outer, inner, centre, shade);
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
    // Two triangles per side fill the band between the outlines. With the fan inside, 12 corners
    // come to 25 vertices and 36 triangles.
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

void MeshBuilder::AddSteps(std::span<const glm::vec2> outer, std::span<const glm::vec2> inner, glm::vec2 centre,
                           const Shade& shade)
{
    // Tones along a spoke: rim at the outline (t = 1), body at the inner outline (t = k), top at the centre.
    const float outerReach = glm::length(outer.front() - centre);
    // The first spoke stands for all of them. With an outer reach of 1 and an inner of 0.7, k is
    // 0.7; an outline shrunk to a point gives 0.
    const float k = outerReach > 1e-9f ? std::clamp(glm::length(inner.front() - centre) / outerReach, 0.0f, 1.0f) : 0.0f;
    // With top 1.2, body 1.0, rim 0.8 and k = 0.7, t = 0.35 gives 1.1 and t = 0.85 gives 0.9. At k
    // = 0 the first branch is not reached and at k = 1 the second doesn't divide, so neither end
    // divides by zero.
    auto along = [&](float t) {
        if (t < k) {
            return shade.top + (shade.body - shade.top) * t / k;
        }
        return k < 1.0f ? shade.body + (shade.rim - shade.body) * (t - k) / (1.0f - k) : shade.body;
    };
    // Each ring takes the tone a little toward its outer side: the dark rim and the light centre are what
    // shows at this size, and a ring's plain mean would wash both out.
    auto tone = [&](float inner, float outer) { return along(inner + 0.65f * (outer - inner)); };
    auto fill = [&](std::span<const glm::vec2> outline, float tone) {
        const glm::vec4 c = Shaded(m_color, tone);
        AddFan(outline, centre, c, c);
    };
    const int steps = std::clamp(shade.steps, 1, 3);
    if (steps == 1) {
        // A single tone for the whole shape, taken halfway between the centre and the inner
        // outline.
        fill(outer, along(0.5f * k));
        return;
    }
    // The whole outline is filled, not just the ring, and the inner fills are laid over it. They
    // must therefore be added after it, from the outside in.
    fill(outer, tone(k, 1.0f));
    if (steps == 2) {
        fill(inner, along(0.3f * k));
        return;
    }
    fill(inner, tone(0.5f * k, k));
    std::vector<glm::vec2> middle(inner.begin(), inner.end());
    for (glm::vec2& p : middle) {
        // Halves the inner outline toward the centre. This is the 0.5 * k edge used for the ring
        // just filled.
        p = centre + (p - centre) * 0.5f;
    }
    fill(middle, along(0.15f * k));
}

MeshBuilder& MeshBuilder::AddCapsule(float length, float backRadius, float frontRadius, int segments,
                                     const Shade& shade)
{
    segments = Segments(segments);
    length = std::max(length, 0.0f);
    CapsuleOutline(m_outer, length, backRadius, frontRadius, segments);
    // A share of the smaller radius, taken off both ends: radii 0.5 and 0.3 with inset 0.2 lose
    // 0.06 and become 0.44 and 0.24. Their difference stays the same, so the inner sides run
    // parallel to the outer ones. The cap of 0.95 keeps the inner outline from closing up.
    const float inset = std::clamp(shade.inset, 0.0f, 0.95f) * std::min(backRadius, frontRadius);
    CapsuleOutline(m_inner, length, backRadius - inset, frontRadius - inset, segments);
    AddShaded(m_outer, m_inner, glm::vec2(0.0f), shade);
    return *this;
}

MeshBuilder& MeshBuilder::AddEllipse(float radiusX, float radiusZ, int segments, const Shade& shade)
{
    segments = Segments(segments);
    EllipseOutline(m_outer, radiusX, radiusZ, segments);
    // The same distance comes off both axes: radii 1 and 0.5 with inset 0.4 lose 0.2 and become
    // 0.8 and 0.3, which keeps the rim equally wide at the ends of both axes.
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
    // Fixed once for both circles, so that they can be joined point by point.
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
    // Only the band is filled. No centre vertex is added, so the hole stays open.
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
    // One segment per corner is enough here, as four corners with two points each already make
    // eight.
    cornerSegments = std::clamp(cornerSegments, 1, MAX_SEGMENTS);
    RoundedRectOutline(m_outer, width, depth, cornerRadius, cornerSegments);
    const float inset = std::clamp(shade.inset, 0.0f, 0.95f) * std::min(width, depth) * 0.5f;
    // The corner shrinks with the sides, so both arcs share a centre. An inset larger than the
    // corner leaves sharp inner corners, still with the same number of points.
    RoundedRectOutline(m_inner, width - 2.0f * inset, depth - 2.0f * inset, cornerRadius - inset, cornerSegments);
    AddShaded(m_outer, m_inner, glm::vec2(0.0f), shade);
    return *this;
}

MeshBuilder& MeshBuilder::AddSoftShadow(float width, float depth, float cornerRadius, float softness,
                                        const glm::vec4& color, int cornerSegments, int steps)
{
    cornerSegments = std::clamp(cornerSegments, 1, MAX_SEGMENTS);
    // At most half the shorter side, where the inner outline shrinks to a line or a point; beyond
    // that it would turn inside out.
    softness = std::clamp(softness, 0.0f, std::min(width, depth) * 0.5f);
    if (steps > 0) {
        AddShadowSteps(width, depth, cornerRadius, softness, color, cornerSegments, steps);
        return *this;
    }
    RoundedRectOutline(m_outer, width, depth, cornerRadius, cornerSegments);
    RoundedRectOutline(m_inner, width - 2.0f * softness, depth - 2.0f * softness, cornerRadius - softness,
                       cornerSegments);
    BeginShape(m_outer);
    const glm::vec4 solid = color * m_color;
    // The same colour with no alpha, so that the edge fades out without drifting toward another
    // tint.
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
    // The centre has the same strength as the inner outline, so the fade is confined to the band.
    const int c = Vertex(glm::vec2(0.0f), solid);
    for (int i = 0; i < n; ++i) {
        m_triangles.insert(m_triangles.end(), {c, innerFirst + i, innerFirst + (i + 1) % n});
    }
    return *this;
}

void MeshBuilder::AddShadowSteps(float width, float depth, float cornerRadius, float softness, const glm::vec4& color,
                                 int cornerSegments, int steps)
{
    const glm::vec4 solid = color * m_color;
    if (steps <= 1) {
        // Halfway through the fading edge, in the shadow's full strength.
        RoundedRectOutline(m_outer, width - softness, depth - softness, cornerRadius - 0.5f * softness, cornerSegments);
        BeginShape(m_outer);
        AddFan(m_outer, glm::vec2(0.0f), solid, solid);
        return;
    }
    // Nested flat shapes, each a step further into the fading edge and blended over the ones before, so that
    // each ring shows the fade at its middle and the inside the whole shadow.
    const float a = solid.w;
    float shown = 0.0f;  // the alpha of the shapes so far together
    // Runs one past the last ring: steps + 1 shapes, the final one at the full inset for the solid
    // inside.
    for (int k = 0; k <= steps; ++k) {
        const float target = k < steps ? a * (static_cast<float>(k) + 0.5f) / static_cast<float>(steps) : a;
        // Solves the blend for the alpha still lacking. With a = 0.4 and two steps the targets are
        // 0.1, 0.3 and 0.4, so the shapes get 0.1, about 0.222 and about 0.143. Once the total is
        // opaque nothing more can be added, and the test avoids dividing by zero.
        const float alpha = shown < 1.0f ? 1.0f - (1.0f - target) / (1.0f - shown) : 0.0f;
        shown = target;
        const float inset = softness * static_cast<float>(k) / static_cast<float>(steps);
        RoundedRectOutline(m_outer, width - 2.0f * inset, depth - 2.0f * inset, cornerRadius - inset, cornerSegments);
        if (k == 0) {
            // Just the first and largest outline sets the uv box; the nested shapes share it so
            // that their uv line up.
            BeginShape(m_outer);
        }
        const glm::vec4 c(solid.x, solid.y, solid.z, alpha);
        AddFan(m_outer, glm::vec2(0.0f), c, c);
    }
}

MeshBuilder& MeshBuilder::AddMesh(const Mesh& mesh)
{
    // Taken before anything is appended, as the mesh's own indices count from 0 and have to be
    // shifted by what is already there.
    const int base = static_cast<int>(m_vertices.size());
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m_matrix)));
    const auto& v = mesh.vertices();
    for (std::size_t i = 0; i < v.size(); ++i) {
        m_vertices.emplace_back(m_matrix * glm::vec4(v[i], 1.0f));
        // Missing attributes are filled in: the builder's normal, white for the colour and a uv of
        // 0. Without them the arrays would differ in length and the result would fail IsValid.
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
    return FromJsonBelow(std::move(name), doc, LARGEST_FIT_PIXELS);
}

// A description drawn at sizes below the given one (an authored stand-in below its parent's switch).
std::shared_ptr<Mesh> MeshBuilder::FromJsonBelow(std::string name, const nlohmann::json& doc, float below)
{
    const auto specs = ReadShapes(doc);
    if (!specs) {
        spdlog::error("Mesh {}: the shape description is malformed", name);
        return nullptr;
    }
    // From here on this holds the detail of the latest level, against which each smaller size is
    // compared.
    std::vector<Choice> detail = ChooseAll(*specs, 0.0f);
    std::shared_ptr<Mesh> mesh = BuildShapes(name, *specs, detail, false);
    const float side = mesh->bounds().largestSide();
    // An authored stand-in gets no more detail than the largest size it is drawn at can show.
    if (below < LARGEST_FIT_PIXELS && side > 0.0f) {
        // Pixels per unit at the largest size drawn: below 32 pixels with a side of 2 units gives
        // 16.
        std::vector<Choice> fitted = ChooseAll(*specs, below / side);
        if (!(fitted == detail)) {
            mesh = BuildShapes(name, *specs, fitted, true);
            detail = std::move(fitted);
        }
    }
    std::shared_ptr<Mesh> standIn;
    float standInPixels = 0.0f;
    if (const auto it = doc.find("lod"); it != doc.end() && it->is_object()) {
        const float pixels = MeshBuilderNumber(*it, "pixels", 32.0f);
        standIn = FromJsonBelow(name + ".lod", *it, pixels);
        standInPixels = standIn ? pixels : 0.0f;
    }
    // Stand-ins fitted to ever smaller sizes, each where the detail a pixel can show first drops.
    Mesh* level = mesh.get();
    // Sizes a step apart, twice as far apart where few draws are that large.
    auto smaller = [](float pixels) { return pixels / (pixels > FINE_STEPS_BELOW ? 2.0f : DETAIL_STEP); };
    float pixels = LARGEST_FIT_PIXELS;
    // Moves to the first size under the limit, along the same steps whatever the limit is: below
    // 100 it passes 2048, 1024, 512, 256 and 128 and stops near 90.5. Without a limit the first
    // size is 1024.
    while (pixels >= below) {
        pixels = smaller(pixels);
    }
    for (; side > 0.0f && pixels > std::max(standInPixels, SMALLEST_FIT_PIXELS); pixels = smaller(pixels)) {
        std::vector<Choice> fitted = ChooseAll(*specs, pixels / side);
        // The same detail would only repeat the level before, so this size is passed over and the
        // next one tried.
        if (fitted == detail) {
            continue;
        }
        std::shared_ptr<Mesh> next =
            BuildShapes(fmt::format("{}@{}", name, static_cast<int>(pixels)), *specs, fitted, true);
        // Linked before the local pointer goes: the level above then owns the new one, which keeps
        // the plain pointer to it valid for the next turn.
        level->SetLod(next, pixels);
        level = next.get();
        detail = std::move(fitted);
    }
    // Hung on the last level and not on the mesh itself, so that the switch sizes fall along the
    // chain and the generated levels are not cut off.
    if (standIn) {
        level->SetLod(standIn, standInPixels);
    }
    return mesh;
}

}  // namespace eng
