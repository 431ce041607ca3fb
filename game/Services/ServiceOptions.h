#pragma once

#include <optional>
#include <string>

namespace Quorzy {

// What the command line asked of the desktop stand-ins of the phone services.
struct ServiceOptions {
    enum class Consent { Ask, Accept, Decline, NeverAnswer };

    // Developer mode of the services (--dev): consent asked at every launch, the install check passed.
    bool devMode = false;
    // Ask: the consent window asks the player on the first launch.
    Consent consent = Consent::Ask;
    // What the installer query answers; the store's own installer passes the install-source check.
    std::string installSource = "com.android.vending";
    // Overrides the settings' analyticsEndpoint when set.
    std::optional<std::string> analyticsEndpoint;
    // The desktop advert network: share of loads that fill, seconds a load takes, loads that fail next.
    double adFill = 1.0;
    double adLatency = 0.5;
    int adFailNext = 0;

    static ServiceOptions& Current();
};

}  // namespace Quorzy

struct GameOptions;

namespace Quorzy {

// Takes the services' part of the command line.
void ApplyServiceOptions(const GameOptions& options);

}  // namespace Quorzy
