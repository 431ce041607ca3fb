#include "Frame/BoardScriptVerbs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Board/GeckoInfo.h"
#include "Board/GeckoItemView.h"
#include "Board/GeckoMgr.h"
#include "Board/GeckoView.h"
#include "Board/LevelDirectStart.h"
#include "Board/PointView.h"
#include "engine/app/ScriptRunner.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/world/Camera.h"
#include "engine/store/Prefs.h"
#include "Frame/Send.h"
#include "Levels/LevelAnalysis.h"
#include "Levels/LevelInfo.h"

namespace {

// "expect KEY absent": the key is not stored (a value back at its default is removed).
constexpr std::string_view ABSENT = "absent";

using Command = eng::ScriptRunner::Command;

// Game time a gecko may take to leave or come back before the script gives up on it.
constexpr double GECKO_TIMEOUT = 60.0;
constexpr double BUILD_TIMEOUT = 30.0;
constexpr double CAMERA_SETTLE_TIMEOUT = 5.0;

std::optional<std::string> CheckIndex(const Command& c)
{
    for (const std::string& arg : c.args) {
        if (!eng::ScriptRunner::WholeNumber(arg, 0, INT32_MAX)) {
            return fmt::format("{} needs a whole number from 0 to {}, not \"{}\"", c.verb, INT32_MAX, arg);
        }
    }
    return std::nullopt;
}

// Waits until a level is on the board and fully built; false (the run failed) when none comes.
eng::Routine WaitForBoard(const Command& c, bool& ok)
{
    GeckoMgr& mgr = GeckoMgr::Instance();
    const double until = eng::Time::time() + BUILD_TIMEOUT;
    while (LevelDirectStart::Pending() || !mgr.currentLevelInfo() || mgr.isLoading()) {
        if (eng::Time::time() > until) {
            eng::ScriptRunner::Fail(c, "no level is on the board (start one with --level N or --challenge DATE)");
            ok = false;
            co_return;
        }
        co_await eng::NextFrame{};
    }
    ok = true;
}

bool OffBoard(const GeckoView& gecko)
{
    const glm::ivec2 size = GeckoMgr::Instance().BoardSize();
    for (const auto& node : gecko.itemViews) {
        const glm::vec3 p = node->Tran->position();
        const bool inside = p.x > -0.5f && p.x < static_cast<float>(size.x) - 0.5f && p.z > -0.5f &&
                            p.z < static_cast<float>(size.y) - 0.5f && p.y > 0.0f;
        if (inside) {
            return false;
        }
    }
    return true;
}

// The tap a player makes on a gecko's head cell, from the pointer's ray onwards: the pointer is over the
// cell first, so the board's test for the interface under the pointer sees the same as for a real tap.
eng::Routine TapHead(GeckoView& gecko)
{
    PointView* head = gecko.HeadPoint();
    const glm::vec3 at(static_cast<float>(head->pos.x), 0.0f, static_cast<float>(head->pos.y));
    if (const eng::Camera* camera = eng::Camera::main()) {
        const glm::vec3 screen = camera->WorldToScreenPoint(at);
        eng::Input::SimulateMouseMove({screen.x, screen.y});
        co_await eng::NextFrame{};
    }
    // As a player would, wait for a gliding camera to settle; a tap then is not taken for a drag.
    const double until = eng::Time::time() + CAMERA_SETTLE_TIMEOUT;
    while (GeckoMgr::PointerBlocksTap() && eng::Time::time() < until) {
        co_await eng::NextFrame{};
    }
    head->OnClick(at);
}

eng::Routine WaitUntilLeft(const Command& c, GeckoView& gecko, bool& ok)
{
    const double until = eng::Time::time() + GECKO_TIMEOUT;
    while (gecko.isMoving() && !OffBoard(gecko)) {
        if (eng::Time::time() > until) {
            eng::ScriptRunner::Fail(c, fmt::format("gecko {} did not leave the board", gecko.info().Index()));
            ok = false;
            co_return;
        }
        co_await eng::NextFrame{};
    }
    ok = true;
}

eng::Routine WaitUntilSunk(const Command& c, GeckoView& gecko, bool& ok)
{
    GeckoMgr& mgr = GeckoMgr::Instance();
    if (gecko.moveType != MoveType::MoveHole) {
        eng::ScriptRunner::Fail(c, fmt::format("gecko {} did not go into the hole", gecko.info().Index()));
        ok = false;
        co_return;
    }
    const double until = eng::Time::time() + GECKO_TIMEOUT;
    const auto& left = mgr.reresidueGeckoViews();
    while (std::find(left.begin(), left.end(), &gecko) != left.end()) {
        if (eng::Time::time() > until) {
            eng::ScriptRunner::Fail(c, fmt::format("the hole under gecko {} did not close", gecko.info().Index()));
            ok = false;
            co_return;
        }
        co_await eng::NextFrame{};
    }
    ok = true;
}

eng::Routine TapGecko(const Command& c)
{
    bool ok = false;
    co_await WaitForBoard(c, ok);
    if (!ok) {
        co_return;
    }
    const auto index = static_cast<int>(*eng::ScriptRunner::WholeNumber(c.args[0], 0, INT32_MAX));
    GeckoMgr& mgr = GeckoMgr::Instance();
    GeckoView* gecko = mgr.GeckoAt(index);
    if (!gecko || index >= mgr.AllGeckoCount()) {
        eng::ScriptRunner::Fail(c, fmt::format("the level has no gecko {} (it has {})", index, mgr.AllGeckoCount()));
        co_return;
    }
    if (!gecko->HeadPoint() || gecko->info().Escape()) {
        eng::ScriptRunner::Fail(c, fmt::format("gecko {} is no longer on the board", index));
        co_return;
    }
    co_await TapHead(*gecko);
    co_await eng::NextFrame{};
}

eng::Routine Solve(const Command& c, BoardScriptVerbs::BeforeTap beforeTap = {})
{
    bool ok = false;
    co_await WaitForBoard(c, ok);
    if (!ok) {
        co_return;
    }
    GeckoMgr& mgr = GeckoMgr::Instance();
    const LevelContainer& container = mgr.currentLevelInfo()->GetLevelContainer();
    if (!container.LevelData) {
        eng::ScriptRunner::Fail(c, "the level on the board has no level data");
        co_return;
    }
    const LevelSolution solution = SolveLevel(*container.LevelData);
    if (!solution.solvable) {
        eng::ScriptRunner::Fail(c, fmt::format("the level cannot be cleared ({} geckos are stuck)", solution.stuck.size()));
        co_return;
    }
    // Removing geckos only frees cells, so the order still holds for the geckos left.
    // The geckos still on the board (a won level has cleared every saved flag, so those tell nothing).
    std::vector<int> order;
    const auto& left = mgr.reresidueGeckoViews();
    for (const int index : solution.order) {
        GeckoView* gecko = mgr.GeckoAt(index);
        if (gecko && std::find(left.begin(), left.end(), gecko) != left.end()) {
            order.push_back(index);
        }
    }
    std::size_t count = order.size();
    if (!c.args.empty()) {
        count = std::min(count, static_cast<std::size_t>(*eng::ScriptRunner::WholeNumber(c.args[0], 0, INT32_MAX)));
    }
    for (std::size_t i = 0; i < count; ++i) {
        GeckoView* gecko = mgr.GeckoAt(order[i]);
        if (!gecko || !gecko->HeadPoint()) {
            continue;
        }
        if (mgr.isFail()) {
            eng::ScriptRunner::Fail(c, "the level is lost; taps are no longer taken");
            co_return;
        }
        // A gecko still coming back from a strike takes no tap yet.
        while (gecko->isMoving() || gecko->isHit) {
            co_await eng::NextFrame{};
        }
        if (beforeTap) {
            const glm::ivec2 cell = gecko->HeadPoint()->pos;
            co_await beforeTap(glm::vec3(static_cast<float>(cell.x), 0.0f, static_cast<float>(cell.y)));
        }
        // With the hole armed the gecko sinks instead, and counts as gone once the hole has closed.
        if (mgr.isCanUseHole()) {
            co_await TapHead(*gecko);
            co_await WaitUntilSunk(c, *gecko, ok);
            if (!ok) {
                co_return;
            }
            continue;
        }
        co_await TapHead(*gecko);
        // Its play state is forgotten at once when it was the last one, so look at the run itself.
        if (!gecko->isMoving() || gecko->moveType != MoveType::Forward || gecko->hitPercent != 0.0f) {
            eng::ScriptRunner::Fail(c, fmt::format("gecko {} did not set off when tapped", order[i]));
            co_return;
        }
        co_await WaitUntilLeft(c, *gecko, ok);
        if (!ok) {
            co_return;
        }
    }
    co_await eng::NextFrame{};
}

eng::Routine TapBlocked(const Command& c)
{
    bool ok = false;
    co_await WaitForBoard(c, ok);
    if (!ok) {
        co_return;
    }
    GeckoMgr& mgr = GeckoMgr::Instance();
    // Taps are not taken while the opening camera glides; the choice below asks how a tap would resolve.
    const double settle = eng::Time::time() + CAMERA_SETTLE_TIMEOUT;
    while (GeckoMgr::PointerBlocksTap() && eng::Time::time() < settle) {
        co_await eng::NextFrame{};
    }
    GeckoView* chosen = nullptr;
    // A gecko that has not struck yet first, so the tap costs a heart.
    for (const bool struckBefore : {false, true}) {
        for (GeckoView* gecko : mgr.reresidueGeckoViews()) {
            PointView* head = gecko->HeadPoint();
            if (chosen || !head || gecko->isMoving() || gecko->isHit || gecko->info().DoDamage() != struckBefore ||
                mgr.IsPathClear(*gecko)) {
                continue;
            }
            // Taken only when no free gecko nearby would get the tap instead.
            const glm::vec3 at(static_cast<float>(head->pos.x), 0.0f, static_cast<float>(head->pos.y));
            if (mgr.ResolveTap(*head, at) == gecko) {
                chosen = gecko;
            }
        }
    }
    if (!chosen) {
        eng::ScriptRunner::Fail(c, "no gecko on the board is blocked");
        co_return;
    }
    co_await TapHead(*chosen);
    const double until = eng::Time::time() + GECKO_TIMEOUT;
    co_await eng::NextFrame{};
    while (chosen->isMoving()) {
        if (eng::Time::time() > until) {
            eng::ScriptRunner::Fail(c, fmt::format("gecko {} did not come back", chosen->info().Index()));
            co_return;
        }
        co_await eng::NextFrame{};
    }
}

std::optional<std::string> StoredValue(const std::string& key)
{
    if (!eng::Prefs::HasKey(key)) {
        return std::nullopt;
    }
    if (eng::Prefs::GetInt(key, INT_MIN) == eng::Prefs::GetInt(key, INT_MAX)) {
        return std::to_string(eng::Prefs::GetInt(key));
    }
    const float a = eng::Prefs::GetFloat(key, -1.0f);
    if (a == eng::Prefs::GetFloat(key, 1.0f)) {
        return fmt::format("{}", a);
    }
    return eng::Prefs::GetString(key);
}

bool SameValue(const std::string& actual, const std::string& expected)
{
    if (actual == expected) {
        return true;
    }
    const auto a = eng::ScriptRunner::Number(actual);
    const auto b = eng::ScriptRunner::Number(expected);
    return a && b && *a == *b;
}

eng::Routine Expect(const Command& c)
{
    // Facts are read once a requested level is on the board.
    while (LevelDirectStart::Pending() || GeckoMgr::Instance().isLoading()) {
        co_await eng::NextFrame{};
    }
    const std::string& key = c.args[0];
    const std::string& expected = c.args[1];
    const std::optional<std::string> actual = BoardScriptVerbs::Fact(key);
    if (expected == ABSENT) {
        // A value back at its default is not stored at all.
        if (actual) {
            eng::ScriptRunner::Fail(c, fmt::format("{} is {}, not absent", key, *actual));
        } else {
            spdlog::info("script line {}: {} is absent", c.line, key);
        }
    } else if (!actual) {
        eng::ScriptRunner::Fail(c, fmt::format("{} is neither a board fact nor a stored value", key));
    } else if (!SameValue(*actual, expected)) {
        eng::ScriptRunner::Fail(c, fmt::format("{} is {}, not {}", key, *actual, expected));
    } else {
        spdlog::info("script line {}: {} is {}", c.line, key, expected);
    }
    co_await eng::NextFrame{};
}

// Arms the hole booster, as the battle window does once its advert has been watched: the next gecko tapped sinks.
eng::Routine UseHole(const Command& c)
{
    bool ok = false;
    co_await WaitForBoard(c, ok);
    if (!ok) {
        co_return;
    }
    Send::SendMsg(SendType::UseHole, {true});
    co_await eng::NextFrame{};
}

// The continue after a loss, as the game-over window's free continue does it: Revive with the level's record.
eng::Routine Revive(const Command& c)
{
    bool ok = false;
    co_await WaitForBoard(c, ok);
    if (!ok) {
        co_return;
    }
    GeckoMgr& mgr = GeckoMgr::Instance();
    if (!mgr.isFail()) {
        eng::ScriptRunner::Fail(c, "the level is not lost");
        co_return;
    }
    {
        // The refilled hearts and whatever else the continue records are one step.
        const eng::Prefs::Transaction step;
        Send::SendMsg(SendType::Revive, {mgr.currentLevelInfo()});
    }
    co_await eng::NextFrame{};
}

}  // namespace

