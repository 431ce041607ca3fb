/*
 * Runs the two-button page of the game-over window. The skip button leads through a rewarded
 * advert to SkipLevel, while the back button hands over to the owning window, which restarts or
 * goes home as SetRestart last chose. Listeners live from InitMsg to ClearMsg.
 */
#include "UI/Screens/SkipPanel.h"

#include "Data/Util.h"
#include "engine/core/GameObject.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "Frame/Send.h"
#include "Meta/SoundMgr.h"
#include "Services/Ads/MyAdManager.h"
#include "UI/Screens/GameOverWindow.h"

SkipPanel::SkipPanel(eng::GameObject* _go, GameOverWindow& window) : go(_go), m_window(window)
{
    constexpr const char* owner = "SkipPanel";
    btnBack = ButtonListeners::Find(_go, "Btn", owner);
    btnSkip = ButtonListeners::Find(_go, "BtnAD", owner);
    txtBack = Util::GetChildControl<eng::Label>(_go, "Btn/txt");
}

void SkipPanel::SetActive(bool active)
{
    if (eng::GameObject* panel = go.Get()) {
        panel->SetActive(active);
    }
}

bool SkipPanel::IsShown() const
{
    const eng::GameObject* panel = go.Get();
    return panel && panel->activeSelf();
}

void SkipPanel::SetRestart(bool _isRestart)
{
    isRestart = _isRestart;
    Util::SetText(txtBack.Get(), isRestart ? "Restart" : "Home");
}

void SkipPanel::InitMsg()
{
    m_listeners.Add(btnSkip.Get(), [this] {
        OnBtnSkipClick();
        SoundMgr::Instance().PlaySound("Tap");
    });
    m_listeners.Add(btnBack.Get(), [this] {
        OnBtnBackClick();
        SoundMgr::Instance().PlaySound("Tap");
    });
}

void SkipPanel::ClearMsg() { m_listeners.Clear(); }

void SkipPanel::OnBtnSkipClick()
{
    // The advert's callback can arrive after the window has closed or been destroyed, so it holds
    // a Ref and checks both before skipping anything.
    const eng::Ref<GameOverWindow> window(&m_window);
    MyAdManager::Instance().ShowRewardAD(AdType::Skip, [window] {
        if (!window || !window->HasOpen()) {
            return;
        }
        {
            // The inner scope ends the store transaction before the window closes, so what the
            // SkipLevel receivers write is grouped apart from the closing.
            const eng::Prefs::Transaction step;
            Send::SendMsg(SendType::SkipLevel);
        }
        window->CloseWindow();
    });
}

void SkipPanel::OnBtnBackClick()
{
    if (isRestart) {
        m_window.RestartBehindMask();
    } else {
        m_window.HomeBehindMask();
    }
}
