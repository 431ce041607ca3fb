/*
 * Checks that logged events survive as JSON lines, both in the files per service and in the outbox
 * queue kept with the preferences. Write turns values into a line, Flush ends a frame, and Drain
 * waits until the pending work is done, so the tests drain before comparing. The order of events
 * has to hold across frames, transactions and both writing modes. The last two tests concern a run
 * that was killed: what the files lack is restored from the outbox, without duplicates.
 */
#include <csignal>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "Services/Analytics/AnalyticsWriter.h"
#include "ServicesFixture.h"

using Quorzy::AnalyticsSink;
using Quorzy::AnalyticsValues;

namespace {

class Sink : public ServicesTest {
protected:
    static AnalyticsSink& TheSink() { return AnalyticsSink::Instance(); }

    // Write hands back the text of the line; it is copied so that the caller's string does not
    // depend on the sink.
    static std::string Log(const char* name)
    {
        return std::string(TheSink().Write(AnalyticsSink::APP, name));
    }

    // The names in the outbox, oldest first.
    static std::vector<std::string> OutboxNames()
    {
        std::vector<std::string> names;
        for (const auto& item : eng::Prefs::QueuePeek(AnalyticsSink::OUTBOX, 100000)) {
            names.push_back(nlohmann::json::parse(item.payload).at("name"));
        }
        return names;
    }

    // The complete lines of a service's file, in file order; a line cut short is passed over.
    std::vector<nlohmann::json> FileLines(const char* service) const
    {
        std::vector<nlohmann::json> lines;
        std::ifstream in(AnalyticsFolder() / (std::string(service) + ".jsonl"));
        for (std::string text; std::getline(in, text);) {
            // A killed run can leave half a line, which parse would answer with an exception.
            if (nlohmann::json::accept(text)) {
                lines.push_back(nlohmann::json::parse(text));
            }
        }
        return lines;
    }

    std::vector<std::string> FileNames(const char* service) const
    {
        std::vector<std::string> names;
        for (const auto& line : FileLines(service)) {
            names.push_back(line.at("name"));
        }
        return names;
    }

