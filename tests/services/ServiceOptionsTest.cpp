/*
 * Follows service options from the command line to the running services. ParseGameOptions turns an
 * argument list into either options or an error, and ApplyServiceOptions passes accepted options
 * on to the process-wide ServiceOptions and DesktopAdNetwork. The first test checks values through
 * both steps, the second that bad values stop at the parser. Applied settings outlive a test, so
 * the first one restores the defaults of both objects at its end.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Frame/GameOptions.h"
#include "Services/Ads/DesktopAdNetwork.h"
#include "Services/ServiceOptions.h"

using Quorzy::ServiceOptions;

TEST(ServiceOptions, TheServicesOptionsAreReadAndApplied)
{
    const auto r = ParseGameOptions({"--consent", "never-answer", "--install-source", "", "--analytics-endpoint",
                                     "https://collect.example/in", "--ad-fill", "0.25", "--ad-latency", "3",
                                     "--ad-fail-next", "2", "--print-analytics"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->consent, "never-answer");
    EXPECT_EQ(r.options->installSource, std::string());
    // The option comes last here with no number after it, so the count falls back to 20; with "5"
    // after it, as further down, it is 5.
    EXPECT_EQ(*r.options->printAnalytics, 20) << "the count is optional";
    Quorzy::ApplyServiceOptions(*r.options);
    const ServiceOptions& applied = ServiceOptions::Current();
    EXPECT_EQ(applied.consent, ServiceOptions::Consent::NeverAnswer);
    EXPECT_EQ(applied.installSource, "");
    EXPECT_EQ(applied.analyticsEndpoint, std::string("https://collect.example/in"));
    // The three ad values land in the ad network's own settings, not in ServiceOptions.
    const auto& network = Quorzy::DesktopAdNetwork::Instance().GetSettings();
    EXPECT_EQ(network.fillRate, 0.25);
    EXPECT_EQ(network.latency, 3.0);
    EXPECT_EQ(network.failNext, 2);

    // Headless runs have nobody to answer the consent window unless asked to show it.
    for (const auto& [args, expected] :
         std::vector<std::pair<std::vector<std::string>, ServiceOptions::Consent>>{
             {{"--headless"}, ServiceOptions::Consent::Decline},
             {{"--headless", "--consent", "ask"}, ServiceOptions::Consent::Ask},
             {{}, ServiceOptions::Consent::Ask},
             {{"--consent", "accept"}, ServiceOptions::Consent::Accept}}) {
        const auto parsed = ParseGameOptions(args);
        ASSERT_TRUE(parsed.options) << parsed.error;
        // No reset happens between cases, so each apply must overwrite what the last one left:
        // Decline from the first case has to become Ask in the second.
        Quorzy::ApplyServiceOptions(*parsed.options);
        EXPECT_EQ(ServiceOptions::Current().consent, expected);
    }
    EXPECT_EQ(*ParseGameOptions({"--print-analytics", "5"}).options->printAnalytics, 5);
    ServiceOptions::Current() = {};
    Quorzy::DesktopAdNetwork::Instance().Configure({});
}

TEST(ServiceOptions, BadValuesAreRefused)
{
    // Rows with one entry are options whose value is missing. A fill rate must lie within 0 to 1,
    // and a print count of 0 is refused although the count itself may be left out.
    const std::vector<std::vector<std::string>> bad = {
        {"--consent", "maybe"},      {"--consent"},           {"--install-source"},
        {"--analytics-endpoint", "file:///etc/passwd"},        {"--analytics-endpoint"},
        {"--ad-fill", "1.5"},        {"--ad-fill", "-0.1"},   {"--ad-fill", "x"},
        {"--ad-latency", "-1"},      {"--ad-latency", "601"}, {"--ad-fail-next", "-1"},
        {"--print-analytics", "0"},
    };
    for (const auto& args : bad) {
        const auto r = ParseGameOptions(args);
        EXPECT_FALSE(r.options) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(r.error.empty());
    }
}
