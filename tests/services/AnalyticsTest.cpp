/*
 * Follows events from the SDKBundle calls through the managers into the files of the progression,
 * app, social and attribution services. App and social events logged before their service is up
 * wait in queues, and FramesUntil steps frames until the start has been answered. Small advert
 * revenue is carried in the preferences until it reaches a cent. Tests mostly read results back
 * through Lines or Names, which close the shared sink first, so events must be logged before the
 * call that is meant to find them.
 */
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Services/Ads/AdRevenueEvents.h"
#include "Services/Analytics/AnalyticsPrinter.h"
#include "Services/Analytics/AppAnalyticsMgr.h"
#include "Services/Analytics/AttributionMgr.h"
#include "Services/Analytics/DesktopSocialEvents.h"
#include "Services/Analytics/QZSDKTime.h"
#include "Services/Analytics/SocialEventsMgr.h"
#include "ServicesFixture.h"

using Quorzy::AnalyticsManager;
using Quorzy::AppAnalyticsMgr;
using Quorzy::SDKBundle;
using Quorzy::SocialEventsMgr;

namespace {

class Analytics : public ServicesTest {
protected:
    // The services as after the start-up sequence, with progression analytics created.
    void StartServices()
    {
        // Without this flag only events in list form are sent, as the test of the install check
        // shows.
        Quorzy::Bundles::Internal::QZSDKBundleBehaviour::IsCheckKey = true;
        AnalyticsManager::InstantiateProgressionAnalytics();
        AnalyticsManager::Initialize({}, false);
    }
    void WaitUntilReady()
    {
        // A failed assertion here leaves this helper, not the test that called it.
        ASSERT_TRUE(FramesUntil([] { return AppAnalyticsMgr::Instance().IsInit() && SocialEventsMgr::Instance().IsInit(); }));
    }
    std::vector<nlohmann::json> Lines(const char* service = nullptr)
    {
        // Closing does not end the logging: a later event opens the file again, which lets a test
        // call this repeatedly. A null service returns the events of all of them.
        Quorzy::AnalyticsSink::Instance().Close();
        std::vector<nlohmann::json> out;
        for (auto& e : Quorzy::AnalyticsPrinter::ReadAll(Dir())) {
            if (!service || e.at("service") == service) {
                out.push_back(std::move(e));
            }
        }
        return out;
    }
    std::vector<std::string> Names(const char* service)
    {
        std::vector<std::string> names;
        for (const auto& e : Lines(service)) {
            names.push_back(e.at("name"));
        }
        return names;
    }
    // The fields are positional: ad unit, source and format come back as ad_unit_name, ad_source
    // and ad_format in the app event.
    static Quorzy::AdImpression Impression(double revenue)
    {
        return {"gecko_interstitial", "DesktopHouse", "INTER", "ad_Total_Interstitial_Showed", revenue};
    }
};

}  // namespace

// List values are joined with colons and a null leaves no gap, so the first two calls give the
// same name. A map sends one event per entry, an empty map sends none, and a null map sends the
// bare name.
TEST_F(Analytics, DesignEventsJoinTheirValuesAndSkipNulls)
{
    StartServices();
    const LogCapture log;
    SDKBundle::TrackCustomEvent("Challenge", {"Started", 250307});
    SDKBundle::TrackCustomEvent("Challenge", {"Started", nullptr, 250307});
    SDKBundle::TrackCustomEvent("minutes", {2.5});
    SDKBundle::TrackCustomEvent("Many", {1, 2, 3, 4});
    EXPECT_FALSE(log.HasError());
    // Five values log an error, yet the event is still sent: "Many:1:2:3:4:5" is among the
    // expected names.
    SDKBundle::TrackCustomEvent("Many", {1, 2, 3, 4, 5});
    EXPECT_TRUE(log.HasError(" QZSDKBundle/Event Error: More than  4 events count, please use other methods!"));
    const std::map<std::string, std::string> fields{{"a", "1"}, {"b", "x"}};
    SDKBundle::TrackCustomEvent("Map", &fields);
    const std::map<std::string, std::string> none;
    SDKBundle::TrackCustomEvent("Empty", &none);
    // The cast selects the overload that takes a map.
    SDKBundle::TrackCustomEvent("Alone", static_cast<const SDKBundle::CustomFields*>(nullptr));
    SDKBundle::GameLevelEvent(1, 12);
    EXPECT_EQ(Names("progression"),
              (std::vector<std::string>{"Challenge:Started:250307", "Challenge:Started:250307", "minutes:2.5",
                                        "Many:1:2:3:4", "Many:1:2:3:4:5", "Map:a:1", "Map:b:x", "Alone", "level:1:12"}));
}

