#pragma once

#include <functional>
#include <string>

#include "Services/Ads/AdImpression.h"
#include "Services/Ads/AdLoadError.h"
#include "Services/Internal/QZEvent.h"
#include "Services/SDKBundleSettings.h"

namespace Quorzy {

// The advertising mediation SDK: starting it, its interstitial, rewarded and banner units, and the
// callbacks of each unit. Revenue of every paid impression goes out through AdRevenueEvents.
class IMediationSdk {
public:
    using Info = Bundles::Internal::QZEvent<const std::string&, const AdImpression&>;
    using Failure = Bundles::Internal::QZEvent<const std::string&, const AdLoadError&>;

    struct UnitCallbacks {
        Info OnAdLoaded;
        Failure OnAdLoadFailed;
        Failure OnAdDisplayFailed;
        Info OnAdDisplayed;
        Info OnAdClicked;
        Info OnAdHidden;
        Info OnAdReceivedReward;  // rewarded units only
        Info OnAdExpanded;        // banners only
        Info OnAdCollapsed;       // banners only
    };

    virtual ~IMediationSdk() = default;

    virtual void SetHasUserConsent(bool consent) = 0;
    virtual void SetDoNotSell(bool doNotSell) = 0;
    // `onInitialized` runs when the SDK is ready for the units.
    virtual void Initialize(const std::string& sdkKey, std::function<void()> onInitialized) = 0;

    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void ShowInterstitial(const std::string& adUnitId, const std::string& placement) = 0;
    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId, const std::string& placement) = 0;

    // A banner made at the bottom centre of the screen loads by itself.
    virtual void CreateBanner(const std::string& adUnitId) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;
    virtual void DestroyBanner(const std::string& adUnitId) = 0;
    virtual void SetBannerBackgroundColor(const std::string& adUnitId, SDKBundleSettings::Colour colour) = 0;
    // The banner's height for a screen this wide, both in interface units.
    virtual float GetAdaptiveBannerHeight(float screenWidth) const = 0;

    virtual void ShowMediationDebugger() = 0;
    virtual void SetVerboseLogging(bool enabled) = 0;

    UnitCallbacks Interstitial;
    UnitCallbacks Rewarded;
    UnitCallbacks Banner;
};

}  // namespace Quorzy
