/*
 * Checks a camera's conversions between world, screen and viewport points, its rays, the choice of
 * the main camera and the frustum test against values worked out by hand. The geometric cases
 * place a camera looking straight down, so world x and z become the two screen axes and the drop
 * below the eye becomes the third coordinate of a screen or viewport point. That third coordinate
 * is what makes the conversions reversible, and several tests go both ways to prove it.
 */
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "engine/world/Frustum.h"

namespace {

using eng::Bounds;
using eng::Camera;
using eng::Frustum;
using eng::GameObject;

class CameraTest : public WorldFixture {};

TEST_F(CameraTest, TopDownOrthographicMapsTheBoardOntoTheScreenAndBack)
{
    struct Case {
        glm::ivec2 screen;
        glm::vec3 world;
    };
    // A camera 20 units above the middle of a 10x10 board, size 10: 2 * 10 world units span the screen height.
    const glm::vec3 eye(4.5f, 20.0f, 4.5f);
    // Both orientations are covered, with points off the board too. In landscape {21, 0, -3} lies
    // 16.5 units right of the eye and 7.5 below it, so at 37.5 pixels a unit it lands on (667 +
    // 618.75, 375 - 281.25) = (1285.75, 93.75).
    const std::vector<Case> cases{
        {{750, 1334}, {4.5f, 0.0f, 4.5f}}, {{750, 1334}, {0.0f, 0.0f, 0.0f}}, {{750, 1334}, {9.0f, 0.5f, 9.0f}},
        {{750, 1334}, {7.25f, 0.0f, 13.5f}}, {{1334, 750}, {4.5f, 0.0f, 4.5f}}, {{1334, 750}, {21.0f, 0.0f, -3.0f}},
    };
    for (const Case& c : cases) {
        eng::World::Get().Reset();
        Camera* camera = TopDownCamera(eye, 10.0f, c.screen);
        const std::string what = std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y) + " at (" +
                                 std::to_string(c.world.x) + ", " + std::to_string(c.world.z) + ")";
        // The scale comes from the height alone and serves x as well: 1334 / 20 = 66.7 pixels a
        // unit in portrait, 750 / 20 = 37.5 in landscape.
        const float pixelsPerUnit = static_cast<float>(c.screen.y) / 20.0f;
        const glm::vec3 screen = camera->WorldToScreenPoint(c.world);
        // World x runs to the right and world z up the screen; the origin of the screen is its bottom-left.
        EXPECT_NEAR(screen.x, c.screen.x * 0.5f + (c.world.x - eye.x) * pixelsPerUnit, 1e-2f) << what;
        EXPECT_NEAR(screen.y, c.screen.y * 0.5f + (c.world.z - eye.z) * pixelsPerUnit, 1e-2f) << what;
        EXPECT_NEAR(screen.z, eye.y - c.world.y, 1e-4f) << what << ": z is the distance in front of the camera";
        // The depth in screen.z restores the height: {9, 0.5, 9} is 19.5 in front of the eye at
        // 20, and comes back to y = 0.5.
        ExpectNear(camera->ScreenToWorldPoint(screen), c.world, 1e-3f, what + " round trip");
    }
}

