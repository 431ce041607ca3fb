/*
 * Fills the sign-in window with one cell per entry of SignMgr's list, drawn before each opening
 * and again on every SignDayChange broadcast. InitMsg and ClearMsg pair up: what one binds or
 * registers, the other releases.
 */
#include "UI/Screens/SignWindow.h"

#include <spdlog/spdlog.h>

#include "Data/Util.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "Frame/Send.h"
#include "Meta/SignMgr.h"
#include "Meta/SoundMgr.h"

ENG_REGISTER_COMPONENT(SignWindow)

void SignWindow::InitCtrl()
{
    m_signProxyList.Init(gameObject(), "panelDay/dayPrefab");
    btnClose = Util::GetChildControl<eng::Button>(&gameObject(), "btnClose");
    // A missing button is only logged; the day list does not depend on it.
    if (!btnClose) {
        spdlog::error("SignWindow: btnClose is missing");
    }
}

void SignWindow::InitMsg()
{
    m_closeBinding.Bind(btnClose.Get(), [this] { OnCloseClick(); });
    Send::RegisterMsg(SendType::SignDayChange, BroadcastCallBack(this, &SignWindow::OnSignDayChange));
}

void SignWindow::ClearMsg()
{
    m_closeBinding.Unbind();
    // Built afresh, so it must name the same object and method as the callback registered in
    // InitMsg.
    Send::UnregisterMsg(SendType::SignDayChange, BroadcastCallBack(this, &SignWindow::OnSignDayChange));
}

void SignWindow::OnSignDayChange(const SendArgs& /*objs*/) { RefreshList(); }

void SignWindow::RefreshList()
{
    m_signProxyList.Show(SignMgr::Instance().signInfoList(), "day",
                         [](eng::GameObject& row) { return std::make_unique<SignItemView>(row); });
}

void SignWindow::OnCloseClick()
{
    SoundMgr::Instance().PlaySound("Tap");
    CloseWindow();
}
