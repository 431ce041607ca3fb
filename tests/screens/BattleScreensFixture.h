#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "Board/GeckoView.h"
#include "Board/LevelData.h"
#include "engine/core/GameObject.h"
#include "engine/world/Camera.h"
#include "Frame/ScreenHooks.h"
#include "Services/Ads/AdManager.h"
#include "Services/Ads/DesktopAdNetwork.h"
#include "Services/Ads/DesktopAdWindow.h"
#include "Services/Analytics/SDKBundle.h"
#include "Services/Internal/QZMainThread.h"
#include "Services/Ads/MyAdManager.h"
#include "UI/Screens/MainPanelType.h"
#include "UI/Screens/MainWindow.h"
#include "ScreensFixture.h"
#include "support/BusListener.h"

namespace screens_test {

// n blocked geckos in a row, each facing the next one's tail, and one free gecko far away: tapping gecko 0..n-1
// strikes, tapping gecko n leaves.
inline LevelData StrikeRow(int n)
{
    LevelData level;
    level.XSize = 2 * n + 6;
    level.YSize = 8;
    // Gecko i lies at x = 2i, 2i + 1 (head at 2i + 1, facing +x) and is blocked by gecko i + 1; the last blocked
    // one faces a wall gecko standing across its way.
    for (int i = 0; i < n; ++i) {
        ArrowData arrow;
        arrow.Indices = {0 * level.XSize + 2 * i + 1, 0 * level.XSize + 2 * i};
        level.Arrows.push_back(arrow);
    }
    ArrowData wall;
    wall.Indices = {1 * level.XSize + 2 * n, 0 * level.XSize + 2 * n};  // facing +y, nothing ahead
    level.Arrows.push_back(wall);
    ArrowData free;
    free.Indices = {7 * level.XSize + level.XSize - 1, 6 * level.XSize + level.XSize - 1};  // far corner, facing +y
    level.Arrows.push_back(free);
    return level;
}

// The real windows and board over levels of the test's own.
class BattleScreensTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        eng::Prefs::DeleteAll();
        GeckoMgr& board = GeckoMgr::Instance();
        StartAdvertising();
        board.InitMsg();
        board.ClearLevelInfos();
        MaskWindow::SetLoadingSource(nullptr);
        LevelInfo::SetContainerSource([this](LevelType, std::int32_t level) {
            LevelContainer container;
            if (const auto it = m_levels.find(level); it != m_levels.end()) {
                container.LevelData = it->second.data;
                container.Difficulty = it->second.difficulty;
            }
            return container;
        });
        InstallScreenHooks({});
        eng::GameObject* camera = eng::GameObject::Create("Main Camera");
        auto* cam = camera->AddComponent<eng::Camera>();
        cam->tag = "MainCamera";
        cam->orthographic = true;
        cam->orthographicSize = 12.0f;
        camera->transform().SetPosition({6.0f, 30.0f, 4.0f});
        camera->transform().SetEulerAngles({90.0f, 0.0f, 0.0f});
    }

    void TearDown() override
    {
        ScreensTest::TearDown();
        Quorzy::DesktopAdNetwork::Instance().Reset();
        Quorzy::SDKBundle::SetSDKSettings({});
        // The board's own levels again, for the home screen's tests after these.
        GeckoMgr::Instance().SetScreens({});
        GeckoMgr::Instance().ClearLevelInfos();
        LevelInfo::SetContainerSource([](LevelType type, std::int32_t level) {
            return GeckoMgr::Instance().GetLevelContainer(level, type);
        });
    }

    // Advertising as the services start it, over the desktop network with instant loads and no grace time.
    static void StartAdvertising()
    {
        Quorzy::SDKBundleSettings settings;
        settings.androidInterstitialAdUnitID = "inter";
        settings.androidRewardAdUnitID = "reward";
        settings.androidBannerAdUnitID = "banner";
        settings.enableOpenIntervalTime = false;
        settings.enableBanner = true;
        Quorzy::SDKBundle::SetSDKSettings(settings);
        Quorzy::DesktopAdNetwork::Instance().Reset();
        Quorzy::DesktopAdNetwork::Instance().Configure({1.0, 0.0, 0});
        MyAdManager::Instance().Init();
        Quorzy::AdManager::Instance().Init();
        Frame();
    }

    static void SetCurrentLevel(int level)
    {
        if (LevelMgr::Instance().CurrentLevel() != level) {
            LevelMgr::Instance().SetCurrentLevel(level);
        }
    }

    // Main level `number` (the current main level too) as the player starts it from the home screen: the battle
    // window opens, GameStart, the board is built. Each number gets the level data given.
    LevelInfo& Play(int number, const LevelData& data, LevelDifficulty difficulty = LevelDifficulty::Normal)
    {
        m_levels[number] = {data, difficulty};
        SetCurrentLevel(number);
        LevelInfo& info = GeckoMgr::Instance().GetLevelInfo(number);
        WindowMgr::Instance().OpenWindow("BattleWindow");
        Send::SendMsg(SendType::GameStart, {&info});
        RunUntil([] { return !GeckoMgr::Instance().isLoading(); });
        return info;
    }

    LevelInfo& PlayChallenge(int dateCode, const LevelData& data, LevelDifficulty difficulty)
    {
        m_levels[dateCode] = {data, difficulty};
        LevelInfo& info = GeckoMgr::Instance().GetChallengeLevelInfo(dateCode);
        WindowMgr::Instance().OpenWindow("BattleWindow");
        Send::SendMsg(SendType::GameStart, {&info});
        RunUntil([] { return !GeckoMgr::Instance().isLoading(); });
        return info;
    }

    static void Frame()
    {
        Quorzy::Bundles::Internal::QZMainThread::RunPending();
        Quorzy::DesktopAdNetwork::Instance().Update();
        eng::Time::Advance(0.0);
        eng::App::Simulate();
        GeckoMgr::Instance().Update();
        eng::World::Get().FlushDestroyed();
    }

    static void Run(double seconds)
    {
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) {
            Frame();
        }
    }

    static void RunUntil(const std::function<bool()>& done, double maxSeconds = 30.0)
    {
        for (int i = 0; i < static_cast<int>(maxSeconds * 60.0) && !done(); ++i) {
            Frame();
        }
    }

    static bool IsOpen(std::string_view name) { return WindowMgr::Instance().IsOpen(name); }

    // The home screen's panel while the home screen is open.
    static std::optional<MainPanelType> HomePanel()
    {
        if (!IsOpen("MainWindow")) {
            return std::nullopt;
        }
        return MainWindow::Instance()->curPanelType();
    }

    // Whether the object at a path under the window is shown.
    static bool Shown(std::string_view window, std::string_view path)
    {
        BaseWindow* win = WindowMgr::Instance().GetWindow(window);
        const eng::Transform* t = win ? win->transform().Find(path) : nullptr;
        return t && t->gameObject().activeInHierarchy();
    }

    // A tap on gecko i once it lies still (not moving, not being struck); it then strikes or leaves.
    static GeckoView& Tap(int index)
    {
        GeckoView* gecko = GeckoMgr::Instance().GeckoAt(index);
        EXPECT_NE(gecko, nullptr) << index;
        RunUntil([gecko] { return !gecko->isMoving() && !gecko->isHit; }, 10.0);
        gecko->OnClick();
        return *gecko;
    }
    // The same, and the run goes on until it lies still again.
    static void TapGecko(int index)
    {
        GeckoView& gecko = Tap(index);
        RunUntil([&gecko] { return !gecko.isMoving() && !gecko.isHit; }, 10.0);
    }

    // The advert on screen is watched to its end; its reward comes a tenth of a second after it closes.
    static void WatchAdvert()
    {
        RunUntil([] { return !DesktopAdWindow::Instance()->Showing(); }, 10.0);
        Run(0.2);
    }

    struct Level {
        LevelData data;
        LevelDifficulty difficulty = LevelDifficulty::Normal;
    };
    std::map<int, Level> m_levels;
};

}  // namespace screens_test