TEST_F(CameraTest, ViewportRunsOverTheVisibleRectangleOfTheGround)
{
    // Portrait 750x1334: the view is 20 high and 20 * 750 / 1334 wide.
    Camera* camera = TopDownCamera({0.0f, 10.0f, 0.0f}, 10.0f, {750, 1334});
    // The orthographic size is half the height, so half the width is that times the aspect: about
    // 5.62 units.
    const float halfWidth = 10.0f * 750.0f / 1334.0f;
    struct Case {
        glm::vec3 viewport;
        glm::vec3 world;
    };
    // The viewport's z is a distance from the camera, not a height: 9.5 below the eye at y = 10 is
    // y = 0.5, while 10 reaches the ground.
    const std::vector<Case> cases{
        {{0.0f, 0.0f, 10.0f}, {-halfWidth, 0.0f, -10.0f}},
        {{1.0f, 1.0f, 10.0f}, {halfWidth, 0.0f, 10.0f}},
        {{1.0f, 0.0f, 10.0f}, {halfWidth, 0.0f, -10.0f}},
        {{0.5f, 0.5f, 9.5f}, {0.0f, 0.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        const std::string what = "viewport (" + std::to_string(c.viewport.x) + ", " + std::to_string(c.viewport.y) + ")";
        ExpectNear(camera->ViewportToWorldPoint(c.viewport), c.world, 1e-3f, what);
        ExpectNear(camera->WorldToViewportPoint(c.world), c.viewport, 1e-4f, what + " back");
    }
    // The distance passes through unchanged, and (1, 1) is the outer corner of the screen, one
    // past the last pixel's index on each axis.
    ExpectNear(camera->ViewportToScreenPoint({1.0f, 1.0f, 3.0f}), {750.0f, 1334.0f, 3.0f}, 1e-3f, "top-right pixel");
}

TEST_F(CameraTest, ViewportOfACameraRectCoversOnlyItsPartOfTheScreen)
{
    Camera* camera = TopDownCamera({0.0f, 10.0f, 0.0f}, 5.0f, {800, 600});
    camera->rect = {0.5f, 0.0f, 0.5f, 1.0f};  // the right half
    // The aspect follows the camera's own 400x600 pixels, not the whole 800x600 screen.
    EXPECT_FLOAT_EQ(camera->aspect(), 400.0f / 600.0f);
    // Screen points still count from the corner of the whole screen: the half starts at 400, and
    // its middle is 200 further on. Viewport points count from the camera's rect, so pixel 400 is
    // 0 below.
    ExpectNear(camera->WorldToScreenPoint({0.0f, 0.0f, 0.0f}), {600.0f, 300.0f, 10.0f}, 1e-2f, "centre of the half");
    ExpectNear(camera->ScreenToViewportPoint({400.0f, 0.0f, 1.0f}), {0.0f, 0.0f, 1.0f}, 1e-5f, "its left edge");
}

TEST_F(CameraTest, RayOfTheScreenCentreGoesStraightDownFromTheNearPlane)
{
    Camera* camera = TopDownCamera({3.0f, 15.0f, 7.0f}, 8.0f, {750, 1334});
    camera->nearClipPlane = 0.3f;
    const eng::Ray ray = camera->ScreenPointToRay({375.0f, 667.0f});
    // The ray starts on the near plane, not at the eye: 15 - 0.3 = 14.7.
    ExpectNear(ray.origin, {3.0f, 14.7f, 7.0f}, 1e-4f, "origin");
    ExpectNear(ray.direction, {0.0f, -1.0f, 0.0f}, 1e-6f, "direction");
    // Off centre an orthographic ray stays parallel, shifted on the ground.
    const eng::Ray side = camera->ScreenPointToRay({375.0f + 1334.0f / 16.0f, 667.0f});
    // Size 8 shows 16 units over 1334 pixels, so 1334 / 16 pixels to the right is one unit, from x
    // = 3 to x = 4.
    ExpectNear(side.origin, {4.0f, 14.7f, 7.0f}, 1e-3f, "one unit right");
    ExpectNear(side.direction, {0.0f, -1.0f, 0.0f}, 1e-6f, "still down");
}

TEST_F(CameraTest, PerspectiveCameraProjectsThroughItsEye)
{
    Camera* camera = TopDownCamera({0.0f, 10.0f, 0.0f}, 5.0f, {1000, 1000});
    camera->orthographic = false;
    camera->fieldOfView = 90.0f;
    // At 10 below the eye a 90 degree view spans 10 either side of the centre.
    ExpectNear(camera->WorldToScreenPoint({10.0f, 0.0f, 0.0f}), {1000.0f, 500.0f, 10.0f}, 1e-2f, "edge of view");
    // At 5 below the eye the view spans only 5 to either side, so x = 2.5 is halfway to the edge:
    // 500 + 250 = 750.
    ExpectNear(camera->WorldToScreenPoint({2.5f, 5.0f, 0.0f}), {750.0f, 500.0f, 5.0f}, 1e-2f, "nearer point");
    const eng::Ray corner = camera->ScreenPointToRay({1000.0f, 1000.0f});
    ExpectNear(corner.direction, glm::normalize(glm::vec3(1.0f, -1.0f, 1.0f)), 1e-4f, "ray through the corner");
    // The depth is measured along the view axis, not along the slanted ray. At depth 4 the half
    // extent is 4; the pixel is halfway right and halfway down, giving x = 2, z = -2 and y = 10 -
    // 4 = 6.
    ExpectNear(camera->ScreenToWorldPoint({750.0f, 250.0f, 4.0f}), {2.0f, 6.0f, -2.0f}, 1e-3f, "unprojected");
}

TEST_F(CameraTest, MainCameraIsTheFirstEnabledOneTaggedOrNamedSo)
{
    GameObject* other = GameObject::Create("Overlay");
    other->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), nullptr) << "no camera is the main one yet";

    Camera* named = TopDownCamera({0, 10, 0}, 5.0f);
    EXPECT_EQ(Camera::main(), named);
    named->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr) << "a disabled camera is not the main one";

    GameObject* tagged = GameObject::Create("Board View");
    auto* taggedCamera = tagged->AddComponent<Camera>();
    taggedCamera->tag = "MainCamera";
    EXPECT_EQ(Camera::main(), taggedCamera);
    named->SetEnabled(true);
    // The named camera was created before the tagged one but enabled again after it, so age alone
    // does not decide.
    EXPECT_EQ(Camera::main(), taggedCamera) << "the first enabled one wins";
    // Switching off the whole object takes its camera out of the running, just as disabling the
    // component did above.
    tagged->SetActive(false);
    EXPECT_EQ(Camera::main(), named);

    std::vector<Camera*> all;
    named->depth = 5.0f;
    other->GetComponent<Camera>()->depth = -1.0f;
    Camera::GetAllCameras(all);
    // The camera on the inactive object is left out, which leaves the overlay and the named one.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], other->GetComponent<Camera>()) << "lower depth first";
}