// StartServices is avoided because it would set the install check. The level start and the map
// event are dropped, while the list event gets through.
TEST_F(Analytics, WithoutTheInstallCheckOnlyListFormEventsAreSent)
{
    AnalyticsManager::InstantiateProgressionAnalytics();  // created, e.g. by an earlier launch's choice
    SDKBundle::OnGameStarted(3);
    const std::map<std::string, std::string> fields{{"a", "1"}};
    SDKBundle::TrackCustomEvent("Map", &fields);
    SDKBundle::TrackCustomEvent("GameRevive", {3, "40"});
    EXPECT_EQ(Names("progression"), std::vector<std::string>{"GameRevive:3:40"});
}

TEST_F(Analytics, ProgressionEventsCarryTheLevelAndTheirTexts)
{
    StartServices();
    SDKBundle::OnGameStarted(12);
    SDKBundle::GameSuccess(12, "skip");
    SDKBundle::GameFailed(3, "40", "x", {{"k", "v"}}, true);
    const auto lines = Lines("progression");
    // Has to stop the test on a wrong count, because the lines are indexed below.
    ASSERT_EQ(lines.size(), 3u);
    // Texts that were not given are written as empty strings and an empty object instead of being
    // left out, and the level is text, not a number.
    EXPECT_EQ(lines[0].at("values"), (nlohmann::json{{"status", "Start"}, {"progression01", "12"}, {"progression02", ""},
                                                     {"progression03", ""}, {"customFields", nlohmann::json::object()},
                                                     {"mergeFields", false}}));
    EXPECT_EQ(lines[1].at("values").at("status"), "Complete");
    EXPECT_EQ(lines[1].at("values").at("progression02"), "skip");
    EXPECT_EQ(lines[2].at("values").at("status"), "Fail");
    EXPECT_EQ(lines[2].at("values").at("customFields"), (nlohmann::json{{"k", "v"}}));
    EXPECT_EQ(lines[2].at("values").at("mergeFields"), true);
    // Ids and times change from run to run, so just their presence, length and difference can be
    // checked.
    for (const auto& line : lines) {
        EXPECT_FALSE(line.at("id").get<std::string>().empty());
        EXPECT_EQ(line.at("time").get<std::string>().size(), 24u);
    }
    EXPECT_NE(lines[0].at("id"), lines[1].at("id"));
}

// Events wait in separate queues according to their form, and order is kept within a queue, not
// across them. "third" therefore arrives before "second", which carries a value, and
// "social_second" before "social_first".
TEST_F(Analytics, EventsSentBeforeTheServicesAreReadyArriveInOrderOnceTheyAre)
{
    AnalyticsManager::Initialize({}, false);
    ASSERT_FALSE(AppAnalyticsMgr::Instance().IsInit()) << "the dependency check answers on a later frame";
    SDKBundle::TrackAppAnalyticsCustomEvent("first");
    SDKBundle::TrackAppAnalyticsCustomEvent("second", "count", 2);
    SDKBundle::TrackAppAnalyticsCustomEvent("third");
    AppAnalyticsMgr::Instance().Log_Event("fourth", {{"p", 1}, {"q", "x"}});
    SDKBundle::TrackSocialCustomEvent("social_first", "k", "v");
    SDKBundle::TrackSocialCustomEvent("social_second", static_cast<const SDKBundle::CustomFields*>(nullptr));
    SDKBundle::TrackSocialRevenueEvent(0.5f, "USD", {});  // not kept: revenue needs the SDK up
    EXPECT_EQ(AppAnalyticsMgr::Instance().QueuedCount(), 4u);
    EXPECT_EQ(SocialEventsMgr::Instance().QueuedCount(), 2u);
    // Read before any frame has run, so it shows that queued events leave no trace in the files.
    EXPECT_TRUE(Lines().empty());

    WaitUntilReady();
    // Names alone first, then those with a value, then those with parameters.
    EXPECT_EQ(Names("app"), (std::vector<std::string>{"first", "third", "second", "fourth"}));
    const auto app = Lines("app");
    // A single value is sent as text, so 2 becomes "2", whereas the parameters of Log_Event keep
    // their type and p stays the number 1.
    EXPECT_EQ(app[2].at("values"), (nlohmann::json{{"count", "2"}}));
    EXPECT_EQ(app[3].at("values"), (nlohmann::json{{"p", 1}, {"q", "x"}}));
    EXPECT_EQ(Names("social"), (std::vector<std::string>{"activate_app", "social_second", "social_first"}));
    EXPECT_EQ(AppAnalyticsMgr::Instance().QueuedCount(), 0u);
    SDKBundle::TrackAppAnalyticsCustomEvent("after");
    EXPECT_EQ(Names("app").back(), "after");
}

