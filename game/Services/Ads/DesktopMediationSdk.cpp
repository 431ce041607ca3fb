/*
 * Joins the mediation interface to the simulated network, the advert window and the banner view.
 * Loads go to the network, whose two events come back through OnNetworkLoaded and OnNetworkFailed
 * and are passed on to the callbacks of the matching unit. Showing a full-screen advert takes it
 * from the network, hands it to the presenter and reports display, click, reward and closing. The
 * banner has no such show step: its strip follows the loaded and wanted flags, which
 * UpdateBannerVisibility compares with what is on screen.
 */
#include "Services/Ads/DesktopMediationSdk.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "Services/Ads/AdRevenueEvents.h"
#include "Services/Internal/QZMainThread.h"

namespace Quorzy {

// The network is held by reference and has to outlive this object. Both listeners capture this, so
// the tokens are kept for the destructor to remove them.
DesktopMediationSdk::DesktopMediationSdk(DesktopAdNetwork& network) : m_network(network)
{
    m_loadedToken = m_network.OnLoaded.Add([this](const std::string& unit) { OnNetworkLoaded(unit); });
    m_failedToken = m_network.OnLoadFailed.Add(
        [this](const std::string& unit, const AdLoadError& error) { OnNetworkFailed(unit, error); });
}

DesktopMediationSdk::~DesktopMediationSdk()
{
    m_network.OnLoaded.Remove(m_loadedToken);
    m_network.OnLoadFailed.Remove(m_failedToken);
}

void DesktopMediationSdk::Initialize(const std::string& sdkKey, std::function<void()> onInitialized)
{
    spdlog::info("Desktop mediation SDK starting{} (consent {}, do not sell {})", sdkKey.empty() ? " without a key" : "",
                 m_consent, m_doNotSell);
    // It reports back on a later frame, as the real one does.
    Bundles::Internal::QZMainThread::Post([this, onInitialized = std::move(onInitialized)] {
        // Set before the callback, so code run from it already finds the SDK started. The posted
        // task holds this, so the object must still exist when it runs.
        m_initialized = true;
        if (onInitialized) {
            onInitialized();
        }
    });
}

// Finds the callbacks by the id last asked for in each format; null for other ids, whose network
// events are then dropped. The interstitial is compared first, so an id shared by two formats
// would report as an interstitial.
IMediationSdk::UnitCallbacks* DesktopMediationSdk::CallbacksOf(const std::string& adUnitId)
{
    if (adUnitId == m_interstitialUnit) {
        return &Interstitial;
    }
    if (adUnitId == m_rewardedUnit) {
        return &Rewarded;
    }
    if (m_banner && adUnitId == m_banner->adUnitId) {
        return &Banner;
    }
    return nullptr;
}

void DesktopMediationSdk::OnNetworkLoaded(const std::string& adUnitId)
{
    if (m_banner && adUnitId == m_banner->adUnitId) {
        // The strip is updated before the listeners hear of the load, so a wanted banner is
        // already on screen and paid for when OnAdLoaded runs.
        m_banner->loaded = true;
        UpdateBannerVisibility();
    }
    if (UnitCallbacks* callbacks = CallbacksOf(adUnitId)) {
        // Format and placement are empty and the revenue is 0, because loading pays nothing; the
        // real values come with the impression when the advert is shown.
        callbacks->OnAdLoaded.Invoke(adUnitId, AdImpression{adUnitId, DesktopAdNetwork::NETWORK_NAME, "", "", 0.0});
    }
}

void DesktopMediationSdk::OnNetworkFailed(const std::string& adUnitId, const AdLoadError& error)
{
    if (m_banner && adUnitId == m_banner->adUnitId) {
        // A failed load takes the strip down but leaves wanted as it is, so the next successful
        // load brings it back without another ShowBanner.
        m_banner->loaded = false;
        UpdateBannerVisibility();
    }
    if (UnitCallbacks* callbacks = CallbacksOf(adUnitId)) {
        callbacks->OnAdLoadFailed.Invoke(adUnitId, error);
    }
}

void DesktopMediationSdk::LoadInterstitial(const std::string& adUnitId)
{
    // Stored before Load, which may report at once when an advert is already loaded or loading;
    // CallbacksOf would not know a new id yet and the event would be lost. LoadRewardedAd keeps
    // the same order.
    m_interstitialUnit = adUnitId;
    m_network.Load(DesktopAdNetwork::Format::Interstitial, adUnitId);
}

bool DesktopMediationSdk::IsInterstitialReady(const std::string& adUnitId) const { return m_network.IsReady(adUnitId); }

void DesktopMediationSdk::ShowInterstitial(const std::string& adUnitId, const std::string& placement)
{
    ShowFullScreen(adUnitId, placement, false);
}

void DesktopMediationSdk::LoadRewardedAd(const std::string& adUnitId)
{
    m_rewardedUnit = adUnitId;
    m_network.Load(DesktopAdNetwork::Format::Rewarded, adUnitId);
}

bool DesktopMediationSdk::IsRewardedAdReady(const std::string& adUnitId) const { return m_network.IsReady(adUnitId); }

void DesktopMediationSdk::ShowRewardedAd(const std::string& adUnitId, const std::string& placement)
{
    ShowFullScreen(adUnitId, placement, true);
}

void DesktopMediationSdk::ShowFullScreen(const std::string& adUnitId, const std::string& placement, bool rewarded)
{
    UnitCallbacks& callbacks = rewarded ? Rewarded : Interstitial;
    // Tested before Take, so a missing presenter does not use up the loaded advert.
    if (!m_presenter) {
        callbacks.OnAdDisplayFailed.Invoke(adUnitId, AdLoadError{NO_PRESENTER, "Adverts cannot be shown here"});
        return;
    }
    const std::optional<AdImpression> advert = m_network.Take(adUnitId, placement);
    if (!advert) {
        callbacks.OnAdDisplayFailed.Invoke(adUnitId, AdLoadError{NOT_LOADED, "No advert is loaded"});
        return;
    }
    const AdImpression shown = *advert;
    // The reward comes before OnAdHidden, so whoever acts on the closing already knows whether it
    // was earned. An interstitial watched to the end gives no reward event.
    auto done = [shown, rewarded, &callbacks](IAdPresenter::Outcome outcome) {
        if (rewarded && outcome == IAdPresenter::Outcome::WatchedToEnd) {
            callbacks.OnAdReceivedReward.Invoke(shown.adUnitId, shown);
        }
        callbacks.OnAdHidden.Invoke(shown.adUnitId, shown);
    };
    auto clicked = [shown, &callbacks] { callbacks.OnAdClicked.Invoke(shown.adUnitId, shown); };
    if (!m_presenter->Present(shown, rewarded, std::move(done), std::move(clicked))) {
        callbacks.OnAdDisplayFailed.Invoke(adUnitId, AdLoadError{NO_PRESENTER, "The advert window cannot open"});
        return;
    }
    // Reached once the presenter has accepted the advert, so one that could not open is neither
    // reported as displayed nor counted as revenue.
    callbacks.OnAdDisplayed.Invoke(adUnitId, shown);
    (rewarded ? AdRevenueEvents::Rewarded() : AdRevenueEvents::Interstitial()).Invoke(adUnitId, shown);
}

void DesktopMediationSdk::CreateBanner(const std::string& adUnitId)
{
    // Starts from a clean state: not loaded, not wanted, default colour. Colour and ShowBanner
    // therefore have to come after this call, and a banner created again must be asked for again.
    // It is set before Load, which may answer at once.
    m_banner = BannerState{adUnitId, false, false, false, {}};
    m_network.Load(DesktopAdNetwork::Format::Banner, adUnitId);
}

void DesktopMediationSdk::ShowBanner(const std::string& adUnitId)
{
    if (m_banner && m_banner->adUnitId == adUnitId) {
        m_banner->wanted = true;
        UpdateBannerVisibility();
    }
}

void DesktopMediationSdk::HideBanner(const std::string& adUnitId)
{
    if (m_banner && m_banner->adUnitId == adUnitId) {
        m_banner->wanted = false;
        UpdateBannerVisibility();
    }
}

void DesktopMediationSdk::DestroyBanner(const std::string& adUnitId)
{
    if (m_banner && m_banner->adUnitId == adUnitId) {
        // The view is told first because it needs the colour stored in m_banner. The network is
        // not told, so an advert it has loaded stays there and answers the next CreateBanner for
        // this unit at once.
        if (m_banner->visible && m_bannerView) {
            m_bannerView(false, m_banner->colour);
        }
        m_banner.reset();
    }
}

void DesktopMediationSdk::SetBannerBackgroundColor(const std::string& adUnitId, SDKBundleSettings::Colour colour)
{
    if (m_banner && m_banner->adUnitId == adUnitId) {
        // Takes effect the next time the view is called; a strip already on screen is not
        // repainted.
        m_banner->colour = colour;
    }
}

// Needs an existing m_banner, which the callers check. ShowBanner before the load is done sets
// wanted alone and nothing appears; the load then makes both flags true and the strip comes up. A
// second ShowBanner changes nothing and pays nothing, as visible is already true.
void DesktopMediationSdk::UpdateBannerVisibility()
{
    const bool visible = m_banner->loaded && m_banner->wanted;
    if (visible && !m_banner->visible) {
        // Each time the banner comes on screen counts as a paid impression.
        const AdImpression impression{m_banner->adUnitId, DesktopAdNetwork::NETWORK_NAME,
                                      DesktopAdNetwork::FormatName(DesktopAdNetwork::Format::Banner),
                                      "ad_Total_Banner_Showed",
                                      DesktopAdNetwork::RevenueOf(DesktopAdNetwork::Format::Banner)};
        // Set before the view and the revenue listeners run, so a ShowBanner called from one of
        // them does not count a second impression.
        m_banner->visible = true;
        if (m_bannerView) {
            m_bannerView(true, m_banner->colour);
        }
        AdRevenueEvents::Banner().Invoke(m_banner->adUnitId, impression);
    } else if (!visible && m_banner->visible && m_bannerView) {
        m_bannerView(false, m_banner->colour);
    }
    m_banner->visible = visible;
}

// A width of 400 gives 62.5; 200 gives 31.25 and is raised to 50; 1920 gives 300 and is cut to 90.
// The height follows the width between 320 and 576.
float DesktopMediationSdk::GetAdaptiveBannerHeight(float screenWidth) const
{
    // A 320x50 strip scaled with the screen width, as adaptive banners are, within 50 to 90.
    return std::clamp(screenWidth * 50.0f / 320.0f, 50.0f, 90.0f);
}

void DesktopMediationSdk::ShowMediationDebugger()
{
    spdlog::info("Desktop mediation SDK: units {}, {}, banner {}; fill {}, latency {} s, failing next {}",
                 m_interstitialUnit, m_rewardedUnit, m_banner ? m_banner->adUnitId : std::string("-"),
                 m_network.GetSettings().fillRate, m_network.GetSettings().latency, m_network.GetSettings().failNext);
}

}  // namespace Quorzy
