/*
 * Keeps two waiting lists, one for bare event names and one for events with parameters, which
 * TrackEvent fills while the SDK is not ready and TrackStoredEvent empties. Arrival order holds
 * within each list, not between them.
 */
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Services/Analytics/EventValue.h"
#include "Services/Internal/SingletonFamily.h"

namespace Quorzy {

// Wraps the social network's app-events SDK: events wait in arrival order until the SDK has started.
class SocialEventsMgr : public Bundles::Internal::Singleton<SocialEventsMgr> {
public:
    using EventMap = std::map<std::string, std::string>;

    void Init();
    void InitCallback();
    void OnHideGame(bool isGameShown);
    void Log_Event(std::string_view eventName, std::string_view param, const EventValue& obj);
    // A null dic is allowed and means an event without parameters.
    void Log_Event(std::string_view eventName, const EventMap* dic);
    void Log_Purchase(float amount, std::string_view currency, const EventMap& eventParam);
    void TrackEvent(std::string_view eventName, const EventMap* eventParam);
    void TrackStoredEvent();

    bool IsInit() const { return isInit; }
    std::size_t QueuedCount() const { return storedEvent.size() + storedComplexEvent.size(); }
    // Drops the waiting events unsent; the SDK itself is not touched.
    void Clear();

private:
    friend class Bundles::Internal::Singleton<SocialEventsMgr>;
    SocialEventsMgr() = default;

    bool isInit = false;
    std::vector<std::string> storedEvent;
    std::vector<std::pair<std::string, EventMap>> storedComplexEvent;
};

}  // namespace Quorzy
