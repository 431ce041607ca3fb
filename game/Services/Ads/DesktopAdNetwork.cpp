/*
 * Keeps a small state per advert unit id (format, due time of a load, loaded flag) and moves it
 * along with a clock passed in from outside. Load stamps a due time, Update settles the loads that
 * are due and tells the listeners, and Take uses up the loaded advert and returns its impression
 * with the price. Time stands still between calls to Update, so it has to run regularly for loads
 * to finish.
 */
#include "Services/Ads/DesktopAdNetwork.h"

#include <algorithm>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace Quorzy {

DesktopAdNetwork& DesktopAdNetwork::Instance()
{
    static DesktopAdNetwork network;
    return network;
}

// Out-of-range values are pulled in: a fill rate of 1.7 becomes 1.0, a failNext of -3 becomes 0.
// Loads under way keep their due time but are settled by the new fill rate and failNext.
void DesktopAdNetwork::Configure(const Settings& settings)
{
    m_settings = settings;
    m_settings.fillRate = std::clamp(settings.fillRate, 0.0, 1.0);
    m_settings.latency = std::max(0.0, settings.latency);
    m_settings.failNext = std::max(0, settings.failNext);
}

const char* DesktopAdNetwork::FormatName(Format format)
{
    switch (format) {
    case Format::Interstitial: return "INTER";
    case Format::Rewarded: return "REWARDED";
    case Format::Banner: return "BANNER";
    }
    return "?";
}

double DesktopAdNetwork::RevenueOf(Format format)
{
    // Small enough that the revenue is added up for a few impressions before it is reported.
    switch (format) {
    case Format::Interstitial: return 0.004;
    case Format::Rewarded: return 0.006;
    case Format::Banner: return 0.0005;
    }
    return 0.0;
}

void DesktopAdNetwork::Load(Format format, const std::string& adUnitId)
{
    Unit& unit = m_units[adUnitId];
    unit.format = format;
    if (unit.loadingUntil) {
        OnLoadFailed.Invoke(adUnitId, AdLoadError{ALREADY_LOADING, "An advert is already loading for this unit"});
        return;
    }
    if (unit.loaded) {
        OnLoaded.Invoke(adUnitId);
        return;
    }
    // Counted from the last Update: after Update(10.0) with a latency of 0.5 the load is due at
    // 10.5, so Update(10.4) leaves it waiting and Update(10.6) settles it.
    unit.loadingUntil = m_now + m_settings.latency;
}

bool DesktopAdNetwork::IsLoading(const std::string& adUnitId) const
{
    const auto it = m_units.find(adUnitId);
    return it != m_units.end() && it->second.loadingUntil.has_value();
}

bool DesktopAdNetwork::IsReady(const std::string& adUnitId) const
{
    const auto it = m_units.find(adUnitId);
    return it != m_units.end() && it->second.loaded;
}

std::optional<AdImpression> DesktopAdNetwork::Take(const std::string& adUnitId, const std::string& placement)
{
    const auto it = m_units.find(adUnitId);
    if (it == m_units.end() || !it->second.loaded) {
        return std::nullopt;
    }
    it->second.loaded = false;
    return AdImpression{adUnitId, NETWORK_NAME, FormatName(it->second.format), placement,
                        RevenueOf(it->second.format)};
}

void DesktopAdNetwork::Update() { Update(eng::Time::unscaledTime()); }

void DesktopAdNetwork::Update(double now)
{
    m_now = now;
    // The listeners may start new loads, so the finished ones are collected first.
    std::vector<std::string> due;
    for (const auto& [id, unit] : m_units) {
        if (unit.loadingUntil && *unit.loadingUntil <= now) {
            due.push_back(id);
        }
    }
    // Runs in the order of the unit ids, not of the Load calls, which decides who uses up failNext
    // when several loads are due together.
    for (const std::string& id : due) {
        Unit& unit = m_units[id];
        unit.loadingUntil.reset();
        if (m_settings.failNext > 0) {
            --m_settings.failNext;
            OnLoadFailed.Invoke(id, AdLoadError{NETWORK_ERROR, "The advert network could not be reached"});
        } else if (m_settings.fillRate < 1.0 && eng::Random::value() >= m_settings.fillRate) {
            OnLoadFailed.Invoke(id, AdLoadError{NO_FILL, "No fill"});
        } else {
            unit.loaded = true;
            OnLoaded.Invoke(id);
        }
    }
}

void DesktopAdNetwork::Reset()
{
    // Settings, listeners and what is left of failNext stay as they are.
    m_units.clear();
    m_now = 0.0;
}

}  // namespace Quorzy
