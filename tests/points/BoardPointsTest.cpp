/*
 * Plays small boards on a headless screen and checks taps, the win ripple, the hole and the
 * opening zoom. SetUp makes the level source return m_level, and Play stores a board there, starts
 * it through the message bus and runs frames until loading and the zoom are over. BoardFrame
 * advances the game by one frame in a fixed order, and Seconds repeats it. Tests then tap through
 * simulated mouse input or call the manager directly and look at messages, scales and positions.
 * The managers are singletons shared by the tests, so TearDown takes back what was hooked into
 * them.
 */
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "Board/GeckoItemView.h"
#include "Board/GeckoMgr.h"
#include "Board/GeckoView.h"
#include "Board/HoleProxy.h"
#include "Board/LevelData.h"
#include "Board/PointView.h"
#include "Camera/CameraController.h"
#include "Camera/CameraMgr.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/world/Camera.h"
#include "Frame/Send.h"
#include "UI/Framework/ClickProxy.h"
#include "engine/render/Renderer.h"
#include "engine/world/WorldRenderer.h"
#include "Levels/LevelGenerator.h"
#include "Levels/LevelInfo.h"
#include "Levels/LevelMgr.h"
#include "PointsFixture.h"
#include "support/TempFolder.h"

namespace {

// Counts one message of the bus while alive.
class Count {
public:
    // The constructor registers and the destructor unregisters the same object and method, so the
    // bus holds no callback into a counter that has gone out of scope.
    explicit Count(SendType type) : m_type(type) { Send::RegisterMsg(type, BroadcastCallBack(this, &Count::On)); }
    ~Count() { Send::UnregisterMsg(m_type, BroadcastCallBack(this, &Count::On)); }
    // The bus refers to this very object; a copy would not be registered itself, yet would
    // unregister when destroyed.
    Count(const Count&) = delete;
    Count& operator=(const Count&) = delete;
    void On(const SendArgs& /*objs*/) { ++n; }
    int n = 0;

private:
    SendType m_type;
};

// n two-cell geckos side by side, all facing up with nothing ahead.
LevelData Columns(int n)
{
    LevelData level;
    level.XSize = n;
    level.YSize = 4;
    for (int x = 0; x < n; ++x) {
        ArrowData arrow;
        // Cells are numbered y * n + x with the head first. For n = 3 and x = 2 this gives 5 and
        // 2, the head on (2,1) and the tail on (2,0). Rows 2 and 3 stay empty, so each gecko can
        // leave upwards.
        arrow.Indices = {1 * n + x, x};
        level.Arrows.push_back(arrow);
    }
    return level;
}

// The board of a real level on a headless screen, seen through the battle camera, tapped through the screen.
class BoardPointsTest : public PointsFixture {
protected:
    void SetUp() override
    {
        PointsFixture::SetUp();
        eng::PlatformOptions options;
        options.headless = true;
        options.width = 750;
        options.height = 1334;
        options.dataDir = m_dir / "data";
        ASSERT_TRUE(eng::Platform::Init(options));
        eng::Input::Reset();
        // Stored progress is dropped first, so that the level set next does not depend on what an
        // earlier test saved.
        eng::Prefs::DeleteAll();
        if (LevelMgr::Instance().CurrentLevel() != 20) {
            LevelMgr::Instance().SetCurrentLevel(20);
        }
        CameraMgr::Instance().Init();
        GeckoMgr& mgr = GeckoMgr::Instance();
        // The manager is a singleton, so Init runs once for the process, while InitMsg runs for
        // each test and is matched by ClearMsg in TearDown.
        static bool initialised = false;
        if (!initialised) {
            mgr.Init();
            initialised = true;
        }
        mgr.InitMsg();
        // Whatever level is asked for, the source hands out the board held in m_level at that
        // time. It captures this fixture, so it must be removed before the fixture goes away.
        LevelInfo::SetContainerSource([this](LevelType, std::int32_t) {
            LevelContainer container;
            container.LevelData = m_level;
            return container;
        });
        GeckoMgr::Screens screens;
        screens.openVictory = [this](bool) { ++m_victories; };
        mgr.SetScreens(std::move(screens));
    }
    void TearDown() override
    {
        // The game is ended while the manager is still listening; after ClearMsg the message would
        // no longer reach it.
        Send::SendMsg(SendType::GameOver);
        GeckoMgr::Instance().SetScreens({});
        GeckoMgr::Instance().ClearMsg();
        LevelInfo::SetContainerSource({});
        CameraMgr::Instance().Clear();
        PointsFixture::TearDown();
        eng::Input::Reset();
        eng::Platform::Shutdown();
    }

