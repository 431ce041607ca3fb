#pragma once

#include "Services/Analytics/ISocialEvents.h"

namespace Quorzy {

// Records social app events as lines of the "social" service. Its start ends on a later frame, as the SDK's
// own does.
class DesktopSocialEvents : public ISocialEvents {
public:
    bool IsInitialized() const override { return m_initialized; }
    void Init(std::function<void()> onInit, std::function<void(bool)> onHide) override;
    void ActivateApp() override;
    void SetAutoLogAppEventsEnabled(bool enabled) override { m_autoLog = enabled; }
    void SetAdvertiserTrackingEnabled(bool enabled) override { m_advertiserTracking = enabled; }
    void LogAppEvent(std::string_view name, const Parameters& parameters) override;
    void LogPurchase(float amount, std::string_view currency, const Parameters& parameters) override;

    bool AutoLogAppEvents() const { return m_autoLog; }
    // The next start fails (tests).
    void FailNextStart() { m_failNextStart = true; }

private:
    bool m_initialized = false;
    bool m_autoLog = true;
    bool m_advertiserTracking = false;
    bool m_failNextStart = false;
    std::function<void(bool)> m_onHide;
};

}  // namespace Quorzy
