/*
 * Follows a level from its lost hearts to the game-over window and out again by continue, restart,
 * skip or close. A tapped gecko that is blocked strikes and costs a heart; the third strike sends
 * GameIsFail, and half a second later the window opens. Its panels then lead to Revive,
 * GameRestart, GameWin or GameOver, which the tests observe with bus listeners. A listener counts
 * only what is sent after it is created, so its place in a test matters.
 */
#include "BattleScreensFixture.h"

#include "engine/ui/Label.h"
#include "UI/Screens/BattleWindow.h"
#include "UI/Screens/ContinuePanel.h"
#include "UI/Screens/GameOverWindow.h"
#include "UI/Screens/HeartPanel.h"
#include "UI/Screens/SkipPanel.h"

namespace screens_test {
namespace {

class GameOverTest : public BattleScreensTest {
protected:
    HeartPanel& Hearts() { return *BattleWindow::Instance()->heartPanel(); }
    GameOverWindow& GameOver() { return *GameOverWindow::Instance(); }
    // Gives the scales in icon order, where 1 is a full heart and 0 a lost one.
    std::vector<float> IconScales()
    {
        std::vector<float> scales;
        for (int i = 0; i < Hearts().IconCount(); ++i) {
            scales.push_back(Hearts().Icon(i)->localScale().x);
        }
        return scales;
    }
    static bool Shown(std::string_view path) { return BattleScreensTest::Shown("GameOverWindow", path); }
    // Two strikes, then the fatal third up to the frame it lands; how many GameIsFail came.
    static std::size_t StrikeToTheFatalHit()
    {
        TapGecko(0);
        TapGecko(1);
        BusListener fail(SendType::GameIsFail);
        // Tap, unlike TapGecko, does not wait for the gecko to lie still again. That lets the run
        // stop on the frame GameIsFail arrives, with the half-second delay before the window still
        // ahead.
        Tap(2);
        RunUntil([&] { return fail.count() > 0; }, 5.0);
        return fail.count();
    }
    // Three strikes on a level of its own: the game-over window is up.
    void Lose(int level)
    {
        Play(level, StrikeRow(3));
        for (int i = 0; i < 3; ++i) {
            TapGecko(i);
        }
        RunUntil([] { return WindowMgr::Instance().IsOpen("GameOverWindow"); }, 2.0);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(IsOpen("GameOverWindow"));
    }
};

TEST_F(GameOverTest, EachStrikeCostsExactlyOneHeartTakingTheLastIconFirst)
{
    LevelInfo& info = Play(20, StrikeRow(3));
    ASSERT_EQ(Hearts().IconCount(), 3);
    BusListener fail(SendType::GameIsFail);
    // One row for each strike: with i = 0 two hearts remain and icon 2 is gone, with i = 1 icon 1
    // goes as well.
    const std::vector<std::vector<float>> after = {{1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        GeckoView& gecko = Tap(i);
        // Stops as soon as the strike is recorded, so that the checks below see the heart
        // animation from its start.
        RunUntil([&] { return GeckoMgr::Instance().dodamageGeckos().size() == static_cast<std::size_t>(i + 1); }, 5.0);
        EXPECT_EQ(info.Heart(), 2 - i) << "strike " << i;
        EXPECT_EQ(eng::Prefs::GetInt(info.GetSaveKey(LevelInfo::HEART)), 2 - i);
        // The lost heart pulses up first, then shrinks away.
        Run(HeartPanel::PULSE_TIME * 0.9);
        // At 0.9 of the pulse the icon is still enlarged. The 1.2 that follow bring the total to
        // 2.1 pulse times, by which the icon has shrunk to exactly 0.
        EXPECT_GT(Hearts().Icon(2 - i)->localScale().x, 1.1f);
        // GameIsFail is sent while the last icon is still pulsing, not after its animation.
        EXPECT_EQ(fail.count(), i == 2 ? 1u : 0u) << "strike " << i;
        Run(HeartPanel::PULSE_TIME * 1.2);
        EXPECT_EQ(IconScales(), after[static_cast<std::size_t>(i)]) << "strike " << i;
        RunUntil([&gecko] { return !gecko.isMoving() && !gecko.isHit; }, 10.0);
    }
}

TEST_F(GameOverTest, TheGameOverWindowOpensHalfASecondAfterTheFatalHitAndFurtherDamageChangesNothing)
{
    LevelInfo& info = Play(20, StrikeRow(3));
    const std::size_t fails = StrikeToTheFatalHit();
    EXPECT_FALSE(IsOpen("GameOverWindow"));
    // 27 frames, then 6 more: the window has to open between 0.45 and 0.55 seconds after the hit.
    Run(0.45);
    EXPECT_FALSE(IsOpen("GameOverWindow"));
    Run(0.1);
    EXPECT_TRUE(IsOpen("GameOverWindow"));
    // A new listener, so that it counts only what the extra damage causes. The hearts have to stop
    // at 0 and the level must not fail a second time.
    BusListener fail(SendType::GameIsFail);
    Send::SendMsg(SendType::DoDamage);
    EXPECT_EQ(info.Heart(), 0);
    EXPECT_EQ(fail.count(), 0u);
    EXPECT_EQ(fails, 1u);
}

TEST_F(GameOverTest, ARestartDuringTheLastHeartsAnimationKeepsTheGameOverWindowShut)
{
    LevelInfo& info = Play(20, StrikeRow(3));
    const std::size_t fails = StrikeToTheFatalHit();
    ASSERT_EQ(fails, 1u);
    // Giving the heart panel its data again is what a restart does to it, and this has to cancel
    // the pending opening. The second that follows is twice the delay.
    Hearts().SetData(&info);
    Run(1.0);
    EXPECT_FALSE(IsOpen("GameOverWindow"));
}

TEST_F(GameOverTest, ContinueIsFreeBelowLevelSixteenAndPaidByAnAdvertFromIt)
{
    struct Case {
        int level;
        bool free;
        const char* text;
    };
    // The two levels on either side of the step from a free continue to a paid one.
    for (const Case& c : {Case{15, true, ContinuePanel::FREE_TEXT}, Case{16, false, ContinuePanel::AD_TEXT}}) {
        Lose(c.level);
        EXPECT_EQ(Shown("Root/ContinuePanel/Btn_FreeContinue"), c.free) << c.level;
        EXPECT_EQ(Shown("Root/ContinuePanel/Btn_Continue"), !c.free) << c.level;
        EXPECT_FALSE(Shown("Root/SkipPanel")) << c.level;
        const eng::Transform* text = GameOver().transform().Find("Root/ContinuePanel/Tet");
        EXPECT_EQ(text->gameObject().GetComponent<eng::Label>()->text(), c.text) << c.level;
        WindowMgr::Instance().CloseWindow("GameOverWindow");
        Send::SendMsg(SendType::GameOver);
        Run(0.5);
    }
}

TEST_F(GameOverTest, AFreeContinueRefillsTheHeartsWithAPopAndTheSameBoardGoesOn)
{
    // Four strikers, although three lose the level: gecko 3 has not struck yet and can still cost
    // a heart after the revive.
    LevelInfo& info = Play(15, StrikeRow(4));
    for (int i = 0; i < 3; ++i) {
        TapGecko(i);
    }
    RunUntil([] { return WindowMgr::Instance().IsOpen("GameOverWindow"); }, 2.0);
    const std::size_t left = GeckoMgr::Instance().reresidueGeckoViews().size();
    BusListener revive(SendType::Revive);
    GameOver().continuePanel()->OnBtnFreeContinueClick();
    EXPECT_EQ(revive.count(), 1u);
    EXPECT_EQ(info.Heart(), 3);
    EXPECT_FALSE(GeckoMgr::Instance().isFail());
    EXPECT_EQ(GeckoMgr::Instance().reresidueGeckoViews().size(), left);
    Run(0.1);
    // The hearts count as refilled at once, but the icons are still growing back at this point.
    EXPECT_LT(Hearts().Icon(0)->localScale().x, 1.0f);
    Run(0.5);
    EXPECT_EQ(IconScales(), (std::vector<float>{1, 1, 1}));
    // A closed window remains known to WindowMgr, so the wait is for its object to become
    // inactive.
    RunUntil([] { return !WindowMgr::Instance().GetWindow("GameOverWindow")->gameObject().activeSelf(); }, 2.0);
    EXPECT_FALSE(IsOpen("GameOverWindow"));
    // The board takes taps again; a gecko that struck before costs no second heart.
    TapGecko(0);
    EXPECT_EQ(info.Heart(), 3);
    TapGecko(3);
    EXPECT_EQ(info.Heart(), 2);
}

TEST_F(GameOverTest, TheAdvertContinuePaysOnlyForAnAdvertWatchedToTheEnd)
{
    LevelInfo& info = Play(16, StrikeRow(3));
    for (int i = 0; i < 3; ++i) {
        TapGecko(i);
    }
    RunUntil([] { return WindowMgr::Instance().IsOpen("GameOverWindow"); }, 2.0);
    GameOver().continuePanel()->OnBtnContinueClick();
    ASSERT_TRUE(DesktopAdWindow::Instance()->Showing());
    Run(2.0);
    DesktopAdWindow::Instance()->OnCloseClick();
    Run(0.5);
    // Closing early leaves the loss as it was and the window open, so the player can ask for
    // another advert.
    EXPECT_EQ(info.Heart(), 0);
    EXPECT_TRUE(IsOpen("GameOverWindow"));

    GameOver().continuePanel()->OnBtnContinueClick();
    WatchAdvert();
    EXPECT_EQ(info.Heart(), 3);
    EXPECT_FALSE(GeckoMgr::Instance().isFail());
    EXPECT_FALSE(IsOpen("GameOverWindow"));
}

TEST_F(GameOverTest, TheSecondLossOfLevelSixteenPutsTheSkipOfferBetweenTheChoiceAndItsEffect)
{
    // First loss since launch: Close goes home through the mask at once.
    Lose(16);
    // The skip is offered from the second loss of a level, and this is the first.
    EXPECT_FALSE(GameOver().ShowSkip());
    BusListener over(SendType::GameOver);
    GameOver().continuePanel()->OnBtnCloseClick();
    EXPECT_TRUE(IsOpen("MaskWindow"));
    RunUntil([&] { return over.count() > 0; }, 2.0);
    EXPECT_FALSE(IsOpen("BattleWindow"));
    // Lets the mask and the way home finish before the level is started again.
    Run(2.0);

    // Second loss of the same level: Close shows the skip panel, whose back button then goes home.
    Play(16, StrikeRow(3));
    for (int i = 0; i < 3; ++i) {
        TapGecko(i);
    }
    RunUntil([] { return WindowMgr::Instance().IsOpen("GameOverWindow"); }, 2.0);
    EXPECT_TRUE(GameOver().ShowSkip());
    GameOver().continuePanel()->OnBtnCloseClick();
    EXPECT_TRUE(Shown("Root/SkipPanel"));
    EXPECT_FALSE(Shown("Root/ContinuePanel"));
    // The skip panel remembers which button led to it, and its back button later carries out that
    // choice. No mask opens yet, because nothing has been decided.
    EXPECT_FALSE(GameOver().skipPanel()->IsRestart());
    EXPECT_FALSE(IsOpen("MaskWindow"));

    // Restart shows it too, and its back button restarts.
    GameOver().OpenWin(true);
    // Reopening the window brings the continue panel back without another loss, so the other
    // choice can be tried.
    GameOver().continuePanel()->OnBtnRestartClick();
    EXPECT_TRUE(Shown("Root/SkipPanel"));
    EXPECT_TRUE(GameOver().skipPanel()->IsRestart());
    BusListener restart(SendType::GameRestart);
    GameOver().skipPanel()->OnBtnBackClick();
    RunUntil([&] { return restart.count() > 0; }, 2.0);
    EXPECT_EQ(restart.count(), 1u);
    // A restart keeps the battle window, where closing went home; the rebuilt board starts with
    // three hearts again.
    EXPECT_TRUE(IsOpen("BattleWindow"));
    RunUntil([] { return !GeckoMgr::Instance().isLoading(); });
    EXPECT_EQ(GeckoMgr::Instance().currentLevelInfo()->Heart(), 3);
}

TEST_F(GameOverTest, TheSkipAdvertWinsTheLevel)
{
    LevelInfo& info = Play(17, StrikeRow(3));
    // Records an earlier loss directly, so that the one played below is the second and the skip
    // panel is offered.
    info.Failed();
    for (int i = 0; i < 3; ++i) {
        TapGecko(i);
    }
    RunUntil([] { return WindowMgr::Instance().IsOpen("GameOverWindow"); }, 2.0);
    GameOver().continuePanel()->OnBtnCloseClick();
    BusListener win(SendType::GameWin);
    GameOver().skipPanel()->OnBtnSkipClick();
    WatchAdvert();
    ASSERT_EQ(win.count(), 1u);
    // The second argument of GameWin tells a skipped level from one won on the board.
    EXPECT_EQ(ArgAt(win.payloads[0], 1).AsString(), "skip");
    EXPECT_TRUE(info.Pass());
    EXPECT_TRUE(IsOpen("VictoryWindow"));
}

TEST_F(GameOverTest, ALostChallengeDayClosedReturnsToTheHomePanel)
{
    SetCurrentLevel(25);
    PlayChallenge(250310, StrikeRow(3), LevelDifficulty::Normal);
    for (int i = 0; i < 3; ++i) {
        TapGecko(i);
    }
    RunUntil([] { return WindowMgr::Instance().IsOpen("GameOverWindow"); }, 2.0);
    EXPECT_FALSE(GameOver().ShowSkip());
    GameOver().continuePanel()->OnBtnCloseClick();
    // HomePanel is empty until the home screen is open, so this waits out the transition that
    // follows the close button.
    RunUntil([] { return HomePanel().has_value(); }, 2.0);
    EXPECT_EQ(HomePanel(), MainPanelType::Main);
}

}  // namespace
}  // namespace screens_test
