/*
 * Connects the two buttons of the rating prompt. InitCtrl looks them up, InitMsg attaches a click
 * handler to each and keeps the listener ids, and ClearMsg needs those ids to detach the handlers
 * again. Both clicks close the window and then play the tap sound.
 */
#include "UI/Screens/RateWindow.h"

#include <spdlog/spdlog.h>

#include "Data/Util.h"
#include "engine/ui/Button.h"
#include "Meta/RateMgr.h"
#include "Meta/SoundMgr.h"

ENG_REGISTER_COMPONENT(RateWindow)

void RateWindow::InitCtrl()
{
    btnYes = Util::GetChildControl<eng::Button>(&gameObject(), "Root/BG/btnYes");
    btnNo = Util::GetChildControl<eng::Button>(&gameObject(), "Root/BG/btnNo");
    // A missing button is only logged; InitMsg and ClearMsg test each one, so the other still
    // works.
    if (!btnYes || !btnNo) {
        spdlog::error("RateWindow: Root/BG/btnYes or Root/BG/btnNo is missing");
    }
}

void RateWindow::InitMsg()
{
    if (eng::Button* b = btnYes.Get()) {
        m_yesListener = b->onClick.AddListener([this] { OnYesClick(); });
    }
    if (eng::Button* b = btnNo.Get()) {
        m_noListener = b->onClick.AddListener([this] { OnNoClick(); });
    }
}

void RateWindow::ClearMsg()
{
    if (eng::Button* b = btnYes.Get()) {
        b->onClick.RemoveListener(m_yesListener);
    }
    if (eng::Button* b = btnNo.Get()) {
        b->onClick.RemoveListener(m_noListener);
    }
}

void RateWindow::OnYesClick()
{
    RateMgr::Instance().ShowRate();
    CloseWindow();
    SoundMgr::Instance().PlaySound("Tap");
}

void RateWindow::OnNoClick()
{
    CloseWindow();
    SoundMgr::Instance().PlaySound("Tap");
}
