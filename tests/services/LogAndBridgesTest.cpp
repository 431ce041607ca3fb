/*
 * Checks the tagged log's level filter and on/off switch, the crash handler's last actions, and
 * how settings are overridden at load time. Log tests write through QZLog and search the captured
 * text. Crash tests fork a child that dies on purpose, and the parent then inspects its exit
 * status and the files it left. The settings test loads the shipped values first, then loads again
 * with an override file and environment variables in place. Log level and environment belong to
 * the whole process, so tests that change them put them back.
 */
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/platform/Log.h"
#include "Services/DesktopCrashHandler.h"
#include "ServicesFixture.h"

using Quorzy::Bundles::Internal::QZLog;
using Quorzy::Bundles::Internal::QZLogLevel;

TEST(QZLog, EachLevelLetsThroughWhatItShould)
{
    struct Case {
        QZLogLevel level;
        bool info, warning;
    };
    // The level is a lower bound: WARNING drops notes, ERROR drops notes and warnings, and errors
    // pass at all three levels.
    for (const Case c : {Case{QZLogLevel::DEBUG, true, true}, Case{QZLogLevel::WARNING, false, true},
                         Case{QZLogLevel::ERROR, false, false}}) {
        const LogCapture log;
        QZLog::Initialize(c.level);
        QZLog::Log("Tag", "note");
        QZLog::LogW("Tag", "careful");
        QZLog::LogE("Tag", "broken");
        const std::string text = log.Text();
        EXPECT_EQ(text.find("info  QZSDKBundle/Tag: note") != std::string::npos, c.info) << text;
        EXPECT_EQ(text.find("warning  QZSDKBundle/Tag: careful") != std::string::npos, c.warning) << text;
        EXPECT_NE(text.find("error  QZSDKBundle/Tag: broken"), std::string::npos) << text;
    }
    // The loop ends at ERROR and the level is shared, so DEBUG is set again before the test ends.
    QZLog::Initialize(QZLogLevel::DEBUG);
    EXPECT_EQ(QZLog::Format("AdManager", "x"), " QZSDKBundle/AdManager: x");
}

TEST(QZLog, SwitchingTheEngineLoggerOffSilencesEverythingUntilItIsBack)
{
    const LogCapture log;
    QZLog::DisableLogs();
    EXPECT_FALSE(QZLog::IsLogsEnabled());
    QZLog::LogE("Tag", "unseen");
    QZLog::Initialize(QZLogLevel::DEBUG);  // switches the logger on again
    EXPECT_TRUE(QZLog::IsLogsEnabled());
    QZLog::LogE("Tag", "seen");
    EXPECT_EQ(log.Text().find("unseen"), std::string::npos);
    // The word unseen contains seen, so this check proves the second message only because the line
    // above has ruled out the first.
    EXPECT_NE(log.Text().find("seen"), std::string::npos);
}

class CrashHandler : public ServicesTest {};

TEST_F(CrashHandler, AFatalSignalFlushesThePreferencesBeforeItsLineAndTheProcessStillDies)
{
    struct Case {
        const char* name;
        int signal;  // 0: an exception nobody catches
        const char* line;
    };
    for (const Case c : {Case{"segfault", SIGSEGV, "【CrashCallBack :CarshCallBack"},
                         Case{"abort", SIGABRT, "【CrashCallBack :CarshCallBack"},
                         Case{"terminate", 0, "【CrashCallBack :CarshHandle"}}) {
        SCOPED_TRACE(c.name);
        // A folder per case, so the log and database of one crash cannot satisfy the checks of the
        // next.
        const std::filesystem::path data = Dir() / c.name;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Logger, preferences and handler are set up in the child only, so the test process
            // keeps its own signal handling.
            eng::Log::Init(data, spdlog::level::info);
            eng::Prefs::Open(data / "prefs.sqlite");
            Quorzy::DesktopCrashHandler::Init();
            eng::Prefs::SetInt("CurrentLevel", 17);
            if (c.signal != 0) {
                std::raise(c.signal);
            } else {
                // With no signal given, the terminate path is taken; it ends in abort, which is
                // why the parent expects SIGABRT for 0.
                std::terminate();
            }
            // Reached only if the process survives its crash. It then exits normally, so
            // WIFSIGNALED fails in the parent, and _exit keeps the child from running the test
            // program's own exit work.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), c.signal != 0 ? c.signal : SIGABRT);
        // Flushed: the log of recent writes has been folded into the database file and emptied.
        std::error_code ec;
        // A missing file fails too, since file_size then returns the largest value and not 0. The
        // log has to exist and be empty, which tells a flush from a normal close, where SQLite
        // removes the file.
        EXPECT_EQ(std::filesystem::file_size(data / "prefs.sqlite-wal", ec), 0u);
        std::ifstream in(eng::Log::FilePath(data));
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("【CrashCallBack :InitCarshCallBack"), std::string::npos);
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
    }
}

