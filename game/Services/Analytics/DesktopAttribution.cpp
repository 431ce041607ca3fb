/*
 * Keeps the attribution state (global properties, keys and a started flag) and writes events to
 * the shared AnalyticsSink. Properties and keys may be set before or after Start, but events and
 * advert revenue are dropped with a warning until Start has run.
 */
#include "Services/Analytics/DesktopAttribution.h"

#include <spdlog/spdlog.h>

#include "Services/Analytics/AnalyticsSink.h"

namespace Quorzy {

void DesktopAttribution::SetGlobalProperty(std::string_view key, std::string_view value, bool overwrite)
{
    // The map's transparent comparator lets a string_view be looked up without building a string.
    // With "a" stored as "1", setting "a" to "2" changes it only when overwrite is true.
    const auto it = m_globals.find(key);
    if (it == m_globals.end()) {
        m_globals.emplace(std::string(key), std::string(value));
    } else if (overwrite) {
        it->second = value;
    }
}

void DesktopAttribution::Configure(std::string_view apiKey, std::string_view secret, std::string_view socialAppId)
{
    m_apiKey = apiKey;
    m_secret = secret;
    m_socialAppId = socialAppId;
}

void DesktopAttribution::Start()
{
    m_started = true;
    // Logs only whether keys are present. HasKeys needs both the API key and the secret; the
    // social app id does not count.
    spdlog::info("Attribution (desktop) started{}", HasKeys() ? " with keys" : " without keys");
}

void DesktopAttribution::Event(std::string_view name) { Event(name, {}); }

void DesktopAttribution::Event(std::string_view name, const Attributes& attributes)
{
    if (!m_started) {
        spdlog::warn("Attribution is not started; event {} dropped", name);
        return;
    }
    // The globals are read at the time of the event, so a property set later does not reach
    // earlier lines.
    AnalyticsSink::Instance().Write(AnalyticsSink::ATTRIBUTION, name, [&](AnalyticsValues& values) {
        values.Add("attributes", attributes).Add("globals", m_globals);
    });
}

void DesktopAttribution::AdRevenue(std::string_view platform, std::string_view currency, double revenue,
                                   std::string_view adUnitId, std::string_view network, std::string_view placement)
{
    if (!m_started) {
        spdlog::warn("Attribution is not started; advert revenue dropped");
        return;
    }
    AnalyticsSink::Instance().Write(AnalyticsSink::ATTRIBUTION, "ad_revenue", [&](AnalyticsValues& values) {
        values.Add("platform", platform)
            .Add("currency", currency)
            .Add("revenue", revenue)
            .Add("adUnitId", adUnitId)
            .Add("network", network)
            .Add("placement", placement);
    });
}

}  // namespace Quorzy
