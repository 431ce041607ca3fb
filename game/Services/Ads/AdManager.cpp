/*
 * Decides when an advert may be shown and leaves loading and display to AdsHandler, whose close,
 * reward and failure events come back to the handlers registered in Init. Tick drives the pacing:
 * it counts down the launch grace time, then adds up time until isReadyInterTime is set, which
 * ShowInterstitialAD requires and ResetInterTime takes back. Rewarded callbacks are stored by
 * ShowRewardAD and run later, from the failure event or from a short routine after the reward. The
 * advert counters live both in memory and in Prefs.
 */
#include "Services/Ads/AdManager.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/anim/Routines.h"
#include "engine/core/Time.h"
#include "engine/store/Prefs.h"
#include "Services/Ads/AdsHandler.h"
#include "Services/Analytics/SDKBundle.h"
#include "Services/Internal/QZLog.h"

namespace Quorzy {

ENG_REGISTER_COMPONENT(AdManager)

using Bundles::Internal::AdsHandler;
using Bundles::Internal::QZLog;

void AdManager::Awake()
{
    SingletonMonoBehavior::Awake();
    if (!IsDuplicate()) {
        eng::World::Get().DontDestroyOnLoad(&gameObject());
    }
}

void AdManager::SetRewardAdCount(int value)
{
    m_rewardAdCount = value;
    eng::Prefs::SetInt(REWARD_AD_COUNT, value);
}

void AdManager::SetInterstitialAdCount(int value)
{
    m_intertitialAdCount = value;
    eng::Prefs::SetInt(INTERSTITIAL_AD_COUNT, value);
}

void AdManager::Init()
{
    m_rewardAdCount = eng::Prefs::GetInt(REWARD_AD_COUNT, 0);
    m_intertitialAdCount = eng::Prefs::GetInt(INTERSTITIAL_AD_COUNT, 0);
    // A missing key counts as a first open. Only the branch with the open interval enabled writes
    // -1, after which later launches read false.
    m_isFirstOpen = eng::Prefs::GetInt(AD_IS_FIRST_OPEN, 1) == 1;
    if (SDKBundle::IsEnableOpenIntervalTime()) {
        const float grace =
            m_isFirstOpen ? SDKBundle::GetFirstOpenInterIntervalTime() : SDKBundle::GetOpenInterIntervalTime();
        interIntervalTime = cutdownOpenTime = grace;
        m_isFirstOpen = false;
        eng::Prefs::SetInt(AD_IS_FIRST_OPEN, -1);
        eng::Prefs::Save();
        // The grace time also counts towards the regular interval. With a grace of 30 and an
        // interval of 40, the counter starts at 30 and an interstitial becomes ready about 10
        // seconds after the grace ends.
        curInterTime = grace;
    } else {
        interIntervalTime = SDKBundle::GetInterIntervalTime();
        // A full interval is already on the counter, so the first Tick after AdsHandler is
        // initialised makes an interstitial ready.
        curInterTime = interIntervalTime;
    }
    AdsHandler& handler = AdsHandler::Instance();
    // Init may run again; a second subscription would count each reward twice.
    if (!m_subscribed) {
        m_subscribed = true;
        handler.OnInterCloseEvent.Add([this] { OnInterClose(); });
        handler.OnRVCloseEvent.Add([this] { OnRVClose(); });
        handler.OnRVRewardUserEvent.Add([this] { OnRVRewardUser(); });
        handler.OnRVFailedToShowEvent.Add([this] { OnRVFailedToShow(); });
    }
    // Comes last, so an event raised during initialisation already finds the subscriptions in
    // place.
    handler.Init();
}

void AdManager::Update() { Tick(eng::Time::deltaTime()); }

void AdManager::Tick(float deltaTime)
{
    if (!AdsHandler::Instance().IsInitSuccess) {
        return;
    }
    // Runs ahead of the returns below, so a waiting banner is still polled during the grace time
    // and while an interstitial is ready.
    CheckBanner(deltaTime);
    if (isReadyInterTime) {
        return;
    }
    if (cutdownOpenTime > 0.0f) {
        cutdownOpenTime -= deltaTime;
        if (cutdownOpenTime > 0.0f) {
            return;
        }
        // The frame that ends the grace time falls through and already counts towards the regular
        // interval, which replaces the grace length here.
        cutdownOpenTime = 0.0f;
        interIntervalTime = SDKBundle::GetInterIntervalTime();
    }
    curInterTime += deltaTime;
    if (curInterTime >= interIntervalTime) {
        curInterTime = 0.0f;
        isReadyInterTime = true;
    }
}

void AdManager::ShowInterstitialAD()
{
    if (cutdownOpenTime > 0.0f) {
        QZLog::Log(TAG, "Skip Inter, CutDown Open Time");
        return;
    }
    if (!isReadyInterTime) {
        QZLog::Log(TAG, "Skip Inter, the interval has not passed");
        return;
    }
    if (!IsInterstitialADReady()) {
        return;
    }
    AdsHandler::Instance().ShowInterstitialAD();
    {
        const eng::Prefs::Transaction step;
        SetInterstitialAdCount(m_intertitialAdCount + 1);
        LogAdCount("Interstitial", m_intertitialAdCount);
    }
    ResetInterTime();
    m_isPlayingAD = true;
}

void AdManager::OnInterClose()
{
    m_isPlayingAD = false;
    // The interval starts again at closing, so the time the advert was open does not bring the
    // next one closer.
    ResetInterTime();
}

bool AdManager::IsInterstitialADReady() const { return AdsHandler::Instance().IsInterstitialADReady(); }

bool AdManager::IsInterstitialCanShow() const
{
    return cutdownOpenTime <= 0.0f && isReadyInterTime && IsInterstitialADReady();
}

void AdManager::ResetInterTime()
{
    curInterTime = 0.0f;
    isReadyInterTime = false;
}

void AdManager::ShowRewardAD(const std::string& adName, std::function<void()> doneCallBack,
                             std::function<void()> failedCallBack)
{
    // When no advert is ready, neither callback is stored or run, so a caller that needs an answer
    // has to test IsRewardADReady itself.
    if (!IsRewardADReady()) {
        return;
    }
    // The name, the callbacks and the playing flag are set before the show call, so an event
    // raised during it finds them.
    AdName = adName;
    rewardDoneCallBack = std::move(doneCallBack);
    rewardFailedCallBack = std::move(failedCallBack);
    SDKBundle::TrackCustomEvent(AdsHandler::AD_TOTAL_EVENT, {"ad_aa_Reward_Showed:ad_" + adName + "_Reward_Showed"});
    m_isPlayingAD = true;
    AdsHandler::Instance().ShowRewardAD();
}

bool AdManager::IsRewardADReady() const { return AdsHandler::Instance().IsRewardADReady(); }

void AdManager::OnRVRewardUser()
{
    {
        const eng::Prefs::Transaction step;
        SetRewardAdCount(m_rewardAdCount + 1);
        LogAdCount("Reward", m_rewardAdCount);
    }
    AdName.clear();
    OnRewardDoneCallBack();
}

void AdManager::OnRewardDoneCallBack() { eng::Routines::Start(*this, CoDeleyRewardDone(), "CoDeleyRewardDone"); }

eng::Routine AdManager::CoDeleyRewardDone()
{
    co_await eng::WaitSeconds{DELAY_REWARD_TIME};
    // The callback is moved out and the member cleared before the call, so done may request
    // another rewarded advert without its new callback being wiped.
    std::function<void()> done = std::move(rewardDoneCallBack);
    rewardDoneCallBack = nullptr;
    if (done) {
        done();
    }
    // A granted reward also pushes the next interstitial back by a full interval.
    ResetInterTime();
}

void AdManager::OnRVFailedToShow()
{
    std::function<void()> failed = std::move(rewardFailedCallBack);
    rewardFailedCallBack = nullptr;
    if (failed) {
        failed();
    }
}

void AdManager::OnRVClose() { m_isPlayingAD = false; }

void AdManager::LogAdCount(const std::string& name, int count)
{
    // Only exact milestones are sent: the fifth interstitial gives "ad_Interstitial_Count_5", the
    // sixth gives nothing.
    if (std::find(adCountList.begin(), adCountList.end(), count) == adCountList.end()) {
        return;
    }
    const std::string event = fmt::format("ad_{0}_Count_{1}", name, count);
    SDKBundle::TrackAppAnalyticsCustomEvent(event);
    SDKBundle::TrackAttributionCustomEvent(event);
}

void AdManager::ShowBannerAD()
{
    AdsHandler& handler = AdsHandler::Instance();
    if (handler.BannerInitialize) {
        waitToShowBanner = false;
        handler.ShowBanner();
        return;
    }
    // The banner unit does not exist yet, so the request is only remembered; CheckBanner repeats
    // it until the unit is there, or until hiding or destroying the banner cancels it.
    waitToShowBanner = true;
}

void AdManager::HideBannerAD()
{
    curWaitBannerTime = 0.0f;
    waitToShowBanner = false;
    AdsHandler::Instance().HideBanner();
}

void AdManager::DestoryannerAD()
{
    curWaitBannerTime = 0.0f;
    waitToShowBanner = false;
    AdsHandler::Instance().DestroyBanner();
}

bool AdManager::IsBannerADReady() const { return AdsHandler::Instance().IsBannerLoad; }

float AdManager::GetBannerHeigh() const { return AdsHandler::Instance().GetBannerHeigh(); }

void AdManager::CheckBanner(float deltaTime)
{
    if (!waitToShowBanner) {
        return;
    }
    curWaitBannerTime += deltaTime;
    // Checks about once a second instead of every frame. ShowBannerAD clears waitToShowBanner,
    // which ends the polling.
    if (curWaitBannerTime >= 1.0f) {
        curWaitBannerTime = 0.0f;
        if (AdsHandler::Instance().BannerInitialize) {
            ShowBannerAD();
        }
    }
}

}  // namespace Quorzy
