/*
 * Sends game events and advert revenue to the app analytics service. Until the service's
 * dependency check succeeds, events wait in three queues, split by whether they carry nothing, a
 * text map or a parameter list; TrackStoredEvent then sends them through the same entry points
 * that queued them. Paid impressions arrive through subscriptions made in Init and feed a running
 * sum that the preferences keep across runs. Clear drops the queues and subscriptions and makes a
 * check still under way count for nothing.
 */
#include "Services/Analytics/AppAnalyticsMgr.h"

#include "engine/store/Prefs.h"
#include "Services/Ads/AdRevenueEvents.h"
#include "Services/Analytics/AnalyticsManager.h"
#include "Services/Analytics/SDKBundle.h"
#include "Services/Internal/QZLog.h"

namespace Quorzy {

using Bundles::Internal::QZLog;

void AppAnalyticsMgr::SetLastADRevenue(float value)
{
    m_lastADRevenue = value;
    eng::Prefs::SetFloat(LAST_AD_REVENUE_KEY, value);
}

void AppAnalyticsMgr::Init()
{
    m_lastADRevenue = eng::Prefs::GetFloat(LAST_AD_REVENUE_KEY, 0.0f);
    // Clear and a later Init both raise this number, so the callback of an earlier check finds its
    // copy out of date and leaves the flag and the queues alone.
    const unsigned generation = ++m_generation;
    AnalyticsManager::App().CheckAndFixDependenciesAsync([this, generation](IAppAnalytics::DependencyStatus status) {
        if (generation != m_generation) {
            return;
        }
        if (status != IAppAnalytics::DependencyStatus::Available) {
            QZLog::LogE(QZLog::TAG,
                        std::string("Could not resolve all app analytics dependencies: ") + ToString(status));
            return;
        }
        QZLog::Log(QZLog::TAG, "App analytics ready");
        // Set before the replay: with the flag still down, TrackEvent and Log_Event would put the
        // events straight back into the queues.
        isInit = true;
        TrackStoredEvent();
    });
    // A second Init without Clear keeps the existing subscriptions; adding them again would count
    // every impression twice. The order of the tokens matters, as Clear removes them by position.
    if (m_paidTokens.empty()) {
        auto paid = [this](const std::string& unit, const AdImpression& impression) { OnPaidEvent(unit, impression); };
        m_paidTokens = {AdRevenueEvents::Rewarded().Add(paid), AdRevenueEvents::Interstitial().Add(paid),
                        AdRevenueEvents::Banner().Add(paid)};
    }
}

void AppAnalyticsMgr::Clear()
{
    ++m_generation;
    isInit = false;
    storedEvent.clear();
    storedComplexEvent.clear();
    storedParameterEvent.clear();
    if (m_paidTokens.size() == 3) {
        AdRevenueEvents::Rewarded().Remove(m_paidTokens[0]);
        AdRevenueEvents::Interstitial().Remove(m_paidTokens[1]);
        AdRevenueEvents::Banner().Remove(m_paidTokens[2]);
    }
    m_paidTokens.clear();
    // The sum in the preferences stays, so the next Init picks it up again.
    m_lastADRevenue = 0.0f;
}

void AppAnalyticsMgr::Log_Event(std::string_view eventName, std::string_view param, const EventValue& obj)
{
    if (!param.empty() && !obj.IsNull()) {
        const EventMap map{{std::string(param), obj.Text()}};
        TrackEvent(eventName, &map);
    } else {
        TrackEvent(eventName, nullptr);
    }
}

// Once the service is ready, a map of two entries gives two events of the same name, and an empty
// map gives none, while a null one still sends the bare name.
void AppAnalyticsMgr::TrackEvent(std::string_view eventName, const EventMap* eventParam)
{
    if (!isInit) {
        if (eventParam) {
            storedComplexEvent.emplace_back(std::string(eventName), *eventParam);
        } else {
            storedEvent.emplace_back(eventName);
        }
        return;
    }
    if (!eventParam) {
        AnalyticsManager::App().LogEvent(eventName);
        return;
    }
    for (const auto& [key, value] : *eventParam) {
        AnalyticsManager::App().LogEvent(eventName, {AnalyticsParameter(key, value)});
    }
}

void AppAnalyticsMgr::Log_Event(std::string_view eventName, const std::vector<AnalyticsParameter>& eventProperties)
{
    if (!isInit) {
        if (eventProperties.empty()) {
            storedEvent.emplace_back(eventName);
        } else {
            storedParameterEvent.emplace_back(std::string(eventName), eventProperties);
        }
        return;
    }
    if (eventProperties.empty()) {
        TrackEvent(eventName, nullptr);
    } else {
        AnalyticsManager::App().LogEvent(eventName, eventProperties);
    }
}

// The queues are replayed one after another, so arrival order holds within a queue but not between
// them. Each is moved out before its loop, so an event queued meanwhile cannot disturb the vector
// being walked.
void AppAnalyticsMgr::TrackStoredEvent()
{
    auto names = std::move(storedEvent);
    storedEvent.clear();
    for (const std::string& name : names) {
        TrackEvent(name, nullptr);
    }
    auto complex = std::move(storedComplexEvent);
    storedComplexEvent.clear();
    for (const auto& [name, map] : complex) {
        TrackEvent(name, &map);
    }
    auto withParameters = std::move(storedParameterEvent);
    storedParameterEvent.clear();
    for (const auto& [name, parameters] : withParameters) {
        Log_Event(name, parameters);
    }
}

void AppAnalyticsMgr::OnPaidEvent(const std::string& adUnitId, const AdImpression& impressionData)
{
    // An impression that comes before the service is ready is neither logged nor added to the sum.
    if (!isInit) {
        return;
    }
    // The revenue carried over and the events it produces are kept together or not at all.
    const eng::Prefs::Transaction step;
    const double revenue = impressionData.revenue;
    const std::vector<AnalyticsParameter> parameters = {
        {"ad_platform", PLATFORM},
        {"ad_source", impressionData.networkName},
        {"ad_unit_name", adUnitId},
        {"ad_format", impressionData.adFormat},
        {"value", revenue},
        {"currency", "USD"},
    };
    AnalyticsManager::App().LogEvent("ad_impression", parameters);
    AnalyticsManager::App().LogEvent("Ad_Impression_Revenue", parameters);

    // With 0.004 carried over, an impression of 0.003 gives 0.007, below the threshold of 0.01,
    // and is only stored. A next one of 0.005 gives 0.012: the carried sum goes back to zero and
    // the whole 0.012 is reported, with no remainder kept.
    const double total = revenue + static_cast<double>(m_lastADRevenue);
    if (total < static_cast<double>(REPORT_THRESHOLD)) {
        SetLastADRevenue(static_cast<float>(total));
        return;
    }
    SetLastADRevenue(0.0f);
    LogTotalAdRevenue(total);
    LogTotalRevenue(total);
}

void AppAnalyticsMgr::LogTotalAdRevenue(double totalRevenue)
{
    AnalyticsManager::App().LogEvent("Total_Ads_Revenue_001",
                                     {{"ad_platform", PLATFORM}, {"value", totalRevenue}, {"currency", "USD"}});
    SDKBundle::TrackSocialRevenueEvent(static_cast<float>(totalRevenue), "USD", {{"ad_platform", PLATFORM}});
}

void AppAnalyticsMgr::LogTotalRevenue(double totalRevenue)
{
    AnalyticsManager::App().LogEvent("Total_Revenue", {{"value", totalRevenue}, {"currency", "USD"}});
}

}  // namespace Quorzy
