// Kills the game right after each of its commits in turn, and at random moments, and checks that what it saved
// is always a state the game can go on from: no escape without its continue flag, no strike without its heart, a
// won level recorded as won, a resumable level resumed, never an empty board that cannot be won.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "Board/GeckoInfo.h"
#include "engine/store/Prefs.h"
#include "Levels/LevelConstants.h"
#include "Levels/LevelGenerator.h"
#include "Levels/LevelInfo.h"
#include "support/GameProcess.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A small shipped level with at least three geckos blocked from the start, so three strikes lose it; a longer
// sweep names another in GECKO_CRASH_LEVEL.
constexpr int LEVEL = 4;
// A run that neither ends nor gets killed is a hang.
constexpr double RUN_TIMEOUT = 120.0;

int EnvInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

int GeckoCount(int level)
{
    const LevelContainer container = LevelGenerator().GenerateLevel(level);
    return container.LevelData ? static_cast<int>(container.LevelData->Arrows.size()) : 0;
}

// What the store holds for one main level, read the way the game reads it.
struct SavedLevel {
    bool contiune = false;
    std::int32_t heart = LevelConstants::MaxLives;
    bool pass = false;
    std::set<int> escaped;
    std::set<int> damaged;
    bool operator==(const SavedLevel&) const = default;

    bool Fresh() const { return !contiune && heart == LevelConstants::MaxLives && escaped.empty() && damaged.empty(); }
    bool Resumable() const { return contiune && heart > 0; }
    std::string Show() const
    {
        return fmt::format("continue {} hearts {} pass {} escaped {} struck {}", contiune, heart, pass, escaped,
                           damaged);
    }
};

// One process at a time may hold the store.
std::mutex& StoreMutex()
{
    static std::mutex m;
    return m;
}

// The saved state of a level in a data folder the game left; a problem when the store is damaged.
std::optional<SavedLevel> ReadSaved(const fs::path& dataDir, int level, int geckos, std::string& problem)
{
    const std::lock_guard<std::mutex> lock(StoreMutex());
    const fs::path db = dataDir / "prefs.sqlite";
    SavedLevel saved;
    if (!fs::exists(db)) {
        return saved;
    }
    const LogCapture log;
    if (!eng::Prefs::Open(db) || log.HasError()) {
        problem = "the store is damaged: " + log.Text();
        eng::Prefs::Close();
        return std::nullopt;
    }
    const LevelInfo info(LevelType::Main, level);
    saved.contiune = info.Contiune();
    saved.heart = info.Heart();
    saved.pass = info.Pass();
    for (int i = 0; i < geckos; ++i) {
        const GeckoInfo gecko(i, level, LevelType::Main);
        if (gecko.Escape()) {
            saved.escaped.insert(i);
        }
        if (gecko.DoDamage()) {
            saved.damaged.insert(i);
        }
    }
    eng::Prefs::Close();
    return saved;
}

// b grows a by exactly one member.
bool GrowsByOne(const std::set<int>& a, const std::set<int>& b)
{
    return b.size() == a.size() + 1 && std::includes(b.begin(), b.end(), a.begin(), a.end());
}

// What one commit may do to a level: nothing, start it afresh, one escape, one strike with its heart, a
// continue, or the win. Empty when the step is one of them.
std::string CheckStep(const SavedLevel& a, const SavedLevel& b)
{
    if (!b.escaped.empty() && !b.contiune) {
        return "an escape is saved without the level's continue flag";
    }
    if (a == b) {
        return {};
    }
    if (b.pass && b.Fresh()) {
        return {};  // the win: play state cleared and the pass recorded together
    }
    if (a.pass != b.pass) {
        return "the passed flag changed without the win's clearing";
    }
    if (b.Fresh()) {
        return {};  // a fresh start of the level
    }
    const bool sameHearts = a.heart == b.heart;
    if (GrowsByOne(a.escaped, b.escaped) && a.damaged == b.damaged && sameHearts) {
        return {};
    }
    if (GrowsByOne(a.damaged, b.damaged) && b.heart == a.heart - 1 && a.escaped == b.escaped &&
        a.contiune == b.contiune) {
        return {};
    }
    if (a.heart <= 0 && b.heart == LevelConstants::MaxLives && a.escaped == b.escaped && a.damaged == b.damaged &&
        a.contiune == b.contiune) {
        return {};  // the continue after a loss
    }
    return "no single game step goes from this state to the next";
}

// The error lines of a run's log, which say why it failed.
std::string ErrorLines(const fs::path& log)
{
    std::istringstream lines(GameProcess::Read(log));
    std::string errors;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("[error]") != std::string::npos) {
            errors += line + "\n";
        }
    }
    return errors;
}

