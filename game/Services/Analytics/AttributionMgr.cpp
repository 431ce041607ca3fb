/*
 * Passes custom events and paid advert impressions on to the attribution SDK. Init subscribes to
 * the three advert kinds, then configures and starts the SDK; OnPaidEvent forwards an impression
 * as soon as it arrives, without the ready check, queues or threshold that AppAnalyticsMgr uses.
 */
#include "Services/Analytics/AttributionMgr.h"

#include "Services/Ads/AdRevenueEvents.h"
#include "Services/Analytics/AnalyticsManager.h"
#include "Services/Analytics/AppAnalyticsMgr.h"
#include "Services/Analytics/SDKBundle.h"
#include "Services/Internal/QZLog.h"

namespace Quorzy {

using Bundles::Internal::QZLog;

void AttributionMgr::Init()
{
    // Tokens left from an earlier Init mean the subscriptions still stand; a second set would
    // report every impression twice.
    if (m_paidTokens.empty()) {
        auto paid = [this](const std::string& unit, const AdImpression& impression) { OnPaidEvent(unit, impression); };
        m_paidTokens = {AdRevenueEvents::Rewarded().Add(paid), AdRevenueEvents::Interstitial().Add(paid),
                        AdRevenueEvents::Banner().Add(paid)};
    }
    IAttribution& sdk = AnalyticsManager::Attribution();
    // Set before Start, so the property is in place when the SDK begins its work.
    sdk.SetGlobalProperty("app version", SDKBundle::ApplicationVersion, true);
    sdk.Configure(SDKBundle::GetAttributionAPIKey(), SDKBundle::GetAttributionSecretKey(), SDKBundle::GetSocialAppID());
    sdk.Start();
    QZLog::Log(QZLog::TAG, "Attribution SDK Initialized");
}

void AttributionMgr::Clear()
{
    // Tokens are matched to their source by position, in the order Init stored them.
    if (m_paidTokens.size() == 3) {
        AdRevenueEvents::Rewarded().Remove(m_paidTokens[0]);
        AdRevenueEvents::Interstitial().Remove(m_paidTokens[1]);
        AdRevenueEvents::Banner().Remove(m_paidTokens[2]);
    }
    m_paidTokens.clear();
}

void AttributionMgr::LogEvent(std::string_view eventStr) { AnalyticsManager::Attribution().Event(eventStr); }

void AttributionMgr::LogEvent(std::string_view eventStr, const std::map<std::string, std::string>& args)
{
    AnalyticsManager::Attribution().Event(eventStr, args);
}

void AttributionMgr::OnPaidEvent(const std::string& adUnitId, const AdImpression& adInfo)
{
    AnalyticsManager::Attribution().AdRevenue(AppAnalyticsMgr::PLATFORM, "USD", adInfo.revenue, adUnitId,
                                              adInfo.networkName, adInfo.placement);
}

}  // namespace Quorzy
