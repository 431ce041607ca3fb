#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "Services/Ads/DesktopAdNetwork.h"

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
        Net().OnLoaded.Remove(m_loaded);
        Net().OnLoadFailed.Remove(m_failed);
        Net().Reset();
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
    Net().Configure({1.0, 2.0, 0});
    Net().Update(10.0);
    Net().Load(DesktopAdNetwork::Format::Interstitial, "inter");
    Net().Load(DesktopAdNetwork::Format::Interstitial, "inter");  // already under way
    EXPECT_EQ(seen, std::vector<std::string>{"failed inter -23"});
    Net().Update(11.9);
    EXPECT_TRUE(Net().IsLoading("inter"));
    EXPECT_FALSE(Net().IsReady("inter"));
    Net().Update(12.0);
    EXPECT_EQ(seen.back(), "loaded inter");
    EXPECT_TRUE(Net().IsReady("inter"));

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
    Net().Configure({1.0, 0.0, 2});
    for (int i = 0; i < 3; ++i) {
        Net().Load(DesktopAdNetwork::Format::Rewarded, "reward");
        Net().Update(1.0 + i);
        Net().Take("reward", "p");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"failed reward -1009", "failed reward -1009", "loaded reward"}));

    seen.clear();
    Net().Configure({0.0, 0.0, 0});
    Net().Load(DesktopAdNetwork::Format::Banner, "banner");
    Net().Update(5.0);
    EXPECT_EQ(seen, std::vector<std::string>{"failed banner 204"});

    seen.clear();
    eng::Random::Seed(7);
    Net().Configure({0.5, 0.0, 0});
    int filled = 0;
    for (int i = 0; i < 400; ++i) {
        Net().Load(DesktopAdNetwork::Format::Rewarded, "reward");
        Net().Update(10.0 + i);
        filled += Net().Take("reward", "p").has_value();
    }
    EXPECT_GT(filled, 150);
    EXPECT_LT(filled, 250);
}
