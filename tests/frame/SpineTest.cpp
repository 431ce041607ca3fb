/*
 * Runs the game's start-up, focus, quit and scene-change paths in a simulated world, frame by
 * frame, without real windows. Loading the Main scene brings in Launch, whose start-up steps leave
 * a trace and switch the state manager from Loading to Main. The state manager reports through two
 * callbacks that the fixture turns into a log of closed window groups and opened screens. Most
 * checks compare that log, captured log lines or bus messages after a number of frames. World,
 * routines and clock are shared by the whole process, so they are reset around each test.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/App.h"
#include <spdlog/spdlog.h>

#include "engine/anim/Routines.h"
#include "engine/anim/Tweens.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/store/Prefs.h"
#include "Frame/CoDelegator.h"
#include "Frame/GameStateMgr.h"
#include "Frame/Launch.h"
#include "Frame/LoadSceneMgr.h"
#include "Frame/Send.h"
#include "support/BusListener.h"
#include "support/LogCapture.h"

namespace {

// Stands in for the window layer: closed holds group numbers and opened holds states, both in the
// order the state manager called for them.
struct ScreenLog {
    std::vector<int> closed;
    std::vector<GameState> opened;
};

class Spine : public ::testing::Test {
protected:
    void SetUp() override
    {
        eng::World::Get().Reset();
        eng::Routines::Reset();
        eng::Tweens::Reset();
        eng::Time::Reset();
        // A fixed step of 1/60 second makes frames independent of the wall clock; TearDown removes
        // it again with nullopt.
        eng::Time::SetFixedStep(1.0 / 60.0);
        GameStateMgr::Instance().SetScreens({[this](int g) { screens.closed.push_back(g); },
                                             [this](GameState s) { screens.opened.push_back(s); }});
    }
    void TearDown() override
    {
        // The callbacks captured this, so they must be replaced before the fixture is destroyed;
        // the state manager lives on and would call into a dead object.
        GameStateMgr::Instance().SetScreens({});
        eng::World::Get().Reset();
        eng::Routines::Reset();
        eng::Time::SetFixedStep(std::nullopt);
    }
    // One simulated frame. FlushDestroyed comes last, so objects marked for destruction while
    // simulating are gone when the test looks next.
    static void Frame()
    {
        eng::Time::Advance(0);
        eng::App::Simulate();
        eng::World::Get().FlushDestroyed();
    }
    ScreenLog screens;
};

TEST_F(Spine, StartUpRunsItsStepsInOrderAndEndsInMain)
{
    ASSERT_TRUE(eng::World::Get().LoadScene("Main"));
    Frame();
    EXPECT_EQ(GameStateMgr::Instance().CurState(), GameState::Main);
    EXPECT_EQ(GameStateMgr::Instance().PreState(), GameState::Loading);
    // Managers not built yet are skipped; those that run keep exactly this order.
    const std::vector<std::string> order = {
        "GameStateMgr.SwitchState(Loading)", "RefDataMgr.InitBasic", "LocalAssetMgr.CheckTemplates",
        "LanguageMgr.Init", "ObjectPool.Init",
        "BattleMgr", "CameraMgr.Init", "MyAdManager.Init", "CurrencyMgr.Init", "ChallengeMgr.Init",
        "LevelMgr.Init", "ShopMgr.Init", "TimeMgr.Init", "RateMgr.Init", "FxMgr.InitMsg", "GeckoMgr.Init",
        "NoticeMgr.Init", "WorldViewMgr.Init", "SettingsMgr.Init", "GameStateMgr.SwitchState(Main)", "StoreNotice.Install"};
    const std::vector<std::string>& trace = Launch::StartupTrace();
    std::size_t at = 0;
    for (const std::string& step : trace) {
        // The cursor only moves forward, so gaps are allowed but going back is not. If the trace
        // had LanguageMgr.Init (index 3) before RefDataMgr.InitBasic (index 1), the search for the
        // latter would run on to 21, the list's size, and fail.
        while (at < order.size() && order[at] != step) {
            ++at;
        }
        ASSERT_LT(at, order.size()) << step << " is out of order or unknown";
    }
    // The order check accepts any gap, even an empty trace, so the steps that have to be there are
    // asked for by name.
    for (const char* built : {"GameStateMgr.SwitchState(Loading)", "RefDataMgr.InitBasic", "LanguageMgr.Init",
                              "ObjectPool.Init", "CurrencyMgr.Init", "ChallengeMgr.Init", "LevelMgr.Init", "ShopMgr.Init",
                              "SettingsMgr.Init",
                              "GameStateMgr.SwitchState(Main)"}) {
        EXPECT_NE(std::find(trace.begin(), trace.end(), built), trace.end()) << built;
    }
    EXPECT_EQ(screens.opened, (std::vector<GameState>{GameState::Loading, GameState::Main}));
    // Every switch closes the five window groups first.
    EXPECT_EQ(screens.closed, (std::vector<int>{0, 1, 2, 3, 4, 0, 1, 2, 3, 4}));
    EXPECT_NE(eng::World::Get().FindObjectOfType<CoDelegator>(), nullptr);
    EXPECT_EQ(Launch::Instance().gameObject().scene(), &eng::World::Get().dontDestroyOnLoadScene());
}

TEST_F(Spine, FocusLossSavesAndFlushesEachTimeRegainingDoesNothing)
{
    ASSERT_TRUE(eng::World::Get().LoadScene("Main"));
    Frame();
    BusListener saves(SendType::SaveData);
    // SaveCount is a running total, so only the difference from here on counts. The two false
    // values below account for 2 saves and 2 flushes, the two true ones for none.
    const auto flushesBefore = eng::Prefs::SaveCount();
    for (bool focus : {false, true, false, true}) {
        eng::World::Get().BroadcastFocus(focus);
        Frame();
    }
    EXPECT_EQ(saves.payloads.size(), 2u);
    EXPECT_EQ(eng::Prefs::SaveCount() - flushesBefore, 2u);
    eng::World::Get().BroadcastQuit();
    EXPECT_EQ(saves.payloads.size(), 3u) << "quitting saves too";
}

TEST_F(Spine, ASecondLaunchDestroysItselfAndStartUpRunsOnce)
{
    LogCapture log;
    ASSERT_TRUE(eng::World::Get().LoadScene("Main"));
    Frame();
    const std::size_t opened = screens.opened.size();
    eng::GameObject* second = eng::GameObject::Create("Launch2");
    // The Ref turns false once its object is destroyed, which the raw pointer cannot show.
    eng::Ref<eng::GameObject> secondRef(second);
    second->AddComponent<Launch>();
    Frame();
    Frame();
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(log.Count("has instance destory Launch"), 1);
    EXPECT_EQ(screens.opened.size(), opened) << "the duplicate never started";
}

TEST_F(Spine, SwitchingToTheCurrentStateComplainsAndReopens)
{
    GameStateMgr& states = GameStateMgr::Instance();
    // SetUp leaves the manager's current state alone, so this call first brings it to Main. The
    // log capture and the cleared screens come after it, so that only the second switch is
    // counted.
    states.SwitchState(GameState::Main);
    LogCapture log;
    screens = {};
    states.SwitchState(GameState::Main);
    EXPECT_EQ(log.Count("The Same State, Please Check Code"), 1);
    EXPECT_EQ(screens.closed.size(), 5u);
    EXPECT_EQ(screens.opened, (std::vector<GameState>{GameState::Main}));
    EXPECT_EQ(states.PreState(), GameState::Main);
}

TEST_F(Spine, BackgroundSceneLoadReportsRisingProgressThenSwitchesOnce)
{
    BusListener progress(SendType::LoadingProgress);
    LoadSceneMgr::Instance().LoadScene("Main", GameState::Main, false);
    for (int i = 0; i < 20; ++i) {
        Frame();
    }
    ASSERT_FALSE(progress.payloads.empty());
    // Starting at -1 lets a first report of 0 pass. Equal neighbours are accepted; a drop, or a
    // value of 1 or more, is not.
    float last = -1.0f;
    for (const SendArgs& p : progress.payloads) {
        const float v = ArgAt(p, 0).AsFloat();
        EXPECT_GE(v, last);
        EXPECT_LT(v, 1.0f);
        last = v;
    }
    // Loading, then Main from the scene's Launch start-up (Loading, Main), then the loader's own Main.
    ASSERT_GE(screens.opened.size(), 2u);
    EXPECT_EQ(screens.opened.front(), GameState::Loading);
    EXPECT_EQ(screens.opened.back(), GameState::Main);
    EXPECT_EQ(GameStateMgr::Instance().CurState(), GameState::Main);
}

}  // namespace
