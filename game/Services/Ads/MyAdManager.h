#pragma once

#include <functional>

#include "engine/core/Ref.h"
#include "Frame/Singleton.h"
#include "Services/Ads/AdType.h"

namespace Quorzy::Bundles::Internal {
class AdsHandler;
}

// The one door the screens use for adverts: a booster's rewarded advert, interstitials kept away from the
// first levels, the "Not AD Ready!" tip when nothing is loaded, and the banner. Pacing and the advert units
// are the advert manager's; on the desktop the adverts are shown by DesktopAdWindow and DesktopBannerWindow.
class MyAdManager : public Singleton<MyAdManager> {
public:
    // Interstitials only above this main level.
    static constexpr int ShowInterstitialLevel = 16;

    // Listens to the advert handler's closed interstitials and puts our windows behind the desktop SDK.
    void Init();

    // done runs when the next interstitial closes; dropped when none is asked for (levels up to 16).
    void ShowInterstitialAD(std::function<void()> doneCallBack);
    void OnInterClose();
    bool IsInterADReady() const;
    bool IsRewardADReady() const;
    // doneCallBack runs once, after the player has watched the advert to the end, and never otherwise;
    // failedCallBack when the advert cannot be displayed.
    void ShowRewardAD(AdType adType, std::function<void()> doneCallBack, std::function<void()> failedCallBack = {});
    void ShowBannerAD();
    void HideBannerAD();

private:
    friend class Singleton<MyAdManager>;
    MyAdManager() = default;

    std::function<void()> interADDoneCallback;
    // The advert handler listened to (a new one, after the scene is reset in tests, is joined again).
    eng::Ref<Quorzy::Bundles::Internal::AdsHandler> m_handler;
};
