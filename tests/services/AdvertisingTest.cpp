/*
 * Plays advert sessions through AdManager, AdsHandler and the desktop SDK and network, on a clock
 * that moves when a test steps it. A test applies its settings, calls Start, steps frames, asks
 * for an advert and ends it through the Window, which holds the completion callback until then.
 * Managers and network are singletons, so the fixture resets the network around each test and
 * simulates a new launch by resetting the world but not the stored preferences. Results are read
 * from the managers' counters, the stored values and the analytics files.
 */
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Services/Ads/AdManager.h"
#include "Services/Ads/AdsHandler.h"
#include "Services/Ads/DesktopAdNetwork.h"
#include "Services/Ads/DesktopMediationSdk.h"
#include "Services/Analytics/AnalyticsPrinter.h"
#include "ServicesFixture.h"

using Quorzy::AdManager;
using Quorzy::DesktopAdNetwork;
using Quorzy::IAdPresenter;
using Quorzy::Bundles::Internal::AdsHandler;

namespace {

// The advert window, closed by the test.
class Window : public IAdPresenter {
public:
    // Keeps the completion callback instead of calling it, so the advert stays on screen while the
    // test steps time. The last callback is ignored.
    bool Present(const Quorzy::AdImpression&, bool rewarded, std::function<void(Outcome)> done,
                 std::function<void()>) override
    {
        ++shown;
        lastRewarded = rewarded;
        close = std::move(done);
        return true;
    }
    void Close(Outcome outcome)
    {
        // The callback is moved out and the member cleared before the call, so Open() is already
        // false while it runs, and an advert presented from inside it would not have its callback
        // wiped afterwards.
        auto done = std::move(close);
        close = nullptr;
        done(outcome);
    }
    bool Open() const { return static_cast<bool>(close); }
    int shown = 0;
    bool lastRewarded = false;
    std::function<void(Outcome)> close;
};

class Advertising : public ServicesTest {
protected:
    // Interstitials start without a grace time here; the grace-time test switches
    // enableOpenIntervalTime back on and applies the settings again before Start.
    void SetUp() override
    {
        ServicesTest::SetUp();
        DesktopAdNetwork::Instance().Reset();
        DesktopAdNetwork::Instance().Configure({1.0, 0.0, 0});
        settings.androidInterstitialAdUnitID = "inter";
        settings.androidRewardAdUnitID = "reward";
        settings.androidBannerAdUnitID = "banner";
        settings.enableOpenIntervalTime = false;
        Apply();
        Quorzy::AnalyticsManager::InstantiateProgressionAnalytics();
        Quorzy::AnalyticsManager::Initialize({}, false);
    }
    // The network outlives the fixture, so its default configuration is put back for whichever
    // test runs next.
    void TearDown() override
    {
        DesktopAdNetwork::Instance().Reset();
        DesktopAdNetwork::Instance().Configure({});
        ServicesTest::TearDown();
    }
    void Apply() { Quorzy::SDKBundle::SetSDKSettings(settings); }

    // AdManager.Init as the start-up runs it, with the desktop SDK showing into `window`.
    void Start()
    {
        // The presenter has to be set before the move, which leaves this pointer null. The SDK
        // gets the address of a fixture member, so the window lasts as long as the test body.
        auto sdk = std::make_unique<Quorzy::DesktopMediationSdk>();
        sdk->SetPresenter(&window);
        AdsHandler::Instance().SetSdk(std::move(sdk));
        AdManager::Instance().Init();
        // A step of zero length lets the callbacks of Init run without using up any of the grace
        // time or interval being measured.
        Step(0.0f);
    }
    // One frame: the SDK's callbacks, the network's loads, pacing and routines.
    void Step(float dt)
    {
        Quorzy::Bundles::Internal::QZMainThread::RunPending();
        // The network has its own clock, starting at 100, advanced by the same dt that the frame
        // gets next, so load times and pacing stay in step.
        DesktopAdNetwork::Instance().Update(m_now += dt);
        Frame(dt);
        elapsed += dt;
    }
    void StepFor(float seconds, float dt = 0.1f)
    {
        // Repeatedly adding 0.1f drifts from the exact sum. The small tolerance prevents an extra
        // step when the total lands just under the target: 0.5 s gives five steps, not six.
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt) {
            Step(dt);
        }
    }
    std::vector<std::string> Names(const char* service)
    {
        // The sink is closed first so that the events logged so far are in the files that ReadAll
        // goes through.
        Quorzy::AnalyticsSink::Instance().Close();
        std::vector<std::string> names;
        for (const auto& e : Quorzy::AnalyticsPrinter::ReadAll(Dir())) {
            if (e.at("service") == service) {
                names.push_back(e.at("name"));
            }
        }
        return names;
    }
    static AdManager& Ads() { return AdManager::Instance(); }
    // A new process over the same store.
    void Relaunch()
    {
        eng::World::Get().Reset();
        eng::Routines::Reset();
        DesktopAdNetwork::Instance().Reset();
        // Callbacks left over from the old run are used up here, so that they do not fire in the
        // first step of the next Start.
        Quorzy::Bundles::Internal::QZMainThread::RunPending();
        Apply();
    }

