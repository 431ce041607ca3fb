/*
 * Runs one full-screen advert at a time, from Present to the done callback. Present stores the
 * advert's state and opens the window, Update counts the remaining time down, and Finish either
 * closes the window or starts the short hold that follows an earned reward. The close button and
 * the timer both end in CloseWindow, and OnClose works out the outcome and reports it. m_showing
 * marks the span from Present to OnClose and keeps a second advert out.
 */
#include "Services/Ads/DesktopAdWindow.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <spdlog/spdlog.h>

#include "Data/Util.h"
#include "engine/core/Time.h"
#include "UI/Framework/WindowMgr.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

ENG_REGISTER_COMPONENT(DesktopAdWindow)

namespace {

constexpr const char* HINT_WATCH = "Watch to the end to earn your reward!";
constexpr const char* HINT_EARNED = "Reward earned!";

const char* KindOf(bool rewarded) { return rewarded ? "rewarded" : "interstitial"; }

class WindowPresenter : public Quorzy::IAdPresenter {
public:
    bool Present(const Quorzy::AdImpression& advert, bool rewarded, std::function<void(Outcome)> done,
                 std::function<void()> clicked) override
    {
        return DesktopAdWindow::Present(advert, rewarded, std::move(done), std::move(clicked));
    }
};

}  // namespace

Quorzy::IAdPresenter& DesktopAdWindow::Presenter()
{
    static WindowPresenter presenter;
    return presenter;
}

bool DesktopAdWindow::Present(const Quorzy::AdImpression& advert, bool rewarded, std::function<void(Outcome)> done,
                              std::function<void()> clicked)
{
    DesktopAdWindow* window = Instance();
    if (!window || window->m_showing) {
        return false;
    }
    // The whole state is set before OpenWindow, because OnPreOpen reads m_rewarded, m_remaining
    // and m_length to draw the first frame. Flags left over from the previous advert are
    // overwritten here too.
    window->m_showing = true;
    window->m_rewarded = rewarded;
    window->m_placement = advert.placement;
    window->m_length = rewarded ? REWARDED_TIME : INTERSTITIAL_TIME;
    window->m_remaining = window->m_length;
    window->m_earned = false;
    window->m_hold = 0.0f;
    window->m_done = std::move(done);
    window->m_clicked = std::move(clicked);
    spdlog::info("Desktop advert: {} \"{}\" shown", KindOf(rewarded), window->m_placement);
    WindowMgr::Instance().OpenWindow<DesktopAdWindow>();
    return true;
}

void DesktopAdWindow::InitCtrl()
{
    // Collects the missing paths so that one error line names them together. The window still
    // works without them, since the other methods test each control before using it.
    std::string missing;
    const auto find = [&]<class Control>(eng::Ref<Control>& ref, const char* path) {
        ref = Util::GetChildControl<Control>(&gameObject(), path);
        if (!ref) {
            missing += missing.empty() ? "" : ", ";
            missing += path;
        }
    };
    find(btnClose, "Root/BtnClose");
    find(txtCount, "Root/BtnClose/Countdown/txtCount");
    find(txtHint, "Root/Hint/txtHint");
    find(imgProgress, "Root/Progress/fill");
    find(btnPlay, "Root/Card/Play");
    if (!missing.empty()) {
        // Named by path: the part is there but without its control as often as it is not there at all.
        spdlog::error("DesktopAdWindow: the advert template lacks the controls at {}", missing);
    }
}

void DesktopAdWindow::OnPreOpen()
{
    if (eng::Label* hint = txtHint.Get()) {
        // The hint's parent is switched, not the label alone, so an interstitial shows nothing of
        // the hint box. The text is put back each time because Finish changes it.
        hint->transform().parent()->gameObject().SetActive(m_rewarded);
        Util::SetText(hint, HINT_WATCH);
    }
    ShowCountdown();
}

void DesktopAdWindow::InitMsg()
{
    if (eng::Button* button = btnClose.Get()) {
        m_closeListener = button->onClick.AddListener([this] { OnCloseClick(); });
    }
    if (eng::Button* button = btnPlay.Get()) {
        m_playListener = button->onClick.AddListener([this] { OnPlayClick(); });
    }
}

