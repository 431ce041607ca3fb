/*
 * Checks what the battle window shows and does while a level is played: its buttons, guides, boss
 * warning, sliding skip button, boosters and ways back home. Play or PlayChallenge opens the
 * window and builds the board; the tests then tap geckos, send bus messages or call the window's
 * click handlers, and read the result from objects found by path, from bus listeners or from the
 * set of open windows. Where a test depends on the opening move being over, it sends
 * PlayBattleBtnAni itself.
 */
#include "BattleScreensFixture.h"

#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISpace.h"
#include "UI/Screens/BattleWindow.h"

namespace screens_test {
namespace {

class BattleWindowTest : public BattleScreensTest {
protected:
    BattleWindow& Window() { return *BattleWindow::Instance(); }
    // Hides the fixture's two-argument form, so that the tests here give only a path inside the
    // battle window.
    static bool Shown(std::string_view path) { return BattleScreensTest::Shown("BattleWindow", path); }
    // Needs the window to be open, since the button is looked up in its live object tree.
    glm::vec2 SkipAt()
    {
        const eng::Transform* t = Window().transform().Find("Root/Btn_AD");
        return t->gameObject().GetComponent<eng::RectTransform>()->anchoredPosition();
    }
    float SkipX() { return SkipAt().x; }
};

TEST_F(BattleWindowTest, ButtonsAreShownByTheCurrentMainLevel)
{
    struct Case {
        int level;
        bool topBar, hintAndHole, assist, skip;
    };
    // Levels 2 and 3, 9 and 10, 15 and 16 lie on either side of the three steps at which buttons
    // are added; 1 and 40 check the outer ends.
    const Case cases[] = {{1, false, false, false, false},  {2, false, false, false, false},
                          {3, true, true, false, false},    {9, true, true, false, false},
                          {10, true, true, true, false},    {15, true, true, true, false},
                          {16, true, true, true, true},     {40, true, true, true, true}};
    for (const Case& c : cases) {
        Play(c.level, StrikeRow(2));
        EXPECT_EQ(Shown("Root/TopWindow/BtnBack"), c.topBar) << c.level;
        EXPECT_EQ(Shown("Root/TopWindow/BtnReturn"), c.topBar) << c.level;
        EXPECT_TRUE(Shown("Root/TopWindow/BtnSetting")) << c.level;
        EXPECT_EQ(Shown("Root/Btn_Dir"), c.hintAndHole) << c.level;
        EXPECT_EQ(Shown("Root/Btn_Hole"), c.hintAndHole) << c.level;
        EXPECT_EQ(Shown("Root/Btn_Assist"), c.assist) << c.level;
        EXPECT_EQ(Shown("Root/Btn_AD"), c.skip) << c.level;
        // Ends this level before the next round starts another in the same window.
        Send::SendMsg(SendType::GameOver);
    }
}

TEST_F(BattleWindowTest, AChallengeDayAtMainLevelTwoShowsNoBoostersAndTheDaysDifficulty)
{
    SetCurrentLevel(2);
    // PlayChallenge leaves the current main level at 2, and that level decides the buttons, while
    // the difficulty label follows the day's own data. The code 250307 is 7 March 2025.
    PlayChallenge(250307, StrikeRow(2), LevelDifficulty::SuperHard);
    EXPECT_FALSE(Shown("Root/Btn_Dir"));
    EXPECT_FALSE(Shown("Root/TopWindow/BtnBack"));
    const eng::Transform* label = Window().transform().Find("Root/TopWindow/ImgBlood/levelRoot/TetLevel");
    EXPECT_EQ(label->gameObject().GetComponent<eng::Label>()->text(), "SuperHard");
}

TEST_F(BattleWindowTest, TheTappingHandComesOnLevelOneAQuarterSecondInAndEveryThreeSecondsAfterAMove)
{
    Play(1, StrikeRow(2));
    EXPECT_FALSE(Shown("Root/ClickGuide"));
    // 12 frames, then 6 more below: 0.2 seconds is before the quarter second and 0.3 is after it.
    Run(0.2);
    EXPECT_FALSE(Shown("Root/ClickGuide"));
    Run(0.1);
    ASSERT_TRUE(Shown("Root/ClickGuide"));
    // The hand points at the first gecko: its projection lands where the board puts that gecko on the screen.
    const glm::vec3 target = GeckoMgr::Instance().GetGuidePos();
    const glm::vec3 screen = eng::Camera::main()->WorldToScreenPoint(target);
    const eng::Transform* hand = Window().transform().Find("Root/ClickGuide/Guide");
    const glm::vec2 onScreen = eng::UISpace::ElementToScreen(*hand->gameObject().GetComponent<eng::RectTransform>());
    EXPECT_NEAR(onScreen.x, screen.x, 1.0f);
    EXPECT_NEAR(onScreen.y, screen.y, 1.0f);

    Send::SendMsg(SendType::FinishGuide);
    EXPECT_FALSE(Shown("Root/ClickGuide"));
    // FinishGuide hides the hand at once and starts the wait again. 174 frames fall short of three
    // seconds (180 frames), and the 12 frames of the next run pass it.
    Run(2.9);
    EXPECT_FALSE(Shown("Root/ClickGuide"));
    Run(0.2);
    EXPECT_TRUE(Shown("Root/ClickGuide"));

    // Every gecko gone: no hand.
    for (GeckoView* gecko : std::vector<GeckoView*>(GeckoMgr::Instance().reresidueGeckoViews())) {
        // The loop walks a copy of the list, because removing a gecko may change the board's own
        // list.
        Send::SendMsg(SendType::RemoveGecko, {gecko});
    }
    Run(3.1);
    EXPECT_FALSE(Shown("Root/ClickGuide"));
}

TEST_F(BattleWindowTest, TheHandIsOnlyForLevelOne)
{
    Play(2, StrikeRow(2));
    // Long enough for both the first quarter second and the three-second repeat to have passed.
    Run(3.5);
    EXPECT_FALSE(Shown("Root/ClickGuide"));
}

TEST_F(BattleWindowTest, TheZoomGuideShowsOnLevelSixAfterTheOpeningMoveUntilTheCameraZoomsOrAGeckoMoves)
{
    // Either message ends the guide, the first for a zoom and the second for a gecko move, so each
    // is tried on a freshly played level 6.
    for (const SendType ends : {SendType::FinishScaleGuide, SendType::FinishGuide}) {
        Play(6, StrikeRow(2));
        EXPECT_FALSE(Shown("Root/ScaleGuide"));
        Send::SendMsg(SendType::PlayBattleBtnAni);
        EXPECT_TRUE(Shown("Root/ScaleGuide"));
        EXPECT_FALSE(Shown("Root/ToggleGuide"));
        Run(1.0);
        EXPECT_TRUE(Shown("Root/ScaleGuide"));
        Send::SendMsg(ends);
        EXPECT_FALSE(Shown("Root/ScaleGuide"));
        Send::SendMsg(SendType::GameOver);
    }
    Play(7, StrikeRow(2));
    Send::SendMsg(SendType::PlayBattleBtnAni);
    EXPECT_FALSE(Shown("Root/ScaleGuide"));
}

TEST_F(BattleWindowTest, TheAssistToggleOnLevelTenFlipsItsLinesAndAGeckoMoveTurnsThemOff)
{
    Play(10, StrikeRow(2));
    Send::SendMsg(SendType::PlayBattleBtnAni);
    EXPECT_TRUE(Shown("Root/ToggleGuide"));
    BusListener assist(SendType::SetShowAssist);
    Window().OnAssistClick();
    EXPECT_FALSE(Shown("Root/ToggleGuide"));
    Window().OnAssistClick();
    Window().OnAssistClick();
    TapGecko(0);  // the move sends false itself and clears the toggle
    EXPECT_FALSE(Window().IsAssist());
    Window().OnAssistClick();
    std::vector<bool> sent;
    for (const SendArgs& args : assist.payloads) {
        sent.push_back(ArgAt(args, 0).AsBool());
    }
    // The three clicks send true, false, true and the gecko move adds false. The last click sends
    // true only because the move also cleared the toggle; had it stayed on, that click would send
    // false.
    EXPECT_EQ(sent, (std::vector<bool>{true, false, true, false, true}));
}

TEST_F(BattleWindowTest, AHardLevelPlaysTheBossWarningFirstAndTheButtonsFadeInAfterIt)
{
    Play(12, StrikeRow(2), LevelDifficulty::Hard);
    const eng::Transform* hint = Window().transform().Find("Root/Btn_Dir");
    const eng::Image* hintImage = hint->gameObject().GetComponent<eng::Image>();
    EXPECT_FLOAT_EQ(hintImage->GetAlpha(), 0.0f);
    Send::SendMsg(SendType::PlayBattleBtnAni);
    EXPECT_TRUE(Shown("Root/BossWarning"));
    const eng::Transform* boss = Window().transform().Find("Root/BossWarning/title/boss");
    EXPECT_EQ(boss->gameObject().GetComponent<eng::Label>()->text(), "Hard");
    Run(1.0);
    // The warning is still playing, and the buttons have to stay transparent until it is over.
    EXPECT_FLOAT_EQ(hintImage->GetAlpha(), 0.0f);
    RunUntil([] { return !Shown("Root/BossWarning"); }, 5.0);
    // RunUntil gives up at its time limit without failing the test, so the end of the warning has
    // to be checked separately.
    EXPECT_FALSE(Shown("Root/BossWarning"));
    Run(0.6);
    EXPECT_FLOAT_EQ(hintImage->GetAlpha(), 1.0f);
}

TEST_F(BattleWindowTest, AContinuedHardLevelSkipsTheBossWarning)
{
    LevelInfo& info = Play(13, StrikeRow(2), LevelDifficulty::Hard);
    // Set after Play but before PlayBattleBtnAni, as that message is what would start the warning.
    info.SetContiune(true);
    Send::SendMsg(SendType::PlayBattleBtnAni);
    EXPECT_FALSE(Shown("Root/BossWarning"));
    Run(0.6);
    const eng::Transform* hint = Window().transform().Find("Root/Btn_Dir");
    EXPECT_FLOAT_EQ(hint->gameObject().GetComponent<eng::Image>()->GetAlpha(), 1.0f);
}

TEST_F(BattleWindowTest, TheSkipButtonSlidesInOnlyOnTheLastHeartOfALevelAlreadyLostBefore)
{
    Play(16, StrikeRow(4));
    EXPECT_FLOAT_EQ(SkipX(), BattleWindow::SKIP_PARKED_X);
    const float height = SkipAt().y;
    // First loss since launch: the skip never slides in.
    for (int i = 0; i < 3; ++i) {
        // Three strikes use up the three hearts. The second of them already leaves one heart, so
        // this round also passes through the last-heart state without bringing the button in.
        TapGecko(i);
    }
    EXPECT_TRUE(GeckoMgr::Instance().isFail());
    Run(1.0);
    EXPECT_FLOAT_EQ(SkipX(), BattleWindow::SKIP_PARKED_X);
    // Restarted: the second time round the last heart brings it in over half a second.
    Send::SendMsg(SendType::ClearLevelData);
    // The restart passes on the same level record, so the loss just suffered still counts against
    // it.
    Send::SendMsg(SendType::GameRestart, {GeckoMgr::Instance().currentLevelInfo()});
    RunUntil([] { return !GeckoMgr::Instance().isLoading(); });
    TapGecko(0);
    EXPECT_FLOAT_EQ(SkipX(), BattleWindow::SKIP_PARKED_X);
    // The first strike left two hearts and the button parked; this one leaves the last heart and
    // starts the slide, which 0.6 seconds covers.
    TapGecko(1);
    Run(0.6);
    EXPECT_NEAR(SkipX(), BattleWindow::SKIP_SHOWN_X, 0.01f);
    // The slide may change only x; the height has to stay as the template set it.
    EXPECT_FLOAT_EQ(SkipAt().y, height);
}

TEST_F(BattleWindowTest, AHintWithNoGeckoFreeToLeaveShowsATipAndAsksForNoAdvert)
{
    // Four geckos round a square, each blocked by the next.
    LevelData ring;
    ring.XSize = 4;
    ring.YSize = 4;
    // Cells are y * 4 + x with the head first. {1, 0} faces +x along the bottom row and meets cell
    // 3, the tail of {7, 3}; that one faces +y and meets 15, the next faces -x and meets 12, and
    // {8, 12} faces back to cell 0, the tail of the first. So no gecko can leave.
    for (const std::vector<int>& cells : {std::vector<int>{1, 0}, {7, 3}, {14, 15}, {8, 12}}) {
        ArrowData arrow;
        arrow.Indices = cells;
        ring.Arrows.push_back(arrow);
    }
    Play(20, ring);
    ASSERT_FALSE(GeckoMgr::Instance().CanTip());
    Window().OnADClick();
    EXPECT_FALSE(DesktopAdWindow::Instance()->Showing());
    EXPECT_TRUE(IsOpen("QZMsgTipWindow"));
}

TEST_F(BattleWindowTest, AWatchedHintAdvertMarksAGeckoAndAnArmedHoleIgnoresTheBoosters)
{
    Play(20, StrikeRow(2));
    BusListener tip(SendType::CanMoveTip);
    Window().OnADClick();
    ASSERT_TRUE(DesktopAdWindow::Instance()->Showing());
    // The click alone marks nothing; the message comes only once the advert has been watched.
    EXPECT_EQ(tip.count(), 0u);
    WatchAdvert();
    EXPECT_EQ(tip.count(), 1u);

    BusListener hole(SendType::UseHole);
    Window().OnHoleClick();
    WatchAdvert();
    ASSERT_EQ(hole.count(), 1u);
    EXPECT_TRUE(GeckoMgr::Instance().isCanUseHole());
    EXPECT_TRUE(Shown("Root/ClickMoveHoleTip"));
    Window().OnADClick();
    Window().OnHoleClick();
    // With the hole armed, neither click may start an advert, or the player would watch one for a
    // booster that cannot be used yet.
    EXPECT_FALSE(DesktopAdWindow::Instance()->Showing());
}

TEST_F(BattleWindowTest, BackLeavesTheBoardForTheHomePanelOfTheLevelsKind)
{
    Play(20, StrikeRow(2));
    BusListener over(SendType::GameOver);
    Window().OnBackClick();
    EXPECT_EQ(over.count(), 1u);
    EXPECT_FALSE(IsOpen("BattleWindow"));
    EXPECT_EQ(HomePanel(), MainPanelType::Main);

    // The same button now leads to the challenge panel, because the level being left is a
    // challenge day.
    PlayChallenge(250308, StrikeRow(2), LevelDifficulty::Normal);
    Window().OnBackClick();
    EXPECT_EQ(HomePanel(), MainPanelType::Challage);
}

TEST_F(BattleWindowTest, ALevelWithoutDataTellsThePlayerAndTakesThemOffTheEmptyBoard)
{
    SetCurrentLevel(21);
    BusListener over(SendType::GameOver);
    // Play cannot be used here, as it would register data for the level. With no entry for 21 the
    // container source returns an empty container.
    WindowMgr::Instance().OpenWindow("BattleWindow");
    Send::SendMsg(SendType::GameStart, {&GeckoMgr::Instance().GetLevelInfo(21)});
    Run(0.2);
    EXPECT_TRUE(IsOpen("QZMsgTipWindow"));
    EXPECT_EQ(over.count(), 1u);
    EXPECT_FALSE(IsOpen("BattleWindow"));
    EXPECT_EQ(HomePanel(), MainPanelType::Main);
}

TEST_F(BattleWindowTest, TheBackGestureTakesTheBackButtonsWayWhereTheLevelOffersIt)
{
    Play(1, StrikeRow(2));
    // Level 1 shows no back button, so the gesture reports that it did nothing and the window
    // stays. Level 3 is the first to have the button.
    EXPECT_FALSE(WindowMgr::Instance().Back());
    EXPECT_TRUE(IsOpen("BattleWindow"));

    Play(3, StrikeRow(2));
    EXPECT_TRUE(WindowMgr::Instance().Back());
    EXPECT_FALSE(IsOpen("BattleWindow"));
    EXPECT_EQ(HomePanel(), MainPanelType::Main);
}

TEST_F(BattleWindowTest, TheBackGestureOnTheGameOverWindowGivesUpThroughItsCloseButton)
{
    Play(20, StrikeRow(3));
    for (int i = 0; i < 3; ++i) {
        TapGecko(i);
    }
    RunUntil([] { return WindowMgr::Instance().IsOpen("GameOverWindow"); }, 2.0);
    BusListener over(SendType::GameOver);
    EXPECT_TRUE(WindowMgr::Instance().Back());
    // GameOver does not follow the gesture at once, so the test waits for it before counting.
    RunUntil([&] { return over.count() > 0; }, 2.0);
    EXPECT_EQ(over.count(), 1u);
    EXPECT_FALSE(IsOpen("BattleWindow"));
}

}  // namespace
}  // namespace screens_test
