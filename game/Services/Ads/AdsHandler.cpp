/*
 * Connects the mediation SDK to the game: it loads full-screen adverts ahead of time, shows them
 * on request and turns SDK callbacks into its own events, analytics and log lines. Init starts the
 * SDK, whose completion callback sets up the interstitial and rewarded units and, if enabled, the
 * banner. The full-screen units then run in a cycle: load, show, and load again once hidden or
 * when the display fails. A failed load is retried after a growing delay. AdManager listens to the
 * events and reads IsInitSuccess and BannerInitialize to know when it can act.
 */
#include "Services/Ads/AdsHandler.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/anim/Routines.h"
#include "engine/platform/Platform.h"
#include "Services/Ads/AdRevenueEvents.h"
#include "Services/Ads/DesktopMediationSdk.h"
#include "Services/Analytics/AnalyticsManager.h"
#include "Services/Analytics/SDKBundle.h"
#include "Services/Internal/QZLog.h"

namespace Quorzy::Bundles::Internal {

ENG_REGISTER_COMPONENT(AdsHandler)

namespace {

void Log(std::string_view message) { QZLog::Log(AdsHandler::TAG, message); }

// What every shown full-screen advert reports.
void ReportShown(IProgressionAnalytics::AdKind kind, const char* placement)
{
    // The placement is a parameter of the total event here and the event name itself in the last
    // two calls.
    SDKBundle::TrackCustomEvent(AdsHandler::AD_TOTAL_EVENT, {placement});
    AnalyticsManager::TrackAdEvent(kind, AdsHandler::SDK_NAME, placement);
    SDKBundle::TrackAppAnalyticsCustomEvent(placement);
    SDKBundle::TrackAttributionCustomEvent(placement);
}

}  // namespace

void AdsHandler::Awake()
{
    SingletonMonoBehavior::Awake();
    if (!IsDuplicate()) {
        eng::World::Get().DontDestroyOnLoad(&gameObject());
    }
}

IMediationSdk& AdsHandler::Sdk()
{
    // Built on first use, so SetSdk has to come before Init. The unit callbacks are stored in the
    // SDK object, and a later swap would lose them.
    if (!m_sdk) {
        m_sdk = std::make_unique<DesktopMediationSdk>();
    }
    return *m_sdk;
}

void AdsHandler::SetSdk(std::unique_ptr<IMediationSdk> sdk) { m_sdk = std::move(sdk); }

float AdsHandler::RetryDelay(int failures)
{
    // ldexp(1, n) is 2 to the power n: one failure waits 2 seconds, and each further one doubles
    // the wait until the exponent reaches MAX_RETRY_EXPONENT. A count of 0 is raised to 1 and also
    // gives 2 seconds.
    return std::ldexp(1.0f, std::clamp(failures, 1, MAX_RETRY_EXPONENT));
}

void AdsHandler::Init()
{
    IMediationSdk& sdk = Sdk();
    // Fixed values: the consent flow decides only when advertising starts.
    sdk.SetHasUserConsent(true);
    sdk.SetDoNotSell(false);
    // The advert units are created in the completion callback, not here. IsInitSuccess is set as
    // soon as Initialize returns, and from then on AdManager's Tick runs its timers.
    sdk.Initialize(SDKBundle::GetSDKKey(), [this] { OnSdkInitialized(); });
    IsInitSuccess = true;
    Log("Ads Initialized");
}

void AdsHandler::OnSdkInitialized()
{
    // If completion is reported again, for instance after a second Init, adding the handlers once
    // more would double the events and reports.
    if (m_unitsReady) {
        return;
    }
    m_unitsReady = true;
    InitializeInterstitialAds();
    InitializeRewardedAds();
    if (SDKBundle::IsEnableAndroidBannerAd()) {
        InitializeBannerAds();
    }
    if (SDKBundle::IsEnableDevMode()) {
        Sdk().ShowMediationDebugger();
        Sdk().SetVerboseLogging(true);
    }
}

void AdsHandler::InitializeInterstitialAds()
{
    Log("InitializeInterstitialAds");
    IMediationSdk::UnitCallbacks& unit = Sdk().Interstitial;
    unit.OnAdLoaded.Add([this](const std::string&, const AdImpression&) {
        OnInterLoadSucceedEvent.Invoke();
        Log("OnInterLoadSucceedEvent");
        // A success ends the row of failures, so the next failed load waits 2 seconds again.
        retryAttempt = 0;
    });
    unit.OnAdLoadFailed.Add([this](const std::string&, const AdLoadError& error) {
        // Counted before the delay is worked out, so the first failure passes 1 to RetryDelay.
        ++retryAttempt;
        OnInterLoadFailEvent.Invoke();
        Log(fmt::format("OnInterstitiaLoadlFailedEvent:{0}_{1}", error.message, error.code));
        eng::Routines::Start(*this, RetryLoad(false, RetryDelay(retryAttempt)), "LoadInterstitial");
    });
    unit.OnAdDisplayFailed.Add([this](const std::string&, const AdLoadError&) {
        OnInterFailedToShowEvent.Invoke();
        // Loads again at once and leaves retryAttempt alone, which counts failed loads only.
        LoadInterstitial();
    });
    unit.OnAdHidden.Add([this](const std::string&, const AdImpression&) {
        // The close event goes out before the next load, so AdManager has already restarted its
        // interval when loading begins.
        OnInterCloseEvent.Invoke();
        Log("OnInterstitialHideEvent");
        LoadInterstitial();
    });
    unit.OnAdClicked.Add([this](const std::string&, const AdImpression&) {
        OnInterClickEventEvent.Invoke();
        Log("OnInterClickEventEvent");
    });
    unit.OnAdDisplayed.Add([this](const std::string&, const AdImpression&) {
        OnInterShownEvent.Invoke();
        // Reported when the SDK confirms the display, not when it is requested, so a failed
        // display is not counted as shown.
        ReportShown(IProgressionAnalytics::AdKind::Interstitial, "ad_Total_Interstitial_Showed");
        Log("OnInterSucceedShownEvent");
    });
    // The first load comes after the handlers are added, so its answer cannot be missed.
    LoadInterstitial();
}

void AdsHandler::InitializeRewardedAds()
{
    Log("InitializeRewardedAds");
    // The same cycle as for interstitials, with its own failure count so that one kind failing
    // does not lengthen the other's delay.
    IMediationSdk::UnitCallbacks& unit = Sdk().Rewarded;
    unit.OnAdLoaded.Add([this](const std::string&, const AdImpression&) {
        OnRVLoadSucceedEvent.Invoke();
        Log("OnRewardedAdLoadedEvent");
        retryRVAttempt = 0;
    });
    unit.OnAdLoadFailed.Add([this](const std::string&, const AdLoadError& error) {
        ++retryRVAttempt;
        OnRVLoadFailedEvent.Invoke();
        Log(fmt::format("OnRewardedAdFailedEvent:{0}_{1}", error.message, error.code));
        eng::Routines::Start(*this, RetryLoad(true, RetryDelay(retryRVAttempt)), "LoadRewardedAd");
    });
    unit.OnAdDisplayFailed.Add([this](const std::string&, const AdLoadError& error) {
        // Makes AdManager run the stored failure callback before the next load starts.
        OnRVFailedToShowEvent.Invoke();
        Log(fmt::format("OnRewardedAdFailedToDisplayEvent:{0}_{1}", error.message, error.code));
        LoadRewardedAd();
    });
    unit.OnAdDisplayed.Add([this](const std::string&, const AdImpression&) {
        OnRVShownEvent.Invoke();
        ReportShown(IProgressionAnalytics::AdKind::RewardedVideo, "ad_Total_Reward_Showed");
        Log("OnRewardedAdDisplayedEvent");
    });
    unit.OnAdClicked.Add([this](const std::string&, const AdImpression&) {
        OnRVClickEevent.Invoke();
        Log("OnRewardedAdClickedEvent");
    });
    unit.OnAdHidden.Add([this](const std::string&, const AdImpression&) {
        OnRVCloseEvent.Invoke();
        Log("OnRewardedAdHideEvent");
        LoadRewardedAd();
    });
    unit.OnAdReceivedReward.Add([this](const std::string&, const AdImpression&) {
        // The reward hangs on this callback alone: it raises AdManager's count and starts the
        // delayed reward, while hiding the advert grants nothing.
        OnRVRewardUserEvent.Invoke();
        Log("OnRewardedAdReceivedRewardEvent");
    });
    LoadRewardedAd();
}

void AdsHandler::InitializeBannerAds()
{
    Log("InitializeBannerAds");
    IMediationSdk::UnitCallbacks& unit = Sdk().Banner;
    unit.OnAdLoaded.Add([this](const std::string& id, const AdImpression&) {
        IsBannerLoad = true;
        OnBannerLoadEvent.Invoke();
        Log("OnBannerAdLoadedEvent");
        // The colour is set once, on the first successful load, with the unit id that this
        // callback delivers; later loads skip it.
        if (!IsSetBannerBG) {
            Sdk().SetBannerBackgroundColor(id, SDKBundle::GetBannerBGColor());
            IsSetBannerBG = true;
        }
    });
    unit.OnAdLoadFailed.Add([this](const std::string&, const AdLoadError& error) {
        // Unlike the full-screen units, no retry is started here; the flag stays false until a
        // load succeeds.
        IsBannerLoad = false;
        OnBannerLoadFailEvent.Invoke();
        Log(fmt::format("OnBannerAdLoadFailedEvent:{0}_{1}", error.message, error.code));
    });
    unit.OnAdClicked.Add([this](const std::string&, const AdImpression&) {
        OnBannerClickEvent.Invoke();
        Log("OnBannerAdClickedEvent");
    });
    // The event is shared by the whole program, so the token records that this object has already
    // subscribed.
    if (!m_bannerRevenueToken) {
        m_bannerRevenueToken =
            AdRevenueEvents::Banner().Add([this](const std::string&, const AdImpression&) { OnBannerRevenuePaid(); });
    }
    Sdk().CreateBanner(SDKBundle::GetBannerUnitID());
    // Set after CreateBanner, because AdManager calls ShowBanner once it sees this flag.
    BannerInitialize = true;
}

void AdsHandler::OnBannerRevenuePaid()
{
    // Revenue that arrives before a banner was asked for is not reported as a shown banner.
    if (TryShowBanner) {
        AnalyticsManager::TrackAdEvent(IProgressionAnalytics::AdKind::Banner, SDK_NAME, "ad_Total_Banner_Showed");
    }
}

eng::Routine AdsHandler::RetryLoad(bool rewarded, float seconds)
{
    // One routine serves both kinds; the caller passes a delay already worked out from its own
    // failure count.
    co_await eng::WaitSeconds{seconds};
    if (rewarded) {
        LoadRewardedAd();
    } else {
        LoadInterstitial();
    }
}

void AdsHandler::LoadInterstitial()
{
    OnInterLoadEvent.Invoke();
    Log("OnInterLoadEvent");
    Sdk().LoadInterstitial(SDKBundle::GetInterUnitID());
}

void AdsHandler::LoadRewardedAd()
{
    Sdk().LoadRewardedAd(SDKBundle::GetRewardUnitID());
    Log("LoadRewardedAd");
}

bool AdsHandler::IsInterstitialADReady() const
{
    // Reads m_sdk directly, since Sdk() would create an SDK just to answer the question. Without
    // one, the answer is simply false.
    return m_sdk && m_sdk->IsInterstitialReady(SDKBundle::GetInterUnitID());
}

bool AdsHandler::IsRewardADReady() const { return m_sdk && m_sdk->IsRewardedAdReady(SDKBundle::GetRewardUnitID()); }

void AdsHandler::ShowInterstitialAD()
{
    // Tests readiness again, so a call that does not come through AdManager does nothing when no
    // advert is loaded.
    if (IsInterstitialADReady()) {
        Sdk().ShowInterstitial(SDKBundle::GetInterUnitID(), "ad_Total_Interstitial_Showed");
        Log("ShowInterAD");
    }
}

// Makes no readiness test of its own; AdManager::ShowRewardAD makes it before calling.
void AdsHandler::ShowRewardAD() { Sdk().ShowRewardedAd(SDKBundle::GetRewardUnitID(), "ad_Total_Reward_Showed"); }

void AdsHandler::ShowBanner()
{
    TryShowBanner = true;
    Sdk().ShowBanner(SDKBundle::GetBannerUnitID());
}

void AdsHandler::HideBanner()
{
    // With an empty unit id the SDK is neither called nor created.
    if (!SDKBundle::GetBannerUnitID().empty()) {
        Sdk().HideBanner(SDKBundle::GetBannerUnitID());
    }
}

void AdsHandler::DestroyBanner() { Sdk().DestroyBanner(SDKBundle::GetBannerUnitID()); }

float AdsHandler::GetBannerHeigh() const
{
    const float width = static_cast<float>(eng::Platform::ScreenSize().x);
    // The 10 is added in both cases: a height of 50 from the SDK gives 60, and no SDK gives 10.
    return (m_sdk ? m_sdk->GetAdaptiveBannerHeight(width) : 0.0f) + 10.0f;
}

}  // namespace Quorzy::Bundles::Internal
