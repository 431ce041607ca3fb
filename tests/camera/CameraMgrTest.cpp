/*
 * Checks how the camera manager frames a board: the opening zoom, the limits it hands to the
 * controller, and its answer to new screen shapes and interface bars. Boards are opened by a
 * message on the bus, after which the tests let frames pass and read the camera's size and
 * position. The manager is a singleton that outlives a test, so it is set up after the screen and
 * cleared before the screen goes. Two helpers project the board's corners through the main camera,
 * which tests the picture itself and not just the zoom numbers.
 */
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "Camera/CameraMgr.h"
#include "Camera/ViewableCameraArea.h"
#include "CameraFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/world/Camera.h"
#include "UI/Framework/BoardCover.h"

namespace {

using Quorzy::QZCamera::CameraController;

// Adds the manager to the plain camera fixture, together with an object that stands in as its
// input blocker.
class CameraMgrTest : public CameraFixture {
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        InitManager();
    }
    void TearDown() override
    {
        // The manager is cleared while the world still exists. The blocker is taken back because
        // the world's reset in the base class destroys that object.
        CameraMgr::Instance().Clear();
        CameraMgr::Instance().SetInputBlocker(nullptr);
        CameraFixture::TearDown();
    }

    void InitManager()
    {
        CameraMgr::Instance().Init();
        ASSERT_NE(CameraMgr::Instance().CameraController(), nullptr);
        m_blocker = eng::GameObject::Create("NotInput");
        // Starts inactive, so finding it active later means that the manager switched it on.
        m_blocker->SetActive(false);
        CameraMgr::Instance().SetInputBlocker(m_blocker);
    }

    static void InitCamera(float x, float y, LevelType type)
    {
        // Goes over the bus and not straight to the manager, so the manager's subscription is
        // tested as well.
        Send::SendMsg(SendType::InitCamera, {x, y, type});
    }
    // Looked up on each call, because restarting the screen replaces the rig and a stored
    // reference would be stale.
    static CameraController& Controller() { return *CameraMgr::Instance().CameraController(); }
    static float Size() { return CameraMgr::Instance().camera()->orthographicSize; }

    eng::GameObject* m_blocker = nullptr;
};

