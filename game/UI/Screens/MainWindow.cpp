/*
 * Switches the home screen between its panels. The type in m_curPanelType is the single source:
 * OpenMain and the ChangeMainWinPanel message set it, RefreshPanel opens the matching panel and
 * closes the others, and the tab bar reads it back for its marks. When GameStart arrives, the
 * battle window takes over and this one closes. Panels whose objects were not found stay null and
 * are skipped.
 */
#include "UI/Screens/MainWindow.h"

#include <spdlog/spdlog.h>

#include "Data/Util.h"
#include "engine/core/GameObject.h"
#include "Frame/Send.h"
#include "UI/Screens/BattleWindow.h"
#include "UI/Screens/ChallengePanel.h"
#include "UI/Screens/LeaderPanel.h"
#include "UI/Screens/MainBottemPanel.h"
#include "UI/Screens/MainPanel.h"
#include "UI/Screens/ScreenFlow.h"

ENG_REGISTER_COMPONENT(MainWindow)

MainWindow::MainWindow() = default;
// Defaulted here because the unique_ptr members need the full panel types, which the header only
// declares.
MainWindow::~MainWindow() = default;

void MainWindow::OpenMain(MainPanelType panelType)
{
    MainWindow* window = Instance();
    if (!window) {
        spdlog::error("The home screen cannot be opened");
        return;
    }
    WindowMgr::Instance().OpenWindow<MainWindow>();
    // Set after the window is opened and before the refreshes, since both RefreshPanel and the tab
    // bar read it. Opening on Main can also start level 1 from within RefreshPanel.
    window->m_curPanelType = panelType;
    window->RefreshPanel();
    if (window->m_mainBottemPanel) {
        window->m_mainBottemPanel->RefreshSelect();
        window->m_mainBottemPanel->RefreshChallage();
    }
}

void MainWindow::InitCtrl()
{
    eng::GameObject& self = gameObject();
    auto find = [&](const char* path) -> eng::GameObject* {
        eng::Transform* t = transform().Find(path);
        if (!t) {
            spdlog::error("MainWindow: {} is missing", path);
            return nullptr;
        }
        return &t->gameObject();
    };
    if (eng::GameObject* bottom = find("Root/Bottom")) {
        // The bar keeps a reference to this window for reading the panel type, so it must not
        // outlive the window; owning it here ensures that.
        m_mainBottemPanel = std::make_unique<MainBottemPanel>(*bottom, *this);
    }
    if (eng::GameObject* main = find("Root/PanelRoot/Main")) {
        m_mainPanel = std::make_unique<MainPanel>(*main);
    }
    if (eng::GameObject* leader = find("Root/PanelRoot/Leaderboards")) {
        m_leaderPanel = std::make_unique<LeaderPanel>(*leader);
    }
    // Unlike the other panels, this one is a component on its game object, so it is held by
    // reference and set up through Init instead of a constructor.
    m_challengePanel = Util::GetChildControl<ChallengePanel>(&self, "Root/PanelRoot/Challage");
    if (ChallengePanel* challenge = m_challengePanel.Get()) {
        challenge->Init();
    } else {
        spdlog::error("MainWindow: Root/PanelRoot/Challage has no ChallengePanel");
    }
}

void MainWindow::InitMsg()
{
    Send::RegisterMsg(SendType::ChangeMainWinPanel, BroadcastCallBack(this, &MainWindow::OnChangeMainWinPanel));
    Send::RegisterMsg(SendType::GameStart, BroadcastCallBack(this, &MainWindow::OnGameStart));
}

void MainWindow::ClearMsg()
{
    // Mirrors InitMsg pair by pair; a message added there needs its counterpart here.
    Send::UnregisterMsg(SendType::ChangeMainWinPanel, BroadcastCallBack(this, &MainWindow::OnChangeMainWinPanel));
    Send::UnregisterMsg(SendType::GameStart, BroadcastCallBack(this, &MainWindow::OnGameStart));
}

void MainWindow::OnChangeMainWinPanel(const SendArgs& objs)
{
    // The first argument must be a MainPanelType, as the tab bar and OnBack send it.
    m_curPanelType = ArgAt(objs, 0).AsEnum<MainPanelType>();
    RefreshPanel();
}

void MainWindow::OnGameStart(const SendArgs& /*objs*/)
{
    WindowMgr::Instance().OpenWindow<BattleWindow>();
    CloseWindow();
}

void MainWindow::RefreshPanel()
{
    if (m_mainPanel) {
        m_mainPanel->SetOpen(m_curPanelType == MainPanelType::Main);
    }
    if (m_leaderPanel) {
        m_leaderPanel->SetOpen(m_curPanelType == MainPanelType::Leader);
    }
    if (ChallengePanel* challenge = m_challengePanel.Get()) {
        challenge->SetOpen(m_curPanelType == MainPanelType::Challage);
    }
}

bool MainWindow::OnBack()
{
    if (m_curPanelType == MainPanelType::Main) {
        return false;
    }
    // Takes the same route as a tap on the home tab, but the marks have to be refreshed here
    // because no button handler runs. True tells the caller that the back press was used up.
    Send::SendMsg(SendType::ChangeMainWinPanel, {MainPanelType::Main});
    if (m_mainBottemPanel) {
        m_mainBottemPanel->RefreshSelect();
    }
    return true;
}
