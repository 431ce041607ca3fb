/*
 * Keeps the state behind advert pacing in one component: the interstitial timers, the counters
 * mirrored in Prefs, the pending rewarded callbacks and a waiting banner request. Init loads the
 * counters and timers and joins the events of AdsHandler. Update feeds frame time to Tick, which
 * does nothing until AdsHandler is initialised.
 */
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/anim/Routine.h"
#include "Services/Internal/SingletonFamily.h"

namespace Quorzy {

// Paces the adverts: a grace time at launch and a regular interval between interstitials, the advert
// counters with their milestone events, the rewarded callbacks (the reward 0.1 s after the network grants
// it) and a banner asked for before its unit exists.
class AdManager : public Bundles::Internal::SingletonMonoBehavior<AdManager> {
    ENG_COMPONENT("AdManager")

public:
    static constexpr const char* TAG = "[AdManager]";
    static constexpr const char* REWARD_AD_COUNT = "PLAYER_AD_COUNT";
    static constexpr const char* INTERSTITIAL_AD_COUNT = "PLAYER_INTERSTITIAL_AD_COUNT";
    static constexpr const char* AD_IS_FIRST_OPEN = "AD_IS_FIRST_OPEN";
    static constexpr std::array<int, 5> adCountList = {1, 5, 10, 15, 20};
    static constexpr float DELAY_REWARD_TIME = 0.1f;

    void Awake() override;
    void Init();
    void Update() override;
    // One frame of pacing with this much scaled time.
    void Tick(float deltaTime);

    // Shows only when the grace time is over, the interval has passed and an advert is loaded;
    // otherwise the call just returns.
    void ShowInterstitialAD();
    void OnInterClose();
    bool IsInterstitialADReady() const;
    // The same three conditions that ShowInterstitialAD tests, for asking without showing.
    bool IsInterstitialCanShow() const;
    void ResetInterTime();

    // One request is held at a time: when an advert is ready, a new call replaces the name and
    // both callbacks.
    void ShowRewardAD(const std::string& adName, std::function<void()> doneCallBack,
                      std::function<void()> failedCallBack);
    bool IsRewardADReady() const;
    void OnRVRewardUser();
    void OnRVFailedToShow();
    void OnRVClose();
    void OnRewardDoneCallBack();

    void LogAdCount(const std::string& name, int count);

    void ShowBannerAD();
    void HideBannerAD();
    void DestoryannerAD();
    bool IsBannerADReady() const;
    float GetBannerHeigh() const;
    void CheckBanner(float deltaTime);

    int RewardAdCount() const { return m_rewardAdCount; }
    int InterstitialAdCount() const { return m_intertitialAdCount; }
    bool IsFirstOpen() const { return m_isFirstOpen; }
    bool IsPlayingAD() const { return m_isPlayingAD; }
    float CurInterTime() const { return curInterTime; }
    float InterIntervalTime() const { return interIntervalTime; }
    bool IsReadyInterTime() const { return isReadyInterTime; }
    float CutdownOpenTime() const { return cutdownOpenTime; }
    bool WaitToShowBanner() const { return waitToShowBanner; }

private:
    void SetRewardAdCount(int value);
    void SetInterstitialAdCount(int value);
    eng::Routine CoDeleyRewardDone();

    // Seconds counted towards interIntervalTime; it stands still during the grace time and while
    // isReadyInterTime is set.
    float curInterTime = 0.0f;
    // Holds the grace length during the launch grace time and the regular interval afterwards.
    float interIntervalTime = 0.0f;
    bool isReadyInterTime = false;
    // Seconds of launch grace left; above 0 it blocks interstitials.
    float cutdownOpenTime = 0.0f;
    std::string AdName;
    // Emptied just before it is called, so a repeated reward event does not run it twice.
    std::function<void()> rewardDoneCallBack;
    std::function<void()> rewardFailedCallBack;
    int m_rewardAdCount = 0;
    int m_intertitialAdCount = 0;
    bool m_isFirstOpen = true;
    bool m_isPlayingAD = false;
    bool waitToShowBanner = false;
    float curWaitBannerTime = 0.0f;
    // Set by the first Init, so that a repeated one does not subscribe again.
    bool m_subscribed = false;
};

}  // namespace Quorzy
