#include "UI/Screens/ScreenFlow.h"

#include <spdlog/spdlog.h>

#include "Frame/Send.h"
#include "Levels/LevelInfo.h"
#include "UI/Framework/MaskWindow.h"
#include "UI/Framework/WindowMgr.h"
#include "UI/Screens/MainWindow.h"

void ScreenFlow::Play(LevelInfo& levelInfo)
{
    WindowMgr& windows = WindowMgr::Instance();
    windows.CloseWindow<MainWindow>();
    windows.OpenWindow(BATTLE_WINDOW);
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