    Quorzy::SDKBundleSettings settings;
    Window window;
    double m_now = 100.0;
    float elapsed = 0.0f;
};

}  // namespace

// Times the grace period from both sides: at 10 s of 180 the advert is refused, and 171 s more
// make 181, just past the end. After the relaunch the period is 60 s and the count is still 1,
// because both come from the store.
TEST_F(Advertising, TheFirstLaunchWaitsTheLongGraceTimeAndLaterLaunchesTheShortOne)
{
    settings.enableOpenIntervalTime = true;
    Apply();
    const LogCapture log;
    Start();
    EXPECT_FLOAT_EQ(Ads().CutdownOpenTime(), 180.0f);
    EXPECT_EQ(eng::Prefs::GetInt(AdManager::AD_IS_FIRST_OPEN), -1);
    StepFor(10.0f);
    Ads().ShowInterstitialAD();
    EXPECT_EQ(window.shown, 0);
    EXPECT_TRUE(log.Contains(" QZSDKBundle/[AdManager]: Skip Inter, CutDown Open Time"));
    // Whole-second steps cover the wait in 171 frames instead of 1710.
    StepFor(171.0f, 1.0f);
    ASSERT_TRUE(Ads().IsInterstitialCanShow());
    Ads().ShowInterstitialAD();
    EXPECT_EQ(window.shown, 1);
    window.Close(IAdPresenter::Outcome::WatchedToEnd);

    // The next launch: the store is kept.
    Relaunch();
    Start();
    EXPECT_FLOAT_EQ(Ads().CutdownOpenTime(), 60.0f);
    EXPECT_EQ(Ads().InterstitialAdCount(), 1);
}

TEST_F(Advertising, ASecondInterstitialWaitsAFullIntervalAfterTheFirstCloses)
{
    const LogCapture log;
    Start();
    Step(0.1f);
    ASSERT_TRUE(Ads().IsInterstitialCanShow()) << "no grace time: the first is allowed at once";
    Ads().ShowInterstitialAD();
    EXPECT_TRUE(Ads().IsPlayingAD());
    Ads().ShowInterstitialAD();  // back to back
    EXPECT_EQ(window.shown, 1);
    StepFor(5.0f);
    window.Close(IAdPresenter::Outcome::ClosedEarly);
    EXPECT_FALSE(Ads().IsPlayingAD());
    StepFor(9.5f);
    Ads().ShowInterstitialAD();
    EXPECT_EQ(window.shown, 1) << "the interval restarts when the first closes";
    StepFor(0.6f);
    Ads().ShowInterstitialAD();
    EXPECT_EQ(window.shown, 2);
    EXPECT_EQ(Ads().InterstitialAdCount(), 2);
    const auto names = Names("progression");
    EXPECT_EQ(std::count(names.begin(), names.end(), "ad_aa_Total_Event:ad_Total_Interstitial_Showed"), 2);
    EXPECT_EQ(std::count(names.begin(), names.end(), "ad"), 2) << "the progression service's advert event";
}

// Closing the advert does not pay out by itself. The callback is still due after 0.05 s and has
// run after 0.05 + 0.06 = 0.11 s, just past the tenth of a second.
TEST_F(Advertising, TheRewardComesATenthOfASecondAfterTheNetworkGrantsItAndRestartsTheInterval)
{
    Start();
    Step(0.1f);
    ASSERT_TRUE(Ads().IsInterstitialCanShow());
    int done = 0, failed = 0;
    Ads().ShowRewardAD("MoveTip", [&done] { ++done; }, [&failed] { ++failed; });
    ASSERT_TRUE(window.Open());
    EXPECT_TRUE(window.lastRewarded);
    window.Close(IAdPresenter::Outcome::WatchedToEnd);
    EXPECT_EQ(done, 0);
    Step(0.05f);
    EXPECT_EQ(done, 0);
    Step(0.06f);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(Ads().IsReadyInterTime()) << "the interstitial interval starts again";
    EXPECT_EQ(failed, 0);
    const auto names = Names("progression");
    EXPECT_NE(std::find(names.begin(), names.end(),
                        "ad_aa_Total_Event:ad_aa_Reward_Showed:ad_MoveTip_Reward_Showed"),
              names.end());

    // Closed early: no reward, no callback.
    StepFor(1.0f);
    Ads().ShowRewardAD("Skip", [&done] { ++done; }, {});
    ASSERT_TRUE(window.Open());
    window.Close(IAdPresenter::Outcome::ClosedEarly);
    StepFor(1.0f);
    EXPECT_EQ(done, 1);
    // The advert closed early leaves the count at 1, so showings without a reward are not counted.
    EXPECT_EQ(Ads().RewardAdCount(), 1);
}