void DesktopAdWindow::ClearMsg()
{
    if (eng::Button* button = btnClose.Get()) {
        button->onClick.RemoveListener(m_closeListener);
    }
    if (eng::Button* button = btnPlay.Get()) {
        button->onClick.RemoveListener(m_playListener);
    }
    m_closeListener = 0;
    m_playListener = 0;
}

void DesktopAdWindow::OnPlayClick()
{
    if (m_showing && m_clicked) {
        spdlog::info("Desktop advert: \"{}\" clicked", m_placement);
        m_clicked();
    }
}

void DesktopAdWindow::OnCloseClick()
{
    // m_showing is already true before the window opens, so HasOpen is asked as well.
    if (!m_showing || !HasOpen()) {
        return;
    }
    if (m_rewarded && !m_earned) {
        spdlog::info("Desktop advert: rewarded \"{}\" closed {:.1f} s early, no reward", m_placement, m_remaining);
    }
    CloseWindow();
}

void DesktopAdWindow::Update()
{
    if (!m_showing || !HasOpen()) {
        return;
    }
    // Unscaled time keeps the countdown running while the game's time scale is 0.
    const float dt = eng::Time::unscaledDeltaTime();
    if (m_remaining > 0.0f) {
        m_remaining = std::max(0.0f, m_remaining - dt);
        ShowCountdown();
        if (m_remaining <= 0.0f) {
            Finish();
        }
        // The hold starts counting on the next frame, so the frame that ends the countdown takes
        // nothing from it.
        return;
    }
    // With frames of 0.25 s a hold of 0.6 goes 0.35, 0.10, -0.15 and the window closes on the
    // third.
    m_hold -= dt;
    if (m_hold <= 0.0f) {
        CloseWindow();
    }
}

void DesktopAdWindow::Finish()
{
    if (!m_rewarded) {
        CloseWindow();
        return;
    }
    // From here on closing by hand pays too, since OnClose goes by m_earned and not by the hold.
    m_earned = true;
    m_hold = REWARD_HOLD;
    spdlog::info("Desktop advert: rewarded \"{}\" watched to the end", m_placement);
    Util::SetText(txtHint.Get(), HINT_EARNED);
}

void DesktopAdWindow::ShowCountdown()
{
    if (eng::Label* count = txtCount.Get()) {
        // Rounded up, so 4.2 s left reads 5, and 1 stays until the time has run out; at 0 the
        // number is hidden.
        count->SetText(std::to_string(static_cast<int>(std::ceil(m_remaining))));
        count->gameObject().SetActive(m_remaining > 0.0f);
    }
    if (eng::Image* bar = imgProgress.Get()) {
        // The bar fills as time passes: 2 s left of 5 gives 1 - 0.4 = 0.6. A length of 0 counts as
        // full and avoids the division.
        bar->SetFillAmount(m_length > 0.0f ? 1.0f - m_remaining / m_length : 1.0f);
    }
}

void DesktopAdWindow::OnClose()
{
    BaseWindow::OnClose();
    if (!m_showing) {
        return;
    }
    // Cleared before done runs, otherwise a Present called from inside it would be refused.
    m_showing = false;
    // A rewarded advert needs m_earned; an interstitial needs its countdown at 0, so one closed
    // with 1.2 s left reports ClosedEarly.
    const bool watched = m_earned || (!m_rewarded && m_remaining <= 0.0f);
    if (m_rewarded) {
        spdlog::info("Desktop advert: rewarded \"{}\" {}", m_placement, m_earned ? "paid" : "not paid");
    }
    // Taken first: the callback may show the next advert.
    m_clicked = nullptr;
    // The exchange empties m_done before the call, so a callback stored by a new Present inside
    // done is kept, and a further OnClose finds nothing to run twice.
    if (std::function<void(Outcome)> done = std::exchange(m_done, nullptr)) {
        done(watched ? Outcome::WatchedToEnd : Outcome::ClosedEarly);
    }
}
