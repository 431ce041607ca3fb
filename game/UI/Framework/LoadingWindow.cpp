/*
 * Drives the loading bar: each progress message is stored as a fraction from 0 to 1 and drawn as
 * the fill of the bar image, while opening puts it back to empty.
 */
#include "UI/Framework/LoadingWindow.h"

#include <algorithm>

#include "Data/Util.h"
#include "engine/ui/Image.h"
#include "Frame/Send.h"

ENG_REGISTER_COMPONENT(LoadingWindow)

void LoadingWindow::InitCtrl() { m_fill = Util::GetChildControl<eng::Image>(&gameObject(), "Root/Bar/Fill"); }

void LoadingWindow::OnPreOpen()
{
    m_progress = 0.0f;
    ShowProgress();
}

void LoadingWindow::InitMsg() { Send::RegisterMsg(SendType::LoadingProgress, BroadcastCallBack(this, &LoadingWindow::OnLoadingProgress)); }

void LoadingWindow::ClearMsg()
{
    Send::UnregisterMsg(SendType::LoadingProgress, BroadcastCallBack(this, &LoadingWindow::OnLoadingProgress));
}

void LoadingWindow::OnLoadingProgress(const SendArgs& objs)
{
    // Held to 0..1, so a reported 1.2 shows a full bar and reads 1.0 from Progress.
    m_progress = std::clamp(ArgAt(objs, 0).AsFloat(), 0.0f, 1.0f);
    ShowProgress();
}

void LoadingWindow::ShowProgress()
{
    if (eng::Image* fill = m_fill.Get()) {
        fill->SetFillAmount(m_progress);
    }
}
