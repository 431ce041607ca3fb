/*
 * Writes social app events to the shared AnalyticsSink once a start posted to the main thread has
 * succeeded. Until then, and after a failed start, events are dropped without a warning.
 */
#include "Services/Analytics/DesktopSocialEvents.h"

#include <spdlog/spdlog.h>

#include "Services/Analytics/AnalyticsSink.h"
#include "Services/Internal/QZMainThread.h"

namespace Quorzy {

void DesktopSocialEvents::Init(std::function<void()> onInit, std::function<void(bool)> onHide)
{
    m_onHide = std::move(onHide);
    const bool fail = m_failNextStart;
    // Cleared at once, so the requested failure hits this start only and a second Init can
    // succeed.
    m_failNextStart = false;
    Bundles::Internal::QZMainThread::Post([this, fail, onInit = std::move(onInit)] {
        if (fail) {
            spdlog::warn("Social events (desktop): the start failed");
        } else {
            m_initialized = true;
        }
        // Runs after the flag is set, and after a failure too, so the callback has to ask
        // IsInitialized which it was.
        if (onInit) {
            onInit();
        }
    });
}

void DesktopSocialEvents::ActivateApp()
{
    if (m_initialized) {
        AnalyticsSink::Instance().Write(AnalyticsSink::SOCIAL, "activate_app");
    }
}

void DesktopSocialEvents::LogAppEvent(std::string_view name, const Parameters& parameters)
{
    if (m_initialized) {
        AnalyticsSink::Instance().Write(AnalyticsSink::SOCIAL, name,
                                        [&](AnalyticsValues& values) { values.AddAll(parameters); });
    }
}

void DesktopSocialEvents::LogPurchase(float amount, std::string_view currency, const Parameters& parameters)
{
    if (m_initialized) {
        // The caller's parameters go under one key of their own, apart from amount and currency.
        AnalyticsSink::Instance().Write(AnalyticsSink::SOCIAL, "purchase", [&](AnalyticsValues& values) {
            values.Add("amount", amount).Add("currency", currency).Add("parameters", parameters);
        });
    }
}

}  // namespace Quorzy
