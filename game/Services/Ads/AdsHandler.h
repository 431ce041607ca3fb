#pragma once

#include <memory>
#include <string>

#include "engine/anim/Routine.h"
#include "Services/Ads/AdImpression.h"
#include "Services/Ads/AdLoadError.h"
#include "Services/Ads/IMediationSdk.h"
#include "Services/Internal/QZEvent.h"
#include "Services/Internal/SingletonFamily.h"

namespace Quorzy::Bundles::Internal {

enum class RequestType { Inter = 0, Reward = 1, Banner = 2 };

// The only code that talks to the mediation SDK: starts it, sets up the interstitial, rewarded and banner
// units, reloads after failures with a growing pause, turns the SDK's callbacks into its own events and
// reports shown adverts to analytics.
class AdsHandler : public SingletonMonoBehavior<AdsHandler> {
    ENG_COMPONENT("AdsHandler")

public:
    static constexpr const char* TAG = "[AdsHandler]";
    static constexpr const char* SDK_NAME = "DesktopMediation";
    static constexpr const char* AD_TOTAL_EVENT = "ad_aa_Total_Event";
    static constexpr int MAX_RETRY_EXPONENT = 6;

    void Awake() override;
    void Init();

    bool IsInterstitialADReady() const;
    bool IsRewardADReady() const;
    void ShowInterstitialAD();
    void ShowRewardAD();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    float GetBannerHeigh() const;
    void LoadInterstitial();
    void LoadRewardedAd();

    // Seconds before the next load after `failures` failures in a row: 2, 4, 8, 16, 32, then 64.
    static float RetryDelay(int failures);

    IMediationSdk& Sdk();
    // Another SDK instead of the desktop one (tests); before Init.
    void SetSdk(std::unique_ptr<IMediationSdk> sdk);

    bool IsInitSuccess = false;
    bool BannerInitialize = false;
    bool IsBannerLoad = false;
    bool IsSetBannerBG = false;
    bool TryShowBanner = false;
    int retryAttempt = 0;
    int retryRVAttempt = 0;

    QZEvent<> OnInterLoadEvent, OnInterLoadSucceedEvent, OnInterLoadFailEvent, OnInterShownEvent,
        OnInterFailedToShowEvent, OnInterCloseEvent, OnInterClickEventEvent, OnInterRewardUserEvent;
    QZEvent<> OnRVLoadSucceedEvent, OnRVLoadFailedEvent, OnRVShownEvent, OnRVFailedToShowEvent, OnRVClickEevent,
        OnRVCloseEvent, OnRVRewardUserEvent, OnRVStartEvent, OnRVEndEvent;
    QZEvent<> OnBannerLoadEvent, OnBannerLoadFailEvent, OnBannerClickEvent;

private:
    void OnSdkInitialized();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeBannerAds();
    void OnBannerRevenuePaid();
    eng::Routine RetryLoad(bool rewarded, float seconds);

    std::unique_ptr<IMediationSdk> m_sdk;
    bool m_unitsReady = false;
    int m_bannerRevenueToken = 0;
};

}  // namespace Quorzy::Bundles::Internal
