/*
 * Checks how level names are parsed and which log lines reach the file under the data folder. The
 * file tests start logging in the fixture's scratch folder, write through spdlog's global
 * functions and read the file back while the logger is still open. Logging must also carry on when
 * the folder cannot be made.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "HeadlessFixture.h"
#include "engine/platform/Log.h"

namespace {

using eng::Log;
namespace fs = std::filesystem;

TEST(LogLevel, ParsesTheCommandLineNames)
{
    struct Case {
        const char* text;
        std::optional<spdlog::level::level_enum> expected;
    };
    // Case does not matter, but the whole text must be a level name: "info " with its trailing
    // space is refused, and so is the number "3".
    const std::vector<Case> cases = {
        {"trace", spdlog::level::trace}, {"debug", spdlog::level::debug}, {"info", spdlog::level::info},
        {"warn", spdlog::level::warn},   {"error", spdlog::level::err},   {"off", spdlog::level::off},
        {"WARN", spdlog::level::warn},   {"", std::nullopt},              {"verbose", std::nullopt},
        {"info ", std::nullopt},         {"3", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Log::ParseLevel(c.text), c.expected) << "'" << c.text << "'";
    }
}

class LogFile : public HeadlessFixture {
protected:
    void TearDown() override
    {
        // Logging stops first, because the base class then removes the folder holding the log
        // file.
        Log::Shutdown();
        HeadlessFixture::TearDown();
    }

    std::string Contents() const
    {
        // Opened afresh on each call, so it sees just what has already left the logger's buffers.
        std::ifstream in(Log::FilePath(Dir()));
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(LogFile, LinesAtOrAboveTheLevelReachTheFile)
{
    Log::Init(Dir(), spdlog::level::info);
    EXPECT_EQ(Log::FilePath(Dir()), Dir() / "logs" / "gecko.log");
    spdlog::debug("hidden detail");
    spdlog::info("has instance destory Launch");
    spdlog::warn("SafeAreaAdapter需要RectTransform组件!");
    spdlog::error("broken row");
    // No explicit flush: a killed process must still have written these.
    const std::string text = Contents();
    // debug lies below the chosen info level, while info itself gets through.
    EXPECT_EQ(text.find("hidden detail"), std::string::npos);
    EXPECT_NE(text.find("[info] has instance destory Launch"), std::string::npos) << text;
    EXPECT_NE(text.find("[warning] SafeAreaAdapter需要RectTransform组件!"), std::string::npos) << text;
    EXPECT_NE(text.find("[error] broken row"), std::string::npos) << text;
}

TEST_F(LogFile, UnwritableFolderKeepsLoggingToStderr)
{
    fs::create_directories(Dir());
    // A plain file named "logs" blocks the creation of a folder with that name. The unnamed stream
    // closes at the end of the statement, before Init runs.
    std::ofstream(Dir() / "logs") << "a file where the folder should be";
    Log::Init(Dir(), spdlog::level::info);
    spdlog::info("still running");
    // The file sink is left out, so a single sink remains and the call above still had somewhere
    // to write.
    EXPECT_EQ(spdlog::default_logger()->sinks().size(), 1u);
}

}  // namespace
