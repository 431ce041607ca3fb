/*
 * Lets gtest cases play levels on the real board code without a game loop of their own. SetUp
 * resets the shared engine state and makes LevelInfo take its containers from the fixture's own
 * map; a test then calls Start or StartBuilt with a LevelData and moves the game on through Frame.
 * Taps go straight to GeckoMgr, and what the game asks of its screens is recorded in the public
 * members for the test to check. The managers and the engine are shared by the whole process, so
 * TearDown ends the level and resets them again.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Board/GeckoInfo.h"
#include "Board/GeckoItemView.h"
#include "Board/GeckoMgr.h"
#include "Board/GeckoView.h"
#include "Board/LevelData.h"
#include "Board/PointView.h"
#include "Data/ObjectPool.h"
#include "engine/anim/Routines.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/store/Prefs.h"
#include "Frame/Send.h"
#include "Levels/LevelInfo.h"
#include "Levels/LevelMgr.h"
#include "support/BusListener.h"

namespace board_test {

// A gecko from its cells, head first.
inline ArrowData Arrow(int xSize, std::initializer_list<std::pair<int, int>> cells)
{
    ArrowData arrow;
    for (const auto& [x, y] : cells) {
        // Cells are numbered row by row: with xSize 5, cell {2, 1} becomes 1 * 5 + 2 = 7.
        arrow.Indices.push_back(y * xSize + x);
    }
    return arrow;
}

// n straight two-cell geckos side by side, all facing up with nothing ahead.
inline LevelData FreeColumns(int n)
{
    LevelData level;
    level.XSize = n;
    level.YSize = 4;
    for (int x = 0; x < n; ++x) {
        // The head is at y = 1 and the tail at y = 0, which leaves rows 2 and 3 empty. With n = 3,
        // column 2 gets the indices 5 and 2.
        level.Arrows.push_back(Arrow(n, {{x, 1}, {x, 0}}));
    }
    return level;
}

class BoardFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        eng::World::Get().Reset();
        eng::Routines::Reset();
        eng::Tweens::Reset();
        eng::Time::Reset();
        eng::Time::SetFixedStep(1.0 / 60.0);
        eng::Prefs::DeleteAll();
        ObjectPool::Instance().Clear();
        ObjectPool::Instance().Init();
        GeckoMgr& mgr = GeckoMgr::Instance();
        // The manager outlives each fixture, so Init runs once per process, while InitMsg runs for
        // every test.
        if (!s_initialised) {
            mgr.Init();
            s_initialised = true;
        }
        mgr.InitMsg();
        // Levels come from the test's own table.
        LevelInfo::SetContainerSource([this](LevelType, std::int32_t level) {
            LevelContainer container;
            // A number that isn't in the table gives a container left at its defaults.
            if (const auto it = m_levels.find(level); it != m_levels.end()) {
                container.LevelData = it->second;
            }
            return container;
        });
        GeckoMgr::Screens screens;
        screens.openVictory = [this](bool hasCutAni) { victories.push_back(hasCutAni); };
        screens.closeBattleWindow = [this] { ++battleWindowClosed; };
        screens.showTip = [this](std::string_view key) { tips.emplace_back(key); };
        mgr.SetScreens(std::move(screens));
        SetCurrentLevel(20);
    }

    void TearDown() override
    {
        // Sent while the screens and the engine objects still exist, so that whatever handles it
        // can still use them; the resets come after.
        Send::SendMsg(SendType::GameOver);
        GeckoMgr::Instance().SetScreens({});
        eng::Tweens::Reset();
        eng::Routines::Reset();
        eng::World::Get().Reset();
        ObjectPool::Instance().Clear();
        eng::Time::SetFixedStep(std::nullopt);
    }

    static void SetCurrentLevel(int level)
    {
        if (LevelMgr::Instance().CurrentLevel() != level) {
            LevelMgr::Instance().SetCurrentLevel(level);
        }
    }

    // Each test plays its own level numbers, so no record cached by an earlier test is reused.
    LevelInfo& Start(const LevelData& level, LevelType type = LevelType::Main)
    {
        const int number = NextLevelNumber();
        // Stored before the manager is asked for the record, so the source set in SetUp can find
        // the level whenever it is called.
        m_levels[number] = level;
        GeckoMgr& mgr = GeckoMgr::Instance();
        LevelInfo& info = type == LevelType::Main ? mgr.GetLevelInfo(number) : mgr.GetChallengeLevelInfo(number);
        Send::SendMsg(SendType::GameStart, {&info});
        return info;
    }

    // Starts the level again (as after leaving it) and lets it build.
    LevelInfo& Restart(LevelInfo& info)
    {
        Send::SendMsg(SendType::GameOver);
        Send::SendMsg(SendType::GameStart, {&info});
        Built();
        return info;
    }

    LevelInfo& StartBuilt(const LevelData& level, LevelType type = LevelType::Main)
    {
        LevelInfo& info = Start(level, type);
        Built();
        return info;
    }

    // Steps up to 100 frames and stops as soon as loading ends. ASSERT_FALSE returns from this
    // function only, so a caller such as StartBuilt carries on after the failure.
    void Built()
    {
        for (int i = 0; i < 100 && GeckoMgr::Instance().isLoading(); ++i) {
            Frame();
        }
        ASSERT_FALSE(GeckoMgr::Instance().isLoading());
    }

    // One turn of the game loop by hand. The order matters: time moves first, starts run before
    // updates, late updates see what routines and tweens did in this frame, and destroyed objects
    // are flushed only when no step can still touch them.
    static void Frame()
    {
        eng::Time::Advance(0);
        eng::World& w = eng::World::Get();
        w.RunStarts();
        w.RunUpdate();
        GeckoMgr::Instance().Update();
        eng::Routines::Tick();
        eng::Tweens::Tick();
        w.RunLateUpdate();
        w.FlushDestroyed();
    }

    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            Frame();
        }
    }

    // The condition is tested before each frame, so one that already holds runs none. Running out
    // of frames is not reported here; the test has to check the result itself.
    static void RunUntil(const std::function<bool()>& done, int maxFrames = 2000)
    {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            Frame();
        }
    }

    static GeckoView& Gecko(int index)
    {
        GeckoView* gecko = GeckoMgr::Instance().GeckoAt(index);
        EXPECT_NE(gecko, nullptr) << "gecko " << index;
        return *gecko;
    }

    // A tap on a cell's dot at a world point (the cell's centre unless given).
    static GeckoView* TapCell(glm::ivec2 cell, std::optional<glm::vec3> at = std::nullopt)
    {
        PointView* dot = GeckoMgr::Instance().PointAt(cell);
        EXPECT_NE(dot, nullptr) << "no dot at " << cell.x << "," << cell.y;
        // EXPECT_NE records the failure but doesn't leave the function, so the null case needs its
        // own return.
        if (!dot) {
            return nullptr;
        }
        // Cell y becomes world z: without a given point, cell (3, 2) is tapped at (3, 0, 2).
        return GeckoMgr::Instance().OnPointClick(
            *dot, at.value_or(glm::vec3(static_cast<float>(cell.x), 0.0f, static_cast<float>(cell.y))));
    }

    static void TapGecko(int index) { TapCell(Gecko(index).HeadPoint()->pos); }

    // One entry per victory screen opened, holding the hasCutAni it was given.
    std::vector<bool> victories;
    std::vector<std::string> tips;
    int battleWindowClosed = 0;

private:
    static int NextLevelNumber()
    {
        // Shared by all tests in the process; the first number handed out is 1001.
        static int next = 1000;
        return ++next;
    }

    std::map<int, LevelData> m_levels;
    static inline bool s_initialised = false;
};

}  // namespace board_test
