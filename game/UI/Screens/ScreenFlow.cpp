/*
 * Moves the player between the home window, the battle window and the game-over window by opening
 * and closing windows and sending messages. The functions are static and keep no state, so the
 * result depends on the order of steps inside each one. PlayBehindMask hands Play to the mask as a
 * callback, and HomeAfterLoss builds on LeaveBoard.
 */
#include "UI/Screens/ScreenFlow.h"

#include <spdlog/spdlog.h>

#include "engine/store/Prefs.h"
#include "Frame/Send.h"
#include "Levels/LevelInfo.h"
#include "UI/Framework/MaskWindow.h"
#include "UI/Framework/WindowMgr.h"
#include "Services/Ads/MyAdManager.h"
#include "UI/Screens/BattleWindow.h"
#include "UI/Screens/GameOverWindow.h"
#include "UI/Screens/MainWindow.h"

void ScreenFlow::Play(LevelInfo& levelInfo)
{
    WindowMgr& windows = WindowMgr::Instance();
    windows.CloseWindow<MainWindow>();
    windows.OpenWindow<BattleWindow>();
    // The message carries the record's address, so its handlers work on the caller's LevelInfo.
    Send::SendMsg(SendType::GameStart, {&levelInfo});
}

void ScreenFlow::PlayBehindMask(LevelInfo& levelInfo)
{
    MaskWindow* mask = MaskWindow::Instance();
    if (!mask) {
        spdlog::error("The transition mask is missing; the level starts without it");
        Play(levelInfo);
        return;
    }
    // The records live in the board's caches for the whole run, so the pointer stays good.
    LevelInfo* info = &levelInfo;
    mask->OpenWindow([info] { Play(*info); });
}

void ScreenFlow::Restart(LevelInfo* levelInfo)
{
    WindowMgr& windows = WindowMgr::Instance();
    windows.OpenWindow<BattleWindow>();
    {
        // The inner scope keeps the transaction open across both messages and ends it before the
        // game-over window closes.
        const eng::Prefs::Transaction step;
        Send::SendMsg(SendType::ClearLevelData);
        Send::SendMsg(SendType::GameRestart, {levelInfo});
    }
    windows.CloseWindow<GameOverWindow>();
}

void ScreenFlow::HomeAfterLoss()
{
    LeaveBoard(MainPanelType::Main);
    MyAdManager::Instance().ShowInterstitialAD(nullptr);
}

void ScreenFlow::LeaveBoard(MainPanelType panelType)
{
    Send::SendMsg(SendType::GameOver);
    Send::SendMsg(SendType::ShowMainUIScene);
    WindowMgr::Instance().CloseWindow<BattleWindow>();
    MainWindow::OpenMain(panelType);
}