std::vector<std::string> RunArgs(const fs::path& script, const fs::path& dataDir, int level)
{
    return {"--headless", "--level", std::to_string(level), "--script", script.string(), "--data-dir",
            dataDir.string(), "--seed", "7"};
}

// Starts the level again after a kill and checks the board shows what was saved and can still be won.
std::string CheckRestart(const TempFolder& dir, const SavedLevel& saved, int level, int geckos)
{
    int left = geckos;
    int hearts = LevelConstants::MaxLives;
    if (saved.Resumable()) {
        left = geckos - static_cast<int>(saved.escaped.size());
        // A board that loads with no gecko left is won at once, which refills the hearts.
        hearts = left == 0 ? LevelConstants::MaxLives : saved.heart;
    }
    const fs::path script = dir.Write("check.txt", fmt::format("expect geckos-left {}\n"
                                                               "expect hearts {}\n"
                                                               "solve\n"
                                                               "expect LEVEL_Main_{}_LEVEL_PASS 1\n",
                                                               left, hearts, level));
    const fs::path log = dir / "check.log";
    const GameProcess::Outcome out = GameProcess::Run(RunArgs(script, dir / "data", level), log);
    if (out.exitCode != 0) {
        return fmt::format("the restart after the kill failed (exit {}): {}", out.exitCode, ErrorLines(log));
    }
    return {};
}

struct Point {
    std::uint64_t commit = 0;
    bool killed = false;
    SavedLevel saved;
    std::string problem;
};

// The scenario killed right after its k-th commit, then restarted.
Point RunPoint(const std::string& scenario, std::uint64_t k, int level, int geckos)
{
    Point point;
    point.commit = k;
    const TempFolder dir("crash-point");
    const fs::path script = dir.Write("scenario.txt", scenario);
    std::vector<std::string> args = RunArgs(script, dir / "data", level);
    args.insert(args.end(), {"--kill-after-commit", std::to_string(k)});
    const fs::path log = dir / "scenario.log";
    GameProcess game(args, log);
    GameProcess::Outcome out;
    if (!game.Finished(RUN_TIMEOUT, out)) {
        point.problem = "the scenario hung";
        return point;
    }
    point.killed = out.killed;
    if (!out.killed) {
        if (out.exitCode != 0) {
            point.problem = fmt::format("the scenario failed (exit {}): {}", out.exitCode, ErrorLines(log));
        }
        return point;
    }
    const std::optional<SavedLevel> saved = ReadSaved(dir / "data", level, geckos, point.problem);
    if (!saved) {
        return point;
    }
    point.saved = *saved;
    point.problem = CheckRestart(dir, point.saved, level, geckos);
    return point;
}

// Every commit point of a scenario in turn, a few at a time; the points after the kills, in commit order.
std::vector<Point> Sweep(const std::string& scenario, int level, int geckos)
{
    const unsigned width = std::clamp(std::thread::hardware_concurrency() / 2, 2u, 8u);
    std::vector<Point> points;
    for (std::uint64_t first = 1;; first += width) {
        std::vector<Point> batch(width);
        std::vector<std::thread> workers;
        for (unsigned i = 0; i < width; ++i) {
            workers.emplace_back([&, i] { batch[i] = RunPoint(scenario, first + i, level, geckos); });
        }
        for (std::thread& w : workers) {
            w.join();
        }
        bool ended = false;
        for (const Point& p : batch) {
            if (p.killed) {
                points.push_back(p);
            } else {
                ended = true;
                if (!p.problem.empty()) {
                    points.push_back(p);
                }
            }
        }
        if (ended || first > 2000) {
            return points;
        }
    }
}

class CrashPointTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(GameProcess::Binary())) << "build the game first: " << GameProcess::Binary();
        m_level = EnvInt("GECKO_CRASH_LEVEL", LEVEL);
        m_geckos = GeckoCount(m_level);
        ASSERT_GE(m_geckos, 4) << "level " << m_level << " is too small for the scenarios";
    }

    int m_level = LEVEL;
    int m_geckos = 0;
};

