/*
 * Resolves a window name to its class name and opens that window through WindowMgr. Before opening
 * the sign-in or shop window, Open makes sure the task and sign-in managers are running; g_started
 * limits that start to once per process.
 */
#include "UI/Screens/SideWindows.h"

#include <spdlog/spdlog.h>

#include "engine/res/Resources.h"
#include "Meta/SignMgr.h"
#include "Meta/TaskMgr.h"
#include "UI/Framework/WindowMgr.h"
#include "UI/Screens/ShopWindow.h"
#include "UI/Screens/SignWindow.h"

namespace {

constexpr std::string_view TEMPLATE_PREFIX = "Win_";

bool g_started = false;

}  // namespace

std::string SideWindows::ClassNameOf(std::string_view name)
{
    // "Win_ShopWindow" becomes "ShopWindow", and a name without the prefix passes unchanged.
    // "Win_" alone leaves an empty string, which Exists turns down.
    if (name.substr(0, TEMPLATE_PREFIX.size()) == TEMPLATE_PREFIX) {
        name.remove_prefix(TEMPLATE_PREFIX.size());
    }
    return std::string(name);
}

bool SideWindows::Exists(std::string_view name)
{
    const std::string className = ClassNameOf(name);
    return !className.empty() && eng::Resources::Exists("ui/Win_" + className, eng::ResourceKind::Any);
}

void SideWindows::StartSignInAndTasks()
{
    if (g_started) {
        return;
    }
    // Set before the Init calls, so a nested call made during them returns at once.
    g_started = true;
    // Tasks first, so that claims from the start move their counters.
    TaskMgr::Instance().Init();
    SignMgr::Instance().Init();
}

bool SideWindows::Open(std::string_view name)
{
    const std::string className = ClassNameOf(name);
    if (className == SignWindow::TYPE_NAME || className == ShopWindow::TYPE_NAME) {
        StartSignInAndTasks();
    }
    WindowMgr& windows = WindowMgr::Instance();
    if (!windows.GetWindow(className)) {
        spdlog::error("There is no window {}", name);
        return false;
    }
    windows.OpenWindow(className);
    return true;
}
