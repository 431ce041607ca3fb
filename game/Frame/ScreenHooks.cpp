#include "Frame/ScreenHooks.h"

#include <spdlog/spdlog.h>

#include "Board/GeckoMgr.h"
#include "Frame/Send.h"
#include "Frame/GameStateMgr.h"
#include "Levels/LevelConstants.h"
#include "Levels/LevelInfo.h"
#include "Meta/WorldViewMgr.h"
#include "UI/Framework/LoadingWindow.h"
#include "UI/Framework/QZMsgTipWindow.h"
#include "UI/Framework/WindowMgr.h"
#include "UI/Screens/MainWindow.h"
#include "UI/Showcase/Showcase.h"

namespace {

// The battle screen's heart rule, kept here until that screen exists: each damage takes a heart of the level's
// record (saved at once), the last one lost fails the level, and a continue (`Revive`) refills them.
class BoardHearts {
public:
    static void Install()
    {
        static BoardHearts hearts;
        Send::RegisterMsg(SendType::DoDamage, {&hearts, &BoardHearts::OnDoDamage});
        Send::RegisterMsg(SendType::Revive, {&hearts, &BoardHearts::OnRevive});
    }

private:
    void OnDoDamage(const SendArgs&)
    {
        GeckoMgr& board = GeckoMgr::Instance();
        LevelInfo* record = board.currentLevelInfo();
        if (!record || board.isFail()) {
            return;
        }
        record->SetHeart(record->Heart() - 1);
        spdlog::info("Hearts left: {}", record->Heart());
        if (record->Heart() <= 0) {
            Send::SendMsg(SendType::GameIsFail, {record});
        }
    }

    void OnRevive(const SendArgs&)
    {
        if (LevelInfo* record = GeckoMgr::Instance().currentLevelInfo()) {
            record->SetHeart(LevelConstants::MaxLives);
        }
    }
};

}  // namespace

void InstallScreenHooks(const ScreenChoice& choice)
{
    BoardHearts::Install();

    // Every state switch closes the window groups; the main state opens the home screen (or the interface
    // showcase), unless a level was asked for on the command line.
    GameStateMgr::Instance().SetScreens({[](int group) { WindowMgr::Instance().CloseGroupWindow(group); },
                                         [choice](GameState state) {
                                             if (state == GameState::Loading) {
                                                 WindowMgr::Instance().OpenWindow<LoadingWindow>();
                                             } else if (state == GameState::Main && !choice.board) {
                                                 if (choice.showcase) {
                                                     Showcase::Show();
                                                 } else {
                                                     MainWindow::OpenMain(MainPanelType::Main);
                                                 }
                                             }
                                         }});

    GeckoMgr::Screens board;
    board.closeLoadingWindow = [] { WindowMgr::Instance().CloseWindow<LoadingWindow>(); };
    board.showTip = [](std::string_view key) {
        if (QZMsgTipWindow* tip = QZMsgTipWindow::Instance()) {
            tip->ShowTip(key);
        }
    };
    board.sortingRoot = []() -> eng::Transform* {
        const WorldView& view = WorldViewMgr::Instance().GetWorldView();
        return view.go ? view.SortingTran : nullptr;
    };
    GeckoMgr::Instance().SetScreens(std::move(board));
}
