#pragma once

#include <string>
#include <string_view>

// Opens any window by name from outside the game's own flow (the developer overlay, --open-window). The flow
// never starts the sign-in and task managers; a window that shows them starts them first, once.
class SideWindows {
public:
    // "SignWindow" or its template's name "Win_SignWindow". False (logged) when there is no such window.
    static bool Open(std::string_view name);
    // The class name of a window given either way.
    static std::string ClassNameOf(std::string_view name);
    // The window's template exists.
    static bool Exists(std::string_view name);
    // Starts the task and sign-in managers, unless that was done already.
    static void StartSignInAndTasks();
};
