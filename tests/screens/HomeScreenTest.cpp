/*
 * Opens the main window through the real window manager, presses its buttons by transform path and
 * checks captions, visibility, tab state and bus messages. Tests set the level first and then call
 * OpenHome, because much of what the window shows is derived from the current level. Time moves
 * only when a test calls Run, so a closing window or the mask needs simulated frames before the
 * next step. The managers behind the window outlive a single test, which is why records changed
 * here are put back.
 */
#include "ScreensFixture.h"

#include "engine/ui/Image.h"
#include "support/BusListener.h"
#include "UI/Framework/LoadingWindow.h"
#include "UI/Screens/ChallengePanel.h"
#include "UI/Screens/MainWindow.h"
#include "UI/Screens/ScreenFlow.h"

namespace {

// The null check does not stop the function, so the dereference relies on OpenMain having left a
// live window. At level 1 the game starts at once and the main window is closed again, so callers
// use level 2 or above.
MainWindow& OpenHome(MainPanelType panel = MainPanelType::Main)
{
    MainWindow::OpenMain(panel);
    MainWindow* window = MainWindow::Instance();
    EXPECT_NE(window, nullptr);
    return *window;
}

// Returns -1 when the path or its graphic is missing. No real alpha has that value, so a renamed
// object fails the comparison instead of matching by chance.
float AlphaOf(MainWindow& window, const std::string& path)
{
    eng::Transform* t = window.transform().Find(path);
    eng::Graphic* g = t ? t->gameObject().GetComponent<eng::Graphic>() : nullptr;
    return g ? g->color().w : -1.0f;
}

}  // namespace

TEST_F(ScreensTest, PlayCaptionFollowsWhetherTheCurrentLevelCanBeContinued)
{
    LevelInfo& record = GeckoMgr::Instance().GetLevelInfo(25);
    struct Case {
        bool contiune;
        int hearts;
        const char* caption;
    };
    // Continue needs both the saved flag and at least one heart: true with 2 hearts reads
    // Continue, while true with 0 hearts falls back to Play.
    for (const Case& c : {Case{false, 3, "Play"}, Case{true, 2, "Continue"}, Case{true, 0, "Play"}}) {
        record.SetContiune(c.contiune);
        record.SetHeart(c.hearts);
        MainWindow& home = OpenHome();
        EXPECT_EQ(Text(home, "Root/PanelRoot/Main/Btn_Play/Tet"), c.caption) << c.contiune << " " << c.hearts;
        EXPECT_EQ(Text(home, "Root/PanelRoot/Main/Obj/TetLevel"), "Level 25");
        home.CloseWindow();
        // Half a second is 30 frames, giving the window time to close before the next case opens
        // it with a changed record.
        Run(0.5);
    }
    // The record belongs to a manager shared by the whole test process, so a saved continue left
    // here would change the caption in later tests.
    record.ClearData();
}

TEST_F(ScreensTest, HardBadgeShowsForEveryLevelThatIsNotNormal)
{
    int normal = 0;
    int hard = 0;
    // The search starts at 2 because level 1 leaves the home screen by itself. It ends as soon as
    // one level of each kind is found, and zero means not found yet.
    for (int level = 2; level <= 80 && (normal == 0 || hard == 0); ++level) {
        // The reference picks which variable to fill, so the first level of each kind is kept and
        // later ones are ignored. Any difficulty other than Normal counts as hard.
        int& slot =
            GeckoMgr::Instance().GetLevelInfo(level).GetLevelContainer().Difficulty == LevelDifficulty::Normal
                ? normal
                : hard;
        if (slot == 0) {
            slot = level;
        }
    }
    ASSERT_NE(normal, 0);
    ASSERT_NE(hard, 0) << "no hard level among the first 80";
    SetLevel(normal);
    MainWindow& home = OpenHome();
    EXPECT_FALSE(Shown(home, "Root/PanelRoot/Main/Obj/TetHard"));
    // The panel follows the level while it is open.
    SetLevel(hard);
    EXPECT_TRUE(Shown(home, "Root/PanelRoot/Main/Obj/TetHard"));
    EXPECT_EQ(Text(home, "Root/PanelRoot/Main/Obj/TetLevel"), "Level " + std::to_string(hard));
}