    void Play(const LevelData& level)
    {
        // The board has to be in place before the start message, as the level source reads it from
        // here.
        m_level = level;
        static int number = 5000;
        // Each call uses a fresh number, 5001 and up, so the level info of an earlier board is not
        // asked for again.
        LevelInfo& info = GeckoMgr::Instance().GetLevelInfo(++number);
        Send::SendMsg(SendType::GameStart, {&info});
        // Loading takes several frames. The limit of 100 turns a load that never ends into a
        // failed check and not a hang.
        for (int i = 0; i < 100 && GeckoMgr::Instance().isLoading(); ++i) {
            BoardFrame();
        }
        ASSERT_FALSE(GeckoMgr::Instance().isLoading());
        Seconds(3.0);  // the opening zoom
    }

    // Runs one frame of the game loop by hand. Input is gathered before the updates that read it,
    // routines and tweens follow the manager so they pick up what it has just started, and
    // destroyed objects are removed last, when no update is using them.
    static void BoardFrame()
    {
        eng::Time::Advance(0.0);
        eng::Input::BeginFrame();
        eng::FrameEvents events;
        eng::Platform::PumpEvents(events);
        eng::World& w = eng::World::Get();
        w.RunUpdate();
        GeckoMgr::Instance().Update();
        eng::Routines::Tick();
        eng::Tweens::Tick();
        w.RunLateUpdate();
        w.FlushDestroyed();
    }
    // Hides the fixture's function of the same name so that time passes through BoardFrame, which
    // also runs input and the manager. Adding 0.5 rounds to the nearest frame count, so a quotient
    // of 2.9999 gives 3 frames and not 2.
    static void Seconds(double s)
    {
        for (int i = 0; i < static_cast<int>(s / STEP + 0.5); ++i) {
            BoardFrame();
        }
    }

    // Press and release on the screen over a cell.
    static void TapScreen(glm::ivec2 cell)
    {
        // The point is worked out from the camera at each tap, so it stays right after a pan or a
        // change of zoom.
        const glm::vec3 s = eng::Camera::main()->WorldToScreenPoint(glm::vec3(cell.x, 0.5f, cell.y));
        eng::Input::SimulateMouseMove({s.x, s.y});
        eng::Input::SimulateMouseButton({s.x, s.y}, true);
        // Press and release each get a frame of their own, so the game sees the button held before
        // it sees it let go.
        BoardFrame();
        eng::Input::SimulateMouseButton({s.x, s.y}, false);
        BoardFrame();
    }

    static std::filesystem::path Picture(const std::string& name)
    {
        eng::Renderer::Clear({0, 0, 0, 255});
        eng::WorldRenderer::Render();
        const std::filesystem::path file = TempFolder::PictureFile(name);
        EXPECT_TRUE(eng::Renderer::SaveScreenshot(file));
        return file;
    }

    // The x scale alone stands for the dot's size.
    static float ScaleOf(glm::ivec2 cell) { return GeckoMgr::Instance().PointAt(cell)->transform().localScale().x; }

