/*
 * Runs the window of a lost level: it builds two pages, shows one at a time and carries out the
 * restart or the way home. OpenWin records whether the skip is on offer and puts the continue page
 * in front before the window opens. The pages read that flag through ShowSkip and either call
 * ShowSkipPanel or leave at once through one of the two mask methods.
 */
#include "UI/Screens/GameOverWindow.h"

#include <spdlog/spdlog.h>

#include "Board/GeckoMgr.h"
#include "engine/core/GameObject.h"
#include "Meta/SoundMgr.h"
#include "UI/Framework/MaskWindow.h"
#include "UI/Screens/BattleWindow.h"
#include "UI/Screens/ContinuePanel.h"
#include "UI/Screens/ScreenFlow.h"
#include "UI/Screens/SkipPanel.h"

ENG_REGISTER_COMPONENT(GameOverWindow)

namespace {

// A missing child is logged and comes back as null, so the page is still constructed, only around
// a null object.
eng::GameObject* GameOverWindowChild(const eng::GameObject& root, std::string_view path)
{
    eng::Transform* t = root.transform().Find(path);
    if (!t) {
        spdlog::error("GameOverWindow: {} is missing", path);
        return nullptr;
    }
    return &t->gameObject();
}

}  // namespace

GameOverWindow::GameOverWindow() = default;
// Defined here because deleting the unique_ptr members needs the complete page types, which the
// header only declares.
GameOverWindow::~GameOverWindow() = default;

void GameOverWindow::InitCtrl()
{
    m_continuePanel = std::make_unique<ContinuePanel>(GameOverWindowChild(gameObject(), "Root/ContinuePanel"), *this);
    m_skipPanel = std::make_unique<SkipPanel>(GameOverWindowChild(gameObject(), "Root/SkipPanel"), *this);
}

void GameOverWindow::OpenWin(bool showSkip)
{
    m_showSkip = showSkip;
    // Both pages are set each time, so a window last left on the skip page starts again on the
    // continue page.
    if (m_continuePanel) {
        m_continuePanel->SetActive(true);
    }
    if (m_skipPanel) {
        m_skipPanel->SetActive(false);
    }
    WindowMgr::Instance().OpenWindow<GameOverWindow>();
}

void GameOverWindow::ShowSkipPanel(bool isRestart)
{
    if (m_continuePanel) {
        m_continuePanel->SetActive(false);
    }
    if (m_skipPanel) {
        m_skipPanel->SetActive(true);
        m_skipPanel->SetRestart(isRestart);
    }
}

bool GameOverWindow::OnBack()
{
    if (m_skipPanel && m_skipPanel->IsShown()) {
        m_skipPanel->OnBtnBackClick();
    } else if (m_continuePanel) {
        m_continuePanel->OnBtnCloseClick();
    }
    return true;
}

void GameOverWindow::OnPreOpen()
{
    if (m_continuePanel) {
        m_continuePanel->OnPreOpen();
    }
}

void GameOverWindow::OnOpen() { SoundMgr::Instance().PlaySound("LevelFail"); }

void GameOverWindow::InitMsg()
{
    if (m_continuePanel) {
        m_continuePanel->InitMsg();
    }
    if (m_skipPanel) {
        m_skipPanel->InitMsg();
    }
}

void GameOverWindow::ClearMsg()
{
    if (m_continuePanel) {
        m_continuePanel->ClearMsg();
    }
    if (m_skipPanel) {
        m_skipPanel->ClearMsg();
    }
}

void GameOverWindow::RestartBehindMask()
{
    if (MaskWindow* mask = MaskWindow::Instance()) {
        // The level info is looked up when the mask runs the callback, not at the press.
        mask->OpenWindow([] { ScreenFlow::Restart(GeckoMgr::Instance().currentLevelInfo()); });
    }
    CloseWindow();
    WindowMgr::Instance().CloseWindow<BattleWindow>();
}

void GameOverWindow::HomeBehindMask()
{
    // The callback captures nothing of this window, so closing it first is no hindrance.
    CloseWindow();
    if (MaskWindow* mask = MaskWindow::Instance()) {
        mask->OpenWindow([] { ScreenFlow::HomeAfterLoss(); });
    }
}
