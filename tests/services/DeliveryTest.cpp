/*
 * Checks that analytics events survive refusals, outages, timeouts and a killed process, and that
 * the server still counts each event once. Events pass from the sink into an outbox kept in the
 * preferences, and the delivery sends them in batches over curl to a local test server. They leave
 * the outbox only after the server acknowledges them, so a lost answer leads to a resend, which
 * the server recognises by id. The tests switch the server's mode, pump until a condition holds,
 * then compare the outbox with the server's counts.
 */
#include <csignal>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "LocalServer.h"
#include "Services/Analytics/CurlDeliveryTransport.h"
#include "ServicesFixture.h"

using Quorzy::AnalyticsDelivery;
using Quorzy::AnalyticsSink;

namespace {

class Delivery : public ServicesTest {
protected:
    static AnalyticsDelivery& Outbox() { return AnalyticsDelivery::Instance(); }

    static void Connect(const std::string& url, const std::string& key = {}, long totalMs = 3000)
    {
        Outbox().Configure(url, key,
                           std::make_unique<Quorzy::CurlDeliveryTransport>(
                               Quorzy::CurlDeliveryTransport::Timeouts{1000, totalMs}));
    }

    // The ids written, in order.
    static std::vector<std::string> WriteEvents(int count, const char* prefix = "event")
    {
        std::vector<std::string> ids;
        for (int i = 0; i < count; ++i) {
            // Write returns the event as a line of JSON; its id is what the server's list is
            // compared with later.
            const auto line = nlohmann::json::parse(AnalyticsSink::Instance().Write(
                AnalyticsSink::APP, prefix + std::to_string(i), [i](Quorzy::AnalyticsValues& v) { v.Add("i", i); }));
            ids.push_back(line.at("id"));
        }
        return ids;
    }

    // Pumps with a clock that runs a second ahead per round, so pauses between tries pass quickly.
    bool PumpUntil(const std::function<bool()>& done, double realSeconds = 20.0)
    {
        return FramesUntil(
            [&] {
                // The clock moves before Pump, and done is asked at that same time value. A pause
                // of 4 s thus takes about four rounds instead of four real seconds, while
                // realSeconds limits the wait for the network.
                m_clock += 1.0;
                Outbox().Pump(m_clock);
                return done();
            },
            realSeconds);
    }

    static std::size_t Waiting()
    {
        // Without the drain, events not yet queued would be missed, and a wait for 0 could end too
        // early.
        AnalyticsSink::Instance().Drain();
        return eng::Prefs::QueueSize(AnalyticsSink::OUTBOX);
    }

    static std::vector<std::string> ServerIds(const nlohmann::json& stats)
    {
        std::vector<std::string> ids;
        for (const auto& e : stats.at("events")) {
            ids.push_back(e.at("id"));
        }
        return ids;
    }

    double m_clock = 1000.0;
};

}  // namespace

TEST_F(Delivery, BatchesReachTheServerInOrderWithTheKeyAndLeaveTheOutbox)
{
    LocalServer server;
    ASSERT_TRUE(server.Running());
    server.Control({{"token", "deploy-key"}});
    Connect(server.Url(), "deploy-key");
    const auto ids = WriteEvents(250);
    EXPECT_EQ(Waiting(), 250u);
    ASSERT_TRUE(PumpUntil([] { return Waiting() == 0 && !Outbox().InFlight(); }));
    const auto stats = server.Stats();
    EXPECT_EQ(ServerIds(stats), ids);
    // 250 events go out as 100, 100 and 50.
    EXPECT_EQ(stats.at("requests"), 3) << "batches of at most 100";
    EXPECT_EQ(stats.at("duplicates"), 0);
    const auto& first = stats.at("events").at(0);
    EXPECT_EQ(first.at("service"), "app");
    EXPECT_EQ(first.at("name"), "event0");
    EXPECT_EQ(first.at("values"), (nlohmann::json{{"i", 0}}));
    EXPECT_EQ(Outbox().Failures(), 0);
}

TEST_F(Delivery, AWrongKeyIsRefusedAndNothingLeavesTheOutbox)
{
    LocalServer server;
    ASSERT_TRUE(server.Running());
    server.Control({{"token", "deploy-key"}});
    Connect(server.Url(), "another-key");
    WriteEvents(5);
    // A second failure shows that the refused batch was tried again and not dropped.
    ASSERT_TRUE(PumpUntil([] { return Outbox().Failures() >= 2; }));
    EXPECT_EQ(Waiting(), 5u);
    EXPECT_EQ(server.Stats().at("unique"), 0);
}

TEST_F(Delivery, AFailingServerIsTriedAgainAfterGrowingPausesAndCountsEachEventOnce)
{
    EXPECT_EQ(AnalyticsDelivery::Backoff(1), 1.0);
    EXPECT_EQ(AnalyticsDelivery::Backoff(2), 2.0);
    // The pause doubles with each failure: 1, 2, and 32 s at the sixth. The seventh would be 64 s
    // and is cut to 60 s, where it stays.
    EXPECT_EQ(AnalyticsDelivery::Backoff(6), 32.0);
    EXPECT_EQ(AnalyticsDelivery::Backoff(7), 60.0);
    EXPECT_EQ(AnalyticsDelivery::Backoff(40), 60.0);

    LocalServer server;
    ASSERT_TRUE(server.Running());
    server.Control({{"mode", "fail"}});
    Connect(server.Url());
    const auto ids = WriteEvents(20);
    ASSERT_TRUE(PumpUntil([] { return Outbox().Failures() >= 3; }));
    // Works because PumpUntil stops in the round that saw the third failure, with m_clock still at
    // the value given to Pump.
    EXPECT_DOUBLE_EQ(Outbox().NextAttempt() - m_clock, AnalyticsDelivery::Backoff(3));
    EXPECT_EQ(Waiting(), 20u);

    server.Control({{"mode", "accept"}});
    ASSERT_TRUE(PumpUntil([] { return Waiting() == 0; }));
    const auto stats = server.Stats();
    EXPECT_EQ(ServerIds(stats), ids);
    EXPECT_EQ(stats.at("duplicates"), 0);
    EXPECT_EQ(Outbox().Failures(), 0) << "a success resets the pauses";
}