    LevelData m_level;
    int m_victories = 0;
    TempFolder m_dir{"board-points"};
};

TEST_F(BoardPointsTest, ATapOnTheScreenSendsTheGeckoUnlessItLandsOnTheInterfaceOrEndsAPan)
{
    Play(Columns(3));
    Count removed(SendType::RemoveGecko);

    // A bar of buttons across the screen where gecko 0's head shows.
    const glm::vec3 head = eng::Camera::main()->WorldToScreenPoint({0.0f, 0.5f, 1.0f});
    eng::GameObject* canvasGo = eng::GameObject::Create("Canvas");
    canvasGo->AddComponent<eng::RectTransform>();
    canvasGo->AddComponent<eng::Canvas>();
    eng::GameObject* bar = eng::GameObject::Create("Bar", &canvasGo->transform());
    auto* rect = bar->AddComponent<eng::RectTransform>();
    // The anchors stretch the bar over the full width and the size adds a height of 40. With the
    // pivot in the middle it is centred on the head, so it reaches 20 above and below it.
    rect->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetSizeDelta({0.0f, 40.0f});
    rect->SetAnchoredPosition({0.0f, head.y});
    bar->AddComponent<eng::Image>();
    TapScreen({0, 1});
    EXPECT_EQ(removed.n, 0) << "the tap was for the button";
    // The bar must be gone at once, because the following presses use the same spot and would
    // otherwise land on it too.
    eng::GameObject::DestroyImmediate(canvasGo);

    // A pan that starts and ends over the gecko's head.
    const glm::vec2 at(head.x, head.y);
    eng::Input::SimulateMouseMove(at);
    eng::Input::SimulateMouseButton(at, true);
    BoardFrame();
    // The pointer moves 120 pixels away and later returns to where it started. Press and release
    // therefore share one place over the head, and only the movement in between tells this from a
    // tap.
    eng::Input::SimulateMouseMove(at + glm::vec2(120.0f, 0.0f));
    Seconds(0.3);
    eng::Input::SimulateMouseMove(at);
    Seconds(0.5);
    eng::Input::SimulateMouseButton(at, false);
    BoardFrame();
    EXPECT_EQ(removed.n, 0) << "the release ended a pan";
    EXPECT_FALSE(CameraMgr::Instance().CameraController()->isDrag) << "lowered once the frame is over";
    Seconds(1.0);

    // The same gecko that ignored the two earlier attempts must still answer, so neither of them
    // left it blocked.
    TapScreen({0, 1});
    EXPECT_EQ(removed.n, 1) << "a plain tap sends the gecko off";
    EXPECT_TRUE(GeckoMgr::Instance().GeckoAt(0)->isMoving());
    // A tap beside the board reaches no dot.
    TapScreen({7, 1});
    EXPECT_EQ(removed.n, 1);
}

// Every dot's taps are worked out once a frame: only the dot a press began and ended on is tapped.
TEST_F(BoardPointsTest, OnlyTheDotAPressBeganAndEndedOnIsTapped)
{
    struct Case {
        const char* name;
        glm::ivec2 press;
        glm::ivec2 release;
        bool offWhilePressed;  // the pressed dot's object switched off and on again before the release
        int tapsOnA;
    };
    // Both cells hold a gecko's head, in the first and the last of the three columns.
    const glm::ivec2 a(0, 1);
    const glm::ivec2 b(2, 1);
    const Case cases[] = {
        {"pressed and released on it", a, a, false, 1},
        {"pressed on it, released on another", a, b, false, 0},
        {"pressed on another, released on it", b, a, false, 0},
        {"pressed beside the board, released on it", {7, 1}, a, false, 0},
        {"switched off while pressed", a, a, true, 0},
    };
    Play(Columns(3));
    ClickProxy* proxyA = GeckoMgr::Instance().PointAt(a)->clickProxy.Get();
    ClickProxy* proxyB = GeckoMgr::Instance().PointAt(b)->clickProxy.Get();
    ASSERT_TRUE(proxyA && proxyB);
    int tapsA = 0;
    int tapsB = 0;
    proxyA->clickAction.AddListener([&tapsA](glm::vec3) { ++tapsA; });
    proxyB->clickAction.AddListener([&tapsB](glm::vec3) { ++tapsB; });
    auto screen = [](glm::ivec2 cell) {
        const glm::vec3 s = eng::Camera::main()->WorldToScreenPoint(glm::vec3(cell.x, 0.5f, cell.y));
        return glm::vec2(s.x, s.y);
    };
    // The geckos stay put: each tap reaching the board would send one off.
    GeckoMgr::Screens screens;
    screens.tapBlocked = [] { return true; };
    GeckoMgr::Instance().SetScreens(std::move(screens));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The listeners stay attached for all cases, so the counts start again for each one.
        tapsA = 0;
        tapsB = 0;
        eng::Input::SimulateMouseMove(screen(c.press));
        eng::Input::SimulateMouseButton(screen(c.press), true);
        BoardFrame();
        if (c.offWhilePressed) {
            proxyA->gameObject().SetActive(false);
            // A frame runs while the dot is off, so the game can notice it. Switching it back on
            // must not revive the earlier press.
            BoardFrame();
            proxyA->gameObject().SetActive(true);
        }
        eng::Input::SimulateMouseMove(screen(c.release));
        eng::Input::SimulateMouseButton(screen(c.release), false);
        BoardFrame();
        EXPECT_EQ(tapsA, c.tapsOnA);
        // No case both begins and ends on the second dot, so it is never tapped, even when it saw
        // the press or the release.
        EXPECT_EQ(tapsB, 0);
        Seconds(0.2);
    }
}

