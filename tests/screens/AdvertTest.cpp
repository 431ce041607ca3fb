/*
 * Shows rewarded adverts, interstitials and the banner through MyAdManager and checks when each
 * callback runs and what is on screen. A test asks for an advert and then moves time on with Run
 * or WatchAdvert, because the adverts progress only as frames are run. The callbacks add to local
 * counters captured by reference, so an advert has to be over before its test returns.
 */
#include "BattleScreensFixture.h"

#include "support/LogCapture.h"
#include "UI/Framework/QZMsgTipWindow.h"

namespace screens_test {
namespace {

class AdvertTest : public BattleScreensTest {
protected:
    DesktopAdWindow& Advert() { return *DesktopAdWindow::Instance(); }
    MyAdManager& Ads() { return MyAdManager::Instance(); }
};

TEST_F(AdvertTest, ARewardedAdvertPaysOnceAndOnlyWhenWatchedToTheEnd)
{
    ASSERT_TRUE(Ads().IsRewardADReady());
    int paid = 0;
    Ads().ShowRewardAD(AdType::MoveTip, [&] { ++paid; });
    ASSERT_TRUE(Advert().Showing());
    EXPECT_TRUE(Advert().Rewarded());
    // The two runs bracket the end of the advert at 60 frames a second: this one stops 12 frames
    // short of it, and the 18 frames of the next pass it by about 6.
    Run(DesktopAdWindow::REWARDED_TIME - 0.2);
    EXPECT_FALSE(Advert().Earned());
    Run(0.3);
    EXPECT_TRUE(Advert().Earned());
    EXPECT_EQ(paid, 0) << "paid as the advert closes";
    WatchAdvert();
    EXPECT_EQ(paid, 1);
    EXPECT_FALSE(IsOpen("DesktopAdWindow"));
    // Gives a second payment time to turn up; the count has to stay at 1.
    Run(6.0);
    EXPECT_EQ(paid, 1);
}

// The window drives its parts through the controls it looks up by path in the shipped template; a part
// that is there without its control (a call to action without a button) left the advert half dead.
TEST_F(AdvertTest, TheShippedTemplateGivesTheAdvertEveryControlItDrives)
{
    // Capturing starts before the advert opens, so that errors logged while it looks up its
    // controls are caught.
    const LogCapture log;
    int paid = 0;
    Ads().ShowRewardAD(AdType::MoveTip, [&] { ++paid; });
    ASSERT_TRUE(Advert().Showing());
    EXPECT_FALSE(log.HasError()) << log.Text();
    EXPECT_EQ(Text(Advert(), "Root/BtnClose/Countdown/txtCount"), "5");
    Click(Advert(), "Root/Card/Play");
    EXPECT_TRUE(log.Contains("clicked")) << "the call to action reports its click";
    Run(1.0);
    Click(Advert(), "Root/BtnClose");
    Run(0.5);
    EXPECT_FALSE(Advert().Showing()) << "the close button ends it";
    EXPECT_EQ(paid, 0);
}

TEST_F(AdvertTest, ARewardedAdvertClosedEarlyPaysNothingNowOrLater)
{
    int early = 0;
    Ads().ShowRewardAD(AdType::Skip, [&] { ++early; });
    Run(DesktopAdWindow::REWARDED_TIME - 0.5);
    Advert().OnCloseClick();
    // One second outlasts the short delay between closing and paying, so a wrongly granted reward
    // would show up here.
    Run(1.0);
    EXPECT_FALSE(Advert().Showing());
    EXPECT_EQ(early, 0);
    ASSERT_TRUE(Ads().IsRewardADReady()) << "the next advert has loaded";
    int later = 0;
    Ads().ShowRewardAD(AdType::Revive, [&] { ++later; });
    // The second advert runs to its end, which would also expose a callback left over from the
    // first.
    WatchAdvert();
    EXPECT_EQ(early, 0);
    EXPECT_EQ(later, 1);
}

TEST_F(AdvertTest, WithNoAdvertLoadedTheRequestGetsTheNotReadyTipAndNoReward)
{
    int first = 0;
    int second = 0;
    Ads().ShowRewardAD(AdType::MoveTip, [&] { ++first; });
    EXPECT_FALSE(Ads().IsRewardADReady()) << "the one loaded is on screen";
    // The refused callback is dropped rather than queued: when the first advert ends, only its own
    // reward is paid.
    Ads().ShowRewardAD(AdType::MoveHole, [&] { ++second; });
    EXPECT_TRUE(IsOpen("QZMsgTipWindow"));
    WatchAdvert();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(AdvertTest, InterstitialsComeOnlyAboveLevelSixteenAndCloseThemselves)
{
    // Level 16 is the last without interstitials and 17 the first with them. Both requests share
    // one counter, so the total of 1 covers the two together.
    SetCurrentLevel(16);
    int done = 0;
    Ads().ShowInterstitialAD([&] { ++done; });
    EXPECT_FALSE(Advert().Showing());
    SetCurrentLevel(17);
    Ads().ShowInterstitialAD([&] { ++done; });
    ASSERT_TRUE(Advert().Showing());
    EXPECT_FALSE(Advert().Rewarded());
    Run(DesktopAdWindow::INTERSTITIAL_TIME + 0.5);
    EXPECT_FALSE(Advert().Showing());
    EXPECT_EQ(done, 1);
    // The close button ends one at once.
    Run(Quorzy::SDKBundle::SDKSettings().interstitialIntervalTime + 1.0);
    // The wait above outlasts the minimum interval between interstitials, without which this
    // request could be refused. A null callback is accepted.
    Ads().ShowInterstitialAD(nullptr);
    ASSERT_TRUE(Advert().Showing());
    Advert().OnCloseClick();
    Run(0.5);
    EXPECT_FALSE(Advert().Showing());
}

TEST_F(AdvertTest, TheBannerShowsWithTheBattleScreenFromLevelFiveAndGoesWithIt)
{
    Play(4, StrikeRow(1));
    Run(1.5);
    EXPECT_FALSE(IsOpen("DesktopBannerWindow"));
    WindowMgr::Instance().CloseWindow("BattleWindow");
    Send::SendMsg(SendType::GameOver);
    Run(0.2);
    Play(5, StrikeRow(1));
    Run(1.5);
    EXPECT_TRUE(IsOpen("DesktopBannerWindow"));
    // No GameOver is sent this time, so closing the battle window has to be enough to take the
    // banner away.
    WindowMgr::Instance().CloseWindow("BattleWindow");
    Run(0.2);
    EXPECT_FALSE(IsOpen("DesktopBannerWindow"));
}

}  // namespace
}  // namespace screens_test
