#pragma once

#include <optional>
#include <string>

#include "Services/Ads/DesktopAdNetwork.h"
#include "Services/Ads/IAdPresenter.h"
#include "Services/Ads/IMediationSdk.h"

namespace Quorzy {

// The desktop mediation SDK over the desktop advert network: adverts load with the network's latency,
// fill and failures, full-screen ones are shown by the presenter (the advert window), a rewarded one pays
// its reward only when watched to the end, and every shown advert reports its simulated revenue.
class DesktopMediationSdk : public IMediationSdk {
public:
    static constexpr int NOT_LOADED = -24;
    static constexpr int NO_PRESENTER = -25;

    explicit DesktopMediationSdk(DesktopAdNetwork& network = DesktopAdNetwork::Instance());
    ~DesktopMediationSdk() override;

    void SetPresenter(IAdPresenter* presenter) { m_presenter = presenter; }
    // What puts the banner strip on screen or takes it off (the banner window).
    using BannerView = std::function<void(bool visible, SDKBundleSettings::Colour colour)>;
    void SetBannerView(BannerView view) { m_bannerView = std::move(view); }

    void SetHasUserConsent(bool consent) override { m_consent = consent; }
    void SetDoNotSell(bool doNotSell) override { m_doNotSell = doNotSell; }
    void Initialize(const std::string& sdkKey, std::function<void()> onInitialized) override;

    void LoadInterstitial(const std::string& adUnitId) override;
    bool IsInterstitialReady(const std::string& adUnitId) const override;
    void ShowInterstitial(const std::string& adUnitId, const std::string& placement) override;
    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) const override;
    void ShowRewardedAd(const std::string& adUnitId, const std::string& placement) override;

    void CreateBanner(const std::string& adUnitId) override;
    void ShowBanner(const std::string& adUnitId) override;
    void HideBanner(const std::string& adUnitId) override;
    void DestroyBanner(const std::string& adUnitId) override;
    void SetBannerBackgroundColor(const std::string& adUnitId, SDKBundleSettings::Colour colour) override;
    float GetAdaptiveBannerHeight(float screenWidth) const override;

    void ShowMediationDebugger() override;
    void SetVerboseLogging(bool enabled) override { m_verbose = enabled; }

    bool Initialized() const { return m_initialized; }
    bool HasUserConsent() const { return m_consent; }
    bool DoNotSell() const { return m_doNotSell; }
    // The banner as it stands: made, loaded, on screen, and its colour.
    struct BannerState {
        std::string adUnitId;
        bool loaded = false;
        bool wanted = false;  // asked to show
        bool visible = false;
        SDKBundleSettings::Colour colour;
    };
    const std::optional<BannerState>& CurrentBanner() const { return m_banner; }

private:
    void OnNetworkLoaded(const std::string& adUnitId);
    void OnNetworkFailed(const std::string& adUnitId, const AdLoadError& error);
    UnitCallbacks* CallbacksOf(const std::string& adUnitId);
    void ShowFullScreen(const std::string& adUnitId, const std::string& placement, bool rewarded);
    void UpdateBannerVisibility();

    DesktopAdNetwork& m_network;
    IAdPresenter* m_presenter = nullptr;
    BannerView m_bannerView;
    bool m_consent = false;
    bool m_doNotSell = false;
    bool m_initialized = false;
    bool m_verbose = false;
    std::optional<BannerState> m_banner;
    std::string m_interstitialUnit;
    std::string m_rewardedUnit;
    int m_loadedToken = 0;
    int m_failedToken = 0;
};

}  // namespace Quorzy
