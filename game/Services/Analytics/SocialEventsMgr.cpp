/*
 * Sends game events to the social SDK, or holds them until it has started. Init starts the SDK,
 * and its callback, InitCallback, replays what was held. Event calls end in TrackEvent, which asks
 * the SDK itself, not isInit, whether to send or store. Purchases take their own path and are not
 * stored.
 */
#include "Services/Analytics/SocialEventsMgr.h"

#include "engine/core/Time.h"
#include "Services/Analytics/AnalyticsManager.h"
#include "Services/Internal/QZLog.h"

namespace Quorzy {

using Bundles::Internal::QZLog;

void SocialEventsMgr::Init()
{
    ISocialEvents& sdk = AnalyticsManager::Social();
    if (sdk.IsInitialized()) {
        sdk.SetAutoLogAppEventsEnabled(false);
        sdk.ActivateApp();
        return;
    }
    // Both callbacks capture this, so the manager has to outlive the SDK's start.
    sdk.Init([this] { InitCallback(); }, [this](bool shown) { OnHideGame(shown); });
}

void SocialEventsMgr::InitCallback()
{
    // Set even when the start failed: it records that the callback came, not that events can be
    // sent.
    isInit = true;
    ISocialEvents& sdk = AnalyticsManager::Social();
    if (!sdk.IsInitialized()) {
        QZLog::LogE(QZLog::TAG, "Failed to Initialize the Social SDK");
        return;
    }
    sdk.SetAutoLogAppEventsEnabled(false);
    sdk.ActivateApp();
    TrackStoredEvent();
    QZLog::Log(QZLog::TAG, "Social SDK Initialized");
}

void SocialEventsMgr::OnHideGame(bool isGameShown) { eng::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f); }

void SocialEventsMgr::Log_Event(std::string_view eventName, std::string_view param, const EventValue& obj)
{
    // An entry needs both parts; with an empty param or a null obj the event goes out without
    // parameters.
    if (!param.empty() && !obj.IsNull()) {
        const EventMap map{{std::string(param), obj.Text()}};
        TrackEvent(eventName, &map);
    } else {
        TrackEvent(eventName, nullptr);
    }
}

void SocialEventsMgr::Log_Event(std::string_view eventName, const EventMap* dic) { TrackEvent(eventName, dic); }

void SocialEventsMgr::Log_Purchase(float amount, std::string_view currency, const EventMap& eventParam)
{
    ISocialEvents& sdk = AnalyticsManager::Social();
    if (sdk.IsInitialized()) {
        sdk.LogPurchase(amount, currency, eventParam);
    }
}

void SocialEventsMgr::TrackEvent(std::string_view eventName, const EventMap* eventParam)
{
    ISocialEvents& sdk = AnalyticsManager::Social();
    if (sdk.IsInitialized()) {
        sdk.LogAppEvent(eventName, eventParam ? *eventParam : EventMap{});
        return;
    }
    if (eventParam) {
        storedComplexEvent.emplace_back(std::string(eventName), *eventParam);
    } else {
        storedEvent.emplace_back(eventName);
    }
}

void SocialEventsMgr::TrackStoredEvent()
{
    // Moved out first, because TrackEvent appends to the same list while the SDK is not ready,
    // which would upset the loop. Plain names go first: A with parameters followed by plain B is
    // replayed as B, A.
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
}

void SocialEventsMgr::Clear()
{
    isInit = false;
    storedEvent.clear();
    storedComplexEvent.clear();
}

}  // namespace Quorzy
