/*
 * Plays mouse, wheel and touch gestures to the camera controller and checks where the view ends
 * up. A test builds the camera rig, gives it limits and then acts through simulated input or
 * direct calls. The controller keeps a wanted state, targetPos and OrSize(), which a gesture
 * changes at once, and the camera's own position and size ease after it over later frames. So the
 * tests check the wanted value right after a gesture and the shown one after some simulated time.
 * Loops that build a rig for each case reset the world first, because the camera is found again
 * through the global main camera.
 */
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "Camera/CameraTool.h"
#include "CameraFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {

using Quorzy::QZCamera::CameraController;
using Quorzy::QZCamera::Four_Angle;
using Quorzy::QZCamera::ViewableCameraArea;

// World units per pixel at size 10 on a 1334-pixel-high screen.
constexpr float UNITS_PER_PIXEL = 20.0f / 1334.0f;

// Each gesture helper ends by running one frame, so the controller has handled the input when the
// helper returns and a test can check its flags directly.
class CameraControllerTest : public CameraFixture {
protected:
    // Both areas become the same rectangle around centre, as the battle camera sets them.
    static void SetArea(CameraController& c, glm::vec2 centre, float halfX, float halfZ)
    {
        // With both areas equal the limits no longer depend on the zoom, so a test knows them
        // without working out the current size.
        c.AreaMaxSize->SetRange(centre, halfX, halfZ);
        c.AreaMinSize->SetRange(centre, halfX, halfZ);
    }

    static void Press(glm::vec2 at)
    {
        // The pointer is moved before the button goes down, so the press does not also carry a
        // jump from the last position.
        eng::Input::SimulateMouseMove(at);
        eng::Input::SimulateMouseButton(at, true);
        Frame();
    }
    static void DragTo(glm::vec2 at)
    {
        eng::Input::SimulateMouseMove(at);
        Frame();
    }
    // Lets go at the given point without a move event. Callers pass the last drag position, so the
    // release adds no further pan.
    static void Release(glm::vec2 at)
    {
        eng::Input::SimulateMouseButton(at, false);
        Frame();
    }

    static glm::vec3 CameraAt() { return eng::Camera::main()->transform().position(); }
};

