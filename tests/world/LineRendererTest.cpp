/*
 * Bakes ribbons from short polylines and compares the meshes with geometry worked out by hand:
 * vertex and triangle counts, total area and the places of single corners. Line() makes a new
 * object with one uniform width, a test then adjusts its public settings, and BakeMesh(UP) or
 * PrepareDraw() yields the mesh that Area() and HasVertex() measure. Settings must be in place
 * before the bake, because the checks read the mesh it returns.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "engine/world/LineRenderer.h"

namespace {

using eng::GameObject;
using eng::LineRenderer;
using eng::Mesh;

constexpr glm::vec3 UP{0.0f, 1.0f, 0.0f};

// Covered ground: the triangles of a ribbon never overlap, so their areas add up to its footprint.
float Area(const Mesh& mesh)
{
    float area = 0.0f;
    const auto& v = mesh.vertices();
    const auto& t = mesh.triangles();
    // Half the length of the cross product is positive for either winding, so an overlap raises
    // the sum and a gap lowers it. With i + 2 on the left an empty list ends the loop at once,
    // where size() - 2 would wrap round.
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        const glm::vec3 a = v[static_cast<std::size_t>(t[i])];
        const glm::vec3 b = v[static_cast<std::size_t>(t[i + 1])];
        const glm::vec3 c = v[static_cast<std::size_t>(t[i + 2])];
        area += 0.5f * glm::length(glm::cross(b - a, c - a));
    }
    return area;
}

bool HasVertex(const Mesh& mesh, const glm::vec3& p)
{
    for (const glm::vec3& v : mesh.vertices()) {
        if (glm::distance(v, p) < 1e-4f) {
            return true;
        }
    }
    return false;
}

class LineRendererTest : public WorldFixture {
protected:
    LineRenderer* Line(std::vector<glm::vec3> points, float width)
    {
        auto* line = GameObject::Create("assistLine")->AddComponent<LineRenderer>();
        line->SetPositions(points);
        line->startWidth = line->endWidth = width;
        return line;
    }
};

TEST_F(LineRendererTest, RightAngleCornerIsJoinedWithoutGapsOrOverlaps)
{
    // Two units right, then two units up the screen, half a unit wide.
    const std::vector<glm::vec3> corner{{0, 0, 0}, {2, 0, 0}, {2, 0, 2}};
    const float r = 0.25f;
    const float pi = 3.14159265f;
    struct Case {
        const char* what;
        int corners;
        int caps;
        int vertices;
        int triangles;
        float area;
    };
    // Mitred, the centre line is 4 long and 0.5 wide, and the square gained outside the bend
    // equals the one lost inside: 2.0. Rounding takes away that outer r * r and puts back four
    // triangles of 0.5 * r * r * sin(pi / 8), about 1.985 in all.
    const std::vector<Case> cases{
        {"mitred", 0, 0, 6, 4, 2.0f},
        // The outer square corner becomes a quarter circle of four chords.
        {"rounded", 3, 0, 10, 8, 2.0f - r * r + 2.0f * r * r * std::sin(pi / 8.0f)},
        // Each end gains half a circle of three chords.
        {"capped", 0, 2, 12, 10, 2.0f + 2.0f * 1.5f * r * r * std::sin(pi / 3.0f)},
    };
    for (const Case& c : cases) {
        LineRenderer* line = Line(corner, 0.5f);
        line->numCornerVertices = c.corners;
        line->numCapVertices = c.caps;
        const Mesh& mesh = line->BakeMesh(UP);
        EXPECT_EQ(mesh.vertexCount(), c.vertices) << c.what;
        EXPECT_EQ(mesh.triangleCount(), c.triangles) << c.what;
        EXPECT_NEAR(Area(mesh), c.area, 1e-4f) << c.what;
        for (const glm::vec3& v : mesh.vertices()) {
            EXPECT_FLOAT_EQ(v.y, 0.0f) << c.what << ": the ribbon lies flat, facing up";
        }
    }
    // The mitre: the inner edges meet half a width inside the corner, the outer ones outside it.
    const Mesh& mitred = Line(corner, 0.5f)->BakeMesh(UP);
    EXPECT_TRUE(HasVertex(mitred, {1.75f, 0, 0.25f}));
    EXPECT_TRUE(HasVertex(mitred, {2.25f, 0, -0.25f}));
    // Rounded: the outer arc keeps half the width from the corner point.
    LineRenderer* rounded = Line(corner, 0.5f);
    rounded->numCornerVertices = 3;
    int onArc = 0;
    for (const glm::vec3& v : rounded->BakeMesh(UP).vertices()) {
        // Selects the quadrant outside the bend, which leaves out the inner join at (1.75, 0,
        // 0.25) and both ends of the ribbon. The five left are the three corner vertices plus the
        // two where the straight edges stop.
        if (v.x > 2.0f - 1e-4f && v.z < 1e-4f) {
            EXPECT_NEAR(glm::distance(v, glm::vec3(2, 0, 0)), r, 1e-4f);
            ++onArc;
        }
    }
    EXPECT_EQ(onArc, 5);
}

TEST_F(LineRendererTest, WidthAndColourRunFromStartToEnd)
{
    // The middle point lies 1 unit along 4, so blending by distance gives a width of 0.5 - 0.4 *
    // 0.25 = 0.4. Blending by point index would give 0.3.
    LineRenderer* line = Line({{0, 0, 0}, {1, 0, 0}, {4, 0, 0}}, 0.5f);
    line->endWidth = 0.1f;
    line->startColor = {1, 0, 0, 1};
    line->endColor = {0, 0, 1, 0};
    const Mesh& mesh = line->BakeMesh(UP);
    EXPECT_NEAR(Area(mesh), 4.0f * (0.5f + 0.1f) * 0.5f, 1e-4f);
    EXPECT_TRUE(HasVertex(mesh, {1.0f, 0.0f, 0.2f})) << "a quarter of the way the width is 0.4";
    for (int i = 0; i < mesh.vertexCount(); ++i) {
        const float t = mesh.vertices()[i].x / 4.0f;
        EXPECT_NEAR(mesh.colors()[i].x, 1.0f - t, 1e-5f);
        EXPECT_NEAR(mesh.colors()[i].w, 1.0f - t, 1e-5f);
    }
}

TEST_F(LineRendererTest, LoopClosesWithAJoinedCorner)
{
    LineRenderer* line = Line({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}}, 0.5f);
    line->loop = true;
    const Mesh& mesh = line->BakeMesh(UP);
    // Four distinct corners with two vertices each; the area is the outer 1.5 square less the 0.5
    // hole, 2.0.
    EXPECT_EQ(mesh.vertexCount(), 8) << "the repeated first point is one corner";
    EXPECT_NEAR(Area(mesh), 1.5f * 1.5f - 0.5f * 0.5f, 1e-4f);
}

TEST_F(LineRendererTest, RebuildsOnlyWhenSomethingChanged)
{
    LineRenderer* line = Line({{0, 0, 0}, {1, 0, 0}}, 0.2f);
    const unsigned first = line->BakeMesh(UP).version();
    EXPECT_EQ(line->BakeMesh(UP).version(), first);
    // The width is assigned directly, with no call to announce it, so the next bake has to notice
    // the change itself.
    line->startWidth = 0.3f;
    const unsigned wider = line->BakeMesh(UP).version();
    EXPECT_NE(wider, first);
    line->SetPosition(1, {0, 0, 1});
    EXPECT_NE(line->BakeMesh(UP).version(), wider);
    line->SetPosition(7, {0, 0, 0});  // out of range: logged, nothing changes
    EXPECT_EQ(line->positionCount(), 2);
}

TEST_F(LineRendererTest, FacesTheCameraLookingDownOnTheBoard)
{
    eng::Camera* camera = TopDownCamera({0, 20, 0}, 10.0f, {750, 1334});
    LineRenderer* line = Line({{0, 0.5f, 0}, {0, 0.5f, 100}}, 0.2f);
    const Mesh* mesh = nullptr;
    glm::mat4 model(1.0f);
    ASSERT_TRUE(line->PrepareDraw(*camera, mesh, model));
    for (const glm::vec3& v : mesh->vertices()) {
        EXPECT_FLOAT_EQ(v.y, 0.5f);
        EXPECT_NEAR(std::abs(v.x), 0.1f, 1e-6f) << "the width lies across the board";
    }
    // The culling box holds the whole ribbon.
    const eng::Bounds box = line->bounds();
    // Tested against the vertices rather than the two points, because the ribbon reaches 0.1 past
    // its centre line on both sides.
    for (const glm::vec3& v : mesh->vertices()) {
        EXPECT_TRUE(box.Contains(v));
    }
}

}  // namespace