std::optional<std::string> BoardScriptVerbs::Fact(const std::string& key)
{
    GeckoMgr& mgr = GeckoMgr::Instance();
    if (key == "geckos-left") {
        return std::to_string(mgr.reresidueGeckoViews().size());
    }
    if (key == "hearts") {
        return mgr.currentLevelInfo() ? std::optional(std::to_string(mgr.currentLevelInfo()->Heart())) : std::nullopt;
    }
    if (key == "progress") {
        return mgr.GetLevelProgress();
    }
    if (key == "state") {
        if (!mgr.currentLevelInfo()) {
            return "empty";
        }
        if (mgr.isLoading()) {
            return "loading";
        }
        if (mgr.isFail()) {
            return "failed";
        }
        if (mgr.reresidueGeckoViews().empty() && mgr.AllGeckoCount() > 0) {
            return "won";
        }
        return "playing";
    }
    return StoredValue(key);
}

eng::Routine BoardScriptVerbs::PlaySolution(const eng::ScriptRunner::Command& c, BeforeTap beforeTap)
{
    return Solve(c, std::move(beforeTap));
}

void BoardScriptVerbs::Register()
{
    using Verb = eng::ScriptRunner::Verb;
    eng::ScriptRunner::RegisterVerb("tap-gecko", Verb{1, 1, CheckIndex, TapGecko});
    eng::ScriptRunner::RegisterVerb("solve", Verb{0, 1, CheckIndex, [](const Command& c) { return Solve(c); }});
    eng::ScriptRunner::RegisterVerb("tap-blocked", Verb{0, 0, nullptr, TapBlocked});
    eng::ScriptRunner::RegisterVerb("expect", Verb{2, 2, nullptr, Expect});
    eng::ScriptRunner::RegisterVerb("use-hole", Verb{0, 0, nullptr, UseHole});
    eng::ScriptRunner::RegisterVerb("revive", Verb{0, 0, nullptr, Revive});
}
