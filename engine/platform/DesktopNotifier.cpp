/*
 * Sends one pop-up per call over the user's session bus and waits for the service's reply. The
 * connection is opened and closed within the call, so nothing is kept in between, and failures are
 * only logged at debug level.
 */
#include "engine/platform/DesktopNotifier.h"

#include <cstring>
#include <string>

#include <spdlog/spdlog.h>
#include <systemd/sd-bus.h>

#include "engine/platform/Platform.h"

namespace eng {

bool DesktopNotifier::Show(std::string_view appName, std::string_view title, std::string_view body)
{
    if (Platform::IsHeadless()) {
        return false;
    }
    sd_bus* bus = nullptr;
    if (const int r = sd_bus_open_user(&bus); r < 0) {
        spdlog::debug("No session bus for desktop notifications: {}", std::strerror(-r));
        return false;
    }
    // A string_view need not end in a null character, which the C strings of the bus call require.
    const std::string app(appName);
    const std::string summary(title);
    const std::string text(body);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // In the call below the two zeros after the text are the lengths of the empty actions and
    // hints, and -1 leaves the expiry to the service.
    sd_bus_message* reply = nullptr;
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
    const int r = sd_bus_call_method(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                     "org.freedesktop.Notifications", "Notify", &error, &reply, "susssasa{sv}i",
                                     app.c_str(), 0u, "", summary.c_str(), text.c_str(), 0, 0, -1);
    if (r < 0) {
        spdlog::debug("The desktop notification service did not answer: {}",
                      error.message ? error.message : std::strerror(-r));
    }
    // Runs after success and failure alike; an unset error and a null reply are accepted here.
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
    return r >= 0;
}

}  // namespace eng
