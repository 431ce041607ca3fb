#pragma once

#include <memory>

#include "engine/core/Ref.h"
#include "Frame/BroadcastCallBack.h"
#include "UI/Framework/BaseWindowWrapper.h"
#include "UI/Screens/MainPanelType.h"

class ChallengePanel;
class LeaderPanel;
class MainBottemPanel;
class MainPanel;

// The home screen: the home panel, the player's records and the daily calendar, one shown at a time,
// switched by the tab bar below them.
class MainWindow : public BaseWindowWrapper<MainWindow> {
    ENG_COMPONENT("MainWindow")

public:
    MainWindow();
    ~MainWindow() override;

    // Opens the home screen on that panel.
    static void OpenMain(MainPanelType panelType);

    MainPanelType curPanelType() const { return m_curPanelType; }
    void RefreshPanel();

    void OnChangeMainWinPanel(const SendArgs& objs);
    void OnGameStart(const SendArgs& objs);

    // Back from the records or the calendar leads to the home panel; on the home panel it is left alone.
    bool OnBack() override;

    MainPanel* mainPanel() const { return m_mainPanel.get(); }
    MainBottemPanel* mainBottemPanel() const { return m_mainBottemPanel.get(); }
    LeaderPanel* leaderPanel() const { return m_leaderPanel.get(); }
    ChallengePanel* challengePanel() const { return m_challengePanel.Get(); }

protected:
    void InitCtrl() override;
    void InitMsg() override;
    void ClearMsg() override;

private:
    std::unique_ptr<MainBottemPanel> m_mainBottemPanel;
    std::unique_ptr<MainPanel> m_mainPanel;
    std::unique_ptr<LeaderPanel> m_leaderPanel;
    eng::Ref<ChallengePanel> m_challengePanel;
    MainPanelType m_curPanelType = MainPanelType::Main;
};
