/*
 * Runs a callback behind a closing cover and lifts the cover when loading is done. OpenWindow
 * stores the callback and starts Cover, which closes the cover, runs the callback and clears
 * isLoad; Update then waits for the board and starts Uncover, which ends by closing the window.
 * isLoad holds Update back while either sequence runs, and m_covered tells OpenWindow when to turn
 * a call away.
 */
#include "UI/Framework/MaskWindow.h"

#include <spdlog/spdlog.h>

#include "Board/GeckoMgr.h"
#include "engine/anim/Routines.h"
#include "engine/anim/Tweens.h"
#include "UI/Framework/CullMaskImage.h"

ENG_REGISTER_COMPONENT(MaskWindow)

namespace {

std::function<bool()>& LoadingSource()
{
    static std::function<bool()> source;
    return source;
}

bool BoardLoading()
{
    if (const auto& source = LoadingSource()) {
        return source();
    }
    return GeckoMgr::Instance().isLoading();
}

}  // namespace

void MaskWindow::SetLoadingSource(std::function<bool()> source) { LoadingSource() = std::move(source); }

void MaskWindow::InitCtrl()
{
    if (eng::Transform* t = transform().Find("bg/BlackImg")) {
        imgMask = t->gameObject().GetComponent<CullMaskImage>();
    }
    if (!imgMask) {
        spdlog::error("MaskWindow: bg/BlackImg has no cover image");
    }
}

void MaskWindow::OnPreOpen() { m_covered = false; }

void MaskWindow::OpenWindow(std::function<void()> _callback)
{
    if (HasOpen() && m_covered) {
        spdlog::warn("MaskWindow: the screen is already covered; a second transition is dropped");
        return;
    }
    WindowMgr::Instance().OpenWindow<MaskWindow>();
    callback = std::move(_callback);
    // On an inactive object no sequence is started, and the callback stays pending for OnMask.
    if (!gameObject().activeInHierarchy()) {
        return;
    }
    // A call while the cover lifts gets here: stopping Uncover also stops its final
    // CloseMaskWindow, which would otherwise close the window during the new transition.
    StopSequences();
    m_sequence = eng::Routines::Start(*this, Cover(), "MaskCover");
}

void MaskWindow::OnMask()
{
    // Taken out before it runs, so nothing can run it a second time.
    std::function<void()> run = std::move(callback);
    callback = nullptr;
    if (run) {
        run();
    }
}

void MaskWindow::CloseMaskWindow() { CloseWindow(); }

void MaskWindow::Update()
{
    if (!isLoad && !BoardLoading()) {
        StopSequences();
        m_sequence = eng::Routines::Start(*this, Uncover(), "MaskUncover");
    }
}

void MaskWindow::StopSequences()
{
    eng::Routines::Stop(m_sequence);
    m_sequence = {};
    m_cullTween.Kill(false);
    m_cullTween = {};
}

void MaskWindow::AnimateCull(float to, eng::Ease ease)
{
    m_cullTween.Kill(false);
    const eng::Ref<CullMaskImage> image = imgMask;
    if (!image) {
        return;
    }
    // Starts from the image's present value, so a reversal halfway, say at 0.4, goes on from 0.4
    // without a jump.
    m_cullTween = eng::Tweens::To([image] { return image ? image->GetFloat(CULL_PROCESS) : 0.0f; },
                                  [image](float v) {
                                      if (image) {
                                          image->SetFloat(CULL_PROCESS, v);
                                      }
                                  },
                                  to, COVER_TIME)
                      .SetEase(ease)
                      .SetTarget(&image->gameObject());
}

eng::Routine MaskWindow::Cover()
{
    isLoad = true;
    AnimateCull(0.0f, eng::Ease::OutCirc);
    co_await eng::WaitSeconds{COVER_TIME};
    // Set before the callback, so an OpenWindow call from inside it is dropped while the mask is
    // open; isLoad falls only afterwards, so Update cannot lift the cover before the callback has
    // started its load.
    m_covered = true;
    OnMask();
    isLoad = false;
}

eng::Routine MaskWindow::Uncover()
{
    // Stays set afterwards, so no second uncovering starts while the window closes.
    isLoad = true;
    co_await eng::WaitSeconds{UNCOVER_DELAY};
    m_covered = false;
    AnimateCull(1.0f, eng::Ease::InCirc);
    co_await eng::WaitSeconds{COVER_TIME};
    CloseMaskWindow();
}
