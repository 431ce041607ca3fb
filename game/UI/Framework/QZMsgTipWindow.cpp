/*
 * Shows a short message that closes itself. Update counts curTime up to closeTime, triggers the
 * closing animation and starts CloseStep, which closes the window half a second later. While
 * coDelay is set a close is under way: Update stops counting and clicks are ignored.
 */
#include "UI/Framework/QZMsgTipWindow.h"

#include <spdlog/spdlog.h>

#include "Data/Util.h"
#include "engine/anim/Routines.h"
#include "engine/core/Time.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "Frame/CoDelegator.h"

ENG_REGISTER_COMPONENT(QZMsgTipWindow)

void QZMsgTipWindow::InitCtrl()
{
    txtTitle = Util::GetChildControl<eng::Label>(&gameObject(), "Root/imgBG/txtTitle");
    m_anim = Util::GetChildControl<eng::Animator>(&gameObject(), "Root/imgBG");
    btnClose = Util::GetChildControl<eng::Button>(&gameObject(), "Root/btnClose");
    if (!txtTitle) {
        spdlog::error("QZMsgTipWindow: Root/imgBG/txtTitle has no label");
    }
}

void QZMsgTipWindow::ShowTip(std::string_view titleStr, const std::vector<std::string>& /*objs*/)
{
    Util::SetText(txtTitle.Get(), titleStr);
    WindowMgr::Instance().OpenWindow<QZMsgTipWindow>();
}

void QZMsgTipWindow::ShowNoAdTip() { ShowTip("No Ad Ready!"); }

void QZMsgTipWindow::OnPreOpen() { curTime = 0.0f; }

void QZMsgTipWindow::OnOpen()
{
    if (eng::Animator* anim = m_anim.Get()) {
        anim->Rebind();
    }
    // A close left over from the previous showing would shut this new one early, so it is stopped.
    if (coDelay) {
        CoDelegator::StopCoroutine(coDelay);
        coDelay = {};
    }
}

void QZMsgTipWindow::InitMsg()
{
    if (eng::Button* button = btnClose.Get()) {
        m_closeListener = button->onClick.AddListener([this] { OnCloseClick(); });
    }
}

void QZMsgTipWindow::ClearMsg()
{
    if (eng::Button* button = btnClose.Get(); button && m_closeListener) {
        button->onClick.RemoveListener(m_closeListener);
    }
    // Zero means no listener, so a second ClearMsg removes nothing.
    m_closeListener = 0;
}

void QZMsgTipWindow::OnCloseClick()
{
    if (!coDelay) {
        // Only moves the clock to its end; the next Update starts the same close as a timeout.
        curTime = closeTime;
    }
}

void QZMsgTipWindow::Update()
{
    if (coDelay) {
        return;
    }
    curTime += eng::Time::deltaTime();
    if (curTime >= closeTime) {
        curTime = 0.0f;
        if (eng::Animator* anim = m_anim.Get()) {
            anim->SetTrigger("Close");
        }
        // On the shared host, so the close still happens if this window is closed some other way meanwhile.
        coDelay = CoDelegator::StartCoroutine(CloseStep(), "QZMsgTipWindow.Close");
    }
}

eng::Routine QZMsgTipWindow::CloseStep()
{
    co_await eng::WaitSeconds{CLOSE_ANIM_TIME};
    WindowMgr::Instance().CloseWindow<QZMsgTipWindow>();
    // The step is static and looks the window up again, since it may be gone after the wait.
    if (QZMsgTipWindow* tip = Instance()) {
        tip->coDelay = {};
    }
}
