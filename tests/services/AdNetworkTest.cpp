/*
 * Exercises the simulated advert network and the mediation layer on top of it, without real time
 * or a real window. Tests set fill rate, latency and forced failures with Configure, then pass
 * absolute times to Update to make loads finish. The first fixture records load results; the
 * second adds a presenter held open by the test and records display, reward and payment events in
 * one list, so their order can be compared. The network is a singleton, so both fixtures remove
 * their handlers and reset it afterwards.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "Services/Ads/AdRevenueEvents.h"
#include "Services/Ads/DesktopAdNetwork.h"
#include "Services/Ads/DesktopMediationSdk.h"

using Quorzy::AdLoadError;
using Quorzy::DesktopAdNetwork;

namespace {

// Records what the network reports, as "loaded unit" or "failed unit code".
class AdNetwork : public ::testing::Test {
protected:
    void SetUp() override
    {
        Net().Reset();
        m_loaded = Net().OnLoaded.Add([this](const std::string& unit) { seen.push_back("loaded " + unit); });
        m_failed = Net().OnLoadFailed.Add([this](const std::string& unit, const AdLoadError& error) {
            seen.push_back("failed " + unit + " " + std::to_string(error.code));
        });
    }
    void TearDown() override
    {
        // The handlers capture this test object while the network outlives it, so leaving them
        // attached would call into a destroyed fixture.
        Net().OnLoaded.Remove(m_loaded);
        Net().OnLoadFailed.Remove(m_failed);
        Net().Reset();
        // Restores the default behaviour, so one test's fill rate or forced failures do not carry
        // over.
        Net().Configure({});
    }
    static DesktopAdNetwork& Net() { return DesktopAdNetwork::Instance(); }

    std::vector<std::string> seen;

private:
    int m_loaded = 0;
    int m_failed = 0;
};

}  // namespace

TEST_F(AdNetwork, ALoadEndsAfterTheLatencyAndTheAdvertWaitsUntilTaken)
{
    // The values are fill rate, latency in seconds and the number of failures to force first.
    Net().Configure({1.0, 2.0, 0});
    // Sets the clock to 10, so with a latency of 2 the load below is due at 12: still loading at
    // 11.9, ready at 12.0.
    Net().Update(10.0);
    Net().Load(DesktopAdNetwork::Format::Interstitial, "inter");
    Net().Load(DesktopAdNetwork::Format::Interstitial, "inter");  // already under way
    // The second request is refused at once with its own code, and the first carries on
    // undisturbed.
    EXPECT_EQ(seen, std::vector<std::string>{"failed inter -23"});
    Net().Update(11.9);
    EXPECT_TRUE(Net().IsLoading("inter"));
    EXPECT_FALSE(Net().IsReady("inter"));
    Net().Update(12.0);
    EXPECT_EQ(seen.back(), "loaded inter");
    EXPECT_TRUE(Net().IsReady("inter"));

    // Taking the advert hands over its details and uses it up, so a second Take returns nothing.
    const auto impression = Net().Take("inter", "ad_Total_Interstitial_Showed");
    ASSERT_TRUE(impression.has_value());
    EXPECT_EQ(impression->adFormat, "INTER");
    EXPECT_EQ(impression->networkName, DesktopAdNetwork::NETWORK_NAME);
    EXPECT_EQ(impression->placement, "ad_Total_Interstitial_Showed");
    EXPECT_GT(impression->revenue, 0.0);
    EXPECT_LT(impression->revenue, 0.01) << "small enough to be added up first";
    EXPECT_FALSE(Net().IsReady("inter"));
    EXPECT_FALSE(Net().Take("inter", "x").has_value()) << "each advert shows once";
}

TEST_F(AdNetwork, FailuresComeFirstThenTheFillRateDecides)
{
    // Fill rate is 1, yet the first two loads fail because forced failures are counted down before
    // the fill rate is consulted.
    Net().Configure({1.0, 0.0, 2});
    for (int i = 0; i < 3; ++i) {
        Net().Load(DesktopAdNetwork::Format::Rewarded, "reward");
        Net().Update(1.0 + i);
        // Empties the unit so that the next round can load again; after a failed load there is
        // nothing to take.
        Net().Take("reward", "p");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"failed reward -1009", "failed reward -1009", "loaded reward"}));

    seen.clear();
    // With a fill rate of 0 the load ends in code 204, distinct from the -1009 of a forced
    // failure.
    Net().Configure({0.0, 0.0, 0});
    Net().Load(DesktopAdNetwork::Format::Banner, "banner");
    Net().Update(5.0);
    EXPECT_EQ(seen, std::vector<std::string>{"failed banner 204"});

    seen.clear();
    // Seeded so that the draws, and with them the count below, are the same on each run.
    eng::Random::Seed(7);
    Net().Configure({0.5, 0.0, 0});
    int filled = 0;
    for (int i = 0; i < 400; ++i) {
        Net().Load(DesktopAdNetwork::Format::Rewarded, "reward");
        Net().Update(10.0 + i);
        // Adds 1 for a filled load and 0 otherwise. At a rate of 0.5 about 200 of 400 are expected
        // with a standard deviation of 10, so the limits of 150 and 250 lie five deviations away.
        filled += Net().Take("reward", "p").has_value();
    }
    EXPECT_GT(filled, 150);
    EXPECT_LT(filled, 250);
}

namespace {

// An advert window the test closes by hand.
class HeldPresenter : public Quorzy::IAdPresenter {
public:
    bool Present(const Quorzy::AdImpression& advert, bool rewarded, std::function<void(Outcome)> done,
                 std::function<void()> clicked) override
    {
        shown = advert;
        wasRewarded = rewarded;
        // Kept instead of called, so the advert stays on screen until the test picks an outcome.
        close = std::move(done);
        click = std::move(clicked);
        // True tells the caller that the advert is being shown.
        return true;
    }
    Quorzy::AdImpression shown;
    bool wasRewarded = false;
    std::function<void(Outcome)> close;
    std::function<void()> click;
};

// Gathers events from all three advert kinds and the revenue events in one list, because the tests
// compare the order across them.
class Mediation : public AdNetwork {
protected:
    void SetUp() override
    {
        AdNetwork::SetUp();
        sdk.SetPresenter(&presenter);
        for (auto* unit : {&sdk.Interstitial, &sdk.Rewarded, &sdk.Banner}) {
            const char* kind = unit == &sdk.Interstitial ? "inter" : unit == &sdk.Rewarded ? "reward" : "banner";
            // Builds a handler for each event name. The copies of kind and what point to string
            // literals, so they stay valid after this loop has ended.
            auto note = [this, kind](const char* what) {
                return [this, kind, what](const std::string&, const Quorzy::AdImpression&) {
                    calls.push_back(std::string(kind) + " " + what);
                };
            };
            unit->OnAdDisplayed.Add(note("displayed"));
            unit->OnAdHidden.Add(note("hidden"));
            unit->OnAdReceivedReward.Add(note("reward"));
            unit->OnAdClicked.Add(note("clicked"));
            unit->OnAdDisplayFailed.Add([this, kind](const std::string&, const AdLoadError& e) {
                calls.push_back(std::string(kind) + " display failed " + std::to_string(e.code));
            });
        }
        for (auto* event : {&Quorzy::AdRevenueEvents::Interstitial(), &Quorzy::AdRevenueEvents::Rewarded(),
                            &Quorzy::AdRevenueEvents::Banner()}) {
            // The tokens are stored in the order interstitial, rewarded, banner, and TearDown
            // relies on those positions. These events are shared by the process, so their handlers
            // must be removed by hand.
            m_revenueTokens.push_back(event->Add([this](const std::string& unit, const Quorzy::AdImpression& paid) {
                calls.push_back("paid " + unit + " " + paid.adFormat);
            }));
        }
        Net().Configure({1.0, 1.0, 0});
    }
    void TearDown() override
    {
        Quorzy::AdRevenueEvents::Interstitial().Remove(m_revenueTokens[0]);
        Quorzy::AdRevenueEvents::Rewarded().Remove(m_revenueTokens[1]);
        Quorzy::AdRevenueEvents::Banner().Remove(m_revenueTokens[2]);
        // The base goes last, after the handlers added on top of it are gone.
        AdNetwork::TearDown();
    }

    // Declared before the SDK, so it is destroyed after it and the SDK's pointer stays valid
    // throughout.
    HeldPresenter presenter;
    Quorzy::DesktopMediationSdk sdk;
    std::vector<std::string> calls;

private:
    std::vector<int> m_revenueTokens;
};

}  // namespace

TEST_F(Mediation, ARewardedAdvertRewardsOnlyWhenWatchedToTheEnd)
{
    for (const auto outcome : {Quorzy::IAdPresenter::Outcome::WatchedToEnd, Quorzy::IAdPresenter::Outcome::ClosedEarly}) {
        calls.clear();
        sdk.LoadRewardedAd("reward");
        Net().Update(100.0);
        Net().Update(101.0);
        ASSERT_TRUE(sdk.IsRewardedAdReady("reward"));
        sdk.ShowRewardedAd("reward", "MoveTip");
        EXPECT_TRUE(presenter.wasRewarded);
        EXPECT_EQ(presenter.shown.placement, "MoveTip");
        EXPECT_FALSE(sdk.IsRewardedAdReady("reward")) << "a shown advert is used up";
        presenter.click();
        presenter.close(outcome);
        // Drops what the network still holds, so the second outcome starts with a new load.
        Net().Reset();
        const bool watched = outcome == Quorzy::IAdPresenter::Outcome::WatchedToEnd;
        // Payment follows display and does not depend on the outcome. The reward, when earned,
        // arrives before the advert is reported hidden.
        std::vector<std::string> expected = {"reward displayed", "paid reward REWARDED", "reward clicked"};
        if (watched) {
            expected.push_back("reward reward");
        }
        expected.push_back("reward hidden");
        EXPECT_EQ(calls, expected) << (watched ? "watched" : "closed early");
    }
}

TEST_F(Mediation, ShowingWithoutALoadedAdvertOrAWindowFailsToDisplay)
{
    // Nothing is loaded yet, which gives -24. After loading but without a presenter the code is
    // -25, and the advert is kept for a later attempt.
    sdk.ShowInterstitial("inter", "p");
    sdk.SetPresenter(nullptr);
    sdk.LoadInterstitial("inter");
    Net().Update(50.0);
    sdk.ShowInterstitial("inter", "p");
    EXPECT_EQ(calls, (std::vector<std::string>{"inter display failed -24", "inter display failed -25"}));
    EXPECT_TRUE(sdk.IsInterstitialReady("inter")) << "an advert that could not show stays loaded";
}

TEST_F(Mediation, ABannerAskedForBeforeItLoadsComesUpOnceLoadedAndEachShowingIsPaid)
{
    std::vector<bool> onScreen;
    sdk.SetBannerView([&onScreen](bool visible, Quorzy::SDKBundleSettings::Colour) { onScreen.push_back(visible); });
    sdk.CreateBanner("banner");
    // The wish to show is remembered: the banner stays invisible now and comes up during the
    // Update that finishes its load.
    sdk.ShowBanner("banner");
    EXPECT_FALSE(sdk.CurrentBanner()->visible);
    Net().Update(10.0);
    EXPECT_TRUE(sdk.CurrentBanner()->visible);
    sdk.HideBanner("banner");
    EXPECT_FALSE(sdk.CurrentBanner()->visible);
    sdk.ShowBanner("banner");
    sdk.SetBannerBackgroundColor("banner", {0.0f, 0.5f, 0.0f, 1.0f});
    EXPECT_EQ(sdk.CurrentBanner()->colour.g, 0.5f);
    // One payment for the showing after the load and one for the showing after the hide.
    EXPECT_EQ(calls, (std::vector<std::string>{"paid banner BANNER", "paid banner BANNER"}));
    sdk.DestroyBanner("banner");
    EXPECT_FALSE(sdk.CurrentBanner().has_value());
    // Shown on load, hidden, shown again, then hidden by DestroyBanner. The colour change adds no
    // entry, as it does not call the view.
    EXPECT_EQ(onScreen, (std::vector<bool>{true, false, true, false}));
    // The height depends on the width: 320 gives 50 and 750 gives 90.
    EXPECT_EQ(sdk.GetAdaptiveBannerHeight(320.0f), 50.0f);
    EXPECT_EQ(sdk.GetAdaptiveBannerHeight(750.0f), 90.0f);
}
