#pragma once

#include <string_view>

namespace eng {

// A pop-up notification on the desktop, through the freedesktop notification service on the session bus.
// Main thread only.
class DesktopNotifier {
public:
    // Whether the pop-up was shown; false without a session bus or a notification service (and headless,
    // where nothing is ever shown).
    static bool Show(std::string_view appName, std::string_view title, std::string_view body);
};

}  // namespace eng