TEST_F(Advertising, OnlyTheMilestoneCountsSendAnEvent)
{
    Start();
    for (int i = 0; i < 6; ++i) {
        // The step comes before the request, giving the previous reward time to arrive and the
        // network time to load another advert.
        Step(0.1f);
        Ads().ShowRewardAD("Revive", [] {}, {});
        ASSERT_TRUE(window.Open()) << i;
        window.Close(IAdPresenter::Outcome::WatchedToEnd);
    }
    // The sixth reward is still pending when the loop ends; without these frames the stored count
    // would be 5.
    StepFor(0.5f);
    std::vector<std::string> counts;
    for (const auto& name : Names("attribution")) {
        if (name.rfind("ad_Reward_Count_", 0) == 0) {
            counts.push_back(name);
        }
    }
    EXPECT_EQ(counts, (std::vector<std::string>{"ad_Reward_Count_1", "ad_Reward_Count_5"}));
    EXPECT_EQ(eng::Prefs::GetInt(AdManager::REWARD_AD_COUNT), 6);
}

TEST_F(Advertising, FailedLoadsWaitTwiceAsLongEachTimeUpToAMinuteAndASuccessStartsOver)
{
    struct Expect {
        int failures;
        float delay;
    };
    // The delay is two to the power of the failures, with the exponent held at 6: 3 failures give
    // 8 s, while 6, 7 and 20 all give 64 s.
    for (const Expect e : {Expect{1, 2}, Expect{2, 4}, Expect{3, 8}, Expect{4, 16}, Expect{5, 32}, Expect{6, 64},
                           Expect{7, 64}, Expect{20, 64}}) {
        EXPECT_EQ(AdsHandler::RetryDelay(e.failures), e.delay) << e.failures;
    }
    // With 1000 as the third value the loads fail; setting it back to 0 further down lets them
    // succeed.
    DesktopAdNetwork::Instance().Configure({1.0, 0.0, 1000});
    std::vector<float> loads;
    // Added before Start so that the first load is recorded too; every wait is measured from the
    // load before it.
    AdsHandler::Instance().OnInterLoadEvent.Add([&loads] { loads.push_back(static_cast<float>(eng::Time::time())); });
    Start();
    // Seven waits add up to 2 + 4 + 8 + 16 + 32 + 64 + 64 = 190 s, so 240 s hold the eight loads
    // needed. Steps of 0.5 are exact in binary, which allows the waits to be compared for
    // equality.
    StepFor(240.0f, 0.5f);
    ASSERT_GE(loads.size(), 8u);
    std::vector<float> waits;
    for (std::size_t i = 1; i < 8; ++i) {
        waits.push_back(loads[i] - loads[i - 1]);
    }
    EXPECT_EQ(waits, (std::vector<float>{2, 4, 8, 16, 32, 64, 64}));

    DesktopAdNetwork::Instance().Configure({1.0, 0.0, 0});
    // Longer than the longest wait of 64 s, so a retry is certain to fall into this stretch.
    StepFor(70.0f, 0.5f);
    EXPECT_EQ(AdsHandler::Instance().retryAttempt, 0) << "a load that works resets the count";
    EXPECT_TRUE(AdsHandler::Instance().IsInterstitialADReady());
}

TEST_F(Advertising, ABannerAskedForBeforeItsUnitExistsComesUpWithinASecondUnlessHiddenFirst)
{
    settings.enableBanner = true;
    Apply();
    for (const bool hideFirst : {false, true}) {
        SCOPED_TRACE(hideFirst ? "hidden first" : "shown");
        // Each round starts from scratch; otherwise the second would find the banner of the first
        // already up.
        ResetAll();
        Apply();
        DesktopAdNetwork::Instance().Reset();
        Ads().ShowBannerAD();
        EXPECT_TRUE(Ads().WaitToShowBanner());
        if (hideFirst) {
            Ads().HideBannerAD();
        }
        Start();
        ASSERT_TRUE(AdsHandler::Instance().BannerInitialize);
        StepFor(1.1f);
        auto& sdk = static_cast<Quorzy::DesktopMediationSdk&>(AdsHandler::Instance().Sdk());
        ASSERT_TRUE(sdk.CurrentBanner().has_value());
        // Hiding cancels the showing, not the creation: the banner exists in both rounds and
        // differs in visibility alone.
        EXPECT_EQ(sdk.CurrentBanner()->visible, !hideFirst);
        EXPECT_EQ(Ads().IsBannerADReady(), true);
        EXPECT_FALSE(Ads().WaitToShowBanner());
    }
}
