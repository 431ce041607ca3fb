#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Services/Ads/AdImpression.h"
#include "Services/Analytics/AnalyticsParameter.h"
#include "Services/Analytics/EventValue.h"
#include "Services/Internal/SingletonFamily.h"

namespace Quorzy {

// Wraps the app-analytics service: events wait in arrival order until its dependency check has passed,
// and advert revenue is added up until it is worth reporting.
class AppAnalyticsMgr : public Bundles::Internal::Singleton<AppAnalyticsMgr> {
public:
    using EventMap = std::map<std::string, std::string>;

    // The mediation platform's name, sent as "ad_platform".
    static constexpr const char* PLATFORM = "DesktopMediation";
    static constexpr const char* LAST_AD_REVENUE_KEY = "AD_REVENUE_001";
    // Revenue below this stays added up under LAST_AD_REVENUE_KEY.
    static constexpr float REPORT_THRESHOLD = 0.01f;

    void Init();
    void Log_Event(std::string_view eventName, std::string_view param, const EventValue& obj);
    void Log_Event(std::string_view eventName, const std::vector<AnalyticsParameter>& eventProperties);
    // Without a map the event goes alone; with one, once per entry carrying that entry.
    void TrackEvent(std::string_view eventName, const EventMap* eventParam);
    void TrackStoredEvent();
    void OnPaidEvent(const std::string& adUnitId, const AdImpression& impressionData);
    void LogTotalAdRevenue(double totalRevenue);
    void LogTotalRevenue(double totalRevenue);

    float LastADRevenue() const { return m_lastADRevenue; }
    void SetLastADRevenue(float value);
    bool IsInit() const { return isInit; }
    std::size_t QueuedCount() const
    {
        return storedEvent.size() + storedComplexEvent.size() + storedParameterEvent.size();
    }

    // Forgets the queues, the ready flag and the subscriptions (tests).
    void Clear();

private:
    friend class Bundles::Internal::Singleton<AppAnalyticsMgr>;
    AppAnalyticsMgr() = default;

    float m_lastADRevenue = 0.0f;
    bool isInit = false;
    std::vector<std::string> storedEvent;
    std::vector<std::pair<std::string, EventMap>> storedComplexEvent;
    std::vector<std::pair<std::string, std::vector<AnalyticsParameter>>> storedParameterEvent;
    std::vector<int> m_paidTokens;
    // A dependency check of an earlier Init still on its way is ignored when it arrives.
    unsigned m_generation = 0;
};

}  // namespace Quorzy
