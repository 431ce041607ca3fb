#include "Frame/AutoPlay.h"

#include <cstdio>
#include <functional>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Board/GeckoMgr.h"
#include "Board/GeckoView.h"
#include "Board/PointView.h"
#include "Camera/CameraMgr.h"
#include "engine/app/App.h"
#include "engine/app/ScriptRunner.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"
#include "engine/world/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "Frame/BoardScriptVerbs.h"
#include "Levels/LevelInfo.h"
#include "Levels/LevelMgr.h"
#include "UI/Framework/MaskWindow.h"
#include "UI/Framework/UIScriptVerbs.h"
#include "UI/Framework/WindowMgr.h"
#include "UI/Screens/MainWindow.h"
#include "UI/Screens/RateWindow.h"

namespace {

using AutoPlayStep = eng::ScriptRunner::Command;

constexpr int ZOOM_ATTEMPTS = 4;
constexpr float ZOOM_NOTCHES = 3.0f;
constexpr float SETTLE_SECONDS = 0.6f;
constexpr double COVER_WAIT_SECONDS = 1.0;
// Its buttons sit over the board; the advert banner below lets taps through.
constexpr std::string_view BATTLE_WINDOW = "BattleWindow";
constexpr const char* PLAY_BUTTON = "Win_MainWindow/Root/PanelRoot/Main/Btn_Play";
constexpr const char* RATE_LATER = "Win_RateWindow/Root/BG/btnNo";
// The guide of the guide-lines button holds the board until the button is pressed.
constexpr const char* TOGGLE_GUIDE = "Win_BattleWindow/Root/ToggleGuide";
constexpr const char* GUIDE_LINES = "Win_BattleWindow/Root/Btn_Assist";

// The element is on screen and nothing lies over its centre: a finger there would press it.
bool Pressable(const char* path)
{
    eng::RectTransform* element = UIScriptVerbs::FindElement(path);
    const std::optional<glm::vec2> at = element ? UIScriptVerbs::ScreenCentre(*element) : std::nullopt;
    eng::RaycastResult hit;
    return at && eng::EventSystem::Raycast(*at, hit) && hit.gameObject &&
           hit.gameObject->transform().IsChildOf(element->transform());
}

bool HomeShown()
{
    MainWindow* home = MainWindow::Instance();
    return home && home->HasOpen() && !home->IsAnimating() && home->curPanelType() == MainPanelType::Main &&
           !WindowMgr::Instance().IsOpen(MaskWindow::TYPE_NAME) && Pressable(PLAY_BUTTON);
}

bool MainLevelOnBoard(std::int32_t level)
{
    const LevelInfo* info = GeckoMgr::Instance().currentLevelInfo();
    return info && info->LevelType == LevelType::Main && info->level == level;
}

// A press and release on an element, where a player's finger would land.
eng::Routine Press(const char* path)
{
    if (eng::RectTransform* element = UIScriptVerbs::FindElement(path)) {
        if (const std::optional<glm::vec2> at = UIScriptVerbs::ScreenCentre(*element)) {
            eng::Input::SimulateMouseMove(*at);
            eng::Input::SimulateMouseButton(*at, true);
            co_await eng::NextFrame{};
            eng::Input::SimulateMouseButton(*at, false);
        }
    }
    co_await eng::NextFrame{};
}

// Off screen, or under a button a tap there would press instead.
bool UnderButton(glm::vec2 at)
{
    const glm::vec2 screen(eng::Platform::ScreenSize());
    if (at.x < 0.0f || at.y < 0.0f || at.x >= screen.x || at.y >= screen.y) {
        return true;
    }
    eng::RaycastResult hit;
    if (!eng::EventSystem::IsPointOverUI(at) || !eng::EventSystem::Raycast(at, hit) || !hit.gameObject ||
        !hit.gameObject->GetComponentInParent<eng::Button>()) {
        return false;
    }
    const BaseWindow* window = hit.gameObject->GetComponentInParent<BaseWindow>();
    return window && window->WindowName() == BATTLE_WINDOW;
}

// A head under a button (the boosters along the bottom) or off screen: the view is zoomed out, as a player
// would, until it can be reached. Buttons fading in are waited for first.
eng::Routine BringIntoReach(glm::vec3 head)
{
    const auto covered = [&head] {
        const eng::Camera* camera = eng::Camera::main();
        const glm::vec3 at = camera ? camera->WorldToScreenPoint(head) : glm::vec3(0.0f);
        return camera && UnderButton({at.x, at.y});
    };
    // The opening glide moves every head; judge where it ends.
    const double glideUntil = eng::Time::unscaledTime() + AutoPlay::STUCK_SECONDS;
    while (CameraMgr::Instance().IsOpening() && eng::Time::unscaledTime() < glideUntil) {
        co_await eng::NextFrame{};
    }
    for (int attempt = 0; attempt < ZOOM_ATTEMPTS && covered(); ++attempt) {
        const double until = eng::Time::unscaledTime() + COVER_WAIT_SECONDS;
        while (covered() && eng::Time::unscaledTime() < until) {
            co_await eng::NextFrame{};
        }
        if (!covered()) {
            co_return;
        }
        eng::Input::SimulateMouseMove(glm::vec2(eng::Platform::ScreenSize()) * 0.5f);
        if (attempt == 0) {
            // A zoom in and back out: what the zoom guide asks for, leaving the view as it was.
            eng::Input::SimulateWheel(ZOOM_NOTCHES);
            co_await eng::WaitSeconds{SETTLE_SECONDS};
        }
        eng::Input::SimulateWheel(-ZOOM_NOTCHES);
        co_await eng::WaitSeconds{SETTLE_SECONDS};
    }
}

// A gecko that has crawled off the board may still hold its cells for a moment; the next one's way is
// clear once it has gone, as a player would see.
eng::Routine WaitForClearWay(glm::vec3 head)
{
    GeckoMgr& board = GeckoMgr::Instance();
    const PointView* point = board.PointAt({static_cast<int>(head.x), static_cast<int>(head.z)});
    const GeckoView* gecko = point ? point->geckoView() : nullptr;
    const double until = eng::Time::unscaledTime() + AutoPlay::STUCK_SECONDS;
    while (gecko && !board.IsPathClear(*gecko) && eng::Time::unscaledTime() < until) {
        co_await eng::NextFrame{};
    }
}

// Waits for done, answering the rating prompt on the way; false (the run failed) after STUCK_SECONDS.
eng::Routine WaitFor(const AutoPlayStep& c, const std::function<bool()>& done, std::string what, bool& ok)
{
    const double until = eng::Time::unscaledTime() + AutoPlay::STUCK_SECONDS;
    while (!done()) {
        if (GeckoMgr::Instance().isFail()) {
            eng::ScriptRunner::Fail(c, fmt::format("autoplay: level {} was lost", LevelMgr::Instance().CurrentLevel()));
            ok = false;
            co_return;
        }
        if (eng::Time::unscaledTime() > until) {
            eng::ScriptRunner::Fail(c, fmt::format("autoplay: stuck for {:.0f} s of game time on level {} waiting for {}",
                                                   AutoPlay::STUCK_SECONDS, LevelMgr::Instance().CurrentLevel(),
                                                   what));
            ok = false;
            co_return;
        }
        if (WindowMgr::Instance().IsOpen(RateWindow::TYPE_NAME) && Pressable(RATE_LATER)) {
            co_await Press(RATE_LATER);
        }
        co_await eng::NextFrame{};
    }
    ok = true;
}

eng::Routine PlayLevel(const AutoPlayStep& c)
{
    const std::int32_t level = LevelMgr::Instance().CurrentLevel();
    const double started = eng::Time::unscaledTime();
    bool ok = false;
    // Level 1 starts by itself; every other level waits for its Play press.
    co_await WaitFor(c, [level] { return HomeShown() || MainLevelOnBoard(level); }, "the home screen", ok);
    if (!ok) {
        co_return;
    }
    if (!MainLevelOnBoard(level)) {
        co_await Press(PLAY_BUTTON);
        co_await WaitFor(c, [level] { return MainLevelOnBoard(level); }, "the level to start", ok);
        if (!ok) {
            co_return;
        }
    }
    const int geckos = GeckoMgr::Instance().AllGeckoCount();
    co_await BoardScriptVerbs::PlaySolution(c, [](glm::vec3 head) -> eng::Routine {
        if (UIScriptVerbs::FindElement(TOGGLE_GUIDE) && Pressable(GUIDE_LINES)) {
            co_await Press(GUIDE_LINES);
        }
        co_await BringIntoReach(head);
        co_await WaitForClearWay(head);
    });
    if (eng::ScriptRunner::Failed()) {
        co_return;
    }
    co_await WaitFor(
        c, [level] { return HomeShown() && LevelMgr::Instance().CurrentLevel() == level + 1; },
        "the victory sequence to lead home", ok);
    if (!ok) {
        co_return;
    }
    const std::string line = fmt::format("autoplay: level {} won ({} geckos, {:.1f} s of game time)", level,
                                         geckos,
                                         eng::Time::unscaledTime() - started);
    std::puts(line.c_str());
    std::fflush(stdout);
    spdlog::info("{}", line);
}

}  // namespace

void AutoPlay::Register()
{
    eng::ScriptRunner::RegisterVerb("autoplay-level", {0, 0, nullptr, [](const AutoPlayStep& c) { return PlayLevel(c); }});
}

std::string AutoPlay::Script(int levels)
{
    std::string script;
    for (int i = 0; i < levels; ++i) {
        script += "autoplay-level\n";
    }
    script += "quit\n";
    return script;
}
