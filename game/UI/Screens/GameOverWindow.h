#pragma once

#include <memory>

#include "UI/Framework/BaseWindowWrapper.h"

class ContinuePanel;
class SkipPanel;

// Shown once the last heart has gone: the continue page, and from the second loss of a level on the skip
// page between the player's choice to restart or to give up and its effect.
class GameOverWindow : public BaseWindowWrapper<GameOverWindow> {
    ENG_COMPONENT("GameOverWindow")

public:
    static constexpr int FREE_AD_LEVEL = 16;

    GameOverWindow();
    ~GameOverWindow() override;

    void OpenWin(bool showSkip);
    void ShowSkipPanel(bool isRestart);
    // The back gesture gives up as the page's way back does: the close button, or the skip page's back.
    bool OnBack() override;

    bool ShowSkip() const { return m_showSkip; }
    ContinuePanel* continuePanel() const { return m_continuePanel.get(); }
    SkipPanel* skipPanel() const { return m_skipPanel.get(); }

    // The choices' ways out, each behind the transition mask.
    void RestartBehindMask();
    void HomeBehindMask();

protected:
    void InitCtrl() override;
    void OnPreOpen() override;
    void OnOpen() override;
    void InitMsg() override;
    void ClearMsg() override;

private:
    std::unique_ptr<ContinuePanel> m_continuePanel;
    std::unique_ptr<SkipPanel> m_skipPanel;
    bool m_showSkip = false;
};
