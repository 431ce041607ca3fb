/*
 * Drives the board manager through bus messages, taps and frames, then checks what it builds,
 * decides, stores and sends back. A board is a LevelData whose Arrows list a gecko's cells from
 * the head backwards; fixture helpers start it, and TapGecko or Send::SendMsg act on it. Results
 * come from GeckoMgr and its views, from BusListener counters, and from the fixture's victories
 * and tips. GeckoMgr is a singleton, so tests that start several boards in a loop send GameOver
 * after each one. A BusListener has to exist before the message it is to count.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/BoardFixture.h"

namespace board_test {
namespace {

// Adds nothing to BoardFixture; TEST_F takes the class name as the suite name, so this gives the
// tests a suite of their own.
class GeckoMgrTest : public BoardFixture {};

// Building goes in batches of 20, the first within the start itself. A full batch costs a frame's
// wait even when nothing is left to build, and one more frame passes before InitCamera. So 19
// geckos need 1 frame but 20 need 2: the first adds nothing, the second sends the message. With 40
// the counts run 20, 40, 40 and the message comes in frame 3.
TEST_F(GeckoMgrTest, BuildsTwentyGeckosPerFrameThenWaitsAFrameBeforeFramingTheBoard)
{
    struct Case {
        int geckos;
        std::vector<int> builtAfterFrame;  // geckos built at the start, then after each frame until InitCamera
        int cameraFrame;                   // the frame in which InitCamera is sent
    };
    const Case cases[] = {
        {19, {19}, 1},
        {20, {20, 20}, 2},
        {21, {20, 21}, 2},
        {40, {20, 40, 40}, 3},
    };
    for (const Case& c : cases) {
        BusListener camera(SendType::InitCamera);
        Start(FreeColumns(c.geckos));
        GeckoMgr& mgr = GeckoMgr::Instance();
        // The braces make a vector holding one number, the count built at the start; parentheses
        // would make that many zeros instead.
        std::vector<int> built{static_cast<int>(mgr.geckoViews().size())};
        int frame = 0;
        // The limit of 10 frames ends the loop if InitCamera never comes; the count assertion
        // below then stops the test before payloads[0] is read.
        while (camera.count() == 0 && frame < 10) {
            Frame();
            ++frame;
            // The frame that sends InitCamera is not recorded, so the list ends up exactly
            // cameraFrame entries long.
            if (camera.count() == 0) {
                built.push_back(static_cast<int>(mgr.geckoViews().size()));
            }
        }
        EXPECT_EQ(built, c.builtAfterFrame) << c.geckos << " geckos";
        EXPECT_EQ(frame, c.cameraFrame) << c.geckos << " geckos";
        ASSERT_EQ(camera.count(), 1u);
        EXPECT_FLOAT_EQ(ArgAt(camera.payloads[0], 0).AsFloat(), static_cast<float>(c.geckos));
        EXPECT_FLOAT_EQ(ArgAt(camera.payloads[0], 1).AsFloat(), 4.0f);
        EXPECT_EQ(ArgAt(camera.payloads[0], 2).AsEnum<LevelType>(), LevelType::Main);
        Send::SendMsg(SendType::GameOver);
    }
}

TEST_F(GeckoMgrTest, TapGoesToTheTappedGeckoOrANearbyFreeOne)
{
    // 6 x 6. Gecko 0 faces up at (1,1) into gecko 1, which faces right into gecko 3 at (5,3).
    // Gecko 2 faces right at (3,1), its way clear, one cell from gecko 0's head.
    // Gecko 4 faces down from (1,4) into gecko 1, with no free gecko next to it.
    LevelData level;
    level.XSize = 6;
    level.YSize = 6;
    level.Arrows = {Arrow(6, {{1, 1}, {1, 0}}), Arrow(6, {{2, 3}, {1, 3}, {0, 3}}), Arrow(6, {{3, 1}, {2, 1}}),
                    Arrow(6, {{5, 3}, {5, 2}}), Arrow(6, {{1, 4}, {1, 5}})};
    StartBuilt(level);
    GeckoMgr& mgr = GeckoMgr::Instance();
    // The expected targets below depend on which geckos are free, so a wrong board layout stops
    // the test here instead of showing up as a wrong tap result.
    ASSERT_FALSE(mgr.IsPathClear(Gecko(0)));
    ASSERT_FALSE(mgr.IsPathClear(Gecko(1)));
    ASSERT_TRUE(mgr.IsPathClear(Gecko(2)));
    ASSERT_FALSE(mgr.IsPathClear(Gecko(4)));

    struct Case {
        const char* what;
        glm::ivec2 dot;
        glm::vec3 at;
        int expected;  // gecko index, -1 for none
    };
    // Nearness is measured from the touched position to the free gecko's body, not just its head.
    // Gecko 2 also lies on (2,1): a touch at x 1.6 is 0.4 away and is handed over, while (1, 0.9)
    // is about 1.005 away, just past the limit of one unit, and stays with gecko 0.
    const Case cases[] = {
        {"a free gecko tapped gets the tap", {3, 1}, {3, 0, 1}, 2},
        {"a blocked gecko next to a free one gives the tap to the free one", {1, 1}, {1.6f, 0, 1}, 2},
        {"a blocked gecko with no free gecko near crawls itself", {1, 4}, {1, 0, 4}, 4},
        {"a tap beyond one unit of the free gecko stays with the tapped one", {1, 1}, {1, 0, 0.9f}, 0},
    };
    for (const Case& c : cases) {
        GeckoView* got = mgr.ResolveTap(*mgr.PointAt(c.dot), c.at);
        GeckoView* expected = c.expected < 0 ? nullptr : &Gecko(c.expected);
        EXPECT_EQ(got, expected) << c.what;
    }

    // Once gecko 2 has gone, its freed dot near gecko 0 hands a tap on to nothing free: gecko 0 crawls.
    TapGecko(2);
    EXPECT_TRUE(Gecko(2).info().Escape());
    EXPECT_FALSE(mgr.PointAt({3, 1})->InUse);
    EXPECT_EQ(mgr.ResolveTap(*mgr.PointAt({1, 1}), {1.6f, 0, 1}), &Gecko(0));
    // A tap on a freed dot with nothing free near reaches nobody.
    EXPECT_EQ(mgr.ResolveTap(*mgr.PointAt({3, 1}), {3, 0, 1}), nullptr);
}

// Gecko 0 faces up from (1,1) and meets gecko 1 at (1,4), so it crawls over two empty cells,
// strikes and returns. The strike is remembered on the gecko's own info, which is what keeps later
// strikes from costing a heart.
TEST_F(GeckoMgrTest, AGeckoCostsOneHeartPerLevelEvenAfterAContinue)
{
    LevelData level;
    level.XSize = 3;
    level.YSize = 6;
    level.Arrows = {Arrow(3, {{1, 1}, {1, 0}}), Arrow(3, {{0, 4}, {1, 4}, {2, 4}})};
    BusListener damage(SendType::DoDamage);
    LevelInfo& info = StartBuilt(level);
    GeckoView& blocked = Gecko(0);

    TapGecko(0);
    EXPECT_TRUE(blocked.isMoving());
    EXPECT_FALSE(blocked.info().Escape()) << "a blocked gecko does not leave";
    RunUntil([&] { return !blocked.isMoving(); });
    EXPECT_EQ(damage.count(), 1u);
    EXPECT_TRUE(blocked.info().DoDamage());
    EXPECT_TRUE(blocked.IsCombinedShown()) << "back at rest, drawn as one mesh";
    EXPECT_TRUE(GeckoMgr::Instance().PointAt({1, 1})->InUse);

    TapGecko(0);
    RunUntil([&] { return !blocked.isMoving(); });
    EXPECT_EQ(damage.count(), 1u) << "the second strike of the same gecko is free";

    // A half-played level comes back with the gecko already counted.
    GeckoMgr::Instance().GetLevelInfo(info.level).SetContiune(true);
    // The continue flag makes this start load the stored play state, strike included. The damage
    // listener lives on across the restart, so its count must stay at 1.
    Restart(info);
    TapGecko(0);
    RunUntil([&] { return !Gecko(0).isMoving(); });
    EXPECT_EQ(damage.count(), 1u);
}

// The tapped gecko is judged again by what is in its way when it gets there, not only by what was
// there at the tap. Eight empty cells, rows 2 to 9, lie between the two, which leaves time to send
// the front one off first.
TEST_F(GeckoMgrTest, ABlockerThatLeavesWhileTheOtherCrawlsCausesNoStrike)
{
    // Two geckos in one column facing up, the front one far enough ahead that the back one needs a while;
    // a third one beside them keeps the level from being won (which forgets the play state).
    LevelData level;
    level.XSize = 4;
    level.YSize = 12;
    level.Arrows = {Arrow(4, {{0, 1}, {0, 0}}), Arrow(4, {{0, 11}, {0, 10}}), Arrow(4, {{3, 1}, {3, 0}})};
    BusListener damage(SendType::DoDamage);
    BusListener removed(SendType::RemoveGecko);
    StartBuilt(level);
    GeckoView& back = Gecko(0);
    TapGecko(0);
    ASSERT_GT(back.hitPercent, 0.0f) << "the back one sets off towards a strike";
    EXPECT_EQ(removed.count(), 0u);
    TapGecko(1);
    EXPECT_EQ(removed.count(), 1u) << "the front one leaves at its tap";
    RunUntil([&] { return !back.isMoving(); });
    EXPECT_EQ(damage.count(), 0u);
    EXPECT_TRUE(back.info().Escape());
    EXPECT_EQ(removed.count(), 2u);
    EXPECT_FALSE(back.info().DoDamage());
}

// Escaped geckos are not rebuilt on a continue, so 5 minus 2 leaves 3 views, and their freed cells
// carry markers instead. Progress is counted against the geckos present at the load, which is why
// it restarts at 0.
TEST_F(GeckoMgrTest, AHalfPlayedLevelContinuesWithItsGeckosHeartsMarkersAndProgress)
{
    LevelInfo& info = StartBuilt(FreeColumns(5));
    TapGecko(1);
    TapGecko(3);
    info.SetHeart(2);
    EXPECT_TRUE(info.Contiune());

    Restart(info);
    GeckoMgr& mgr = GeckoMgr::Instance();
    EXPECT_EQ(mgr.geckoViews().size(), 3u);
    EXPECT_EQ(info.Heart(), 2);
    for (const int x : {1, 3}) {
        EXPECT_TRUE(mgr.PointAt({x, 1})->MarkerShown()) << "freed cell " << x;
        EXPECT_FALSE(mgr.PointAt({x, 1})->InUse);
    }
    EXPECT_FALSE(mgr.PointAt({0, 1})->MarkerShown());
    EXPECT_EQ(mgr.GetLevelProgress(), "0");
    TapGecko(0);
    // One of three is 33.3 percent, or 6.67 steps of five, which rounds to 7 steps.
    EXPECT_EQ(mgr.GetLevelProgress(), "35") << "one of the three geckos present at the load";

    // Left with no hearts: the next start is a fresh one.
    info.SetHeart(0);
    Restart(info);
    EXPECT_EQ(mgr.geckoViews().size(), 5u);
    EXPECT_EQ(info.Heart(), 3);
    EXPECT_FALSE(info.Contiune());
    EXPECT_FALSE(mgr.PointAt({1, 1})->MarkerShown());
}

// The share removed is rounded to whole steps of 5 percent. With 8 geckos and 1 left it is 87.5,
// or 17.5 steps, which goes to the even 18 and gives 90; with 3 left it is 62.5, or 12.5 steps,
// which goes to 12 and gives 60. Rounding halves up would give 65 there.
TEST_F(GeckoMgrTest, ProgressRoundsItsStepsOfFiveWithTiesToEven)
{
    struct Case {
        int geckos;
        int left;
        const char* expected;
    };
    const Case cases[] = {{10, 7, "30"}, {8, 1, "90"}, {8, 3, "60"}, {4, 0, "100"}, {6, 6, "0"}};
    for (const Case& c : cases) {
        StartBuilt(FreeColumns(c.geckos));
        for (int i = 0; i < c.geckos - c.left; ++i) {
            TapGecko(i);
        }
        EXPECT_EQ(GeckoMgr::Instance().GetLevelProgress(), c.expected) << c.geckos << " geckos, " << c.left << " left";
        Send::SendMsg(SendType::GameOver);
    }
}

// All three conditions must hold together: the current level is above 15, the level is of type
// Main, and it has failed. Each case that expects false breaks just one of them.
TEST_F(GeckoMgrTest, SkipIsOfferedOnlyOnAFailedMainLevelAboveFifteen)
{
    struct Case {
        int currentLevel;
        LevelType type;
        bool failed;
        bool expected;
    };
    const Case cases[] = {{15, LevelType::Main, true, false},
                          {16, LevelType::Main, true, true},
                          {16, LevelType::Main, false, false},
                          {30, LevelType::Challenge, true, false}};
    for (const Case& c : cases) {
        SetCurrentLevel(c.currentLevel);
        LevelInfo& info = StartBuilt(FreeColumns(2), c.type);
        if (c.failed) {
            Send::SendMsg(SendType::GameIsFail, {&info});
        }
        EXPECT_EQ(GeckoMgr::Instance().CanShowSkip(), c.expected) << "level " << c.currentLevel;
        Send::SendMsg(SendType::GameOver);
    }
}

TEST_F(GeckoMgrTest, TheWinRipplesOutFromTheCentreThenOpensTheVictory)
{
    struct Case {
        const char* what;
        LevelData level;
        int waits;  // rings followed by an interval
        float interval;
    };
    LevelData small;
    small.XSize = 2;
    small.YSize = 1;
    small.Arrows = {Arrow(2, {{1, 0}, {0, 0}})};  // both cells half a cell from the centre: one ring
    // Five columns: the rings 0 and 2 exist (1.5 and 2.5 both round to 2), ring 1 is passed over.
    const Case cases[] = {{"one ring only", small, 0, 1.0f}, {"five columns", FreeColumns(5), 1, 0.1f}};
    for (const Case& c : cases) {
        // The fixture keeps this list for the whole test, so the first case's victory would
        // otherwise spoil the second case's count.
        victories.clear();
        BusListener win(SendType::GameWin);
        LevelInfo& info = StartBuilt(c.level);
        for (int i = 0; i < static_cast<int>(c.level.Arrows.size()); ++i) {
            TapGecko(i);
        }
        // The win is sent by the time the last tap returns, while the victory has to wait for the
        // ripple.
        ASSERT_EQ(win.count(), 1u) << c.what;
        EXPECT_EQ(ArgAt(win.payloads[0], 1).AsString(), "normal");
        EXPECT_TRUE(info.Pass());
        EXPECT_FALSE(info.Contiune()) << "a won level is not continued";
        EXPECT_GE(battleWindowClosed, 1);
        // The rings pop one interval apart; the last one is followed by a pause of 0.4 s.
        const double expected = static_cast<double>(c.interval) * c.waits + 0.4;
        const double start = eng::Time::time();
        RunUntil([&] { return !victories.empty(); }, 200);
        ASSERT_EQ(victories.size(), 1u) << c.what;
        EXPECT_TRUE(victories[0]) << "a main level has the cut animation";
        // The tolerance is about 0.042 s, well under the 0.1 s interval, so one ring wait too many
        // or too few still fails the five-column case.
        EXPECT_NEAR(eng::Time::time() - start, expected, 2.5 / 60.0) << c.what;
        // These extra frames let the last ring finish shrinking before the scales are read.
        Frames(30);
        for (PointView* dot : GeckoMgr::Instance().registeredPointViews()) {
            EXPECT_NEAR(dot->transform().localScale().x, 0.0f, 1e-4f) << c.what;
        }
        Send::SendMsg(SendType::GameOver);
    }
}

// No frame is run between the message and the checks, so the win, the victory and the hiding of
// the gecko must all happen while SkipLevel is being handled.
TEST_F(GeckoMgrTest, SkipWinsAtOnceWithoutTheRipple)
{
    BusListener win(SendType::GameWin);
    LevelInfo& info = StartBuilt(FreeColumns(3));
    Send::SendMsg(SendType::SkipLevel);
    ASSERT_EQ(win.count(), 1u);
    EXPECT_EQ(ArgAt(win.payloads[0], 1).AsString(), "skip");
    EXPECT_TRUE(info.Pass());
    EXPECT_EQ(victories.size(), 1u);
    EXPECT_FALSE(Gecko(0).go->activeSelf());
}

// Both geckos have a clear way, so only the lost state can hold back the first tap. The same tap
// works once Revive has been sent.
TEST_F(GeckoMgrTest, TapsAreIgnoredWhileTheLevelIsLostAndTakenAgainAfterRevive)
{
    LevelInfo& info = StartBuilt(FreeColumns(2));
    Send::SendMsg(SendType::GameIsFail, {&info});
    TapGecko(0);
    EXPECT_FALSE(Gecko(0).isMoving());
    EXPECT_TRUE(info.IsFailed());
    Send::SendMsg(SendType::Revive, {&info});
    TapGecko(0);
    EXPECT_TRUE(Gecko(0).isMoving());
}

TEST_F(GeckoMgrTest, AReviveDoesNotLeaveAReturningGeckoHalfWay)
{
    LevelData level;
    level.XSize = 1;
    level.YSize = 10;
    level.Arrows = {Arrow(1, {{0, 1}, {0, 0}}), Arrow(1, {{0, 9}, {0, 8}})};
    LevelInfo& info = StartBuilt(level);
    GeckoView& gecko = Gecko(0);
    TapGecko(0);
    // The gecko has struck the one above it and is on its way back; the extra frame below puts it
    // between the strike and its resting place.
    RunUntil([&] { return gecko.moveType == MoveType::Backward; });
    Frame();
    ASSERT_TRUE(gecko.isMoving());
    Send::SendMsg(SendType::Revive, {&info});
    EXPECT_FALSE(gecko.isMoving());
    // Revive puts the head straight back at its start position, without any further frame, and its
    // cell counts as occupied again.
    EXPECT_EQ(gecko.headView->position(), gecko.headView->StartPos());
    EXPECT_TRUE(GeckoMgr::Instance().PointAt({0, 1})->InUse);
    TapGecko(0);
    EXPECT_TRUE(gecko.isMoving()) << "it takes taps again";
}

// A request picks a movable gecko whose hint is not showing yet and moves the camera once. When
// none is left, CanTip turns false and a further request leaves the camera alone.
TEST_F(GeckoMgrTest, HintMarksOneMovableGeckoPerRequest)
{
    LevelData level;
    level.XSize = 3;
    level.YSize = 6;
    level.Arrows = {Arrow(3, {{1, 1}, {1, 0}}), Arrow(3, {{0, 4}, {1, 4}, {2, 4}}), Arrow(3, {{2, 1}, {2, 0}})};
    BusListener camera(SendType::CameraMove);
    StartBuilt(level);
    GeckoMgr& mgr = GeckoMgr::Instance();
    // Gecko 1 faces left off the board: free; gecko 2 faces up into gecko 1; gecko 0 too.
    ASSERT_TRUE(mgr.CanTip());
    Send::SendMsg(SendType::CanMoveTip);
    EXPECT_TRUE(Gecko(1).IsGreenTipShown());
    EXPECT_EQ(camera.count(), 1u);
    EXPECT_FALSE(mgr.CanTip()) << "the only movable gecko already shows its hint";
    Send::SendMsg(SendType::CanMoveTip);
    EXPECT_EQ(camera.count(), 1u);
}

// Two geckos of two cells make 4 dots but only 3 distinct cells, so the second dot for (0,1) is in
// allPointViews and not in the registered ones. Cleaning up from the registered dots alone would
// return 3 and lose one.
TEST_F(GeckoMgrTest, EveryDotGoesBackToThePoolAlsoForACellNamedTwice)
{
    LevelData level;
    level.XSize = 3;
    level.YSize = 3;
    level.Arrows = {Arrow(3, {{0, 1}, {0, 0}}), Arrow(3, {{1, 1}, {0, 1}})};  // (0,1) is named twice
    StartBuilt(level);
    GeckoMgr& mgr = GeckoMgr::Instance();
    EXPECT_EQ(mgr.allPointViews().size(), 4u);
    EXPECT_EQ(mgr.registeredPointViews().size(), 3u) << "the first dot keeps the cell";
    // Taken after the build, so the rise by 4 counts just the dots that GameOver hands back.
    const std::size_t idleBefore = ObjectPool::Instance().IdleCount("pr_dot(Clone)");
    Send::SendMsg(SendType::GameOver);
    EXPECT_EQ(ObjectPool::Instance().IdleCount("pr_dot(Clone)"), idleBefore + 4);
    EXPECT_TRUE(mgr.geckoViews().empty());
    EXPECT_EQ(mgr.PointAt({0, 0}), nullptr);
}

// The loading state must not stay set when there is nothing to load, neither after the failed
// start nor after the GameOver that follows it.
TEST_F(GeckoMgrTest, ALevelWithoutDataBuildsNothingAndTellsThePlayer)
{
    BusListener camera(SendType::InitCamera);
    GeckoMgr& mgr = GeckoMgr::Instance();
    LevelInfo& info = mgr.GetLevelInfo(999999);
    Send::SendMsg(SendType::GameStart, {&info});
    Frames(3);
    EXPECT_FALSE(mgr.isLoading());
    EXPECT_TRUE(mgr.geckoViews().empty());
    EXPECT_EQ(camera.count(), 0u);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0], GeckoMgr::LEVEL_MISSING_TIP);
    Send::SendMsg(SendType::GameOver);
    EXPECT_FALSE(mgr.isLoading());
}

TEST_F(GeckoMgrTest, SaveDataWritesThePlayStateOfEveryGeckoAndRecord)
{
    LevelInfo& info = StartBuilt(FreeColumns(2));
    TapGecko(0);
    const std::string key = GeckoMgr::Instance().geckoInfos()[0]->GetSaveKey(GeckoInfo::ESCAPE);
    EXPECT_EQ(eng::Prefs::GetInt(key), 1);
    // The tap has already stored the escape, so the store is wiped first; values found afterwards
    // can only have been written by SaveData from the state in memory.
    eng::Prefs::DeleteAll();
    Send::SendMsg(SendType::SaveData);
    EXPECT_EQ(eng::Prefs::GetInt(key), 1);
    EXPECT_EQ(eng::Prefs::GetInt(info.GetSaveKey(LevelInfo::LEVEL_CONTIUNE)), 1);
}

}  // namespace
}  // namespace board_test
