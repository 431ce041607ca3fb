/*
 * Plugs the windows into GameStateMgr and GeckoMgr, which reach them through callbacks. One set
 * closes window groups and opens the screen of a state; the other lets the board close windows,
 * show the victory screen or a tip, and leave a level. Install them before the first state switch,
 * since GameStateMgr skips unset callbacks without a message.
 */
#include "Frame/ScreenHooks.h"

#include "Board/BattleMgr.h"
#include "Board/GeckoMgr.h"
#include "Data/ToolMgr.h"
#include "Frame/GameStateMgr.h"
#include "Meta/WorldViewMgr.h"
#include "UI/Framework/LoadingWindow.h"
#include "UI/Framework/QZMsgTipWindow.h"
#include "UI/Framework/WindowMgr.h"
#include "UI/Screens/BattleWindow.h"
#include "UI/Screens/GameOverWindow.h"
#include "UI/Screens/MainWindow.h"
#include "UI/Screens/ScreenFlow.h"
#include "UI/Screens/VictoryWindow.h"
#include "UI/Showcase/Showcase.h"

void InstallScreenHooks(const ScreenChoice& choice)
{
    // Every state switch closes the window groups; the main state opens the home screen (or the interface
    // showcase), unless a level was asked for on the command line.
    GameStateMgr::Instance().SetScreens({[](int group) { WindowMgr::Instance().CloseGroupWindow(group); },
                                         [choice](GameState state) {
                                             // The lambda holds its own copy of choice because it
                                             // runs long after InstallScreenHooks has returned.
                                             // SwitchState has closed the window groups by this
                                             // point, so a window opened here is not closed again
                                             // by the same switch.
                                             WindowMgr& windows = WindowMgr::Instance();
                                             switch (state) {
                                             case GameState::Loading: windows.OpenWindow<LoadingWindow>(); break;
                                             case GameState::Main:
                                                 // The board choice is tested first, so with both
                                                 // flags set neither the showcase nor the home screen
                                                 // opens.
                                                 if (choice.board) {
                                                     break;
                                                 }
                                                 if (choice.showcase) {
                                                     Showcase::Show();
                                                 } else {
                                                     MainWindow::OpenMain(MainPanelType::Main);
                                                 }
                                                 break;
                                             case GameState::Battle:
                                                 // The battle window is opened before the battle
                                                 // starts, so it is requested ahead of anything
                                                 // StartBattle does.
                                                 windows.OpenWindow<BattleWindow>();
                                                 BattleMgr::Instance().StartBattle();
                                                 break;
                                             case GameState::GameOver:
                                                 // Without a window instance the state is still
                                                 // entered, but no screen opens for it.
                                                 if (GameOverWindow* window = GameOverWindow::Instance()) {
                                                     window->OpenWin(false);
                                                 }
                                                 break;
                                             case GameState::None: break;
                                             }
                                         }});

    // The board's callbacks are collected here and handed over together at the end, so a new one
    // must be assigned before the SetScreens call.
    GeckoMgr::Screens board;
    board.closeLoadingWindow = [] { WindowMgr::Instance().CloseWindow<LoadingWindow>(); };
    board.closeBattleWindow = [] { WindowMgr::Instance().CloseWindow<BattleWindow>(); };
    board.openVictory = [](bool hasCutAni) {
        if (VictoryWindow* window = VictoryWindow::Instance()) {
            window->OpenAni(hasCutAni);
        }
    };
    board.assistToggleOff = [] {
        if (BattleWindow* window = BattleWindow::Instance()) {
            window->ClearAssist();
        }
    };
    board.showTip = [](std::string_view key) {
        if (QZMsgTipWindow* tip = QZMsgTipWindow::Instance()) {
            tip->ShowTip(key);
        }
    };
    board.leaveEmptyLevel = [](LevelType levelType) {
        // Next frame: the board's building routine that found nothing has ended by then.
        ToolMgr::DelayCallBack(
            [levelType] {
                // The level type is captured by value because this runs after the outer callback
                // has returned. Main levels lead back to the main panel and any other type to the
                // challenge panel.
                ScreenFlow::LeaveBoard(levelType == LevelType::Main ? MainPanelType::Main : MainPanelType::Challage);
            },
            0.0f);
    };
    board.sortingRoot = []() -> eng::Transform* {
        // The view is looked up on each call rather than at installation, so a world view created
        // later is still found. While it has no object the result is null, which callers must
        // expect.
        const WorldView& view = WorldViewMgr::Instance().GetWorldView();
        return view.go ? view.SortingTran : nullptr;
    };
    GeckoMgr::Instance().SetScreens(std::move(board));
}
