/*
 * Checks flat geometry helpers, the cached corner rectangles of a viewable area, and the
 * conversion between screen pixels and ground points. The plain cases pass bare 2D points to
 * static functions, while the fixture cases build cameras and scene objects first. Ground points
 * are 2D throughout: their second component is world z, not world y. Rectangles go in as rightBot,
 * leftBot, leftTop, rightTop, and the expected corners and tie results depend on that order.
 */
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "Camera/CameraTool.h"
#include "Camera/ViewableCameraArea.h"
#include "CameraFixture.h"
#include "engine/physics/BoxCollider.h"

namespace {

using Quorzy::QZCamera::CameraTool;
using Quorzy::QZCamera::ViewableCameraArea;

// The board rectangle of a 10x8 board as the battle camera sets it: corners in rightBot, leftBot, leftTop,
// rightTop order.
const glm::vec2 RB{9.5f, -0.5f};
// The half-unit offsets give 9.5 - (-0.5) = 10 units across and 7.5 - (-0.5) = 8 units deep, which
// fits cells centred on whole numbers.
const glm::vec2 LB{-0.5f, -0.5f};
const glm::vec2 LT{-0.5f, 7.5f};
const glm::vec2 RT{9.5f, 7.5f};

TEST(CameraToolGeometry, PointInsideTheAreaCountsItsOutlineAsInside)
{
    struct Case {
        const char* name;
        glm::vec2 point;
        bool inside;
    };
    const std::vector<Case> cases{
        {"centre", {4.5f, 3.5f}, true},
        {"exactly on a corner", RB, true},
        {"on the far corner", LT, true},
        {"on an edge", {4.5f, -0.5f}, true},
        {"on the shared diagonal", {2.0f, 5.0f}, true},
        {"just past an edge", {9.51f, 3.0f}, false},
        {"below the board", {4.5f, -0.6f}, false},
        {"far away", {-30.0f, 40.0f}, false},
    };
    for (const Case& c : cases) {
        // Both inside tests must give the same answer for each point, the outline included, so
        // callers can use either.
        EXPECT_EQ(CameraTool::IsPointInsideQuad(c.point, RB, LB, LT, RT), c.inside) << c.name;
        EXPECT_EQ(CameraTool::IsPointInQuad(c.point, RB, LB, LT, RT), c.inside) << c.name << " (edge sides)";
    }
}

TEST(CameraToolGeometry, AFlatAreaAdmitsOnlyPointsOnItsLine)
{
    // A board one cell deep collapses when min and max are equal along z: all four corners on one line.
    const glm::vec2 a{0, 0}, b{10, 0}, c{10, 0}, d{0, 0};
    ASSERT_TRUE(CameraTool::ArePointsCollinear(a, b, c, d));
    // The accepted distance from the line lies between 0.005 and 0.02: a flat area allows a small
    // tolerance instead of asking for an exact hit.
    EXPECT_TRUE(CameraTool::IsPointInsideQuad({5.0f, 0.005f}, a, b, c, d));
    EXPECT_FALSE(CameraTool::IsPointInsideQuad({5.0f, 0.02f}, a, b, c, d));
    EXPECT_FALSE(CameraTool::IsPointInsideTriangle({5.0f, 0.0f}, a, b, c)) << "a degenerate triangle holds nothing";
}

TEST(CameraToolGeometry, ClosestPointOnTheOutline)
{
    struct Case {
        const char* name;
        glm::vec2 point;
        glm::vec2 expected;
    };
    const std::vector<Case> cases{
        {"beyond the right edge", {12.0f, 3.0f}, {9.5f, 3.0f}},
        {"beyond a corner", {11.0f, -3.0f}, RB},
        {"above the top", {4.0f, 9.0f}, {4.0f, 7.5f}},
        // Inside, the nearest edge still wins: the outline is where a limited target goes.
        {"inside near the left", {0.0f, 3.0f}, {-0.5f, 3.0f}},
    };
    // A point off an edge keeps its coordinate along that edge; a point beyond a corner is clamped
    // on both axes, so (11, -3) ends at (9.5, -0.5).
    for (const Case& c : cases) {
        const glm::vec2 got = CameraTool::FindClosestPoint(c.point, RB, LB, LT, RT);
        EXPECT_NEAR(got.x, c.expected.x, 1e-5f) << c.name;
        EXPECT_NEAR(got.y, c.expected.y, 1e-5f) << c.name;
    }
    // An equal distance to two edges goes to the first one, from rightBot to leftBot.
    const glm::vec2 tie = CameraTool::FindClosestPoint({4.5f, 3.5f}, {0, 0}, {9, 0}, {9, 7}, {0, 7});
    // (4.5, 3.5) is 3.5 from both the y = 0 and the y = 7 edge and 4.5 from the sides, so a y of 0
    // shows that a later equal distance does not replace the first.
    EXPECT_NEAR(tie.y, 0.0f, 1e-5f);
    EXPECT_EQ(CameraTool::GetClosestPointOnLineSegment({3, 4}, {1, 1}, {1, 1}), glm::vec2(1, 1))
        << "a segment of no length is its start";
    // The projection of (5, 9) falls at x = 5, past the end of the segment at x = 2, so it is held
    // at the end point.
    EXPECT_EQ(CameraTool::GetClosestPointOnLineSegment_Dir({5, 9}, {0, 0}, {2, 0}), glm::vec2(2, 0));
    // A line of no length has no direction to measure against; the result is the plain distance to
    // its point, here 5 from the 3-4-5 triangle.
    EXPECT_FLOAT_EQ(CameraTool::PointLineDistance({3, 4}, {0, 0}, {0, 0}), 5.0f);
    EXPECT_FLOAT_EQ(CameraTool::PointLineDistance({3, 4}, {0, 0}, {6, 0}), 4.0f);
}

TEST(CameraToolGeometry, CrossProductsAndRayTruncation)
{
    EXPECT_FLOAT_EQ(CameraTool::CrossProduct({0, 0}, {1, 0}, {0, 1}), 1.0f);
    EXPECT_FLOAT_EQ(CameraTool::CrossProduct({1, 0}, {0, 1}), 1.0f);
    // Half of the cross product: 4 * 3 / 2 = 6.
    EXPECT_FLOAT_EQ(CameraTool::TriangleArea({0, 0}, {4, 0}, {0, 3}), 6.0f);
    // The ray falls 2 in y for each step, so it goes from 10 to the plane at 4 in 3 steps, and x
    // moves from 1 to 1 + 3 = 4.
    const glm::vec3 hit = CameraTool::TruncatedLines({1, 10, 2}, {1, -2, 0}, 4.0f);
    EXPECT_FLOAT_EQ(hit.x, 4.0f);
    EXPECT_FLOAT_EQ(hit.y, 4.0f);
}

class ViewableAreaTest : public CameraFixture {};

TEST_F(ViewableAreaTest, RangeSetsTheInnerCornersAndPushesTheOuterOnesAlongTheDiagonals)
{
    auto* area = eng::GameObject::Create("Area")->AddComponent<ViewableCameraArea>();
    area->EdgeRange = 5.0f;
    // The last two arguments are half extents: 4.5 ± 3 gives x from 1.5 to 7.5, and 5 ± 4 gives z
    // from 1 to 9.
    area->SetRange({4.5f, 5.0f}, 3.0f, 4.0f);
    const ViewableCameraArea::Corners& inner = area->GetInnerPoints();
    EXPECT_EQ(inner[0], glm::vec2(7.5f, 1.0f));
    EXPECT_EQ(inner[1], glm::vec2(1.5f, 1.0f));
    EXPECT_EQ(inner[2], glm::vec2(1.5f, 9.0f));
    EXPECT_EQ(inner[3], glm::vec2(7.5f, 9.0f));
    // The diagonal of a 6 x 8 rectangle is 10 long: a push of 5 is (3, 4) along it.
    const ViewableCameraArea::Corners& outer = area->GetOuterPoints();
    // Corner 0 moves away from its opposite: (7.5 + 3, 1 - 4) = (10.5, -3). Corner 2 goes the
    // other way by the same amount.
    EXPECT_NEAR(outer[0].x, 10.5f, 1e-5f);
    EXPECT_NEAR(outer[0].y, -3.0f, 1e-5f);
    EXPECT_NEAR(outer[2].x, -1.5f, 1e-5f);
    EXPECT_NEAR(outer[2].y, 13.0f, 1e-5f);

    // Corners that coincide with their opposite stay where they are.
    area->SetRange({2.0f, 2.0f}, 0.0f, 0.0f);
    // EdgeRange is still 5 here, but a diagonal of length zero cannot be normalised, so no push
    // may be applied.
    EXPECT_EQ(area->GetOuterPoints()[1], glm::vec2(2.0f, 2.0f));

    // The corners are offsets from the area's own place; the cache keeps them until it is rebuilt.
    area->transform().SetPosition({10.0f, 3.0f, 20.0f});
    EXPECT_EQ(area->GetInnerPoints()[0], glm::vec2(2.0f, 2.0f));
    // Passing true rebuilds the cache: 2 + 10 = 12 from world x and 2 + 20 = 22 from world z. The
    // height of 3 plays no part.
    EXPECT_EQ(area->GetInnerPoints(true)[0], glm::vec2(12.0f, 22.0f));
}

class CameraToolScreenTest : public CameraFixture {};

TEST_F(CameraToolScreenTest, ScreenPointsFindTheGroundUnderThem)
{
    auto& controller = MakeRig({4.5f, 6.0f});
    const eng::Camera& camera = *controller.camera();
    camera.gameObject();
    struct Case {
        const char* name;
        glm::vec2 screen;
        float planeY;
        glm::vec2 ground;
    };
    // Size 10 on 750 x 1334: 20 units over 1334 pixels, 11.24 units across.
    const float halfWidth = 10.0f * 750.0f / 1334.0f;
    const std::vector<Case> cases{
        {"the screen centre", {375.0f, 667.0f}, 0.0f, {4.5f, 6.0f}},
        {"the bottom-left corner", {0.0f, 0.0f}, 0.0f, {4.5f - halfWidth, -4.0f}},
        {"the top-right corner", {750.0f, 1334.0f}, 0.0f, {4.5f + halfWidth, 16.0f}},
        {"a raised plane looks the same from straight above", {375.0f, 1334.0f}, 0.5f, {4.5f, 16.0f}},
    };
    for (const Case& c : cases) {
        // The result is a world point on the horizontal plane at planeY, so its y must match the
        // plane before its ground position means anything.
        const glm::vec3 p = CameraTool::GetMousePointInPlane(camera, c.planeY, c.screen);
        EXPECT_NEAR(p.y, c.planeY, 1e-4f) << c.name;
        ExpectGround(p, c.ground, 1e-3f, c.name);
        // And back again.
        const glm::vec2 screen = ScreenOf(p);
        // The round trip through the fixture's projection shows that both directions agree on the
        // origin and scale of screen coordinates.
        EXPECT_NEAR(screen.x, c.screen.x, 0.05f) << c.name;
        EXPECT_NEAR(screen.y, c.screen.y, 0.05f) << c.name;
    }
    // The view is centred on z = 6 and reaches 10 units up, so its upper edge is at z = 16,
    // between these two points.
    EXPECT_TRUE(CameraTool::IsInCameraView({4.5f, 0.0f, 15.9f}, camera));
    EXPECT_FALSE(CameraTool::IsInCameraView({4.5f, 0.0f, 16.1f}, camera));
    // Rays of an orthographic camera are parallel, so even the corner pixel gives the forward
    // direction.
    EXPECT_EQ(CameraTool::GetCameraDir(camera, {0, 0}), camera.transform().forward());
}

TEST_F(CameraToolScreenTest, ATiltedPerspectiveCameraMeetsTheGroundAlongItsRay)
{
    eng::GameObject* go = eng::GameObject::Create("Main Camera");
    go->transform().SetPosition({0.0f, 10.0f, -10.0f});
    // Pitched down by 45 degrees, the view ray drops 10 units while it advances 10, so from (0,
    // 10, -10) it meets the ground at the origin.
    go->transform().SetEulerAngles({45.0f, 0.0f, 0.0f});
    auto* camera = go->AddComponent<eng::Camera>();
    camera->orthographic = false;
    const glm::vec3 centre = CameraTool::GetMousePointInPlane(*camera, 0.0f, {375.0f, 667.0f});
    ExpectGround(centre, {0.0f, 0.0f}, 1e-3f, "the view centre looks at the origin");
    const glm::vec3 dir = CameraTool::GetCameraDir(*camera, {375.0f, 667.0f});
    // The direction is normalised before comparing, so its length does not matter; a dot product
    // above 0.9999 allows less than one degree of deviation.
    EXPECT_GT(glm::dot(glm::normalize(dir), camera->transform().forward()), 0.9999f);
}

TEST_F(CameraToolScreenTest, RayClickReportsWhatLiesUnderAWorldPoint)
{
    auto& controller = MakeRig({0.0f, 0.0f});
    eng::GameObject* dot = eng::GameObject::Create("pr_dot(Clone)");
    dot->transform().SetPosition({2.0f, 0.0f, 3.0f});
    dot->AddComponent<eng::BoxCollider>()->SetSize({1.0f, 0.5f, 1.0f});
    // The box spans x from 1.5 to 2.5 and z from 2.5 to 3.5. The first point is within it, while x
    // = 5 is well outside and must give null.
    EXPECT_EQ(CameraTool::RayCLick(*controller.camera(), {2.2f, 0.0f, 3.1f}), dot);
    EXPECT_EQ(CameraTool::RayCLick(*controller.camera(), {5.0f, 0.0f, 3.0f}), nullptr);
}

}  // namespace
