#pragma once

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "Services/Ads/AdImpression.h"
#include "Services/Ads/IAdPresenter.h"
#include "UI/Framework/BaseWindowWrapper.h"

namespace eng {
class Button;
class Image;
class Label;
}  // namespace eng

// The desktop's full-screen advert: a house advert for the game with a countdown and a close button, shown
// for the desktop mediation SDK. A rewarded advert counts as watched only once its countdown has run out;
// closed earlier, it pays nothing. An interstitial can be closed at any time and closes itself at the end.
class DesktopAdWindow : public BaseWindowWrapper<DesktopAdWindow> {
    ENG_COMPONENT("DesktopAdWindow")

public:
    using Outcome = Quorzy::IAdPresenter::Outcome;

    static constexpr float REWARDED_TIME = 5.0f;
    static constexpr float INTERSTITIAL_TIME = 3.0f;
    // "Reward earned!" stays this long before a watched rewarded advert closes itself.
    static constexpr float REWARD_HOLD = 0.6f;

    // What the mediation SDK shows its adverts through; it finds the window anew for every advert.
    static Quorzy::IAdPresenter& Presenter();

    // Puts the advert on screen; done runs once, when it has closed. False when one is already shown or the
    // window cannot be made.
    static bool Present(const Quorzy::AdImpression& advert, bool rewarded, std::function<void(Outcome)> done,
                        std::function<void()> clicked);

    void OnCloseClick();
    // The advert's call to action.
    void OnPlayClick();
    void Update() override;

    bool Showing() const { return m_showing; }
    bool Rewarded() const { return m_rewarded; }
    bool Earned() const { return m_earned; }
    float Remaining() const { return m_remaining; }

protected:
    void InitCtrl() override;
    void OnPreOpen() override;
    void InitMsg() override;
    void ClearMsg() override;
    void OnClose() override;

private:
    void ShowCountdown();
    void Finish();

    eng::Ref<eng::Button> btnClose;
    eng::Ref<eng::Button> btnPlay;
    eng::Ref<eng::Label> txtCount;
    eng::Ref<eng::Label> txtHint;
    eng::Ref<eng::Image> imgProgress;
    int m_closeListener = 0;
    int m_playListener = 0;

    bool m_showing = false;
    bool m_rewarded = false;
    std::string m_placement;
    float m_length = 0.0f;
    float m_remaining = 0.0f;
    bool m_earned = false;
    float m_hold = 0.0f;
    std::function<void(Outcome)> m_done;
    std::function<void()> m_clicked;
};
