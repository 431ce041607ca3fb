/*
 * Plays whole levels in the real game binary, started as a separate headless process, and judges
 * them by exit code and log. Each test writes a script of moves and expectations into its own
 * temporary folder and passes it on with a level, a data folder and a fixed seed. Exit code 0
 * means that every expectation held, 3 that one failed. Runs within one test share the data
 * folder, which is how a second process finds what a killed one had stored.
 */
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/GameProcess.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class ScriptedPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a missing binary gives
        // this one message instead of a failed launch.
        ASSERT_TRUE(fs::exists(GameProcess::Binary())) << "build the game first: " << GameProcess::Binary();
    }

    fs::path Script(const std::string& name, const std::string& text) const { return m_dir.Write(name, text); }

    std::vector<std::string> Args(const fs::path& script, const std::string& level) const
    {
        // The data folder is the same for every run of a test, and the seed is fixed so that runs
        // can be compared.
        return {"--headless", "--level", level, "--script", script.string(), "--data-dir", (m_dir / "data").string(),
                "--seed", "7"};
    }

    // Runs the game to its end; its exit code.
    int Run(const fs::path& script, const std::string& level, const fs::path& log) const
    {
        return GameProcess::Run(Args(script, level), log).exitCode;
    }

    static std::string Read(const fs::path& file) { return GameProcess::Read(file); }

    // GoogleTest builds a new fixture for each test, so no test sees another's store.
    TempFolder m_dir{"board-play"};
};

TEST_F(ScriptedPlayTest, ASolvedLevelIsRecordedAsPassed)
{
    // A plain solve plays to the end, while "solve 5" further down stops after five geckos.
    // "absent" asks for no key at all, which is stricter than a value of 0.
    const fs::path script = Script("solve.txt",
                                   "solve\n"
                                   "expect geckos-left 0\n"
                                   "expect state won\n"
                                   "expect LEVEL_Main_12_LEVEL_PASS 1\n"
                                   "expect LEVEL_Main_12_LEVEL_CONTIUNE absent\n");
    const fs::path log = m_dir / "run.log";
    EXPECT_EQ(Run(script, "12", log), 0) << Read(log);
}

TEST_F(ScriptedPlayTest, AFailedExpectationStopsTheRunWithAMessage)
{
    const fs::path script = Script("wrong.txt", "expect geckos-left 99\n");
    const fs::path log = m_dir / "run.log";
    EXPECT_EQ(Run(script, "12", log), 3);
    // Level 12 starts with 22 geckos, the number the later tests count down from.
    EXPECT_NE(Read(log).find("geckos-left is 22, not 99"), std::string::npos) << Read(log);
}

TEST_F(ScriptedPlayTest, EachStrikingGeckoCostsOneHeartAndTheLastFailsTheLevel)
{
    // The hearts go 3, 2, 1, 0, and the state is failed only with the third strike.
    const fs::path script = Script("hearts.txt",
                                   "tap-blocked\n"
                                   "expect hearts 2\n"
                                   "tap-blocked\n"
                                   "expect hearts 1\n"
                                   "tap-blocked\n"
                                   "expect hearts 0\n"
                                   "expect state failed\n");
    const fs::path log = m_dir / "run.log";
    EXPECT_EQ(Run(script, "12", log), 0) << Read(log);
}

TEST_F(ScriptedPlayTest, ALevelKilledHalfWayContinuesWithTheSameGeckosGone)
{
    // The first run removes five geckos, loses a heart and is then killed without any chance to save.
    const fs::path first = Script("first.txt",
                                  "solve 5\n"
                                  "tap-blocked\n"
                                  "expect hearts 2\n"
                                  "expect geckos-left 17\n"
                                  "wait 600\n");
    const fs::path log = m_dir / "first.log";
    GameProcess game(Args(first, "12"), log);
    bool reached = false;
    for (int i = 0; i < 1200 && !reached; ++i) {  // a guard only: the run gets a minute at most
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        reached = Read(log).find("geckos-left is 17") != std::string::npos;
    }
    // Killed before the assertion, which would otherwise return and leave the game running.
    game.Kill();
    ASSERT_TRUE(reached) << Read(log);

    // The second process has only the shared data folder to go by: the 17 geckos and 2 hearts must
    // come from what was stored before the kill.
    const fs::path second = Script("second.txt",
                                   "expect geckos-left 17\n"
                                   "expect hearts 2\n"
                                   "expect progress 0\n"
                                   "expect LEVEL_Main_12_LEVEL_CONTIUNE 1\n"
                                   "solve\n"
                                   "expect LEVEL_Main_12_LEVEL_PASS 1\n");
    const fs::path log2 = m_dir / "second.log";
    EXPECT_EQ(Run(second, "12", log2), 0) << Read(log2);
}

}  // namespace
