// The battle, game-over and victory screens driven like a player, through the headless game.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/GameProcess.h"
#include "support/TempFolder.h"

namespace {

// Each Play starts the game as a separate process, so no state is shared in memory with the test.
// The script does the checking: a failed expectation shows up as a non-zero exit code, and the log
// is printed with the failure.
class ScriptedScreensTest : public ::testing::Test {
protected:
    // Stops with a clear failure when the game has not been built, before a script is run.
    void SetUp() override { ASSERT_TRUE(std::filesystem::exists(GameProcess::Binary())); }

    // Plays main level `level` with the script; its exit code, the log in m_log. The interface scales with the
    // width, so a smaller screen plays the same and draws a quarter of the pixels.
    int Play(const std::string& level, const std::string& script)
    {
        const std::filesystem::path file = m_dir.Write("play.txt", script);
        const std::filesystem::path log = m_dir / "run.log";
        // The fixed seed makes repeated runs play alike. The data folder lies inside the test's
        // own temporary folder, so saved progress does not leak between tests.
        const int code = GameProcess::Run({"--headless", "--size", "375x667", "--level", level, "--script",
                                           file.string(), "--data-dir", (m_dir / "data").string(), "--seed", "7"},
                                          log)
                             .exitCode;
        // Read back after the process has ended, and replaced by each further Play.
        m_log = GameProcess::Read(log);
        return code;
    }

    // Created anew for each test, as the test framework builds a new fixture object each time.
    TempFolder m_dir{"screens-play"};
    std::string m_log;
};

// Three strikes, and the lost heart's half-second pulse: the game-over window is up.
constexpr const char* LOSE = "tap-blocked\n"
                             "tap-blocked\n"
                             "tap-blocked\n"
                             "wait 1\n"
                             "expect window Win_GameOverWindow\n";

TEST_F(ScriptedScreensTest, LosingLevelFifteenOffersTheFreeContinue)
{
    // LOSE is wrapped in a string because two plain character pointers cannot be joined with plus.
    // Level 15 is the last level with the free offer; the next test uses 16 for the advert.
    EXPECT_EQ(Play("15", std::string(LOSE) +
                             "expect text Win_GameOverWindow/Root/ContinuePanel/Tet Refill your lives for free and "
                             "keep playing!\n"
                             "tap-ui Win_GameOverWindow/Root/ContinuePanel/Btn_FreeContinue\n"
                             "wait 1\n"
                             "expect hearts 3\n"
                             "expect state playing\n"),
              0)
        << m_log;
}

TEST_F(ScriptedScreensTest, LosingLevelSixteenOffersTheAdvertContinue)
{
    // The advert window opens straight after the tap, and the longer wait lets it run to its end.
    // Hearts return to 3 only through that advert, so the last two checks also cover its reward.
    EXPECT_EQ(Play("16", std::string(LOSE) +
                             "expect text Win_GameOverWindow/Root/ContinuePanel/Tet Watch an ad to refill your lives "
                             "and keep playing!\n"
                             "tap-ui Win_GameOverWindow/Root/ContinuePanel/Btn_Continue\n"
                             "expect window Win_DesktopAdWindow\n"
                             "wait 7\n"
                             "expect hearts 3\n"
                             "expect state playing\n"),
              0)
        << m_log;
}

TEST_F(ScriptedScreensTest, TheSecondLossOfLevelSixteenOffersTheSkip)
{
    // Both losses happen in one process, since the second offer depends on the first loss being
    // remembered. The restart must bring the hearts back to 3, or the second round of three
    // strikes would not start from a full count. Closing the continue panel then brings up the
    // skip panel.
    EXPECT_EQ(Play("16", std::string(LOSE) +
                             "tap-ui Win_GameOverWindow/Root/ContinuePanel/Btn_Restart\n"
                             "wait 2.5\n"
                             "expect hearts 3\n" +
                             LOSE +
                             "tap-ui Win_GameOverWindow/Root/ContinuePanel/Btn_close\n"
                             "wait 0.5\n"
                             "expect text Win_GameOverWindow/Root/SkipPanel/Btn/txt Home\n"),
              0)
        << m_log;
}

TEST_F(ScriptedScreensTest, AWonLevelPlaysTheVictoryAndLeadsToTheNextLevel)
{
    // The expected text is whatever follows the first space after the path, so the exclamation
    // mark in TetMagnificent! is part of the object's name and "Unbelievable!" is the praise for
    // level 3. The final wait covers the number roll and the return home.
    EXPECT_EQ(Play("3", "solve\n"
                        "wait 1.5\n"
                        "expect window Win_VictoryWindow\n"
                        "expect text Win_VictoryWindow/Root/TetMagnificent! Unbelievable!\n"
                        "wait 5\n"
                        "expect CurrentLevel 4\n"
                        "expect window Win_MainWindow\n"
                        "expect text Win_MainWindow/Root/PanelRoot/Main/Obj/TetLevel Level 4\n"),
              0)
        << m_log;
}

}  // namespace