TEST_F(Analytics, AFailedDependencyCheckKeepsEveryEventQueued)
{
    // A file where the analytics folder should be: the service cannot write.
    Quorzy::AnalyticsSink::Instance().SetFolder(Dir() / "blocked" / "analytics");
    // The temporary stream closes at the end of the statement, so the blocking file is in place
    // before Initialize runs the check.
    std::ofstream(Dir() / "blocked") << "x";
    const LogCapture log;
    AnalyticsManager::Initialize({}, false);
    SDKBundle::TrackAppAnalyticsCustomEvent("kept");
    // Waits for the error itself, since IsInit stays false both before and after a failed check.
    ASSERT_TRUE(FramesUntil([&log] { return log.HasError("Could not resolve all app analytics dependencies"); }));
    EXPECT_FALSE(AppAnalyticsMgr::Instance().IsInit());
    SDKBundle::TrackAppAnalyticsCustomEvent("kept too");
    // One event came before the failure and one after it; neither is dropped.
    EXPECT_EQ(AppAnalyticsMgr::Instance().QueuedCount(), 2u);
}

// Two states are told apart: IsInit on the manager means that the start was answered, even with a
// failure, while IsInitialized on the service means that it is up. Events stay queued until the
// second holds.
TEST_F(Analytics, AFailedSocialStartStillQueuesAndAReturnToTheForegroundRetries)
{
    auto social = std::make_unique<Quorzy::DesktopSocialEvents>();
    // The failure applies to one start, so the retry on resume can succeed. It must be set before
    // the service is moved into the manager.
    social->FailNextStart();
    AnalyticsManager::Reset({nullptr, nullptr, std::move(social), nullptr});
    const LogCapture log;
    Quorzy::SocialEventsMgr::Instance().Init();
    ASSERT_TRUE(FramesUntil([] { return SocialEventsMgr::Instance().IsInit(); }));
    EXPECT_TRUE(log.HasError("Failed to Initialize the Social SDK"));
    SDKBundle::TrackSocialCustomEvent("waiting", static_cast<const SDKBundle::CustomFields*>(nullptr));
    EXPECT_EQ(SocialEventsMgr::Instance().QueuedCount(), 1u);
    AnalyticsManager::OnApplicationResume();
    ASSERT_TRUE(FramesUntil([] { return AnalyticsManager::Social().IsInitialized(); }));
    // The activation event is logged by the start itself and so precedes the queue.
    EXPECT_EQ(Names("social"), (std::vector<std::string>{"activate_app", "waiting"}));
}

