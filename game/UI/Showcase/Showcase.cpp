/*
 * Drives the showcase with coroutines that fill the loading window by broadcasting LoadingProgress
 * each frame. Opening then swaps it for the showcase window under the mask and ends with a tip;
 * LoadingAgain only fills and closes.
 */
#include "UI/Showcase/Showcase.h"

#include "engine/anim/Routine.h"
#include "engine/core/Time.h"
#include "engine/ui/FontLibrary.h"
#include "Frame/CoDelegator.h"
#include "Frame/Send.h"
#include "Meta/LanguageMgr.h"
#include "UI/Framework/LangProxy.h"
#include "UI/Framework/LoadingWindow.h"
#include "UI/Framework/MaskWindow.h"
#include "UI/Framework/QZMsgTipWindow.h"
#include "UI/Framework/WindowMgr.h"
#include "UI/Showcase/ShowcaseWindow.h"

namespace {

// Feeds the loading window the way a scene load does: a progress below 1 every frame.
eng::Routine FillLoading(float seconds)
{
    WindowMgr::Instance().OpenWindow<LoadingWindow>();
    float elapsed = 0.0f;
    while (elapsed < seconds) {
        Send::SendMsg(SendType::LoadingProgress, {elapsed / seconds});
        co_await eng::NextFrame{};
        elapsed += eng::Time::deltaTime();
    }
    // The loop can end short of full: a 0.1 second frame after 0.95 of 1 second leaves the bar at
    // 0.95. This last value all but fills it while staying below 1.
    Send::SendMsg(SendType::LoadingProgress, {0.999f});
}

eng::Routine Opening()
{
    co_await FillLoading(Showcase::LOADING_TIME);
    MaskWindow* mask = MaskWindow::Instance();
    if (!mask) {
        WindowMgr::Instance().CloseWindow<LoadingWindow>();
        WindowMgr::Instance().OpenWindow<ShowcaseWindow>();
        co_return;
    }
    // The swap runs in the mask's callback, so the change of windows happens behind the cover.
    mask->OpenWindow([] {
        WindowMgr::Instance().CloseWindow<LoadingWindow>();
        WindowMgr::Instance().OpenWindow<ShowcaseWindow>();
    });
    // The tip waits until the mask has closed.
    co_await eng::WaitWhile([] { return WindowMgr::Instance().IsOpen(MaskWindow::TYPE_NAME); });
    if (QZMsgTipWindow* tip = QZMsgTipWindow::Instance()) {
        tip->ShowTip(ShowcaseWindow::SAMPLE_KEY);
    }
}

eng::Routine LoadingAgain()
{
    co_await FillLoading(Showcase::LOADING_TIME * 1.5f);
    WindowMgr::Instance().CloseWindow<LoadingWindow>();
}

}  // namespace

void Showcase::Show()
{
    // The font language is chosen before the first window opens.
    eng::FontLibrary::SetLanguage(LangProxy::FontLanguageOf(LanguageMgr::Instance().CurLang()));
    CoDelegator::StartCoroutine(Opening(), "Showcase.Opening");
}

void Showcase::PlayLoading() { CoDelegator::StartCoroutine(LoadingAgain(), "Showcase.Loading"); }
