#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace Quorzy {

// The social network's app-events SDK.
class ISocialEvents {
public:
    using Parameters = std::map<std::string, std::string>;

    virtual ~ISocialEvents() = default;

    virtual bool IsInitialized() const = 0;
    // `onInit` runs when the start has ended, whether or not it worked; `onHide` when the SDK's own
    // interface covers the game (false) or leaves it (true).
    virtual void Init(std::function<void()> onInit, std::function<void(bool)> onHide) = 0;
    virtual void ActivateApp() = 0;
    virtual void SetAutoLogAppEventsEnabled(bool enabled) = 0;
    virtual void SetAdvertiserTrackingEnabled(bool enabled) = 0;
    virtual void LogAppEvent(std::string_view name, const Parameters& parameters) = 0;
    virtual void LogPurchase(float amount, std::string_view currency, const Parameters& parameters) = 0;
};

}  // namespace Quorzy