TEST_F(CameraTest, FrustumTellsBoxesInsideOutsideAndStraddling)
{
    // A 20 x 20 view of the ground (square target), 10 above it, seeing from 0.3 to 100 below the camera.
    Camera* camera = TopDownCamera({0.0f, 10.0f, 0.0f}, 10.0f, {500, 500});
    camera->farClipPlane = 100.0f;
    // The planes are a snapshot of the camera as it stands now; after a change to the camera they
    // must be calculated again, as the end of this test does.
    const Frustum::Planes planes = Frustum::CalculateFrustumPlanes(*camera);
    struct Case {
        const char* what;
        Bounds box;
        Frustum::Side side;
    };
    // A box is given by its centre and full size: at z = 10.6 with size 1 it starts at 10.1, just
    // past the edge at 10. The near plane lies at y = 9.7 and the far one at y = -90.
    const std::vector<Case> cases{
        {"in the middle", Bounds({0, 0, 0}, {2, 1, 2}), Frustum::Side::Inside},
        {"near a corner", Bounds({9, 0, -9}, {1, 1, 1}), Frustum::Side::Inside},
        {"off to the right", Bounds({12, 0, 0}, {2, 1, 2}), Frustum::Side::Outside},
        {"beyond the top edge", Bounds({0, 0, 10.6f}, {1, 1, 1}), Frustum::Side::Outside},
        {"across the left edge", Bounds({-10, 0, 0}, {2, 1, 2}), Frustum::Side::Intersecting},
        {"above the camera", Bounds({0, 12, 0}, {2, 2, 2}), Frustum::Side::Outside},
        {"through the near plane", Bounds({0, 10, 0}, {1, 1, 1}), Frustum::Side::Intersecting},
        {"below the far plane", Bounds({0, -95, 0}, {1, 1, 1}), Frustum::Side::Outside},
        {"larger than the view", Bounds({0, 0, 0}, {50, 1, 50}), Frustum::Side::Intersecting},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Frustum::Classify(planes, c.box), c.side) << c.what;
        // The yes-or-no test must agree with the classification, and a straddling box counts as
        // visible.
        EXPECT_EQ(Frustum::TestPlanesAABB(planes, c.box), c.side != Frustum::Side::Outside) << c.what;
    }
    // Zooming out brings the box on the right into view; panning takes the middle one out.
    camera->orthographicSize = 14.0f;
    // With half a width of 14 the box spanning x = 11 to 13 fits.
    EXPECT_TRUE(Frustum::TestPlanesAABB(Frustum::CalculateFrustumPlanes(*camera), cases[2].box));
    camera->transform().SetPosition({40.0f, 10.0f, 0.0f});
    // Centred on x = 40 the view starts at x = 26, far from the box around the origin.
    EXPECT_FALSE(Frustum::TestPlanesAABB(Frustum::CalculateFrustumPlanes(*camera), cases[0].box));
}

}  // namespace