TEST_F(ScreensTest, ChallengeTabIsLockedBelowLevelTwentyAndInvitesTheFirstVisitFrom)
{
    // Levels 19 and 20 sit on either side of the unlock. The locked tab can still be opened, but
    // that must not use up the first-visit tip, which is expected once level 20 is reached.
    SetLevel(19);
    MainWindow& home = OpenHome();
    EXPECT_FLOAT_EQ(AlphaOf(home, "Root/Bottom/btnChallage/Text"), 0.4f);
    EXPECT_FLOAT_EQ(AlphaOf(home, "Root/Bottom/btnChallage/lock"), 0.4f);
    EXPECT_TRUE(Shown(home, "Root/Bottom/btnChallage/lock"));
    EXPECT_FALSE(Shown(home, "Root/Bottom/btnChallage/unlock"));
    EXPECT_FALSE(Shown(home, "Root/Bottom/challengeTip"));
    Click(home, "Root/Bottom/btnChallage");
    EXPECT_EQ(home.curPanelType(), MainPanelType::Challage);
    EXPECT_TRUE(Shown(home, "Root/PanelRoot/Challage/Lock")) << "the locked calendar shows its notice";
    EXPECT_FALSE(Shown(home, "Root/PanelRoot/Challage/Unlock"));
    EXPECT_FALSE(ChallengeMgr::Instance().ClickChallenge()) << "a tap while locked does not count";

    SetLevel(20);
    home.CloseWindow();
    Run(0.5);
    OpenHome();
    EXPECT_FLOAT_EQ(AlphaOf(home, "Root/Bottom/btnChallage/Text"), 1.0f);
    EXPECT_TRUE(Shown(home, "Root/Bottom/btnChallage/unlock"));
    EXPECT_TRUE(Shown(home, "Root/Bottom/challengeTip"));
    Click(home, "Root/Bottom/btnChallage");
    // The first tap after unlocking sets the flag and stores it in the preferences, and the tip
    // disappears at once. The reopening below shows that it stays away.
    EXPECT_TRUE(ChallengeMgr::Instance().ClickChallenge());
    EXPECT_EQ(eng::Prefs::GetInt("CLICK_CHALLENGE", 0), 1);
    EXPECT_FALSE(Shown(home, "Root/Bottom/challengeTip"));
    EXPECT_TRUE(Shown(home, "Root/PanelRoot/Challage/Unlock"));
    home.CloseWindow();
    Run(0.5);
    OpenHome();
    EXPECT_FALSE(Shown(home, "Root/Bottom/challengeTip")) << "gone for good";
}

TEST_F(ScreensTest, TabsShowExactlyOnePanelAndBackLeadsHome)
{
    MainWindow& home = OpenHome();
    struct Case {
        const char* tab;
        MainPanelType panel;
        const char* shown;
    };
    // Home is already selected at the start, so it comes last; that way each click really changes
    // the panel.
    const std::vector<Case> cases{{"btnLeaderboards", MainPanelType::Leader, "Leaderboards"},
                                  {"btnChallage", MainPanelType::Challage, "Challage"},
                                  {"btnHome", MainPanelType::Main, "Main"}};
    for (const Case& c : cases) {
        Click(home, std::string("Root/Bottom/") + c.tab);
        EXPECT_EQ(home.curPanelType(), c.panel);
        // All three panels are checked after each click, so a panel left visible under the new one
        // fails as well as a missing one.
        for (const char* panel : {"Main", "Leaderboards", "Challage"}) {
            EXPECT_EQ(Shown(home, std::string("Root/PanelRoot/") + panel), std::string(panel) == c.shown)
                << c.tab << " " << panel;
        }
        EXPECT_TRUE(Shown(home, std::string("Root/Bottom/") + c.tab + "/select"));
    }
    Click(home, "Root/Bottom/btnLeaderboards");
    EXPECT_TRUE(WindowMgr::Instance().Back());
    EXPECT_EQ(home.curPanelType(), MainPanelType::Main);
    EXPECT_TRUE(Shown(home, "Root/Bottom/btnHome/select"));
    // The return value says whether the key was used. From Leaderboards it is true and leads home;
    // on the home panel it is false and the window stays open.
    EXPECT_FALSE(WindowMgr::Instance().Back()) << "the home panel leaves the back key alone";
    EXPECT_TRUE(home.HasOpen());
}

TEST_F(ScreensTest, LevelOneStartsFromTheHomeScreenWithoutAPress)
{
    SetLevel(1);
    // The listener has to exist before OpenMain, because the start message is sent during that
    // call and no frame is run afterwards.
    BusListener starts(SendType::GameStart);
    MainWindow::OpenMain(MainPanelType::Main);
    // An assertion rather than an expectation, since the next line reads the first payload.
    ASSERT_EQ(starts.count(), 1u);
    EXPECT_EQ(ArgAt(starts.payloads[0], 0).AsObject<LevelInfo>().level, 1);
    EXPECT_TRUE(WindowMgr::Instance().IsOpen(LoadingWindow::TYPE_NAME));
    EXPECT_FALSE(WindowMgr::Instance().IsOpen(MainWindow::TYPE_NAME));
}

TEST_F(ScreensTest, PlayPressedTwiceBehindTheMaskStartsTheLevelOnce)
{
    MainWindow& home = OpenHome();
    BusListener starts(SendType::GameStart);
    Click(home, "Root/PanelRoot/Main/Btn_Play");
    // 0.3 s is 18 frames, so the second press lands while the mask is still moving.
    Run(0.3);
    Click(home, "Root/PanelRoot/Main/Btn_Play");  // while the cover closes: still one start
    Run(MaskWindow::COVER_TIME + 0.05);
    EXPECT_EQ(starts.count(), 1u);
    ASSERT_TRUE(MaskWindow::Instance()->IsCovered());
    // Calls the flow directly, without the button, to show that the guard against a second start
    // also holds once the mask has fully covered the screen.
    ScreenFlow::PlayBehindMask(GeckoMgr::Instance().GetLevelInfo(25));  // a press behind the covered screen
    Run(MaskWindow::COVER_TIME + 0.1);
    EXPECT_EQ(starts.count(), 1u) << "the board would be built twice over itself";
    EXPECT_EQ(ArgAt(starts.payloads[0], 0).AsObject<LevelInfo>().level, 25);
    EXPECT_FALSE(WindowMgr::Instance().IsOpen(MainWindow::TYPE_NAME));
}