    // The number an id carries after its run.
    static std::int64_t NumberOf(const std::string& id) { return std::stoll(id.substr(id.rfind('-') + 1)); }
    // Both helpers split at the last dash, so a run name may contain dashes itself: "run1-3" gives
    // the run "run1" and the number 3.
    static std::string RunOf(const std::string& id) { return id.substr(0, id.rfind('-')); }
};

TEST_F(Sink, ValuesOfEveryKindMakeALineThatReadsBackAsGiven)
{
    struct Case {
        const char* what;
        std::function<void(AnalyticsValues&)> fill;
        nlohmann::json expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Invalid UTF-8 is replaced byte by byte with U+FFFD, the bytes EF BF BD: the two bytes of a
    // cut sequence give two replacements, the three of a surrogate give three. NaN and infinity
    // become null because JSON has no form for them. The literal "a\xff" "b" is split since b is a
    // hex digit and would otherwise join the escape.
    const std::vector<Case> cases = {
        {"plain text", [](AnalyticsValues& v) { v.Add("v", "Challenge:Started:L"); }, "Challenge:Started:L"},
        {"quotes and backslashes", [](AnalyticsValues& v) { v.Add("v", "a\"b\\c"); }, "a\"b\\c"},
        {"control characters", [](AnalyticsValues& v) { v.Add("v", std::string("\n\t\r\b\f\x01\x1f", 7)); },
         "\n\t\r\b\f\x01\x1f"},
        {"UTF-8 kept", [](AnalyticsValues& v) { v.Add("v", "naïve 中文 🦎"); }, "naïve 中文 🦎"},
        {"stray bytes replaced", [](AnalyticsValues& v) { v.Add("v", "a\xff" "b"); }, "a\xEF\xBF\xBD" "b"},
        {"cut sequence replaced", [](AnalyticsValues& v) { v.Add("v", "\xe4\xb8"); }, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong form replaced", [](AnalyticsValues& v) { v.Add("v", "\xc0\xaf"); }, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate replaced", [](AnalyticsValues& v) { v.Add("v", "\xed\xa0\x80"); },
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"key escaped too", [](AnalyticsValues& v) { v.Add("k\"", 1); }, nullptr},
        {"small revenue exact", [](AnalyticsValues& v) { v.Add("v", 0.004); }, 0.004},
        {"a third exact", [](AnalyticsValues& v) { v.Add("v", 1.0 / 3.0); }, 1.0 / 3.0},
        {"large double", [](AnalyticsValues& v) { v.Add("v", 1e300); }, 1e300},
        {"NaN is null", [nan](AnalyticsValues& v) { v.Add("v", nan); }, nullptr},
        {"infinity is null", [inf](AnalyticsValues& v) { v.Add("v", -inf); }, nullptr},
        {"int64 extremes",
         [](AnalyticsValues& v) { v.Add("v", std::numeric_limits<std::int64_t>::min()); },
         std::numeric_limits<std::int64_t>::min()},
        {"bool", [](AnalyticsValues& v) { v.Add("v", false); }, false},
        {"nested texts",
         [](AnalyticsValues& v) { v.Add("v", std::map<std::string, std::string>{{"a", "1"}, {"b\n", "2"}}); },
         {{"a", "1"}, {"b\n", "2"}}},
    };
    for (const Case& c : cases) {
        const std::string text(TheSink().Write(AnalyticsSink::APP, "values", c.fill));
        // Checked before parsing, so that a bad line fails with its text shown instead of
        // throwing.
        ASSERT_TRUE(nlohmann::json::accept(text)) << c.what << ": " << text;
        const auto values = nlohmann::json::parse(text).at("values");
        // This case stores its value under a key with a quote in it, so there is no "v" to look up
        // and its expected column goes unused.
        if (std::string_view(c.what) == "key escaped too") {
            EXPECT_EQ(values.at("k\""), 1) << c.what;
        } else {
            EXPECT_EQ(values.at("v"), c.expected) << c.what << ": " << text;
        }
    }
    // A whole number stays a floating-point number for the servers that tell them apart.
    EXPECT_NE(std::string(TheSink().Write(AnalyticsSink::APP, "n", [](AnalyticsValues& v) { v.Add("v", 3.0); }))
                  .find("\"v\":3.0}"),
              std::string::npos);
}

// The same five events go through both writing modes, with frame ends outside and inside a
// transaction. Outbox and file must both read a to e; c and d, held back until the step commits,
// may not end up behind e.
TEST_F(Sink, EventsKeepTheirOrderAcrossGameStepsAndFramesWithAndWithoutTheWriterThread)
{
    for (const bool background : {true, false}) {
        SCOPED_TRACE(background ? "writer thread" : "main thread only");
        ResetAll();
        // Each mode writes to a folder of its own, so the second round does not read the lines of
        // the first.
        TheSink().SetFolder(AnalyticsFolder() / (background ? "thread" : "main"));
        TheSink().SetBackgroundWriting(background);
        TheSink().SetOutboxEnabled(true);
        Log("a");
        TheSink().Flush();  // a frame ends
        Log("b");
        {
            // The transaction lasts until the end of this block, so "e" is logged after the
            // commit.
            const eng::Prefs::Transaction step;
            eng::Prefs::SetInt("step", 1);
            Log("c");
            TheSink().Flush();  // inside the step: nothing may be written before it commits
            Log("d");
        }
        Log("e");
        TheSink().Flush();
        ASSERT_TRUE(TheSink().Drain());
        const std::vector<std::string> order = {"a", "b", "c", "d", "e"};
        EXPECT_EQ(OutboxNames(), order);
        TheSink().SetFolder(AnalyticsFolder() / (background ? "thread" : "main"));  // closes the files
        std::vector<std::string> filed;
        std::ifstream in(AnalyticsFolder() / (background ? "thread" : "main") / "app.jsonl");
        for (std::string text; std::getline(in, text);) {
            filed.push_back(nlohmann::json::parse(text).at("name"));
        }
        EXPECT_EQ(filed, order);
    }
    // The setting belongs to the shared sink and would otherwise stay off for later tests.
    TheSink().SetBackgroundWriting(true);
}

// Limits how far the writer thread may lag: the first Flush hands over eight events, and the
// second may not return before they are in the outbox. A kill can therefore cost no events older
// than the frame before.
TEST_F(Sink, AFrameEndsOnlyOnceTheEventsOfTheFrameBeforeAreLogged)
{
    TheSink().SetOutboxEnabled(true);
    for (int i = 0; i < 8; ++i) {
        Log("before");
    }
    TheSink().Flush();
    TheSink().Flush();  // the next frame, without events of its own
    EXPECT_EQ(eng::Prefs::QueueSize(AnalyticsSink::OUTBOX), 8u) << "without draining";
    EXPECT_EQ(TheSink().PendingOutboxCount(), 0u);
}

TEST_F(Sink, LinesAKilledRunKeptFromTheFilesComeBackOnceFromTheOutbox)
{
    // An earlier run logged five events; the kill came after its second line and in the middle of its third.
    std::filesystem::create_directories(AnalyticsFolder());
    // Doubled braces are fmt's escape for single ones, so the line ends in "values":{}} and its
    // number appears in both the id and the name.
    const auto line = [](int n) {
        return fmt::format(R"({{"id":"run1-{}","time":"t","service":"app","name":"e{}","values":{{}}}})", n, n);
    };
    {
        std::ofstream file(AnalyticsFolder() / "app.jsonl", std::ios::binary);
        // Twenty characters end just after the id: {"id":"run1-3","time. A line that merely
        // carries its id must therefore not count as filed.
        file << line(1) << '\n' << line(2) << '\n' << line(3).substr(0, 20);
    }
    eng::Prefs::QueuePush(AnalyticsSink::OUTBOX, line(2));  // the first was delivered
    for (int n = 3; n <= 5; ++n) {
        eng::Prefs::QueuePush(AnalyticsSink::OUTBOX, line(n));
    }
    const LogCapture log;
    // Enabling the outbox starts the comparison with the files. It holds e2 to e5, and e2 is
    // already filed, so three lines are added.
    TheSink().SetOutboxEnabled(true);
    ASSERT_TRUE(TheSink().Drain());
    TheSink().SetOutboxEnabled(false);
    TheSink().SetOutboxEnabled(true);  // the next start finds them filed
    ASSERT_TRUE(TheSink().Drain());
    // Setting the folder closes the files, which puts the restored lines within reach of the reads
    // below.
    TheSink().SetFolder(AnalyticsFolder());
    EXPECT_EQ(FileNames("app"), (std::vector<std::string>{"e1", "e2", "e3", "e4", "e5"}));
    EXPECT_TRUE(log.Contains("3 events of an earlier run"));
    std::ifstream in(AnalyticsFolder() / "app.jsonl");
    std::string first;
    std::getline(in, first);
    // The third line is the one wanted: after e1 and e2 comes the cut line, and the restored e3
    // starts on a fresh line behind it.
    std::getline(in, first);
    std::getline(in, first);
    EXPECT_EQ(first, line(3).substr(0, 20)) << "the cut line stays a line of its own";
}

// A process killed at any moment keeps every event it had logged, in order and without gaps, and its
// files get back what the kill kept from them.
TEST_F(Sink, AKillAtAnyMomentLosesNoLoggedEventAndKeepsTheirOrder)
{
    const std::filesystem::path db = Dir() / "prefs.sqlite";
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    TheSink().Close();  // the child starts a writer thread of its own
    // The child inherits this count with the fork, so its first event gets the number before + 1.
    const std::uint64_t before = TheSink().WrittenCount();
    // Fork copies the calling thread alone, so a writer thread running in the parent would be
    // missing from the child.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        // An SQLite connection must not be carried across a fork, so the child opens the database
        // itself.
        eng::Prefs::Open(db);
        TheSink().SetOutboxEnabled(true);
        for (int frame = 1;; ++frame) {  // until killed
            for (int i = 0; i < 4; ++i) {
                TheSink().Write(AnalyticsSink::APP, "frame", [&](AnalyticsValues& v) { v.Add("frame", frame); });
            }
            if (frame % 3 == 0) {
                // Every third frame logs a fifth event within a transaction, so the kill can also
                // land in an uncommitted step.
                const eng::Prefs::Transaction step;
                eng::Prefs::SetInt("step", frame);
                Log("step");
            }
            TheSink().Flush();
            if (frame % 5 == 0) {
                // Draining comes before reporting, so a number sent through the pipe stands for
                // events that must already be in the outbox.
                TheSink().Drain();
                const std::uint64_t logged = TheSink().WrittenCount();
                if (write(pipeEnds[1], &logged, sizeof logged) != sizeof logged) {
                    // Leaves without the exit handlers and test teardown that the child inherited
                    // from the parent.
                    _exit(1);
                }
            }
        }
    }
    // While the parent held this end open, reading would never reach the end of the pipe after the
    // child's death.
    close(pipeEnds[1]);
    std::uint64_t reported = 0;
    // Five frames log 20 events plus one or two steps. The first report to reach 3000 comes at
    // frame 695, with 2780 + 231 = 3011 events. A child that dies early ends the loop through the
    // closed pipe.
    for (std::uint64_t logged = 0; reported < before + 3000 && read(pipeEnds[0], &logged, sizeof logged) == sizeof logged;) {
        reported = logged;
    }
    // The process id varies the pause between 0 and 1499 microseconds from run to run.
    usleep(static_cast<useconds_t>(getpid() % 1500));  // somewhere in a frame
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Reports sent between the last read and the kill are still in the pipe and raise the number
    // of events that must be found.
    for (std::uint64_t logged = 0; read(pipeEnds[0], &logged, sizeof logged) == sizeof logged;) {
        reported = logged;
    }
    close(pipeEnds[0]);
    // Tells the kill apart from a child that gave up through _exit.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(reported, before + 3000);

    ASSERT_TRUE(eng::Prefs::Open(db));
    std::vector<std::string> ids;
    for (const auto& item : eng::Prefs::QueuePeek(AnalyticsSink::OUTBOX, 1000000)) {
        ids.push_back(nlohmann::json::parse(item.payload).at("id"));
    }
    // More events than reported are fine, since the child kept logging after its last report.
    ASSERT_GE(ids.size(), reported - before) << "every event reported as logged is in the outbox";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ASSERT_EQ(NumberOf(ids[i]), static_cast<std::int64_t>(before + i + 1)) << "in the order logged, without gaps";
    }

    // The next run's writer puts back the lines the kill kept from the file, and only those.
    {
        Quorzy::AnalyticsWriter next;
        next.SetFolder(AnalyticsFolder());
        next.RestoreLines("the next run");
        ASSERT_TRUE(next.Drain());
    }
    const auto lines = FileLines(AnalyticsSink::APP);
    // Equal counts rule out both missing and doubled lines; a line cut by the kill is passed over
    // by FileLines and has to be there again in full.
    ASSERT_EQ(lines.size(), ids.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i].at("id"), ids[i]);
    }
    EXPECT_EQ(RunOf(ids.front()), RunOf(ids.back()));
}

}  // namespace