TEST_F(CameraControllerTest, ADragPansFromLevelThreeOnAndKeepsTheGrabbedGroundUnderTheFinger)
{
    // Levels 2 and 3 stand on either side of the step where panning starts; 1 and 12 check that
    // nothing changes further out.
    struct Case {
        int level;
        bool pans;
    };
    for (const Case& c : std::vector<Case>{{1, false}, {2, false}, {3, true}, {12, true}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // MakeRig adds a rig and then asks for the main camera, so the rig of the case before has
        // to be gone.
        eng::World::Get().Reset();
        SetLevel(c.level);
        CameraController& controller = MakeRig({20.0f, 20.0f});
        // The limits run from -20 to 60 on both axes, far from the start at 20, so clamping cannot
        // shorten the pan measured here.
        SetArea(controller, {20.0f, 20.0f}, 40.0f, 40.0f);
        const glm::vec3 start = CameraAt();
        Press({375.0f, 667.0f});
        // Screen y grows upward, so this goes 100 pixels right and 100 down. At 20 / 1334 units
        // per pixel that is about 1.5 units on each axis.
        DragTo({475.0f, 567.0f});
        Frames(60);
        const glm::vec3 moved = CameraAt() - start;
        if (c.pans) {
            // Finger right and down: the view follows it, so the camera goes left and up (larger z).
            const glm::vec3 wanted = controller.targetPos - start;
            EXPECT_NEAR(wanted.x, -100.0f * UNITS_PER_PIXEL, 0.01f);
            EXPECT_NEAR(wanted.z, 100.0f * UNITS_PER_PIXEL, 0.01f);
            // The easing rests once it is within a tenth of a unit.
            EXPECT_LT(glm::distance(moved, wanted), 0.1f);
            // The wanted way is 1.5 * sqrt(2), about 2.12 units, so this bound shows that the
            // camera itself moved and not just its target.
            EXPECT_GT(glm::length(moved), 1.3f);
            EXPECT_TRUE(controller.isDrag) << "a tap ending this gesture is not a tap on the board";
        } else {
            // An exact comparison is meant: below level three a drag must not shift the view even
            // by a rounding step.
            EXPECT_EQ(moved, glm::vec3(0.0f));
            EXPECT_FALSE(controller.isDrag);
        }
        Release({475.0f, 567.0f});
        EXPECT_FALSE(controller.isDrag);
        EXPECT_FALSE(controller.inDrag);
    }
}

// Where the press lands decides about the whole gesture. The drag later leaves the bar for free
// screen, and still nothing may pan.
TEST_F(CameraControllerTest, APressThatStartsOnTheInterfaceDoesNotPan)
{
    SetLevel(10);
    CameraController& controller = MakeRig({20.0f, 20.0f});
    SetArea(controller, {20.0f, 20.0f}, 40.0f, 40.0f);
    // A bar of buttons over the bottom 200 pixels.
    eng::GameObject* canvasGo = eng::GameObject::Create("Canvas");
    canvasGo->AddComponent<eng::RectTransform>();
    canvasGo->AddComponent<eng::Canvas>();
    eng::GameObject* bar = eng::GameObject::Create("Bar", &canvasGo->transform());
    auto* rect = bar->AddComponent<eng::RectTransform>();
    // Anchored across the full width of the bottom edge with the pivot on that edge, the bar
    // covers y from 0 to 200, so the press at y 100 lands on it.
    rect->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    rect->SetPivot({0.5f, 0.0f});
    rect->SetSizeDelta({0.0f, 200.0f});
    bar->AddComponent<eng::Image>();

    const glm::vec3 start = CameraAt();
    Press({375.0f, 100.0f});
    EXPECT_FALSE(controller.inDrag);
    DragTo({375.0f, 600.0f});
    Frames(30);
    EXPECT_EQ(CameraAt(), start);
    Release({375.0f, 600.0f});

    // OpenDratAtPointUI is the switch of that filter. The release above has ended the first
    // gesture, so the next press is judged afresh.
    controller.OpenDratAtPointUI = false;
    Press({375.0f, 100.0f});
    EXPECT_TRUE(controller.inDrag) << "with the filter off the same press pans";
}

// Covers the soft edge: while the finger is down the target may pass the limit by a margin, and
// the release brings it back to the limit itself.
TEST_F(CameraControllerTest, AnEasedDragMayEnterTheMarginAndComesBackOntoTheBoardAfterRelease)
{
    SetLevel(10);
    CameraController& controller = MakeRig({5.0f, 5.0f});
    // The margin depends on both settings of the rig, so the test stops here if either is off and
    // the numbers below would mean nothing.
    ASSERT_TRUE(controller.OpenEasing);
    ASSERT_TRUE(controller.EnableViewBlockRange);
    SetArea(controller, {5.0f, 5.0f}, 5.0f, 5.0f);
    // EdgeRange is a length along the diagonal at a corner; its share on a single axis is that
    // length divided by sqrt(2).
    const float margin = controller.AreaMaxSize->EdgeRange / std::sqrt(2.0f);

    // The finger sweeps far to the left: the camera wants to go far right.
    Press({700.0f, 667.0f});
    // 680 pixels are about 10.2 units at size 10, so from x 5 the camera would go to 15.2. The
    // area ends at 10, and the target is held at 10 plus the margin.
    DragTo({20.0f, 667.0f});
    EXPECT_NEAR(controller.targetPos.x, 10.0f + margin, 1e-3f) << "held on the outer edge";
    Frames(60);
    EXPECT_NEAR(CameraAt().x, 10.0f + margin, 0.1f);
    Release({20.0f, 667.0f});
    EXPECT_NEAR(controller.targetPos.x, 10.0f, 1e-3f) << "pulled back onto the board";
    Frames(60);
    EXPECT_NEAR(CameraAt().x, 10.0f, 0.1f);
    EXPECT_FALSE(controller.isDrag) << "back at rest, the next tap is taken on the board";

    // Without easing the margin is closed.
    controller.OpenEasing = false;
    // The camera now rests at the right limit, so the same sweep pushes outward from the start and
    // the target has to stay at 10.
    Press({700.0f, 667.0f});
    DragTo({20.0f, 667.0f});
    EXPECT_NEAR(controller.targetPos.x, 10.0f, 1e-3f);
}

// The wheel sets the wanted size at once and the camera eases to it. Turning back zooms out: one
// notch from 10 gives 10 + 4 = 14, while 30 notches would give 130 and stop at 20. Zooming in from
// the lower limit changes nothing, and the guide message does not go out then either.
TEST_F(CameraControllerTest, TheWheelZoomsWithinTheLimitsAndOnlyFromLevelSix)
{
    struct Case {
        int level;
        float notches;
        float expectedSize;
        bool guideEnds;
    };
    // min 10, max 20; one notch is 4 units of size.
    const std::vector<Case> cases{
        {5, -1.0f, 10.0f, false},
        {6, -1.0f, 14.0f, true},
        {6, -30.0f, 20.0f, true},
        {6, 30.0f, 10.0f, false},
        {9, 1.0f, 10.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", " + std::to_string(c.notches) + " notches");
        eng::World::Get().Reset();
        SetLevel(c.level);
        CameraController& controller = MakeRig({5.0f, 5.0f});
        SetArea(controller, {5.0f, 5.0f}, 5.0f, 5.0f);
        controller.minGraphicSize = 10.0f;
        controller.maxGraphicSize = 20.0f;
        // Starting on the lower limit makes the zoom-in cases hit the clamp on their first notch.
        controller.SetCameraView(10.0f);
        // This frame passes before the counter exists, so a message caused by setting up the view
        // is not counted as the wheel's.
        Frame();
        MessageCount guide(SendType::FinishScaleGuide);
        eng::Input::SimulateWheel(c.notches);
        Frame();
        // At level 5 the wanted size still goes to 14; what the level holds back is the shown
        // size, which stays at 10.
        EXPECT_NEAR(controller.OrSize(), c.level >= 6 ? c.expectedSize : 14.0f, 1e-4f) << "the wanted size";
        Seconds(2.0);
        EXPECT_NEAR(controller.camera()->orthographicSize, c.expectedSize, 0.1f) << "the shown size";
        EXPECT_EQ(guide.count > 0, c.guideEnds);
    }
}

// Follows two fingers through landing, spreading and lifting one. The finger that stays must carry
// on as a pan from the camera's present position.
TEST_F(CameraControllerTest, APinchZoomsAndHandsOverToAPanWithoutAJump)
{
    SetLevel(10);
    CameraController& controller = MakeRig({20.0f, 20.0f});
    SetArea(controller, {20.0f, 20.0f}, 40.0f, 40.0f);
    controller.minGraphicSize = 5.0f;
    controller.maxGraphicSize = 30.0f;
    controller.SetCameraView(10.0f);
    // The desktop pinches too: the controller's own frame reads the two fingers.
    auto pinchFrame = [&] { Frame(); };

    // The fingers land in separate frames, so the controller first sees a single touch and then
    // the change to two.
    eng::Input::SimulateTouch(1, {300.0f, 667.0f}, eng::TouchPhase::Began);
    pinchFrame();
    eng::Input::SimulateTouch(2, {400.0f, 667.0f}, eng::TouchPhase::Began);
    pinchFrame();
    EXPECT_TRUE(controller.isZooming);
    // The distance at landing, 400 - 300 = 100 pixels, is what the later spreading is measured
    // from.
    EXPECT_FLOAT_EQ(controller.InitDistance, 100.0f);
    EXPECT_FLOAT_EQ(controller.OrSize(), 10.0f) << "the second finger landing changes nothing";

    // Spreading by 75 pixels on a 750-pixel screen zooms in by 75 * 40 / 750 = 4.
    eng::Input::SimulateTouch(2, {475.0f, 667.0f}, eng::TouchPhase::Moved);
    pinchFrame();
    EXPECT_NEAR(controller.OrSize(), 6.0f, 1e-3f);
    // Another 25 pixels ask for 25 * 40 / 750 = 1.33 less, which would be 4.67, so the lower limit
    // of 5 takes over.
    eng::Input::SimulateTouch(2, {500.0f, 667.0f}, eng::TouchPhase::Moved);
    pinchFrame();
    EXPECT_NEAR(controller.OrSize(), 5.0f, 1e-3f) << "never below the smallest size";

    eng::Input::SimulateTouch(2, {500.0f, 667.0f}, eng::TouchPhase::Ended);
    pinchFrame();
    // The hand-over happens early in the next frame, before that frame's easing moves the view.
    const glm::vec3 under = Quorzy::QZCamera::CameraTool::GetMousePointInPlane(*controller.camera(),
                                                                                controller.BaseY, {300.0f, 667.0f});
    pinchFrame();
    EXPECT_FALSE(controller.isZooming);
    EXPECT_NEAR(controller.DragPos.x, under.x, 1e-3f) << "the staying finger holds the ground it is on";
    EXPECT_NEAR(controller.DragPos.z, under.z, 1e-3f);
    // With the target equal to the camera's position the easing has no distance left to cover,
    // which is what rules out a jump.
    EXPECT_EQ(controller.targetPos, controller.camera()->transform().position());
}

// The limits are blended between the two areas by where the size lies between minGraphicSize and
// maxGraphicSize. No frames run here; the size is set directly and the corners are read back.
TEST_F(CameraControllerTest, BoundsFollowTheZoomUnlessBothAreasAreTheSame)
{
    CameraController& controller = MakeRig({0.0f, 0.0f});
    controller.minGraphicSize = 10.0f;
    controller.maxGraphicSize = 20.0f;
    controller.AreaMinSize->SetRange({0.0f, 0.0f}, 2.0f, 2.0f);
    controller.AreaMaxSize->SetRange({0.0f, 0.0f}, 6.0f, 10.0f);
    struct Case {
        float size;
        glm::vec2 rightTop;
    };
    // Size 15 is halfway from 10 to 20, so the corner is 2 + 4 * 0.5 = 4 and 2 + 8 * 0.5 = 6. Size
    // 40 lies past the upper limit and gives the same corner as 20.
    for (const Case& c : std::vector<Case>{{10.0f, {2, 2}}, {15.0f, {4, 6}}, {20.0f, {6, 10}}, {40.0f, {6, 10}}}) {
        controller.camera()->orthographicSize = c.size;
        EXPECT_EQ(controller.GetInnerPos(Four_Angle::rightTop), c.rightTop) << "size " << c.size;
    }
    controller.AreaMinSize->SetRange({0.0f, 0.0f}, 6.0f, 10.0f);
    for (float size : {10.0f, 13.0f, 20.0f}) {
        controller.camera()->orthographicSize = size;
        EXPECT_EQ(controller.GetInnerPos(Four_Angle::leftBot), glm::vec2(-6, -10)) << "size " << size;
    }
    // Equal limits leave a zero span to divide by, so the rate has a fixed answer for this case.
    controller.minGraphicSize = controller.maxGraphicSize = 20.0f;
    EXPECT_FLOAT_EQ(controller.HeightRate(), 1.0f) << "equal limits take the zoomed-out area";
    // The second argument chooses which corners form the boundary. A point exactly on it counts as
    // inside, and the camera height of 40 plays no part.
    EXPECT_FALSE(controller.IsOutOfBounds({6.0f, 40.0f, 10.0f}, &CameraController::GetInnerPos))
        << "a corner is inside";
}

// A glide switches OpenCameraUpdate off at its start and on again at its end, so a glide that
// never finished would leave the player without gestures.
TEST_F(CameraControllerTest, AGlideReachesItsGoalInThreeQuartersOfASecondAndStaysOnTheBoard)
{
    struct Case {
        const char* name;
        glm::vec3 goal;
        glm::vec2 reached;
    };
    // The area reaches from -0.5 to 9.5 on both axes. The goal at x 25 is therefore cut to 9.5,
    // while its z of 4 is kept.
    const std::vector<Case> cases{
        {"a gecko inside the board", {3.0f, 0.5f, 8.0f}, {3.0f, 8.0f}},
        {"a point beyond the right edge", {25.0f, 0.5f, 4.0f}, {9.5f, 4.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::World::Get().Reset();
        // Drops any glide left from the case before, whose camera went away with the world.
        eng::Tweens::Reset();
        CameraController& controller = MakeRig({4.5f, 4.5f});
        SetArea(controller, {4.5f, 4.5f}, 5.0f, 5.0f);
        const float height = CameraAt().y;
        controller.SetCameraTargetPos(c.goal);
        EXPECT_FALSE(controller.OpenCameraUpdate) << "the player's gestures wait for the glide";
        Seconds(0.5);
        EXPECT_FALSE(controller.OpenCameraUpdate);
        Seconds(0.25);
        // 0.5 and 0.25 seconds make up the whole glide; one more frame lets its ending take
        // effect.
        Frame();
        EXPECT_TRUE(controller.OpenCameraUpdate);
        ExpectGround(CameraAt(), c.reached, 1e-3f, c.name);
        // The goal's own y of 0.5 is not taken over: a glide moves the camera over the ground at
        // constant height.
        EXPECT_FLOAT_EQ(CameraAt().y, height);
    }
}

// The screen point is given as fractions from the bottom left, so (0.5, 0.25) means pixel (375,
// 333.5).
TEST_F(CameraControllerTest, FocusingBringsTheGroundUnderAGoalToTheAskedScreenPoint)
{
    SetLevel(10);
    CameraController& controller = MakeRig({0.0f, 0.0f});
    SetArea(controller, {0.0f, 0.0f}, 40.0f, 40.0f);
    const glm::vec3 goal{2.0f, 0.5f, 3.0f};
    controller.FocusMove(goal, {0.5f, 0.25f});
    EXPECT_TRUE(controller.InnerBlockDrag);
    // Pressed while the glide is still running, since only InnerBlockDrag is meant to stop this
    // pan.
    Press({100.0f, 100.0f});
    EXPECT_FALSE(controller.inDrag) << "a focus glide blocks panning";
    Release({100.0f, 100.0f});
    Seconds(2.0);
    EXPECT_FALSE(controller.InnerBlockDrag) << "arrived";
    // Measured at ground height below the goal, because that is the point the focus lines up. The
    // easing may rest 0.1 units short, about 6.7 pixels at size 10, which the tolerance of 8
    // allows for.
    const glm::vec2 shown = ScreenOf({goal.x, 0.0f, goal.z});
    EXPECT_NEAR(shown.x, 375.0f, 8.0f);
    EXPECT_NEAR(shown.y, 1334.0f * 0.25f, 8.0f);
}

}  // namespace
