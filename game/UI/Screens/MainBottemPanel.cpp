/*
 * Drives the tab bar: a tap sends ChangeMainWinPanel, then the selection marks are redrawn from
 * the panel type held by MainWindow. The bar keeps no selection of its own, so RefreshSelect is
 * right only once the window has taken over the new type. The look of the challenge tab is worked
 * out separately in RefreshChallage from the current main level and the reminder state in
 * ChallengeMgr.
 */
#include "UI/Screens/MainBottemPanel.h"

#include <spdlog/spdlog.h>

#include "Data/Util.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "Frame/Send.h"
#include "Levels/ChallengeMgr.h"
#include "Levels/LevelMgr.h"
#include "Meta/SoundMgr.h"
#include "UI/Screens/MainWindow.h"

namespace {

eng::GameObject* MainBottemPanelChild(eng::GameObject& parent, const char* path)
{
    // A missing child is logged and gives null; MainBottemPanelShow skips null references, so the
    // rest of the bar goes on working.
    eng::Transform* t = parent.transform().Find(path);
    if (!t) {
        spdlog::error("MainBottemPanel: {} is missing", path);
        return nullptr;
    }
    return &t->gameObject();
}

void MainBottemPanelShow(const eng::Ref<eng::GameObject>& go, bool show)
{
    if (eng::GameObject* g = go.Get()) {
        g->SetActive(show);
    }
}

}  // namespace

MainBottemPanel::MainBottemPanel(eng::GameObject& itemGo, MainWindow& window) : m_window(window), m_go(&itemGo)
{
    btnLeader = Util::GetChildControl<eng::Button>(&itemGo, "btnLeaderboards");
    btnHome = Util::GetChildControl<eng::Button>(&itemGo, "btnHome");
    btnChallenge = Util::GetChildControl<eng::Button>(&itemGo, "btnChallage");
    homeSelectGo = MainBottemPanelChild(itemGo, "btnHome/select");
    challengeSelectGo = MainBottemPanelChild(itemGo, "btnChallage/select");
    leaderSelectGo = MainBottemPanelChild(itemGo, "btnLeaderboards/select");
    challengeLockGo = MainBottemPanelChild(itemGo, "btnChallage/lock");
    challengeUnlockGo = MainBottemPanelChild(itemGo, "btnChallage/unlock");
    challengeTipGo = MainBottemPanelChild(itemGo, "challengeTip");
    txtChallenge = Util::GetChildControl<eng::Label>(&itemGo, "btnChallage/Text");
    // Same object as challengeLockGo: this reference sets the alpha of the lock image, the other
    // switches the object on and off.
    imgChallenge = Util::GetChildControl<eng::Image>(&itemGo, "btnChallage/lock");
    if (eng::Button* b = btnHome.Get()) {
        // The listeners capture this and their ids are not kept, so the bar must live as long as
        // its buttons can be tapped.
        b->onClick.AddListener([this] { OnHomeClick(); });
    }
    if (eng::Button* b = btnLeader.Get()) {
        b->onClick.AddListener([this] { OnLeaderClick(); });
    }
    if (eng::Button* b = btnChallenge.Get()) {
        b->onClick.AddListener([this] { OnChallengeClick(); });
    }
}

void MainBottemPanel::OnOpen()
{
    RefreshSelect();
    RefreshChallage();
}

void MainBottemPanel::OnHomeClick()
{
    // Sent before RefreshSelect, which reads the type that the window's handler stores.
    Send::SendMsg(SendType::ChangeMainWinPanel, {MainPanelType::Main});
    RefreshSelect();
    SoundMgr::Instance().PlaySound("Tap");
}

void MainBottemPanel::OnLeaderClick()
{
    Send::SendMsg(SendType::ChangeMainWinPanel, {MainPanelType::Leader});
    RefreshSelect();
    SoundMgr::Instance().PlaySound("Tap");
}

void MainBottemPanel::OnChallengeClick()
{
    // Also while locked: the calendar panel then shows its locked notice.
    Send::SendMsg(SendType::ChangeMainWinPanel, {MainPanelType::Challage});
    // The tap has to reach ChallengeMgr before RefreshChallage, which asks it whether the reminder
    // is still to be shown.
    ChallengeMgr::Instance().TapChallengeTab(LevelMgr::Instance().CurrentLevel());
    RefreshSelect();
    RefreshChallage();
    SoundMgr::Instance().PlaySound("Tap");
}

void MainBottemPanel::RefreshSelect()
{
    // The three marks compare against one value, so at most one of them is lit.
    const MainPanelType t = m_window.curPanelType();
    MainBottemPanelShow(homeSelectGo, t == MainPanelType::Main);
    MainBottemPanelShow(challengeSelectGo, t == MainPanelType::Challage);
    MainBottemPanelShow(leaderSelectGo, t == MainPanelType::Leader);
}

void MainBottemPanel::RefreshChallage()
{
    const std::int32_t level = LevelMgr::Instance().CurrentLevel();
    const bool locked = !ChallengeMgr::IsChallengeOpen(level);
    // While locked, the tab's text and lock image are drawn at 0.4 alpha; once open, both go back
    // to 1, though the lock image is then hidden with its object.
    const float alpha = locked ? LOCKED_ALPHA : 1.0f;
    Util::SetAlpha(txtChallenge.Get(), alpha);
    Util::SetAlpha(imgChallenge.Get(), alpha);
    MainBottemPanelShow(challengeLockGo, locked);
    MainBottemPanelShow(challengeUnlockGo, !locked);
    MainBottemPanelShow(challengeTipGo, ChallengeMgr::Instance().IsReminderShown(level));
}