TEST_F(CrashPointTest, EveryCommitPointOfPlayLeavesAStateTheGameGoesOnFrom)
{
    struct Scenario {
        const char* name;
        std::string script;
    };
    const std::string pass = fmt::format("expect LEVEL_Main_{}_LEVEL_PASS 1\n", m_level);
    const Scenario scenarios[] = {
        {"a fresh level won", "solve\n" + pass},
        {"a loss, a continue and a hole",
         "tap-blocked\ntap-blocked\ntap-blocked\nexpect state failed\nrevive\nexpect hearts 3\n"
         "use-hole\nsolve 1\nsolve\n" +
             pass},
        {"the last gecko into a hole", fmt::format("solve {}\nuse-hole\nsolve\n", m_geckos - 1) + pass},
    };
    int total = 0;
    int failures = 0;
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        const std::vector<Point> points = Sweep(s.script, m_level, m_geckos);
        SavedLevel before;
        int scenarioFailures = 0;
        for (const Point& p : points) {
            std::string problem = p.problem;
            if (problem.empty()) {
                if (const std::string step = CheckStep(before, p.saved); !step.empty()) {
                    problem = fmt::format("{}: {} -> {}", step, before.Show(), p.saved.Show());
                }
            }
            if (!problem.empty()) {
                ADD_FAILURE() << "commit " << p.commit << ": " << problem;
                ++scenarioFailures;
            }
            before = p.saved;
        }
        ASSERT_FALSE(points.empty());
        EXPECT_TRUE(points.back().saved.pass) << "the last commit point of the scenario has the level won";
        std::cout << fmt::format("[crash points] {}: {} points, {} failures\n", s.name, points.size(),
                                 scenarioFailures);
        total += static_cast<int>(points.size());
        failures += scenarioFailures;
    }
    std::cout << fmt::format("[crash points] level {} ({} geckos): {} points, {} failures\n", m_level, m_geckos, total,
                             failures);
    RecordProperty("crash_points", total);
    RecordProperty("crash_failures", failures);
}

TEST_F(CrashPointTest, RandomKillsDuringAScriptedRunOfLevelsLeaveAConsistentStore)
{
    // The long run: GECKO_RANDOM_KILLS=200 GECKO_RANDOM_LEVELS=20 (scripts/random-kills.sh).
    const int kills = EnvInt("GECKO_RANDOM_KILLS", 10);
    const int levels = EnvInt("GECKO_RANDOM_LEVELS", 8);
    // Kills come within this long of a start: start-up, building and play are all hit.
    const double window = EnvInt("GECKO_RANDOM_WINDOW_MS", 800) / 1000.0;
    std::mt19937 random(static_cast<unsigned>(EnvInt("GECKO_RANDOM_SEED", 11)));
    const TempFolder dir("random-kills");
    const fs::path script = dir.Write("solve.txt", "solve\n");
    const fs::path log = dir / "run.log";

    int killed = 0;
    int runs = 0;
    int failures = 0;
    SavedLevel before;
    for (int level = 1; level <= levels && failures < 5;) {
        const int geckos = GeckoCount(level);
        ++runs;
        GameProcess game(RunArgs(script, dir / "data", level), log);
        GameProcess::Outcome out;
        bool wasKilled = false;
        if (killed < kills) {
            const double delay = std::uniform_real_distribution<double>(0.0, window)(random);
            if (!game.Finished(delay, out)) {
                game.Kill();
                wasKilled = true;
                ++killed;
            }
        }
        if (!wasKilled && (out.exitCode < 0 && !game.Finished(RUN_TIMEOUT, out))) {
            ADD_FAILURE() << "level " << level << ": the run hung";
            break;
        }
        if (!wasKilled && out.exitCode != 0) {
            ADD_FAILURE() << "level " << level << ": the run failed (exit " << out.exitCode
                          << "): " << GameProcess::Read(log);
            ++failures;
            continue;
        }
        std::string problem;
        const std::optional<SavedLevel> saved = ReadSaved(dir / "data", level, geckos, problem);
        if (saved) {
            if (!saved->escaped.empty() && !saved->contiune) {
                problem = "an escape is saved without the level's continue flag";
            } else if (!saved->damaged.empty() || saved->heart != LevelConstants::MaxLives) {
                problem = "a strike nobody made";
            } else if (!saved->pass && !std::includes(saved->escaped.begin(), saved->escaped.end(),
                                                      before.escaped.begin(), before.escaped.end())) {
                problem = "a saved escape was lost";
            } else if (saved->pass && !saved->Fresh()) {
                problem = "a won level kept its play state";
            } else if (!wasKilled && !saved->pass) {
                problem = "a finished run did not record the win";
            }
        }
        if (!problem.empty()) {
            ADD_FAILURE() << "level " << level << (wasKilled ? " after a kill: " : ": ") << problem << " ("
                          << (saved ? saved->Show() : "") << ")";
            ++failures;
            break;
        }
        if (saved->pass) {
            ++level;
            before = {};
        } else {
            before = *saved;
        }
    }
    EXPECT_EQ(killed, kills) << "the levels were all won before every kill was made";
    std::cout << fmt::format("[random kills] {} kills over {} runs of levels 1-{}, {} failures\n", killed, runs,
                             levels, failures);
    RecordProperty("random_kills", killed);
    RecordProperty("random_kill_failures", failures);
}

}  // namespace
