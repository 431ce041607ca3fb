#include "Frame/BoardScriptVerbs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <vector>

#include <fmt/format.h>
#include <glm/common.hpp>
#include <spdlog/spdlog.h>

#include "Board/GeckoInfo.h"
#include "Board/GeckoItemView.h"
#include "Board/GeckoMgr.h"
#include "Board/GeckoView.h"
#include "Board/LevelDirectStart.h"
#include "Board/PointView.h"
#include "Camera/CameraMgr.h"
#include "engine/app/ScriptRunner.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/world/Camera.h"
#include "engine/store/Prefs.h"
#include "Frame/Send.h"
#include "Levels/LevelAnalysis.h"
#include "Levels/LevelInfo.h"
#include "UI/Framework/UIScriptVerbs.h"

namespace {

// "expect KEY absent": the key is not stored (a value back at its default is removed).
constexpr std::string_view ABSENT = "absent";

using BoardVerbCommand = eng::ScriptRunner::Command;

// Game time a gecko may take to leave or come back before the script gives up on it.
constexpr double GECKO_TIMEOUT = 60.0;
constexpr double BUILD_TIMEOUT = 30.0;
constexpr double CAMERA_SETTLE_TIMEOUT = 5.0;
// Frames a drag of the board takes.
constexpr int PAN_STEPS = 12;

std::optional<std::string> CheckIndex(const BoardVerbCommand& c)
{
    for (const std::string& arg : c.args) {
        if (!eng::ScriptRunner::WholeNumber(arg, 0, INT32_MAX)) {
            return fmt::format("{} needs a whole number from 0 to {}, not \"{}\"", c.verb, INT32_MAX, arg);
        }
    }
    return std::nullopt;
}

// Waits until a level is on the board and fully built; false (the run failed) when none comes.
eng::Routine WaitForBoard(const BoardVerbCommand& c, bool& ok)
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
        const glm::vec3 p = node->position();
        const bool inside = p.x > -0.5f && p.x < static_cast<float>(size.x) - 0.5f && p.z > -0.5f &&
                            p.z < static_cast<float>(size.y) - 0.5f && p.y > 0.0f;
        if (inside) {
            return false;
        }
    }
    return true;
}

// Whether the interface covers a board point on the screen.
bool UnderInterface(const glm::vec3& world)
{
    const eng::Camera* camera = eng::Camera::main();
    if (!camera) {
        return false;
    }
    const glm::vec3 screen = camera->WorldToScreenPoint(world);
    return eng::EventSystem::IsPointOverUI({screen.x, screen.y});
}

glm::vec3 CellPoint(const PointView& dot) { return {static_cast<float>(dot.pos.x), 0.0f, static_cast<float>(dot.pos.y)}; }

// Its head, or the first of its cells the interface leaves uncovered (as a player taps what they see).
PointView* VisibleCell(const GeckoView& gecko)
{
    for (PointView* dot : gecko.pointViews()) {
        if (!UnderInterface(CellPoint(*dot))) {
            return dot;
        }
    }
    return gecko.HeadPoint();
}

// Drags the board, as a player would, from the middle of the screen so that a covered cell comes to the middle.
eng::Routine PanTo(const glm::vec3& world)
{
    const eng::Camera* camera = eng::Camera::main();
    if (!camera) {
        co_return;
    }
    const glm::vec2 screen = eng::Canvas::ScreenSize();
    const glm::vec2 centre = screen * 0.5f;
    const glm::vec2 to = glm::clamp(centre * 2.0f - glm::vec2(camera->WorldToScreenPoint(world)), glm::vec2(1.0f),
                                    screen - glm::vec2(1.0f));
    eng::Input::SimulateMouseMove(centre);
    eng::Input::SimulateMouseButton(centre, true);
    co_await eng::NextFrame{};
    for (int step = 1; step <= PAN_STEPS; ++step) {
        eng::Input::SimulateMouseMove(centre + (to - centre) * (static_cast<float>(step) / PAN_STEPS));
        co_await eng::NextFrame{};
    }
    eng::Input::SimulateMouseButton(to, false);
    co_await eng::NextFrame{};
}

// The tap a player makes on a gecko: on the cell given, or else on its head or the first of its cells the
// interface leaves uncovered (one it covers wholly is first dragged into view). As a player would, it waits for
// a gliding camera or interface to settle, so the tap is not taken for a drag; with `ownTap` also for the tap to
// reach this gecko (a gecko crawling off may cross a free one's way for a moment). After a few seconds it taps
// anyway.
eng::Routine TapHead(GeckoView& gecko, PointView* cell = nullptr, bool ownTap = true)
{
    double until = eng::Time::time() + CAMERA_SETTLE_TIMEOUT;
    // The opening zoom of a large board blocks every tap while it runs.
    while (CameraMgr::Instance().IsOpening() && eng::Time::time() < until) {
        co_await eng::NextFrame{};
    }
    bool panned = false;
    PointView* target = nullptr;
    glm::vec3 at(0.0f);
    for (;;) {
        target = cell ? cell : VisibleCell(gecko);
        at = CellPoint(*target);
        if (!panned && UnderInterface(at)) {
            panned = true;
            co_await PanTo(at);
            until = eng::Time::time() + CAMERA_SETTLE_TIMEOUT;
            continue;
        }
        if (const eng::Camera* camera = eng::Camera::main()) {
            const glm::vec3 screen = camera->WorldToScreenPoint(at);
            eng::Input::SimulateMouseMove({screen.x, screen.y});
        }
        co_await eng::NextFrame{};
        const bool ready = ownTap ? GeckoMgr::Instance().ResolveTap(*target, at) == &gecko : !GeckoMgr::PointerBlocksTap();
        if (ready || eng::Time::time() >= until) {
            break;
        }
    }
    target->OnClick(at);
}

