// A store the game cannot write: the player is told in their language, saved progress still shows when the file
// can be read, and nothing pretends to be saved.

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Frame/StoreNotice.h"
#include "support/GameProcess.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Starts the real game binary headless on level 3 in German. Each run has its own log, but all
// runs of a test share one data folder, so a later run finds what an earlier one saved.
class StoreNoticeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(GameProcess::Binary())) << "build the game first: " << GameProcess::Binary();
    }

    // Writes the script's text from m_scripts into the temporary folder and passes its path. The
    // map's at throws for an unknown name, so a new script must be added before a process is
    // started with it.
    std::vector<std::string> Args(const std::string& script) const
    {
        return {"--headless", "--level", "3", "--lang", "de", "--script", m_dir.Write(script, m_scripts.at(script)).string(),
                "--data-dir", (m_dir / "data").string()};
    }

    GameProcess::Outcome Run(const std::string& script, const std::string& log) const
    {
        return GameProcess::Run(Args(script), m_dir / log);
    }

    std::string Log(const std::string& log) const { return GameProcess::Read(m_dir / log); }

    TempFolder m_dir{"store-notice"};
    std::map<std::string, std::string> m_scripts = {
        {"half.txt", "solve 2\nexpect geckos-left 2\n"},
        {"check.txt", "expect geckos-left 2\nsolve\nexpect state won\n"},
        {"again.txt", "expect geckos-left 2\n"},
        {"hold.txt", "wait 100000\n"},
    };
};

TEST_F(StoreNoticeTest, AStoreHeldByAnotherCopyShowsItsProgressTellsThePlayerAndStaysAsItWas)
{
    ASSERT_EQ(Run("half.txt", "first.log").exitCode, 0) << Log("first.log");

    GameProcess holder(Args("hold.txt"), m_dir / "holder.log");
    // The holder has the file once its start-up has written to it.
    for (int i = 0; i < 200 && Log("holder.log").find("Starting Main level 3") == std::string::npos; ++i) {
        // 200 rounds of 20 ms bound the wait at about 4 seconds; the test then goes on even if the
        // line never appeared.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // check.txt expects the 2 geckos left by half.txt before it solves the level, so this run has
    // to read the store while the holder is alive.
    const GameProcess::Outcome second = Run("check.txt", "second.log");
    // Kill waits until the second run is over, which needs the file held throughout, and precedes
    // the third, which expects it writable.
    holder.Kill();
    const std::string log = Log("second.log");
    EXPECT_EQ(second.exitCode, 0) << log;
    EXPECT_NE(log.find(std::string("the player is told: \"") + std::string(StoreNotice::READ_ONLY_KEY)),
              std::string::npos)
        << log;
    std::size_t told = 0;
    // Searching on from at + 1 steps past the match just counted; from at itself the loop would
    // never end.
    for (auto at = log.find("the player is told"); at != std::string::npos; at = log.find("the player is told", at + 1)) {
        ++told;
    }
    EXPECT_EQ(told, 2u) << "at start-up and again at the win";

    // The second copy's win never reached the file: the level is still half played there.
    EXPECT_EQ(Run("again.txt", "third.log").exitCode, 0) << Log("third.log");
    EXPECT_EQ(Log("third.log").find("the player is told"), std::string::npos) << "the file is writable again";
}

TEST_F(StoreNoticeTest, AFolderWhereTheStoreShouldBeTellsThePlayerAndPlayGoesOn)
{
    // A directory called prefs.sqlite occupies the store's path, so no file can be opened for
    // writing there.
    fs::create_directories(m_dir / "data" / "prefs.sqlite");
    m_scripts["play.txt"] = "solve\nexpect state won\n";
    const GameProcess::Outcome run = Run("play.txt", "run.log");
    const std::string log = Log("run.log");
    EXPECT_EQ(run.exitCode, 0) << log;
    EXPECT_NE(log.find(std::string("the player is told: \"") + std::string(StoreNotice::NOT_SAVED_KEY)),
              std::string::npos)
        << log;
    EXPECT_TRUE(fs::is_directory(m_dir / "data" / "prefs.sqlite")) << "left as it was";
}

}  // namespace
