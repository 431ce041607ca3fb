#include "Frame/AutoPlay.h"

#include <cstdio>
#include <functional>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Board/GeckoMgr.h"
#include "engine/app/App.h"
#include "engine/app/ScriptRunner.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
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

using Command = eng::ScriptRunner::Command;

constexpr const char* PLAY_BUTTON = "Win_MainWindow/Root/PanelRoot/Main/Btn_Play";
constexpr const char* RATE_LATER = "Win_RateWindow/Root/BG/btnNo";

bool HomeShown()
{
    MainWindow* home = MainWindow::Instance();
    return home && home->HasOpen() && !home->IsAnimating() && home->curPanelType() == MainPanelType::Main &&
           !WindowMgr::Instance().IsOpen(MaskWindow::TYPE_NAME);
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

// Waits for done, answering the rating prompt on the way; false (the run failed) after STUCK_SECONDS.
eng::Routine WaitFor(const Command& c, const std::function<bool()>& done, std::string what, bool& ok)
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
        if (WindowMgr::Instance().IsOpen(RateWindow::TYPE_NAME) && UIScriptVerbs::FindElement(RATE_LATER)) {
            co_await Press(RATE_LATER);
        }
        co_await eng::NextFrame{};
    }
    ok = true;
}

eng::Routine PlayLevel(const Command& c)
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
    co_await BoardScriptVerbs::PlaySolution(c);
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
    eng::ScriptRunner::RegisterVerb("autoplay-level", {0, 0, nullptr, [](const Command& c) { return PlayLevel(c); }});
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
