/*
 * Shows the current level on the home panel and starts it. SetOpen refreshes the level text, hard
 * badge and play caption, then CheckLevel may move straight on to level 1. Between openings, the
 * CurrentLevelChange message keeps the level text and badge up to date, while the caption is
 * renewed only by RefreshDesc. Levels are handed to ScreenFlow as records taken from GeckoMgr.
 */
#include "UI/Screens/MainPanel.h"

#include <string>

#include <spdlog/spdlog.h>

#include "Board/GeckoMgr.h"
#include "Data/Util.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "Frame/Send.h"
#include "Levels/LevelInfo.h"
#include "Levels/LevelMgr.h"
#include "Meta/SoundMgr.h"
#include "UI/Framework/LoadingWindow.h"
#include "UI/Framework/WindowMgr.h"
#include "UI/Screens/MainWindow.h"
#include "UI/Screens/ScreenFlow.h"
#include "UI/Screens/SettingWindow.h"

MainPanel::MainPanel(eng::GameObject& go) : m_go(&go)
{
    btnPlay = Util::GetChildControl<eng::Button>(&go, "Btn_Play");
    btnSetting = Util::GetChildControl<eng::Button>(&go, "Btn_Setting");
    txtLevel = Util::GetChildControl<eng::Label>(&go, "Obj/TetLevel");
    if (eng::Transform* hard = go.transform().Find("Obj/TetHard")) {
        hardGo = &hard->gameObject();
    }
    txtPlayDesc = Util::GetChildControl<eng::Label>(&go, "Btn_Play/Tet");
    // One message covers the five controls; the panel still works with those that were found,
    // since later uses check for null or go through Util.
    if (!btnPlay || !btnSetting || !txtLevel || !hardGo || !txtPlayDesc) {
        spdlog::error("MainPanel: a control is missing under {}", go.name());
    }
    if (btnPlay) {
        btnPlay->onClick.AddListener([this] { OnPlayClick(); });
    }
    if (btnSetting) {
        btnSetting->onClick.AddListener([this] { OnSettingClick(); });
    }
    // Registered for the object's lifetime and not per opening, which is why a hidden panel also
    // follows the level.
    Send::RegisterMsg(SendType::CurrentLevelChange, BroadcastCallBack(this, &MainPanel::OnLevelChange));
}

MainPanel::~MainPanel()
{
    // Built from the same object and method as in the constructor. Without this, the message could
    // still be delivered to a destroyed panel.
    Send::UnregisterMsg(SendType::CurrentLevelChange, BroadcastCallBack(this, &MainPanel::OnLevelChange));
}

void MainPanel::SetOpen(bool open)
{
    if (eng::GameObject* g = m_go.Get()) {
        g->SetActive(open);
    }
    if (open) {
        RefreshLevel();
        RefreshDesc();
        // Comes last because it may leave the home screen; the texts are already up to date by
        // then.
        CheckLevel();
    }
}

void MainPanel::RefreshLevel()
{
    const std::int32_t level = LevelMgr::Instance().CurrentLevel();
    Util::SetTextFormat(txtLevel.Get(), "Level {0}", {std::to_string(level)});
    if (eng::GameObject* hard = hardGo.Get()) {
        // The level's record keeps its container, so a reopening does not read the level file again.
        const LevelDifficulty difficulty = GeckoMgr::Instance().GetLevelInfo(level).GetLevelContainer().Difficulty;
        // The badge marks every difficulty other than Normal, not just one hard grade.
        hard->SetActive(difficulty != LevelDifficulty::Normal);
    }
}

void MainPanel::RefreshDesc()
{
    Util::SetText(txtPlayDesc.Get(), GeckoMgr::Instance().MainLevelIsCountiune() ? "Continue" : "Play");
}

void MainPanel::CheckLevel()
{
    if (LevelMgr::Instance().CurrentLevel() != 1) {
        return;
    }
    WindowMgr& windows = WindowMgr::Instance();
    // The loading window is opened before the level starts, so it is already up while Play runs.
    windows.OpenWindow<LoadingWindow>();
    ScreenFlow::Play(GeckoMgr::Instance().GetLevelInfo(1));
}

void MainPanel::OnPlayClick()
{
    // The level is looked up at the moment of the tap, so a change since the panel opened is
    // respected.
    ScreenFlow::PlayBehindMask(GeckoMgr::Instance().GetLevelInfo(LevelMgr::Instance().CurrentLevel()));
    SoundMgr::Instance().PlaySound("Tap");
}

void MainPanel::OnSettingClick()
{
    WindowMgr::Instance().OpenWindow<SettingWindow>();
    SoundMgr::Instance().PlaySound("Tap");
}

void MainPanel::OnLevelChange(const SendArgs& /*objs*/) { RefreshLevel(); }