// Three impressions of 0.004 give 0.004, 0.008 and 0.012. The third passes 0.01, so the whole
// 0.012 is reported and the carry-over returns to zero. The events per impression are sent every
// time, whatever the sum.
TEST_F(Analytics, SmallRevenueIsAddedUpUntilACentAndThenReportedEverywhere)
{
    StartServices();
    WaitUntilReady();
    for (int i = 0; i < 3; ++i) {
        Quorzy::AdRevenueEvents::Interstitial().Invoke("gecko_interstitial", Impression(0.004));
        if (i == 0) {
            EXPECT_FLOAT_EQ(AppAnalyticsMgr::Instance().LastADRevenue(), 0.004f);
        } else if (i == 1) {
            EXPECT_FLOAT_EQ(AppAnalyticsMgr::Instance().LastADRevenue(), 0.008f);
            // The sum is stored after each impression, so it is not lost if the game ends below a
            // cent.
            EXPECT_FLOAT_EQ(eng::Prefs::GetFloat(AppAnalyticsMgr::LAST_AD_REVENUE_KEY), 0.008f);
        }
    }
    EXPECT_EQ(AppAnalyticsMgr::Instance().LastADRevenue(), 0.0f);
    // The default of -1 shows that a zero was really stored; a missing key would return -1.
    EXPECT_EQ(eng::Prefs::GetFloat(AppAnalyticsMgr::LAST_AD_REVENUE_KEY, -1.0f), 0.0f);
    const std::vector<std::string> perImpression = {"ad_impression", "Ad_Impression_Revenue"};
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i) {
        expected.insert(expected.end(), perImpression.begin(), perImpression.end());
    }
    expected.push_back("Total_Ads_Revenue_001");
    expected.push_back("Total_Revenue");
    EXPECT_EQ(Names("app"), expected);
    const auto app = Lines("app");
    EXPECT_EQ(app[0].at("values"),
              (nlohmann::json{{"ad_platform", AppAnalyticsMgr::PLATFORM}, {"ad_source", "DesktopHouse"},
                              {"ad_unit_name", "gecko_interstitial"}, {"ad_format", "INTER"}, {"value", 0.004},
                              {"currency", "USD"}}));
    // Two events for each of three impressions fill indices 0 to 5, so index 6 is the first total.
    // The sum is kept as a float, hence the tolerance.
    EXPECT_NEAR(app[6].at("values").at("value").get<double>(), 0.012, 1e-6);
    const auto social = Lines("social");
    ASSERT_EQ(social.back().at("name"), "purchase");
    EXPECT_NEAR(social.back().at("values").at("amount").get<double>(), 0.012, 1e-6);
    EXPECT_EQ(social.back().at("values").at("parameters"), (nlohmann::json{{"ad_platform", AppAnalyticsMgr::PLATFORM}}));
    // Attribution hears of every impression.
    std::size_t revenueLines = 0;
    for (const auto& name : Names("attribution")) {
        revenueLines += name == "ad_revenue";
    }
    EXPECT_EQ(revenueLines, 3u);
}

// The stored 0.006 is picked up at the start. The early 0.5 is more than a cent and would have
// been reported if it counted, but it changes nothing. Once the service is ready, 0.005 brings the
// sum to 0.011, which is reported and cleared.
TEST_F(Analytics, RevenueBeforeTheServiceIsReadyIsDroppedAndTheCarryOverSurvivesARestart)
{
    eng::Prefs::SetFloat(AppAnalyticsMgr::LAST_AD_REVENUE_KEY, 0.006f);
    AnalyticsManager::Initialize({}, false);
    EXPECT_FLOAT_EQ(AppAnalyticsMgr::Instance().LastADRevenue(), 0.006f);
    Quorzy::AdRevenueEvents::Rewarded().Invoke("gecko_reward", Impression(0.5));
    EXPECT_FLOAT_EQ(AppAnalyticsMgr::Instance().LastADRevenue(), 0.006f);
    WaitUntilReady();
    Quorzy::AdRevenueEvents::Rewarded().Invoke("gecko_reward", Impression(0.005));
    EXPECT_FLOAT_EQ(AppAnalyticsMgr::Instance().LastADRevenue(), 0.0f);
    EXPECT_NEAR(Lines("app").back().at("values").at("value").get<double>(), 0.011, 1e-6);
}

namespace {

// Counts days since the Unix epoch. It is a global so that the test can move to the next day while
// Today stays installed as the source.
long g_today = 20000;
long Today() { return g_today; }

}  // namespace

