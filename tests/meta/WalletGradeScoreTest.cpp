/*
 * Drives the currency, grade and score managers through their public calls and checks what they
 * hold, what they store in LocalSave and which messages they send. The managers are singletons
 * that outlive a test, so each test calls Init on those it uses to load them from the save. A
 * second Init within a test plays the part of a restart. BusLog records the listed message types
 * as text in the order they were sent, so one comparison covers values, order and absent messages.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Meta/GradeMgr.h"
#include "Meta/ScoreMgr.h"
#include "PlayerMetaFixture.h"

using Lines = std::vector<std::string>;

TEST_F(MetaTest, FreshInstallStartsFromZeroAtGradeOne)
{
    CurrencyMgr::Instance().Init();
    GradeMgr::Instance().Init();
    ScoreMgr::Instance().Init();
    EXPECT_EQ(CurrencyMgr::Instance().Gold(), 0.0);
    EXPECT_EQ(CurrencyMgr::Instance().Diamond(), 0);
    EXPECT_EQ(GradeMgr::Instance().CurGrade(), 1);
    EXPECT_EQ(GradeMgr::Instance().MaxExp(), 200);
    EXPECT_EQ(GradeMgr::Instance().CurExp(), 0);
    EXPECT_EQ(ScoreMgr::Instance().BestScore(), 0);
}

TEST_F(MetaTest, GoldIsKeptAsExactTextAcrossARestart)
{
    struct Case {
        const char* stored;  // nullptr: written through the manager
        double written;
        double readBack;
    };
    // A manager row checks that the text form loses nothing: 0.1 + 0.2 is 0.30000000000000004 as a
    // double, so a short rounding to 0.3 would fail the exact comparison. Text that is no number,
    // and empty text, must load as 0.
    const std::vector<Case> cases = {
        {nullptr, 12.75, 12.75},
        {nullptr, 0.1 + 0.2, 0.1 + 0.2},
        {nullptr, 1e17 + 8, 1e17 + 8},
        {nullptr, -30.5, -30.5},
        {"lots", 0, 0},
        {"", 0, 0},
    };
    CurrencyMgr& wallet = CurrencyMgr::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : std::to_string(c.written));
        // Without this the key written by the previous row would still be there.
        LocalSave::DeleteAll();
        if (c.stored) {
            LocalSave::SetString(CurrencyMgr::GOLD, c.stored);
        } else {
            wallet.SetGold(c.written);
        }
        // The wallet still holds the previous row's gold here. After the -30.5 row, a 0 for "lots"
        // shows that Init replaces the value in memory.
        wallet.Init();
        EXPECT_EQ(wallet.Gold(), c.readBack);
    }
    wallet.SetGold(2.5);
    EXPECT_EQ(LocalSave::GetString(CurrencyMgr::GOLD), "2.5") << "the text form a reinstall or an export carries";
}

TEST_F(MetaTest, EveryWalletWriteAnnouncesTheChangeAndTheNewValue)
{
    CurrencyMgr& wallet = CurrencyMgr::Instance();
    wallet.Init();
    BusLog log({SendType::GoldChange, SendType::DiamondChange});
    wallet.AddCoins(100.5);
    wallet.AddCoins(-200);
    wallet.AddDiamonds(7);
    wallet.SetDiamonds(2);
    wallet.SetCurrency(10, 3);
    wallet.ResetCurrency();
    // Each message carries the change first and the new value second. Setting diamonds from 7 to 2
    // gives (-5, 2), and setting gold from -99.5 to 10 gives (109.5, 10). Gold may go below zero,
    // and SetCurrency and ResetCurrency announce gold before diamonds.
    EXPECT_EQ(log.Lines(), (Lines{"GoldChange(100.5, 100.5)", "GoldChange(-200, -99.5)", "DiamondChange(7, 7)",
                                  "DiamondChange(-5, 2)", "GoldChange(109.5, 10)", "DiamondChange(1, 3)",
                                  "GoldChange(-10, 0)", "DiamondChange(-3, 0)"}));
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(LocalSave::GetInt(CurrencyMgr::DIAMOND, -1), 0);
    EXPECT_EQ(LocalSave::GetString(CurrencyMgr::GOLD), "0");
}

TEST_F(MetaTest, ExperienceRaisesTheGradeOncePerWrite)
{
    GradeMgr& grade = GradeMgr::Instance();
    grade.Init();
    BusLog log({SendType::GradeChange, SendType::ExpChange});
    // Grade 1 needs 200, so 500 leaves 300 and raises the grade to 2. That rest already meets
    // grade 2's need of 300, but one write raises the grade once at most.
    grade.OnExpAdd({SendValue(500)});
    EXPECT_EQ(log.Lines(), (Lines{"GradeChange(1, 2)", "ExpChange(500, 300, 300)"}));
    EXPECT_EQ(grade.CurGrade(), 2);
    EXPECT_EQ(grade.CurExp(), 300);
    EXPECT_EQ(grade.MaxExp(), 300);

    log.Clear();
    // Adding nothing is still a write: the waiting 300 now pays for grade 3 and leaves 0 of 400.
    grade.OnExpAdd({SendValue(0)});
    EXPECT_EQ(log.Lines(), (Lines{"GradeChange(1, 3)", "ExpChange(0, 0, 400)"}));
    EXPECT_EQ(grade.CurGrade(), 3);
    EXPECT_EQ(grade.CurExp(), 0);

    // Only the grade survives a restart.
    grade.SetCurExp(150);
    grade.Init();
    EXPECT_EQ(grade.CurGrade(), 3);
    EXPECT_EQ(grade.CurExp(), 0);
    EXPECT_EQ(grade.MaxExp(), 400);
    EXPECT_EQ(LocalSave::GetInt(GradeMgr::GRADE), 3);
}

TEST_F(MetaTest, OnlyAScoreAboveTheBestBecomesTheBestAndItIsAnnouncedFirst)
{
    ScoreMgr& score = ScoreMgr::Instance();
    score.Init();
    // Set before the log starts, so whatever this sends stays out of the comparison below.
    score.SetBestScore(40);
    BusLog log({SendType::ScoreChange, SendType::TaskValueChange});
    // Equal to the best is not above it, so no TaskValueChange appears.
    score.SetScore(40);
    EXPECT_EQ(log.Lines(), (Lines{"ScoreChange(40, 40)"}));
    log.Clear();
    score.SetScore(41);
    EXPECT_EQ(log.Lines(), (Lines{"TaskValueChange(BestScore)", "ScoreChange(1, 41)"}));
    EXPECT_EQ(LocalSave::GetInt("BestScore"), 41) << "the best-score tasks read the same counter";
    // A lower score must leave the stored 41 alone, which the fresh Init then confirms.
    score.SetScore(5);
    score.Init();
    EXPECT_EQ(score.BestScore(), 41);
}