TEST_F(BoardPointsTest, TheWinRingsPopOneIntervalApartFromTheCentreOut)
{
    struct Case {
        const char* name;
        LevelData level;
        std::vector<glm::ivec2> firstRing;
        std::vector<glm::ivec2> laterRing;
        double interval;
    };
    LevelData pair;
    pair.XSize = 2;
    pair.YSize = 1;
    ArrowData arrow;
    // On a board of width 2 these are the cells (1,0) and (0,0), a single gecko facing right. Both
    // are equally far from the middle, so they form one ring.
    arrow.Indices = {1, 0};
    pair.Arrows = {arrow};
    // Five columns: centre (2, 0.5); the middle column is ring 0, all others round to ring 2.
    const std::vector<Case> cases{
        {"one ring only", pair, {{0, 0}, {1, 0}}, {}, 0.0},
        {"five columns", Columns(5), {{2, 0}, {2, 1}}, {{0, 0}, {4, 1}, {1, 0}, {3, 1}}, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so victories of the previous board must not count for this
        // one.
        m_victories = 0;
        Play(c.level);
        for (int i = 0; i < static_cast<int>(c.level.Arrows.size()); ++i) {
            GeckoView* gecko = GeckoMgr::Instance().GeckoAt(i);
            ASSERT_NE(gecko, nullptr);
            // The manager is called directly, without the screen, so all geckos are sent off in
            // the same frame. The dot's y becomes world z.
            GeckoMgr::Instance().OnPointClick(*gecko->HeadPoint(), glm::vec3(gecko->HeadPoint()->pos.x, 0.0f,
                                                                               gecko->HeadPoint()->pos.y));
        }
        // The last removal starts the ripple at once: the first ring grows now, the next one an interval later.
        Seconds(0.05);
        for (glm::ivec2 cell : c.firstRing) {
            EXPECT_GT(ScaleOf(cell), 1.05f) << cell.x << "," << cell.y;
        }
        for (glm::ivec2 cell : c.laterRing) {
            EXPECT_FLOAT_EQ(ScaleOf(cell), 1.0f) << cell.x << "," << cell.y << " waits its turn";
        }
        // For the single ring the interval is 0, which rounds to no frames at all, and its list of
        // later cells is empty.
        Seconds(c.interval);
        for (glm::ivec2 cell : c.laterRing) {
            EXPECT_GT(ScaleOf(cell), 1.05f) << cell.x << "," << cell.y;
        }
        Seconds(0.5);
        EXPECT_EQ(m_victories, 1);
        // When the ripple is over each dot has shrunk to nothing, whichever ring it belonged to.
        for (const PointView* dot : GeckoMgr::Instance().registeredPointViews()) {
            EXPECT_FLOAT_EQ(dot->transform().localScale().x, 0.0f);
        }
        // This board is torn down before the next case starts its own.
        Send::SendMsg(SendType::GameOver);
    }
}

TEST_F(BoardPointsTest, TheHoleOpensInAThirdOfASecondAndClosesAsFastOnceTheGeckoIsDown)
{
    LevelData level = Columns(2);
    Play(level);
    Count removed(SendType::RemoveGecko);
    // Hole mode is switched on before the click, so the click opens a hole under the gecko where
    // it would otherwise walk off.
    Send::SendMsg(SendType::UseHole, {true});
    GeckoView* gecko = GeckoMgr::Instance().GeckoAt(0);
    ASSERT_NE(gecko, nullptr);
    GeckoMgr::Instance().OnPointClick(*gecko->HeadPoint(), glm::vec3(0.0f, 0.0f, 1.0f));
    ASSERT_NE(gecko->holeProxy, nullptr);
    eng::Transform& hole = gecko->holeProxy->transform();
    // No frame has run since the click, so the hole is still at its starting size of zero.
    EXPECT_FLOAT_EQ(hole.localScale().x, 0.0f);
    EXPECT_EQ(hole.position(), glm::vec3(0.0f, 0.5f, 1.0f)) << "under the head";
    // Half of the 0.3 seconds gives a scale of about 0.5. The margin of 0.06 allows for the growth
    // being sampled in whole frames.
    Seconds(0.15);
    EXPECT_NEAR(hole.localScale().x, 0.5f, 0.06f) << "growing at a steady rate";
    // Together with the 0.15 seconds before this makes 0.32, just past the end, so the scale must
    // be exactly 1.
    Seconds(0.17);
    EXPECT_FLOAT_EQ(hole.localScale().x, 1.0f);

    // The gecko sinks, then the hole closes in 0.3 s and the gecko counts as gone.
    ASSERT_TRUE(gecko->isMoving());
    // How long the sinking takes is left open, but 600 frames bound the wait.
    for (int i = 0; i < 600 && gecko->isMoving(); ++i) {
        BoardFrame();
    }
    ASSERT_FALSE(gecko->isMoving());
    EXPECT_EQ(removed.n, 0) << "not gone while the hole is open";
    Seconds(0.15);
    EXPECT_NEAR(hole.localScale().x, 0.5f, 0.06f);
    Seconds(0.17);
    EXPECT_FLOAT_EQ(hole.localScale().x, 0.0f);
    // The removal is announced only once the hole has closed, and only once.
    EXPECT_EQ(removed.n, 1);
    EXPECT_TRUE(hole.gameObject().activeSelf()) << "it stays, closed, until the level is torn down";

    // Holes from other tests may already be idle in the pool, so the check is for one more than
    // now and not for a fixed number.
    const std::size_t idle = ObjectPool::Instance().IdleCount("Hole(Clone)");
    Send::SendMsg(SendType::GameOver);
    EXPECT_EQ(ObjectPool::Instance().IdleCount("Hole(Clone)"), idle + 1);
}

TEST_F(BoardPointsTest, TheLargestShippedBoardIsShownWhole)
{
    LevelGenerator generator;
    LevelGenerator::Selection selection;
    selection.path = "Levels/Nightmare/nightmare_134";  // 60 x 60, first met at main level 2867
    const LevelContainer container = generator.LoadSelection(selection);
    // This stops the test before the optional board is dereferenced.
    ASSERT_TRUE(container.LevelData.has_value());
    ASSERT_EQ(container.LevelData->XSize, 60);
    ObjectPool::Instance().Get("Scene", "GameScenes");
    Play(*container.LevelData);
    const eng::Camera& camera = *eng::Camera::main();
    // Portrait: 0.95 x 60 = 57 is the playing zoom; the whole board and its corners are in view.
    EXPECT_FLOAT_EQ(camera.orthographicSize, 57.0f);
    // Cell centres run from 0 to 59, so the board's edges lie half a cell further out. At size 57
    // half the view is about 57 * 0.562 = 32 wide, enough for the board's half width of 30.
    for (const glm::vec3 corner : {glm::vec3(-0.5f, 0, -0.5f), glm::vec3(59.5f, 0, 59.5f)}) {
        const glm::vec3 v = camera.WorldToViewportPoint(corner);
        EXPECT_TRUE(v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f) << corner.x << "," << corner.z;
    }
    Picture("gecko-points-largest.png");
}

TEST_F(BoardPointsTest, AGeckoSinkingIntoItsHole)
{
    LevelData level;
    level.XSize = 6;
    level.YSize = 8;
    ArrowData sinker;
    // On a width of 6, 4 * 6 + 2 is cell (2,4), the head. The body goes down to (2,2) and turns to
    // (3,2), so the picture shows a bent gecko following its head.
    sinker.Indices = {4 * 6 + 2, 3 * 6 + 2, 2 * 6 + 2, 2 * 6 + 3};
    ArrowData blocker;
    // This gecko lies across row 6 and covers (2,6), straight ahead of the first one, which
    // therefore has no free way off the board.
    blocker.Indices = {6 * 6 + 1, 6 * 6 + 2, 6 * 6 + 3};
    ArrowData other;
    other.Indices = {1 * 6 + 5, 0 * 6 + 5};
    level.Arrows = {sinker, blocker, other};
    ObjectPool::Instance().Get("Scene", "GameScenes");
    Play(level);
    Send::SendMsg(SendType::UseHole, {true});
    GeckoView* gecko = GeckoMgr::Instance().GeckoAt(0);
    ASSERT_NE(gecko, nullptr);
    GeckoMgr::Instance().OnPointClick(*gecko->HeadPoint(), glm::vec3(2.0f, 0.0f, 4.0f));
    // The hole takes 0.3 seconds to open, and the further 0.1 lets the head start down while the
    // body is still above ground.
    Seconds(0.3 + 0.1);
    const std::filesystem::path file = Picture("gecko-points-sinking.png");
    EXPECT_TRUE(std::filesystem::exists(file));
    // Height 0 is the ground, so a negative y means the head has passed below it.
    EXPECT_LT(gecko->headView->Tran->position().y, 0.0f) << "the head is already down in the hole";
}

}  // namespace
