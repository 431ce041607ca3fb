/*
 * Sets the offer on the first game-over page by level and turns its button presses into a revive,
 * a restart or a return home. OnPreOpen chooses between the free button and the advert button,
 * InitMsg attaches the listeners and ClearMsg takes them off. Both ways of going on end in Revive,
 * while restart and close first ask the window whether the skip page has to come in between.
 */
#include "UI/Screens/ContinuePanel.h"

#include "Board/GeckoMgr.h"
#include "Data/Util.h"
#include "engine/core/GameObject.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "Frame/Send.h"
#include "Levels/LevelInfo.h"
#include "Levels/LevelMgr.h"
#include "Meta/SoundMgr.h"
#include "Services/Ads/MyAdManager.h"
#include "UI/Screens/GameOverWindow.h"

ContinuePanel::ContinuePanel(eng::GameObject* _go, GameOverWindow& window) : go(_go), m_window(window)
{
    constexpr const char* owner = "ContinuePanel";
    btnContinue = ButtonListeners::Find(_go, "Btn_Continue", owner);
    btnFreeContinue = ButtonListeners::Find(_go, "Btn_FreeContinue", owner);
    btnRestart = ButtonListeners::Find(_go, "Btn_Restart", owner);
    btnClose = ButtonListeners::Find(_go, "Btn_close", owner);
    txtAdDesc = Util::GetChildControl<eng::Label>(_go, "Tet");
}

void ContinuePanel::SetActive(bool active)
{
    if (eng::GameObject* panel = go.Get()) {
        panel->SetActive(active);
    }
}

void ContinuePanel::OnPreOpen()
{
    // Level 15 gives the free text and button, level 16 the advert ones; the two buttons are never
    // active together.
    const bool free = LevelMgr::Instance().CurrentLevel() < GameOverWindow::FREE_AD_LEVEL;
    Util::SetText(txtAdDesc.Get(), free ? FREE_TEXT : AD_TEXT);
    if (eng::Button* button = btnFreeContinue.Get()) {
        button->gameObject().SetActive(free);
    }
    if (eng::Button* button = btnContinue.Get()) {
        button->gameObject().SetActive(!free);
    }
}

void ContinuePanel::InitMsg()
{
    // The listener keeps a plain pointer to this panel, so it must not outlive it.
    auto tapped = [](void (ContinuePanel::*action)(), ContinuePanel* self) {
        return [action, self] {
            (self->*action)();
            SoundMgr::Instance().PlaySound("Tap");
        };
    };
    m_listeners.Add(btnContinue.Get(), tapped(&ContinuePanel::OnBtnContinueClick, this));
    m_listeners.Add(btnFreeContinue.Get(), tapped(&ContinuePanel::OnBtnFreeContinueClick, this));
    m_listeners.Add(btnRestart.Get(), tapped(&ContinuePanel::OnBtnRestartClick, this));
    m_listeners.Add(btnClose.Get(), tapped(&ContinuePanel::OnBtnCloseClick, this));
}

void ContinuePanel::ClearMsg() { m_listeners.Clear(); }

void ContinuePanel::Revive()
{
    {
        // The braces end the transaction once the message has been sent, so the window closes
        // outside it.
        const eng::Prefs::Transaction step;
        Send::SendMsg(SendType::Revive, {GeckoMgr::Instance().currentLevelInfo()});
    }
    m_window.CloseWindow();
}

void ContinuePanel::OnBtnFreeContinueClick() { Revive(); }

void ContinuePanel::OnBtnContinueClick()
{
    // The reward may arrive after the window has been closed or destroyed. The window owns this
    // panel, so its Ref is tested before anything of the panel is touched.
    const eng::Ref<GameOverWindow> window(&m_window);
    MyAdManager::Instance().ShowRewardAD(AdType::Revive, [this, window] {
        if (window && window->HasOpen()) {
            Revive();
        }
    });
}

void ContinuePanel::OnBtnRestartClick()
{
    // The choice goes along as a flag: true for a restart here, false for giving up in
    // OnBtnCloseClick.
    if (m_window.ShowSkip()) {
        m_window.ShowSkipPanel(true);
    } else {
        m_window.RestartBehindMask();
    }
}

void ContinuePanel::OnBtnCloseClick()
{
    if (m_window.ShowSkip()) {
        m_window.ShowSkipPanel(false);
    } else {
        m_window.HomeBehindMask();
    }
}