// Minute 0 comes from the first frame and minutes 1 to 310 from UpdateTime. The "minutes" series
// ends at 49 although the first day runs to minute 52, so its cap is the number, not the date.
// "minutes_thousand" runs on across the change of day and ends at 299.
TEST_F(Analytics, MinuteEventsOnTheInstallDayAndAfter)
{
    StartServices();
    // Set before the first frame, because the start stores the current day as the install day.
    Quorzy::QZSDKTime::SetTodaySource(&Today);
    g_today = 20000;
    Quorzy::QZSDKTime& time = Quorzy::QZSDKTime::Instance();
    Frame();  // Start: minute 0 of the first launch
    for (int minute = 1; minute <= 52; ++minute) {
        time.UpdateTime(60.0f);
    }
    g_today = 20001;  // the UTC date changes
    for (int minute = 53; minute <= 310; ++minute) {
        // Two halves must add up to a single minute; counting calls instead would double the
        // numbers from here on.
        time.UpdateTime(30.0f);
        time.UpdateTime(30.0f);
    }
    // The day source is shared by all tests, so the real one is restored before the checks begin.
    Quorzy::QZSDKTime::SetTodaySource(nullptr);

    std::vector<std::string> minutes, thousands;
    for (const auto& name : Names("progression")) {
        if (name.rfind("minutes:", 0) == 0) {
            minutes.push_back(name);
        } else if (name.rfind("minutes_thousand:", 0) == 0) {
            thousands.push_back(name);
        }
    }
    ASSERT_EQ(minutes.size(), 50u);
    EXPECT_EQ(minutes.front(), "minutes:0");
    EXPECT_EQ(minutes.back(), "minutes:49");
    ASSERT_EQ(thousands.size(), 300u);
    EXPECT_EQ(thousands.back(), "minutes_thousand:299");
    std::size_t tens = 0;
    for (const auto& name : Names("attribution")) {
        tens += name == "minutes_10";
    }
    // Minute 0 does not count as a tenth minute: 10, 20 and so on up to 310 make 31.
    EXPECT_EQ(tens, 31u);  // every tenth minute up to 310
    EXPECT_EQ(time.CountDayKey(), 1);
    // The stored first day stays at 20000 after the date changes, and the day counter moves from
    // it to 1.
    EXPECT_EQ(eng::Prefs::GetString(Quorzy::QZSDKTime::FIRST_TIME_KEY), Quorzy::QZSDKTime::FormatDate(20000));
    EXPECT_EQ(Quorzy::QZSDKTime::FormatDate(20812), "12/25/2026 12:00:00 AM");
}

TEST_F(Analytics, AttributionCarriesTheAppVersionAndNeverTheKeys)
{
    Quorzy::SDKBundleSettings settings;
    settings.attributionAPIKey = "api-key-123";
    settings.attributionSecretKey = "secret-456";
    SDKBundle::SetSDKSettings(settings);
    // Capturing begins before the services start, so anything logged about the keys during the
    // start is searched as well.
    const LogCapture log;
    StartServices();
    SDKBundle::LevelTotalEvent();
    const auto lines = Lines("attribution");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].at("name"), "level_Total_Count");
    EXPECT_EQ(lines[0].at("values").at("globals").at("app version"), SDKBundle::ApplicationVersion);
    // The raw file is searched, not the parsed values, so a key would be found in any field. Lines
    // has already closed the sink, so the file is complete.
    std::ifstream in(AnalyticsFolder() / "attribution.jsonl");
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& text : {file, log.Text()}) {
        EXPECT_EQ(text.find("api-key-123"), std::string::npos);
        EXPECT_EQ(text.find("secret-456"), std::string::npos);
    }
}

// The three events wanted lie in three different files, so the printer has to merge them by age.
// The limit of 3 leaves out the older activation event from the social start.
TEST_F(Analytics, PrintingShowsTheLastEventsOfAllServicesOldestFirst)
{
    StartServices();
    WaitUntilReady();
    SDKBundle::TrackCustomEvent("one", {1});
    SDKBundle::TrackAppAnalyticsCustomEvent("two");
    SDKBundle::LevelTotalEvent();
    Quorzy::AnalyticsSink::Instance().Close();
    // Appended after the sink is closed, as a kill in the middle of a write would leave it.
    std::ofstream(AnalyticsFolder() / "app.jsonl", std::ios::app) << "{\"cut short";
    std::FILE* out = std::tmpfile();
    EXPECT_EQ(Quorzy::AnalyticsPrinter::Print(Dir(), 3, out), 0);
    std::rewind(out);
    std::string text(4096, '\0');
    // The buffer is cut to the number of bytes read, so that its unused zeros are not searched or
    // printed.
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    EXPECT_LT(text.find("one:1"), text.find("two"));
    EXPECT_LT(text.find("two"), text.find("level_Total_Count"));
    // Three events and the note about the skipped line make four lines; the unreadable one does
    // not use up a place among the three.
    EXPECT_EQ(Count(text, "\n"), 4u) << text;
    EXPECT_NE(text.find("(1 unreadable lines skipped)"), std::string::npos);
}