TEST_F(Delivery, AServerThatIsDownAndComesBackGetsEverything)
{
    LocalServer server(true);  // connections refused until it is up
    // A server that is down still reports its port, so Running holds while connections are
    // refused.
    ASSERT_TRUE(server.Running());
    Connect(server.Url());
    const auto ids = WriteEvents(30);
    ASSERT_TRUE(PumpUntil([] { return Outbox().Failures() >= 2; }));
    EXPECT_EQ(Waiting(), 30u);

    server.Up();
    ASSERT_TRUE(PumpUntil([] { return Waiting() == 0; }));
    EXPECT_EQ(ServerIds(server.Stats()), ids);
}

TEST_F(Delivery, ASlowServerThatKeepsEventsItNeverAcknowledgedSeesRetriesAsDuplicates)
{
    LocalServer server;
    ASSERT_TRUE(server.Running());
    server.Control({{"mode", "delay"}, {"delay", 2.0}});
    Connect(server.Url(), {}, 500);  // gives up long before the answer
    const auto ids = WriteEvents(10);
    ASSERT_TRUE(PumpUntil([] { return Outbox().Failures() >= 2; }));
    server.Control({{"mode", "accept"}});
    ASSERT_TRUE(PumpUntil([] { return Waiting() == 0; }));
    const auto stats = server.Stats();
    EXPECT_EQ(ServerIds(stats), ids) << "each event counted once";
    // The first try leaves 10 ids on the server and the second sends the same 10 again, so two
    // failures already give 10 duplicates. Further tries add more, hence a lower bound and no
    // exact count.
    EXPECT_GE(stats.at("duplicates").get<int>(), 10);
}

TEST_F(Delivery, AProcessKilledBetweenSendingAndTheAnswerLosesNothingAndCountsNothingTwice)
{
    LocalServer server;
    ASSERT_TRUE(server.Running());
    server.Control({{"mode", "hold"}});
    const std::filesystem::path db = Dir() / "prefs.sqlite";
    AnalyticsSink::Instance().Close();  // the child starts a writer thread of its own

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // A SQLite connection must not be carried across fork, so the child opens its own. It never
    // leaves the loop: returning would run the rest of the test and the LocalServer destructor,
    // which would stop the parent's server.
    if (child == 0) {
        eng::Prefs::Open(db);
        Connect(server.Url());
        WriteEvents(40);
        for (;;) {  // until killed
            Outbox().Pump();
            usleep(2000);
        }
    }
    bool held = false;
    for (int i = 0; i < 1000 && !held; ++i) {
        held = server.Stats().value("held", 0) >= 1;
        usleep(5000);
    }
    // The child is killed and reaped before held is asserted, so a failed assertion leaves no
    // process behind.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(held) << "the batch never reached the server";
    EXPECT_EQ(server.Stats().at("unique"), 40) << "the server kept the batch it never acknowledged";

    server.Control({{"mode", "accept"}});
    ASSERT_TRUE(eng::Prefs::Open(db));
    EXPECT_EQ(Waiting(), 40u) << "unacknowledged events stay in the outbox";
    Connect(server.Url());
    ASSERT_TRUE(PumpUntil([] { return Waiting() == 0; }));
    const auto stats = server.Stats();
    EXPECT_EQ(stats.at("unique"), 40);
    // The server already knew all 40 ids from the killed process, so the resend adds 40 duplicates
    // and unique stays at 40.
    EXPECT_EQ(stats.at("duplicates"), 40);
    const std::vector<std::string> ids = ServerIds(stats);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 40u);
}

TEST_F(Delivery, OnlyHttpAddressesAreUsedAndCredentialsNeverReachTheLog)
{
    const LogCapture log;
    // A refused address also switches the outbox off in the sink, so the two checks below belong
    // together.
    Outbox().Configure("file:///etc/passwd", {});
    EXPECT_FALSE(Outbox().Enabled());
    EXPECT_FALSE(AnalyticsSink::Instance().OutboxEnabled());
    EXPECT_TRUE(log.HasError("not an http or https address"));
    // User info and query can both carry secrets, so each is replaced by ***; an address with
    // neither comes back unchanged.
    EXPECT_EQ(AnalyticsDelivery::Redacted("https://user:pw@example.com/in?key=abc"), "https://***@example.com/in?***");
    EXPECT_EQ(AnalyticsDelivery::Redacted("http://127.0.0.1:80/events"), "http://127.0.0.1:80/events");
    Outbox().Configure("https://user:pw@127.0.0.1:1/in", "bearer-secret");
    EXPECT_TRUE(Outbox().Enabled());
    EXPECT_EQ(log.Text().find("pw@"), std::string::npos);
    EXPECT_EQ(log.Text().find("bearer-secret"), std::string::npos);
    Outbox().Stop();
}