eng::Routine WaitUntilLeft(const BoardVerbCommand& c, GeckoView& gecko, bool& ok)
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

eng::Routine WaitUntilSunk(const BoardVerbCommand& c, GeckoView& gecko, bool& ok)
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

eng::Routine TapGecko(const BoardVerbCommand& c)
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
    co_await TapHead(*gecko, nullptr, false);
    co_await eng::NextFrame{};
}

eng::Routine Solve(const BoardVerbCommand& c, BoardScriptVerbs::BeforeTap beforeTap = {})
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
        // The opening zoom is waited out first: it covers the whole board.
        const double settle = eng::Time::time() + CAMERA_SETTLE_TIMEOUT;
        while (CameraMgr::Instance().IsOpening() && eng::Time::time() < settle) {
            co_await eng::NextFrame{};
        }
        // As a player would, take one that can be seen among those free to leave (removing geckos only frees
        // cells, so any of them may go now); one the interface covers wholly only when no other is free.
        std::size_t pick = order.size();
        for (std::size_t j = i; j < order.size(); ++j) {
            const GeckoView* other = mgr.GeckoAt(order[j]);
            if (!other || !other->HeadPoint() || !mgr.IsPathClear(*other)) {
                continue;
            }
            if (!UnderInterface(CellPoint(*VisibleCell(*other)))) {
                pick = j;
                break;
            }
            pick = std::min(pick, j);
        }
        if (pick < order.size()) {
            std::rotate(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(pick),
                        order.begin() + static_cast<std::ptrdiff_t>(pick) + 1);
        }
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

eng::Routine TapBlocked(const BoardVerbCommand& c)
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
    PointView* cell = nullptr;
    // A gecko that has not struck yet first, so the tap costs a heart.
    for (const bool struckBefore : {false, true}) {
        for (GeckoView* gecko : mgr.reresidueGeckoViews()) {
            if (chosen || !gecko->HeadPoint() || gecko->isMoving() || gecko->isHit ||
                gecko->info().DoDamage() != struckBefore || mgr.IsPathClear(*gecko)) {
                continue;
            }
            // Taken on a cell (the head first) that no interface covers and where no free gecko nearby would
            // get the tap instead.
            for (PointView* dot : gecko->pointViews()) {
                const glm::vec3 at(static_cast<float>(dot->pos.x), 0.0f, static_cast<float>(dot->pos.y));
                if (!chosen && dot->InUse && dot->geckoView() == gecko && !mgr.GetClickCanMoveGecko(at) &&
                    !UnderInterface(at)) {
                    chosen = gecko;
                    cell = dot;
                }
            }
        }
    }
    if (!chosen) {
        eng::ScriptRunner::Fail(c, "no gecko on the board is blocked");
        co_return;
    }
    co_await TapHead(*chosen, cell);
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

// `expect window NAME`, `expect text PATH TEXT...` and `expect KEY VALUE`.
std::optional<std::string> CheckExpect(const BoardVerbCommand& c)
{
    const std::string& what = c.args[0];
    if (what == "text") {
        return c.args.size() >= 3 ? std::nullopt : std::optional<std::string>("expect text needs a path and a text");
    }
    return c.args.size() == 2 ? std::nullopt
                              : std::optional<std::string>(fmt::format("expect {} takes one value", what));
}

std::string JoinFrom(const std::vector<std::string>& words, std::size_t first)
{
    std::string joined;
    for (std::size_t i = first; i < words.size(); ++i) {
        joined += (i > first ? " " : "") + words[i];
    }
    return joined;
}

eng::Routine Expect(const BoardVerbCommand& c)
{
    // Facts are read once a requested level is on the board.
    while (LevelDirectStart::Pending() || GeckoMgr::Instance().isLoading()) {
        co_await eng::NextFrame{};
    }
    if (c.args[0] == "window" || c.args[0] == "text") {
        const std::string shown = JoinFrom(c.args, 2);
        const std::optional<std::string> problem = c.args[0] == "window"
                                                       ? UIScriptVerbs::CheckWindowOpen(c.args[1])
                                                       : UIScriptVerbs::CheckLabelText(c.args[1], shown);
        if (problem) {
            eng::ScriptRunner::Fail(c, *problem);
        } else {
            spdlog::info("script line {}: {} {} {}", c.line, c.args[0], c.args[1], shown);
        }
        co_await eng::NextFrame{};
        co_return;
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
eng::Routine UseHole(const BoardVerbCommand& c)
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
eng::Routine Revive(const BoardVerbCommand& c)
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
    eng::ScriptRunner::RegisterVerb("solve", Verb{0, 1, CheckIndex, [](const BoardVerbCommand& c) { return Solve(c); }});
    eng::ScriptRunner::RegisterVerb("tap-blocked", Verb{0, 0, nullptr, TapBlocked});
    eng::ScriptRunner::RegisterVerb("expect", Verb{2, 64, CheckExpect, Expect});
    eng::ScriptRunner::RegisterVerb("use-hole", Verb{0, 0, nullptr, UseHole});
    eng::ScriptRunner::RegisterVerb("revive", Verb{0, 0, nullptr, Revive});
}
