/*
 * Checks what the analytics calls write to the recorder's file and to the log. A call made through
 * SDKBundle becomes one JSON line, and custom events also carry a design name made of the event
 * and its values joined by colons. The last two tests point the recorder at a path that cannot be
 * written and at no file at all, and expect the calls to return normally with the event still in
 * the log.
 */
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "ProgressFixture.h"
#include "Services/Analytics/SDKBundle.h"

namespace {

using AnalyticsTest = ProgressTest;
using Quorzy::SDKBundle;

}  // namespace

TEST_F(AnalyticsTest, EveryCallIsAppendedAsOneJsonLine)
{
    struct Case {
        std::function<void()> call;
        nlohmann::json line;
    };
    // Arguments left out of a call are still written, as empty strings, an empty object or false.
    // In the design name 16 and "35" look alike, GameRevive:16:35, while values keeps number and
    // string apart.
    const std::vector<Case> cases = {
        {[] { SDKBundle::OnGameStarted(12); },
         {{"call", "OnGameStarted"}, {"level", 12}, {"progression02", ""}, {"progression03", ""},
          {"customFields", nlohmann::json::object()}, {"mergeFields", false}}},
        {[] { SDKBundle::GameSuccess(12, "skip"); },
         {{"call", "GameSuccess"}, {"level", 12}, {"progression02", "skip"}, {"progression03", ""},
          {"customFields", nlohmann::json::object()}, {"mergeFields", false}}},
        {[] { SDKBundle::GameFailed(3, "40", "x", {{"k", "v"}}, true); },
         {{"call", "GameFailed"}, {"level", 3}, {"progression02", "40"}, {"progression03", "x"},
          {"customFields", {{"k", "v"}}}, {"mergeFields", true}}},
        {[] { SDKBundle::LevelTotalEvent(); }, {{"call", "LevelTotalEvent"}, {"event", "level_Total_Count"}}},
        {[] { SDKBundle::TrackCustomEvent("GameRevive", {16, "35"}); },
         {{"call", "TrackCustomEvent"}, {"event", "GameRevive"}, {"values", {16, "35"}}, {"design", "GameRevive:16:35"}}},
        {[] { SDKBundle::TrackCustomEvent("minutes", {2.5}); },
         {{"call", "TrackCustomEvent"}, {"event", "minutes"}, {"values", {2.5}}, {"design", "minutes:2.5"}}},
    };
    std::vector<nlohmann::json> expected;
    for (const Case& c : cases) {
        c.call();
        expected.push_back(c.line);
    }
    // Comparing the whole lists checks the order and the number of lines as well as their content.
    EXPECT_EQ(AnalyticsLines(), expected);
}

TEST_F(AnalyticsTest, NullValuesAreLeftOutOfTheEventName)
{
    // The null leaves no empty segment behind: three values give two parts after the event name.
    SDKBundle::TrackCustomEvent("Challenge", {"Started", nullptr, 250307});
    EXPECT_EQ(DesignEvents(), std::vector<std::string>{"Challenge:Started:250307"});
}

TEST_F(AnalyticsTest, MoreThanFourValuesIsAnErrorAndStillSent)
{
    const LogCapture log;
    SDKBundle::TrackCustomEvent("Many", {1, 2, 3, 4});
    // Has to be checked before the next call, because the same capture goes on collecting. Four
    // values are the most allowed without an error.
    EXPECT_FALSE(log.HasError());

    SDKBundle::TrackCustomEvent("Many", {1, 2, 3, 4, 5});
    EXPECT_TRUE(log.HasError(" QZSDKBundle/Event Error: More than  4 events count, please use other methods!"));
    EXPECT_EQ(DesignEvents(), (std::vector<std::string>{"Many:1:2:3:4", "Many:1:2:3:4:5"}));
}

TEST_F(AnalyticsTest, AFileThatCannotBeWrittenIsReportedOnceAndPlayGoesOn)
{
    // The folder in between is never created, so opening the file for appending fails.
    const std::filesystem::path unwritable = m_analyticsFile.parent_path() / "no-such-folder" / "analytics.jsonl";
    Quorzy::AnalyticsRecorder::Instance().SetFile(unwritable);
    const LogCapture log;

    SDKBundle::LevelTotalEvent();
    SDKBundle::LevelTotalEvent();

    const std::string text = log.Text();
    // First and last position are equal when the text occurs once, but also when it does not occur
    // at all; the HasError check that follows rules out the second case.
    EXPECT_EQ(text.find("cannot append"), text.rfind("cannot append"));
    EXPECT_TRUE(log.HasError("cannot append"));
    EXPECT_NE(text.find("level_Total_Count"), std::string::npos);
}

TEST_F(AnalyticsTest, WithoutADataFolderEventsAreOnlyLogged)
{
    // Unit tests never start the platform, so there is no data folder.
    Quorzy::AnalyticsRecorder::Instance().SetFile(std::nullopt);
    // Setting no file leaves an empty path, not a default name.
    EXPECT_TRUE(Quorzy::AnalyticsRecorder::Instance().File().empty());

    const LogCapture log;
    SDKBundle::LevelTotalEvent();
    EXPECT_NE(log.Text().find("level_Total_Count"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Quorzy::AnalyticsRecorder::FILE_NAME));
}