// An opening has up to three steps: start at size 10, climb to the peak, settle at the final size.
// Input stays blocked and the button message is held back until the last step is done.
TEST_F(CameraMgrTest, TheOpeningZoomShowsTheWholeBoardThenSettlesAtThePlayingZoom)
{
    struct Case {
        const char* name;
        float x, y;
        LevelType type;
        int level;
        bool animates;
        float showSeconds;
        float finalSize;
        float zoomOutLimit;
    };
    // Portrait: target = max(0.95 X, 0.75 Y); a large board climbs to target + 2, then settles in 1 second.
    const std::vector<Case> cases{
        {"10 x 10: target 9.5, no animation", 10, 10, LevelType::Main, 4, false, 0.0f, 10.0f, 12.0f},
        {"20 x 30: target 22.5", 20, 30, LevelType::Main, 4, true, 1.0f, 22.5f, 24.5f},
        {"20 x 30 on the zoom lesson level", 20, 30, LevelType::Main, 6, true, 1.0f, 10.0f, 24.5f},
        {"20 x 30 as a challenge", 20, 30, LevelType::Challenge, 4, true, 2.0f, 10.0f, 25.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLevel(c.level);
        MessageCount buttons(SendType::PlayBattleBtnAni);
        // A size no opening uses, so reading 10 right afterwards proves that the opening set it.
        Controller().camera()->orthographicSize = 17.0f;
        InitCamera(c.x, c.y, c.type);
        EXPECT_FLOAT_EQ(Size(), 10.0f) << "every opening starts at the playing zoom of small boards";
        Frame();
        if (!c.animates) {
            EXPECT_TRUE(Controller().OpenCameraUpdate);
            EXPECT_FLOAT_EQ(Controller().OrSize(), 10.0f);
            EXPECT_FLOAT_EQ(Controller().maxGraphicSize, c.zoomOutLimit);
            EXPECT_EQ(buttons.count, 1);
            EXPECT_FALSE(m_blocker->activeSelf());
            EXPECT_FALSE(CameraMgr::Instance().IsOpening());
            continue;
        }
        EXPECT_TRUE(m_blocker->activeSelf()) << "no input while the camera moves";
        EXPECT_FALSE(Controller().OpenCameraUpdate);
        const float peak = 24.5f;
        // Halfway through the climb a steady rise stands at 10 + 14.5 * 0.5 = 17.25; an eased
        // curve could miss this at other times but not a wrong duration.
        Seconds(c.showSeconds * 0.5f);
        EXPECT_NEAR(Size(), 10.0f + (peak - 10.0f) * 0.5f, 0.3f) << "a steady climb";
        Seconds(c.showSeconds * 0.5f);
        EXPECT_NEAR(Size(), peak, 0.3f);
        EXPECT_EQ(buttons.count, 0);
        // One second for settling, then two frames for the ending to hand control back to the
        // player.
        Seconds(1.0);
        Frames(2);
        EXPECT_FLOAT_EQ(Size(), c.finalSize);
        EXPECT_FLOAT_EQ(Controller().OrSize(), c.finalSize);
        EXPECT_TRUE(Controller().OpenCameraUpdate);
        EXPECT_FLOAT_EQ(Controller().maxGraphicSize, c.zoomOutLimit);
        EXPECT_FLOAT_EQ(Controller().minGraphicSize, 10.0f);
        EXPECT_FALSE(m_blocker->activeSelf());
        EXPECT_EQ(buttons.count, 1);
        EXPECT_FALSE(CameraMgr::Instance().IsOpening());
    }
}

// Cells have their centres on whole numbers, so 20 x 30 cells cover -0.5 to 19.5 by -0.5 to 29.5,
// with the middle at (9.5, 14.5).
TEST_F(CameraMgrTest, TheViewIsCentredOnTheBoardAndKeptInsideIt)
{
    InitCamera(20, 30, LevelType::Main);
    // Portrait: the centre moves 1.5 toward larger z, leaving room for the top bar.
    const glm::vec3 at = CameraMgr::Instance().camera()->transform().position();
    EXPECT_FLOAT_EQ(at.x, 9.5f);
    // 14.5 + 1.5 = 16. The limits move along with the centre, so they span 16 - 15 = 1 to 16 + 15
    // = 31 in z.
    EXPECT_FLOAT_EQ(at.z, 16.0f);
    // Both areas get the same rectangle, so the limits stay put at every zoom. The corners run
    // from right bottom over left bottom and left top to right top.
    for (Quorzy::QZCamera::ViewableCameraArea* area : {Controller().AreaMaxSize.Get(), Controller().AreaMinSize.Get()}) {
        const auto& corners = area->GetInnerPoints();
        EXPECT_EQ(corners[0], glm::vec2(19.5f, 1.0f));
        EXPECT_EQ(corners[1], glm::vec2(-0.5f, 1.0f));
        EXPECT_EQ(corners[2], glm::vec2(-0.5f, 31.0f));
        EXPECT_EQ(corners[3], glm::vec2(19.5f, 31.0f));
    }
}

// Only a screen taller than wide gets the portrait factors; the square one is treated like
// landscape.
TEST_F(CameraMgrTest, TheScreenShapeChoosesTheFittingFactors)
{
    struct Case {
        int width, height;
        float offsetX, offsetY, uiOffset;
    };
    for (const Case& c : std::vector<Case>{{750, 1334, 0.95f, 0.75f, 1.5f},
                                           {1334, 750, 0.9f, 0.7f, 0.5f},
                                           {900, 900, 0.9f, 0.7f, 0.5f}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The same order as in TearDown: the manager lets go of the old rig before its world is
        // removed, and is set up again once the new screen stands.
        CameraMgr::Instance().Clear();
        StopScreen();
        StartScreen(c.width, c.height);
        InitManager();
        EXPECT_FLOAT_EQ(CameraMgr::Instance().offsetX, c.offsetX);
        EXPECT_FLOAT_EQ(CameraMgr::Instance().offsetY, c.offsetY);
        EXPECT_FLOAT_EQ(CameraMgr::Instance().YUIOffset, c.uiOffset);
    }
}

// Whether the whole board (half a cell beyond the outer cells' centres) is in the main camera's view.
::testing::AssertionResult BoardInView(float x, float y)
{
    const eng::Camera& cam = *eng::Camera::main();
    // The view is a convex area and the board a flat rectangle, so the board is in view as soon as
    // its four corners are.
    for (const glm::vec3 corner : {glm::vec3(-0.5f, 0, -0.5f), glm::vec3(x - 0.5f, 0, -0.5f), glm::vec3(-0.5f, 0, y - 0.5f),
                                   glm::vec3(x - 0.5f, 0, y - 0.5f)}) {
        const glm::vec3 v = cam.WorldToViewportPoint(corner);
        // Viewport coordinates run from 0 to 1. The small slack lets a corner lie exactly on the
        // edge despite rounding.
        if (v.x < -1e-3f || v.x > 1.001f || v.y < -1e-3f || v.y > 1.001f) {
            return ::testing::AssertionFailure() << "corner (" << corner.x << ", " << corner.z << ") at viewport (" << v.x
                                                 << ", " << v.y << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Runs all boards on all screens with one manager, so each opening also has to cope with the state
// the last one left.
TEST_F(CameraMgrTest, EveryBoardIsShownWholeOnEveryScreenShapeAndTheFactorsKeptWhereTheyFit)
{
    struct Screen {
        const char* name;
        glm::ivec2 size;
    };
    const Screen screens[] = {
        {"9:16", {750, 1334}},     {"20:9 phone", {1080, 2400}}, {"19.5:9 phone", {1125, 2436}},
        {"21:9 phone", {1080, 2520}}, {"3:4 tablet", {1536, 2048}}, {"2:3 phone", {640, 960}},
        {"square", {1000, 1000}},  {"16:9 desktop", {1920, 1080}}, {"21:9 desktop", {2560, 1080}},
    };
    struct Board {
        float x, y;
        float sizeAt916;  // the factors' zoom on a 9:16 screen
    };
    // The zoom is max(0.95 x, 0.75 y) but at least 10: 10 x 16 gives max(9.5, 12) = 12, and 7 x 12
    // gives 9 and is raised to 10.
    const Board boards[] = {{10, 10, 10.0f}, {7, 12, 10.0f}, {10, 16, 12.0f}, {12, 12, 11.4f}, {20, 30, 22.5f}, {30, 20, 28.5f}};
    SetLevel(4);
    for (const Screen& screen : screens) {
        CameraMgr::Instance().camera()->SetTargetSize(screen.size);
        // One frame for the manager to notice the new shape before a board is opened on it.
        Frame();
        for (const Board& b : boards) {
            SCOPED_TRACE(std::string(screen.name) + ", " + std::to_string(int(b.x)) + " x " + std::to_string(int(b.y)));
            InitCamera(b.x, b.y, LevelType::Main);
            // The climb and the settling take one second each, so 2.2 seconds leave a little to
            // spare.
            Seconds(2.2);
            EXPECT_FALSE(CameraMgr::Instance().IsOpening());
            EXPECT_TRUE(BoardInView(b.x, b.y));
            // Other shapes may need a larger zoom than the factors give, so an exact size is
            // expected on this screen only.
            if (screen.size == glm::ivec2(750, 1334)) {
                EXPECT_NEAR(Size(), b.sizeAt916, 0.02f) << "the fitting factors hold where they fit";
            }
            EXPECT_GE(Controller().maxGraphicSize, Size() + 2.0f - 1e-3f) << "the player can still zoom out a little";
        }
    }
}

// No board is opened again here; the manager itself has to react when the target size changes.
TEST_F(CameraMgrTest, AResizedWindowKeepsTheBoardInViewAndItsZoomShare)
{
    SetLevel(4);
    InitCamera(10, 10, LevelType::Main);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(Size(), 10.0f);
    struct Step {
        glm::ivec2 screen;
        float size;
    };
    // The size is half the view's height, so the half width a board needs is divided by width /
    // height. On a 0.45 screen this exceeds 10 and the size must grow.
    const float tall = 10 * CameraMgr::WIDTH_FIT / (1080.0f / 2400);  // 11.875: the width decides
    // After the narrow screen the size has to return to 10, which shows that a resize does not
    // leave its enlargement behind.
    for (const Step& step : {Step{{1080, 2400}, tall}, Step{{1920, 1080}, 10.0f}, Step{{750, 1334}, 10.0f}}) {
        SCOPED_TRACE(std::to_string(step.screen.x) + "x" + std::to_string(step.screen.y));
        CameraMgr::Instance().camera()->SetTargetSize(step.screen);
        Seconds(1.0);
        EXPECT_NEAR(Size(), step.size, 1e-2f);
        EXPECT_TRUE(BoardInView(10, 10));
    }
    EXPECT_FLOAT_EQ(CameraMgr::Instance().YUIOffset, 1.5f) << "the factors follow the screen's turn";
}

// A bar of interface along one edge of the screen (one unit per pixel) that the camera keeps the board out of.
eng::GameObject& Cover(eng::Transform& canvas, const char* name, bool top, float height)
{
    eng::GameObject* go = eng::GameObject::Create(name, &canvas);
    auto* rt = go->AddComponent<eng::RectTransform>();
    // Anchors and pivot sit on the same edge, so the bar spans the full width and its height grows
    // into the screen.
    rt->SetAnchors({0, top ? 1.0f : 0.0f}, {1, top ? 1.0f : 0.0f});
    rt->SetPivot({0.5f, top ? 1.0f : 0.0f});
    rt->SetSizeDelta({0, height});
    rt->SetAnchoredPosition({0, 0});
    go->AddComponent<eng::Image>();
    // This component marks the bar as something the board must stay clear of.
    go->AddComponent<BoardCover>();
    return *go;
}

// Whether the whole board lies in the screen's band between `bottom` and `top` pixels off its edges.
::testing::AssertionResult BoardInBand(float x, float y, float top, float bottom)
{
    const eng::Camera& cam = *eng::Camera::main();
    const float h = static_cast<float>(cam.targetSize().y);
    // Two opposite corners are enough: the camera looks straight down, so they hold the smallest
    // and largest values on both screen axes.
    for (const glm::vec3 corner : {glm::vec3(-0.5f, 0, -0.5f), glm::vec3(x - 0.5f, 0, y - 0.5f)}) {
        const glm::vec3 v = cam.WorldToViewportPoint(corner);
        // Heights are compared in pixels from the bottom. With bars of 170 and 280 on a 1334
        // screen the band is 280 to 1164, with half a pixel of slack.
        if (v.y * h < bottom - 0.5f || v.y * h > h - top + 0.5f || v.x < -1e-3f || v.x > 1.001f) {
            return ::testing::AssertionFailure() << "corner (" << corner.x << ", " << corner.z << ") at "
                                                 << v.y * h << " px, band " << bottom << " .. " << h - top;
        }
    }
    return ::testing::AssertionSuccess();
}

// First opens boards with the bars already there, then changes the bars while a board is in play.
TEST_F(CameraMgrTest, TheBoardIsFramedBetweenTheInterfaceAlongTheTopAndTheBottom)
{
    eng::GameObject* canvasGo = eng::GameObject::Create("Canvas");
    canvasGo->AddComponent<eng::RectTransform>();
    canvasGo->AddComponent<eng::Canvas>();
    Cover(canvasGo->transform(), "TopBar", true, 170);
    Cover(canvasGo->transform(), "Boosters", false, 280);
    SetLevel(4);
    struct Board {
        float x, y;
    };
    for (const Board b : {Board{10, 10}, Board{7, 12}, Board{10, 16}, Board{20, 30}, Board{30, 20}}) {
        SCOPED_TRACE(std::to_string(int(b.x)) + " x " + std::to_string(int(b.y)));
        InitCamera(b.x, b.y, LevelType::Main);
        Seconds(2.2);
        EXPECT_TRUE(BoardInBand(b.x, b.y, 170, 280));
    }

    // A banner arriving under the boosters later: the view makes room for it.
    eng::GameObject& banner = Cover(canvasGo->transform(), "Banner", false, 380);
    Seconds(0.2);
    // The banner starts from the same edge as the boosters, so the taller of the two counts, 380,
    // and not their sum. The board is still the loop's last one, 30 x 20.
    EXPECT_TRUE(BoardInBand(30, 20, 170, 380));
    // A hidden bar stops counting, and the view takes the room back without a new opening.
    banner.SetActive(false);
    Seconds(0.2);
    EXPECT_TRUE(BoardInBand(30, 20, 170, 280));
}

TEST_F(CameraMgrTest, ANewBoardStopsTheRunningOpening)
{
    SetLevel(4);
    MessageCount buttons(SendType::PlayBattleBtnAni);
    InitCamera(20, 30, LevelType::Main);
    // Half a second in, the first opening is still climbing, so the second board arrives in the
    // middle of it.
    Seconds(0.5);
    InitCamera(10, 10, LevelType::Main);
    Frame();
    EXPECT_EQ(buttons.count, 1);
    // Longer than the two seconds the first opening would have needed; had it lived on, its button
    // message would have come by now.
    Seconds(3.0);
    EXPECT_EQ(buttons.count, 1) << "the first opening never finishes";
    EXPECT_FLOAT_EQ(Size(), 10.0f);
    // 10 + 2 belongs to the small board. The first board's limit would be 24.5.
    EXPECT_FLOAT_EQ(Controller().maxGraphicSize, 12.0f);
    EXPECT_TRUE(Controller().OpenCameraUpdate);
}

TEST_F(CameraMgrTest, AHintGlidesTheCameraToTheGeckoWithoutLeavingTheBoard)
{
    SetLevel(4);
    InitCamera(20, 30, LevelType::Main);
    // Waits out the two-second opening, so that only the glide moves the camera from here on.
    Seconds(2.5);
    Send::SendMsg(SendType::CameraMove, {glm::vec3(2.0f, 0.5f, 27.0f)});
    Seconds(0.75);
    Frame();
    const glm::vec3 at = CameraMgr::Instance().camera()->transform().position();
    EXPECT_NEAR(at.x, 2.0f, 1e-3f);
    EXPECT_NEAR(at.z, 27.0f, 1e-3f);
    Send::SendMsg(SendType::CameraMove, {glm::vec3(40.0f, 0.5f, 27.0f)});
    Seconds(0.75);
    Frame();
    // The limits end at x 19.5, so the goal at 40 is cut to that edge.
    EXPECT_NEAR(CameraMgr::Instance().camera()->transform().position().x, 19.5f, 1e-3f);
    // The test has made no canvas, so even the middle of the screen must not count as interface.
    EXPECT_FALSE(CameraMgr::Instance().ScenePosOnUI({375.0f, 667.0f})) << "no interface here";
}

}  // namespace