class Settings : public ServicesTest {};

TEST_F(Settings, TheShippedAssetHasNoKeysAndDeploymentValuesComeFromOverrides)
{
    const auto shipped = Quorzy::SDKBundleSettings::Load();
    ASSERT_TRUE(shipped.has_value());
    for (const std::string* key : {&shipped->mediationSDKKey, &shipped->attributionAPIKey,
                                   &shipped->attributionSecretKey, &shipped->progressionAndroidGameKey,
                                   &shipped->progressionAndroidSecretKey, &shipped->socialAppId,
                                   &shipped->clientToken, &shipped->analyticsApiKey}) {
        EXPECT_TRUE(key->empty());
    }
    EXPECT_EQ(shipped->interstitialIntervalTime, 10.0f);
    EXPECT_EQ(shipped->firstOpenInterstitialIntervalTime, 180.0f);

    const std::filesystem::path file = Dir() / "override.json";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Load reads it.
    std::ofstream(file) << R"({"mediationSDKKey": "file-key", "interstitialIntervalTime": 12.5,
                               "enableBanner": "yes", "bannerBGColor": [0, 0, 0, 1]})";
    setenv(Quorzy::SDKBundleSettings::OVERRIDE_FILE_ENV, file.c_str(), 1);
    setenv("GECKO_SDK_attributionAPIKey", "env-key", 1);
    setenv("GECKO_SDK_enableDevMode", "true", 1);
    // Not a number, so the variable is reported and skipped, and the field ends up at 60.
    setenv("GECKO_SDK_OpenInterstitialIntervalTime", "soon", 1);
    const LogCapture log;
    const auto deployed = Quorzy::SDKBundleSettings::Load();
    // The variables are removed right after Load and before the next ASSERT, which could leave the
    // test early and pass them on to later tests.
    unsetenv(Quorzy::SDKBundleSettings::OVERRIDE_FILE_ENV);
    unsetenv("GECKO_SDK_attributionAPIKey");
    unsetenv("GECKO_SDK_enableDevMode");
    unsetenv("GECKO_SDK_OpenInterstitialIntervalTime");
    ASSERT_TRUE(deployed.has_value());
    EXPECT_EQ(deployed->mediationSDKKey, "file-key");
    EXPECT_EQ(deployed->interstitialIntervalTime, 12.5f);
    EXPECT_EQ(deployed->attributionAPIKey, "env-key");
    EXPECT_TRUE(deployed->enableDevMode);
    EXPECT_EQ(deployed->bannerBGColor.r, 0.0f);
    // The file gives text where a bool is needed. Only that entry is dropped: the interval of 12.5
    // from the same file still applies.
    EXPECT_EQ(deployed->enableBanner, shipped->enableBanner) << "a value of the wrong kind is skipped";
    EXPECT_EQ(deployed->OpenInterstitialIntervalTime, 60.0f);
    // Errors name the field or variable at fault, while the checks below make sure that the key
    // values themselves stay out of the log.
    EXPECT_TRUE(log.HasError("enableBanner"));
    EXPECT_TRUE(log.HasError("GECKO_SDK_OpenInterstitialIntervalTime"));
    EXPECT_EQ(log.Text().find("file-key"), std::string::npos);
    EXPECT_EQ(log.Text().find("env-key"), std::string::npos);
}
