#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Services/Analytics/EventValue.h"
#include "Services/Analytics/IAppAnalytics.h"
#include "Services/Analytics/IAttribution.h"
#include "Services/Analytics/IProgressionAnalytics.h"
#include "Services/Analytics/ISocialEvents.h"
#include "Services/SDKBundleSettings.h"

namespace Quorzy {

// Fans the game's analytics out to the four services. Progression calls need the install-source check
// (QZSDKBundleBehaviour::IsCheckKey), except the list-form design events.
class AnalyticsManager {
public:
    static constexpr const char* TAG = "QuorzyAnalytics";
    using EventMap = std::map<std::string, std::string>;

    static void Initialize(const SDKBundleSettings& settings, bool consent);
    static void InstantiateProgressionAnalytics();
    static void OnApplicationResume();
    static void SetProgressionBuildNumber(std::string_view buildNumner);

    static void TrackGameStarted(int level, std::string_view progression02, std::string_view progression03,
                                 const EventMap& customFields, bool mergeFields);
    static void TrackGameFinished(bool levelComplete, int level, std::string_view progression02,
                                  std::string_view progression03, const EventMap& customFields, bool mergeFields);
    // Without a map: the design event eventName; with one: eventName:key:value per entry.
    static void TrackCustomEvent(std::string_view eventName, const EventMap* eventValue);
    // eventName followed by ":" and the text of each non-null value, as one design event.
    static void TrackCustomEvent(std::string_view eventName, const std::vector<EventValue>& eventValue);
    static void TrackSocialCustomEvent(std::string_view eventName, const EventMap* eventProperties);
    static void TrackSocialCustomEvent(std::string_view eventName, std::string_view param, const EventValue& obj);
    static void TrackSocialRevenueEvent(float amount, std::string_view currency, const EventMap& eventParam);
    static void TrackAppAnalyticsCustomEvent(std::string_view eventName, std::string_view param, const EventValue& obj);
    static void TrackAttributionCustomEvent(std::string_view eventName, const EventMap* eventProperties);
    static void InitSocialAdvertiserTracking(bool isATTCallback);
    static void TrackAdEvent(IProgressionAnalytics::AdKind kind, std::string_view network, std::string_view placement);

    static const SDKBundleSettings& Settings();
    static bool waitSetSocialTrack;

    // The services: desktop stand-ins unless others are put in (tests).
    static IProgressionAnalytics& Progression();
    static IAppAnalytics& App();
    static ISocialEvents& Social();
    static IAttribution& Attribution();
    // The progression service has been created and started.
    static bool ProgressionCreated();
    struct Services {
        std::unique_ptr<IProgressionAnalytics> progression;
        std::unique_ptr<IAppAnalytics> app;
        std::unique_ptr<ISocialEvents> social;
        std::unique_ptr<IAttribution> attribution;
    };
    // Fresh services (missing ones become desktop stand-ins) and managers, as at a new launch.
    static void Reset(Services services = {});
};

}  // namespace Quorzy
