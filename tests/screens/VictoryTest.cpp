/*
 * Plays tiny one-gecko boards to a win and follows the victory window from its praise to the
 * return home. Win prepares the next level, clears the board and stops as soon as the window is
 * open, so later waits count from that moment. The tests then check the order of events: the
 * GameOver message, the number roll, the level advance, the home panel and finally the closing.
 * Challenge wins take a shorter path that leaves the main level untouched.
 */
#include "BattleScreensFixture.h"

#include "engine/ui/Label.h"
#include "UI/Screens/VictoryWindow.h"

namespace screens_test {
namespace {

// Cells are numbered row by row, index = y * 3 + x, so 4 is (1,1) and 1 is (1,0). The head comes
// first in the list. With this one gecko a single tap clears the board.
LevelData OneFreeGecko()
{
    LevelData level;
    level.XSize = 3;
    level.YSize = 3;
    ArrowData arrow;
    arrow.Indices = {4, 1};  // (1,1) head, (1,0) tail: facing up, nothing ahead
    level.Arrows.push_back(arrow);
    return level;
}

class VictoryTest : public BattleScreensTest {
protected:
    VictoryWindow& Window() { return *VictoryWindow::Instance(); }
    eng::Label& LabelAt(std::string_view path)
    {
        // The path must name an existing label; nothing is checked before the dereference.
        return *Window().transform().Find(path)->gameObject().GetComponent<eng::Label>();
    }
    // Main level `level` cleared, with the next level's difficulty given.
    void Win(int level, LevelDifficulty next = LevelDifficulty::Normal)
    {
        // Stored before play starts, because the victory window reads the next level's difficulty
        // to fill its hard label.
        m_levels[level + 1] = {OneFreeGecko(), next};
        Play(level, OneFreeGecko());
        TapGecko(0);
        RunUntil([] { return WindowMgr::Instance().IsOpen("VictoryWindow"); }, 3.0);
        ASSERT_TRUE(IsOpen("VictoryWindow"));
    }
};

TEST_F(VictoryTest, ThePraiseCyclesThroughItsTwentyOneWords)
{
    // The list repeats after 21 entries: 22 and 43 start again at the first word, and 42 lands on
    // the last. Some words occur more than once, as 12 and 18 show.
    const std::pair<int, const char*> cases[] = {{1, "Great!"},    {2, "Excellent!"},     {12, "Superb!"},
                                                 {18, "Superb!"},  {19, "Brilliant!"},    {21, "Transcendent!"},
                                                 {22, "Great!"},   {43, "Great!"},        {42, "Transcendent!"}};
    for (const auto& [level, key] : cases) {
        EXPECT_EQ(VictoryWindow::PraiseKey(level), key) << level;
    }
}

TEST_F(VictoryTest, AMainWinPraisesRollsTheLevelNumberOnAdvancesOnceAndGoesHome)
{
    BusListener over(SendType::GameOver);
    Win(5, LevelDifficulty::Hard);
    EXPECT_EQ(LabelAt("Root/TetMagnificent!").text(), "Well Done!");
    EXPECT_EQ(LabelAt("Root/CutPanel/PreLevel").text(), " 5");
    EXPECT_EQ(LabelAt("Root/CutPanel/CurLevel").text(), " 6");
    EXPECT_EQ(LabelAt("Root/CutPanel/txtHard").text(), "Hard");
    EXPECT_EQ(Window().NextDifficulty(), LevelDifficulty::Hard);
    // Together with the next wait this brackets the switch to the number panel between 2.9 and 3.1
    // s after the window opened. GameOver is sent in the same interval.
    Run(2.9);
    EXPECT_FALSE(Shown("VictoryWindow", "Root/CutPanel"));
    EXPECT_EQ(over.count(), 0u);
    Run(0.2);
    EXPECT_TRUE(Shown("VictoryWindow", "Root/CutPanel"));
    EXPECT_EQ(over.count(), 1u);
    // The number rolls over, then the difficulty fades in, and only then does the level advance.
    eng::Label& next = LabelAt("Root/CutPanel/CurLevel");
    // The threshold stops just short of 1 so that rounding in the fade cannot keep the wait going.
    RunUntil([&next] { return next.GetAlpha() >= 0.999f; }, 2.0);
    EXPECT_EQ(LevelMgr::Instance().CurrentLevel(), 5);
    EXPECT_LT(LabelAt("Root/CutPanel/txtHard").GetAlpha(), 0.1f);
    RunUntil([] { return LevelMgr::Instance().CurrentLevel() == 6; }, 2.0);
    EXPECT_NEAR(LabelAt("Root/CutPanel/txtHard").GetAlpha(), 1.0f, 1e-4f);
    EXPECT_FALSE(HomePanel());
    Run(0.55);
    EXPECT_EQ(HomePanel(), MainPanelType::Main);
    Run(1.0);
    EXPECT_FALSE(IsOpen("VictoryWindow"));
    EXPECT_EQ(LevelMgr::Instance().CurrentLevel(), 6);
    EXPECT_EQ(over.count(), 1u);
}

TEST_F(VictoryTest, ANormalNextLevelLeavesTheDifficultyHidden)
{
    Win(7);
    // Waits for the advance, because a hard label would have faded in fully by then.
    RunUntil([] { return LevelMgr::Instance().CurrentLevel() == 8; }, 6.0);
    EXPECT_FLOAT_EQ(LabelAt("Root/CutPanel/txtHard").GetAlpha(), 0.0f);
}

TEST_F(VictoryTest, OnlyLevelTensVictoryAsksForTheRatingOnceTheWindowCloses)
{
    // Looks at the object itself, since the manager still returns the window after it has closed.
    const auto closed = [] { return !WindowMgr::Instance().GetWindow("VictoryWindow")->gameObject().activeSelf(); };
    // Levels 9 and 11 show that the request belongs to 10 alone. Each round has a new listener, so
    // its count starts from zero.
    for (const int won : {9, 10, 11}) {
        BusListener rate(SendType::ShowRate);
        Win(won);
        RunUntil([won] { return LevelMgr::Instance().CurrentLevel() == won + 1; }, 6.0);
        EXPECT_EQ(rate.count(), 0u) << "not before the window closes, level " << won;
        RunUntil(closed, 8.0);
        EXPECT_EQ(rate.count(), won == 10 ? 1u : 0u) << "level " << won;
    }
}

TEST_F(VictoryTest, AWonChallengeDayReturnsToTheCalendarAndLeavesTheMainLevelAlone)
{
    // A main level unrelated to the challenge, so an advance by mistake would show up as 31.
    SetCurrentLevel(30);
    BusListener refresh(SendType::RefreshChallengePanel);
    PlayChallenge(250311, OneFreeGecko(), LevelDifficulty::Normal);
    TapGecko(0);
    RunUntil([] { return WindowMgr::Instance().IsOpen("VictoryWindow"); }, 3.0);
    RunUntil([] { return HomePanel().has_value(); }, 5.0);
    EXPECT_EQ(HomePanel(), MainPanelType::Challage);
    EXPECT_EQ(refresh.count(), 1u);
    // The number panel belongs to main levels, and a challenge win goes to the calendar without
    // it.
    EXPECT_FALSE(Shown("VictoryWindow", "Root/CutPanel"));
    Run(1.0);
    EXPECT_FALSE(IsOpen("VictoryWindow"));
    EXPECT_EQ(LevelMgr::Instance().CurrentLevel(), 30);
}

}  // namespace
}  // namespace screens_test
