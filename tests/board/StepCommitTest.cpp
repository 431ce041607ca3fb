// One game step, one commit: a process killed between two commits never finds half a step in the store.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Levels/ChallengeMgr.h"
#include "support/BoardFixture.h"

namespace board_test {
namespace {

// Takes a heart per strike as the battle screen does, failing the level at the last one.
class HeartTaker {
public:
    // Registered for exactly as long as the object lives. The destructor builds a new callback,
    // which matches because receiver and method are the same.
    HeartTaker() { Send::RegisterMsg(SendType::DoDamage, BroadcastCallBack(this, &HeartTaker::On)); }
    ~HeartTaker() { Send::UnregisterMsg(SendType::DoDamage, BroadcastCallBack(this, &HeartTaker::On)); }
    // The registered callback points at this very object. A copy would not be registered, yet its
    // destructor would try to unregister.
    HeartTaker(const HeartTaker&) = delete;
    HeartTaker& operator=(const HeartTaker&) = delete;

private:
    void On(const SendArgs&)
    {
        // Asked for at each strike, so one listener serves whichever level is being played.
        LevelInfo* record = GeckoMgr::Instance().currentLevelInfo();
        record->SetHeart(record->Heart() - 1);
        // Sent from inside the DoDamage dispatch, which puts the loss into the same step as the
        // strike: hearts 1 becomes 0 and the level fails before the strike returns.
        if (record->Heart() <= 0) {
            Send::SendMsg(SendType::GameIsFail, {record});
        }
    }
};

// Board fixture that counts store commits around one action and then looks at the keys it left
// behind.
class StepCommitTest : public BoardFixture {
protected:
    // How many commits the action took.
    static std::uint64_t Commits(const std::function<void()>& action)
    {
        // The counter runs on for the whole process, so only the difference across the action
        // means anything.
        const std::uint64_t before = eng::Prefs::CommitCount();
        action();
        return eng::Prefs::CommitCount() - before;
    }

    // Stored gecko keys of the level being played, escape and damage flags both.
    static int GeckoKeys()
    {
        // Presence counts, not value: a flag stored as 0 still adds one. Zero therefore means that
        // the keys were deleted, not just reset.
        int keys = 0;
        for (const auto& info : GeckoMgr::Instance().geckoInfos()) {
            keys += eng::Prefs::HasKey(info->GetSaveKey(GeckoInfo::ESCAPE)) ? 1 : 0;
            keys += eng::Prefs::HasKey(info->GetSaveKey(GeckoInfo::DODAMAGE)) ? 1 : 0;
        }
        return keys;
    }

    // Two free geckos and one whose way is blocked by the long one lying across its column.
    static LevelData BlockedLevel()
    {
        // Gecko 0 in column 1 runs into the cell (1, 4) of gecko 1. Gecko 2 in column 3 has
        // nothing before it.
        LevelData level;
        level.XSize = 4;
        level.YSize = 6;
        level.Arrows = {Arrow(4, {{1, 1}, {1, 0}}), Arrow(4, {{0, 4}, {1, 4}, {2, 4}}), Arrow(4, {{3, 1}, {3, 0}})};
        return level;
    }
};

TEST_F(StepCommitTest, AnEscapeAndItsContinueFlagAreOneCommit)
{
    LevelInfo& info = StartBuilt(FreeColumns(3));
    // No frame runs inside the action, so the escape must be saved by the tap itself and not when
    // the gecko has walked off.
    EXPECT_EQ(Commits([] { TapGecko(1); }), 1u);
    EXPECT_EQ(eng::Prefs::GetInt(Gecko(1).info().GetSaveKey(GeckoInfo::ESCAPE)), 1);
    EXPECT_EQ(eng::Prefs::GetInt(info.GetSaveKey(LevelInfo::LEVEL_CONTIUNE)), 1);
}

TEST_F(StepCommitTest, TheLastEscapeAndTheWinAreOneCommitThatLeavesOnlyThePass)
{
    // Challenge wins are counted through this manager, so it has to be set up before the first
    // level and cleared after the last.
    ChallengeMgr::Instance().Init();
    struct Case {
        const char* name;
        LevelType type;
    };
    for (const Case c : {Case{"main", LevelType::Main}, Case{"challenge", LevelType::Challenge}}) {
        SCOPED_TRACE(c.name);
        // Taken before the level starts: the win must add one for a challenge level and nothing
        // for a main one.
        const int finished = ChallengeMgr::Instance().FinishChallenge();
        LevelInfo& info = StartBuilt(FreeColumns(3), c.type);
        // Two escapes and a lost heart store keys before the counting starts, so the last tap has
        // something to clear in its single commit.
        TapGecko(0);
        TapGecko(1);
        info.SetHeart(2);

        EXPECT_EQ(Commits([] { TapGecko(2); }), 1u);
        EXPECT_TRUE(eng::Prefs::HasKey(info.GetSaveKey(LevelInfo::LEVEL_PASS)));
        EXPECT_FALSE(eng::Prefs::HasKey(info.GetSaveKey(LevelInfo::LEVEL_CONTIUNE)));
        EXPECT_FALSE(eng::Prefs::HasKey(info.GetSaveKey(LevelInfo::HEART))) << "back at a full set";
        EXPECT_EQ(GeckoKeys(), 0) << "cleared flags leave no keys";
        EXPECT_EQ(ChallengeMgr::Instance().FinishChallenge(), finished + (c.type == LevelType::Challenge ? 1 : 0))
            << "what the win's listeners write is part of the same commit";
        Send::SendMsg(SendType::GameOver);
    }
    ChallengeMgr::Instance().Clear();
}

TEST_F(StepCommitTest, AStrikeAndItsHeartAreOneCommitAndSoIsTheLastOneWithTheLoss)
{
    const HeartTaker hearts;
    BusListener failed(SendType::GameIsFail);
    LevelInfo& info = StartBuilt(BlockedLevel());
    info.SetHeart(2);

    GeckoView& blocked = Gecko(0);
    TapGecko(0);
    // The strike comes only once the gecko has run up against the other, so the frames of the run
    // are what is counted, not the tap.
    EXPECT_EQ(Commits([&] { RunUntil([&] { return !blocked.isMoving(); }); }), 1u);
    EXPECT_EQ(eng::Prefs::GetInt(blocked.info().GetSaveKey(GeckoInfo::DODAMAGE)), 1);
    EXPECT_EQ(eng::Prefs::GetInt(info.GetSaveKey(LevelInfo::HEART)), 1);
    EXPECT_TRUE(failed.payloads.empty());

    info.SetHeart(1);
    // Reports a strike by gecko 2 directly, without playing one. With one heart left, that is
    // enough for the loss.
    GeckoMgr::Instance().AddDodamageGecko(Gecko(2));
    EXPECT_EQ(failed.count(), 1u);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(eng::Prefs::GetInt(info.GetSaveKey(LevelInfo::HEART), -1), 0);
}

TEST_F(StepCommitTest, AGeckoSinkingIntoAHoleSavesItsEscapeWithTheContinueFlag)
{
    LevelInfo& info = StartBuilt(FreeColumns(2));
    Send::SendMsg(SendType::UseHole, {true});
    // Counted around the tap alone, with no frames for the sinking.
    EXPECT_EQ(Commits([] { TapGecko(0); }), 1u);
    EXPECT_EQ(eng::Prefs::GetInt(Gecko(0).info().GetSaveKey(GeckoInfo::ESCAPE)), 1);
    EXPECT_EQ(eng::Prefs::GetInt(info.GetSaveKey(LevelInfo::LEVEL_CONTIUNE)), 1)
        << "resumable before the hole has closed";
}

TEST_F(StepCommitTest, ABoardThatLoadsWithNoGeckoLeftIsWon)
{
    // The game ended while the last gecko sank into its hole: its escape was saved, the win was not.
    LevelInfo& info = StartBuilt(FreeColumns(2));
    TapGecko(0);
    // Sets the saved escape without the steps that follow a real one, so the store says that every
    // gecko is gone while the level is not passed.
    Gecko(1).info().SetEscape(true);
    ASSERT_FALSE(info.Pass());
    BusListener wins(SendType::GameWin);

    // Loading this state has to produce the win by itself, since there is no gecko left to tap.
    Restart(info);
    RunUntil([&] { return !victories.empty(); });
    EXPECT_EQ(wins.count(), 1u);
    EXPECT_TRUE(info.Pass());
    EXPECT_FALSE(info.Contiune());
    EXPECT_EQ(GeckoKeys(), 0);
    EXPECT_EQ(victories.size(), 1u);
}

TEST_F(StepCommitTest, SkippingALevelIsOneCommit)
{
    LevelInfo& info = StartBuilt(FreeColumns(3));
    TapGecko(0);
    // One gecko has already escaped, so the same commit has its flag to clear as well as the pass
    // to write.
    EXPECT_EQ(Commits([] { GeckoMgr::Instance().SkipLevel(); }), 1u);
    EXPECT_TRUE(info.Pass());
    EXPECT_EQ(GeckoKeys(), 0);
}

TEST_F(StepCommitTest, ALevelChangeAndItsClearingAreOneCommit)
{
    LevelMgr& levels = LevelMgr::Instance();
    LevelInfo& info = StartBuilt(FreeColumns(3));
    TapGecko(0);
    const int current = levels.CurrentLevel();
    // With the highest unlocked level equal to the current one, moving on has to raise both
    // numbers, and both must land in the one commit.
    levels.SetMaxUnlockedLevel(current);

    EXPECT_EQ(Commits([&] { levels.NextLevel(); }), 1u);
    EXPECT_EQ(eng::Prefs::GetInt(LevelMgr::CURRENT_LEVEL), current + 1);
    EXPECT_EQ(eng::Prefs::GetInt(LevelMgr::MAX_UNLOCKED_LEVEL), current + 1);
    EXPECT_FALSE(eng::Prefs::HasKey(info.GetSaveKey(LevelInfo::LEVEL_CONTIUNE)));
    EXPECT_EQ(GeckoKeys(), 0);
    // The level manager is shared by the whole process, so the old level is put back for the tests
    // that follow.
    levels.SetCurrentLevel(current);
}

}  // namespace
}  // namespace board_test
