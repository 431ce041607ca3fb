/*
 * Routes static tracking calls to four replaceable services held in one shared state. Progression
 * events go straight to their service, while social, app and attribution events pass through their
 * manager singletons. Initialize stores the settings and starts those three managers; the
 * progression service is started separately, once until the next Reset. Calls stopped by the
 * install-source check are dropped, not queued.
 */
#include "Services/Analytics/AnalyticsManager.h"

#include <fmt/format.h>

#include "Services/Analytics/AppAnalyticsMgr.h"
#include "Services/Analytics/AttributionMgr.h"
#include "Services/Analytics/DesktopAppAnalytics.h"
#include "Services/Analytics/DesktopAttribution.h"
#include "Services/Analytics/DesktopProgressionAnalytics.h"
#include "Services/Analytics/DesktopSocialEvents.h"
#include "Services/Analytics/SDKBundle.h"
#include "Services/Analytics/SocialEventsMgr.h"
#include "Services/Internal/QZLog.h"
#include "Services/QZSDKBundleBehaviour.h"
#include "Services/Tracking.h"

namespace Quorzy {

using Bundles::Internal::QZLog;
using Bundles::Internal::QZSDKBundleBehaviour;

// True while a tracking-permission callback that came before the social SDK was ready still has to
// be applied.
bool AnalyticsManager::waitSetSocialTrack = false;

namespace {

struct State {
    AnalyticsManager::Services services;
    SDKBundleSettings settings;
    bool progressionCreated = false;
};

// Built on first use, so no start-up order is needed. Both this and Reset fill all four pointers,
// which is why the accessors dereference them without a check.
State& TheState()
{
    static State state = [] {
        State s;
        s.services.progression = std::make_unique<DesktopProgressionAnalytics>();
        s.services.app = std::make_unique<DesktopAppAnalytics>();
        s.services.social = std::make_unique<DesktopSocialEvents>();
        s.services.attribution = std::make_unique<DesktopAttribution>();
        return s;
    }();
    return state;
}

}  // namespace

// Reset destroys the services, so a reference from these accessors must not be kept across it.
IProgressionAnalytics& AnalyticsManager::Progression() { return *TheState().services.progression; }
IAppAnalytics& AnalyticsManager::App() { return *TheState().services.app; }
ISocialEvents& AnalyticsManager::Social() { return *TheState().services.social; }
IAttribution& AnalyticsManager::Attribution() { return *TheState().services.attribution; }
bool AnalyticsManager::ProgressionCreated() { return TheState().progressionCreated; }
const SDKBundleSettings& AnalyticsManager::Settings() { return TheState().settings; }

void AnalyticsManager::Reset(Services services)
{
    // The managers are cleared while the old services still exist, so a Clear that reaches its
    // service does not meet a destroyed one.
    AppAnalyticsMgr::Instance().Clear();
    SocialEventsMgr::Instance().Clear();
    AttributionMgr::Instance().Clear();
    State& state = TheState();
    // Each service is chosen on its own: passing only app gives that one and three desktop ones.
    state.services.progression = services.progression ? std::move(services.progression)
                                                      : std::make_unique<DesktopProgressionAnalytics>();
    state.services.app = services.app ? std::move(services.app) : std::make_unique<DesktopAppAnalytics>();
    state.services.social = services.social ? std::move(services.social) : std::make_unique<DesktopSocialEvents>();
    state.services.attribution =
        services.attribution ? std::move(services.attribution) : std::make_unique<DesktopAttribution>();
    state.settings = {};
    // Lets InstantiateProgressionAnalytics start the new service, which has not been initialized
    // yet.
    state.progressionCreated = false;
    waitSetSocialTrack = false;
}

void AnalyticsManager::Initialize(const SDKBundleSettings& settings, bool)
{
    // Stored before the managers start, so their Init can already read Settings().
    TheState().settings = settings;
    AppAnalyticsMgr::Instance().Init();
    QZLog::Log(QZLog::TAG, "AppAnalyticsMgr Init");
    SocialEventsMgr::Instance().Init();
    QZLog::Log(QZLog::TAG, "SocialEventsMgr Init");
    AttributionMgr::Instance().Init();
    QZLog::Log(QZLog::TAG, "AttributionMgr Init");
}

void AnalyticsManager::InstantiateProgressionAnalytics()
{
    State& state = TheState();
    if (state.progressionCreated) {
        return;
    }
    // Set before the work, so a nested call from the hook or the service returns at once instead
    // of starting it twice.
    state.progressionCreated = true;
    SDKBundle::BeforeProgressionAnalyticsInitialize();
    // Read after the hook, and from SDKBundle rather than from the copy kept by Initialize.
    const SDKBundleSettings& settings = SDKBundle::SDKSettings();
    if (settings.enableAutoBuildNumber) {
        // The build number goes in before Initialize. It is set on the service directly, so it
        // does not depend on IsCheckKey as SetProgressionBuildNumber does.
        Progression().SetBuildAllPlatforms(SDKBundle::ApplicationVersion);
    }
    Progression().Initialize(settings.progressionAndroidGameKey, settings.progressionAndroidSecretKey);
    QZLog::Log(QZLog::TAG, "Progression analytics Init");
}

void AnalyticsManager::OnApplicationResume()
{
    // A resume repeats Init only for a social manager that is already initialized; it never
    // performs the first start.
    if (SocialEventsMgr::Instance().IsInit()) {
        SocialEventsMgr::Instance().Init();
    }
}

void AnalyticsManager::SetProgressionBuildNumber(std::string_view buildNumner)
{
    // A number given while the check fails is lost, so the caller has to set it again later.
    if (!QZSDKBundleBehaviour::IsCheckKey) {
        return;
    }
    QZLog::Log(TAG, fmt::format("SetBuildNumber: {}", buildNumner));
    Progression().SetBuildAllPlatforms(buildNumner);
}

void AnalyticsManager::TrackGameStarted(int level, std::string_view progression02, std::string_view progression03,
                                        const EventMap& customFields, bool mergeFields)
{
    if (!QZSDKBundleBehaviour::IsCheckKey) {
        return;
    }
    // The level number, as text, is the first progression part: level 12 is sent as "12" and
    // logged as Start_12.
    Progression().AddProgressionEvent(IProgressionAnalytics::ProgressionStatus::Start, std::to_string(level),
                                      progression02, progression03, customFields, mergeFields);
    QZLog::Log(TAG, fmt::format("Send Event: Start_{}", level));
}

void AnalyticsManager::TrackGameFinished(bool levelComplete, int level, std::string_view progression02,
                                         std::string_view progression03, const EventMap& customFields,
                                         bool mergeFields)
{
    if (!QZSDKBundleBehaviour::IsCheckKey) {
        return;
    }
    // Anything but a completed level counts as a failure, so leaving level 12 with levelComplete
    // false is logged as Fail_12.
    const auto status = levelComplete ? IProgressionAnalytics::ProgressionStatus::Complete
                                      : IProgressionAnalytics::ProgressionStatus::Fail;
    Progression().AddProgressionEvent(status, std::to_string(level), progression02, progression03, customFields,
                                      mergeFields);
    QZLog::Log(TAG, fmt::format("Send Event: {}_{}", levelComplete ? "Complete" : "Fail", level));
}

void AnalyticsManager::TrackCustomEvent(std::string_view eventName, const EventMap* eventValue)
{
    if (!QZSDKBundleBehaviour::IsCheckKey) {
        return;
    }
    // Null and empty differ: null sends the bare event name, while an empty map runs the loop zero
    // times and sends nothing.
    if (!eventValue) {
        Progression().AddDesignEvent(eventName);
        QZLog::Log(TAG, fmt::format("Send Event: {}", eventName));
        return;
    }
    // One event per entry, in key order because the map is sorted: "shop" with coins=5 and gems=2
    // sends shop:coins:5, then shop:gems:2.
    for (const auto& [key, value] : *eventValue) {
        const std::string name = fmt::format("{0}:{1}:{2}", eventName, key, value);
        Progression().AddDesignEvent(name);
        QZLog::Log(TAG, fmt::format("Send Event: {}", name));
    }
}

// Has no IsCheckKey test, so switching a call between the map and list forms changes whether it is
// sent when the check fails.
void AnalyticsManager::TrackCustomEvent(std::string_view eventName, const std::vector<EventValue>& eventValue)
{
    const std::string name = SDKBundle::DesignEventName(eventName, eventValue);
    Progression().AddDesignEvent(name);
    QZLog::Log(TAG, fmt::format("Send Event: {}", name));
}

void AnalyticsManager::TrackSocialCustomEvent(std::string_view eventName, const EventMap* eventProperties)
{
    // An empty map is turned into null, so the manager sees a single form for "no properties".
    SocialEventsMgr::Instance().Log_Event(eventName, eventProperties && !eventProperties->empty() ? eventProperties
                                                                                                  : nullptr);
}

void AnalyticsManager::TrackSocialCustomEvent(std::string_view eventName, std::string_view param,
                                              const EventValue& obj)
{
    SocialEventsMgr::Instance().Log_Event(eventName, param, obj);
}

void AnalyticsManager::TrackSocialRevenueEvent(float amount, std::string_view currency, const EventMap& eventParam)
{
    SocialEventsMgr::Instance().Log_Purchase(amount, currency, eventParam);
}

void AnalyticsManager::TrackAppAnalyticsCustomEvent(std::string_view eventName, std::string_view param,
                                                    const EventValue& obj)
{
    AppAnalyticsMgr::Instance().Log_Event(eventName, param, obj);
}

void AnalyticsManager::TrackAttributionCustomEvent(std::string_view eventName, const EventMap* eventProperties)
{
    // Unlike the social call, an empty map is still passed on as a map; only null takes the
    // overload without properties.
    if (eventProperties) {
        AttributionMgr::Instance().LogEvent(eventName, *eventProperties);
    } else {
        AttributionMgr::Instance().LogEvent(eventName);
    }
}

// A permission callback that arrives early only leaves a mark, and the next call made once the SDK
// is ready applies it, even with isATTCallback false. With neither a callback nor a mark, nothing
// is changed.
void AnalyticsManager::InitSocialAdvertiserTracking(bool isATTCallback)
{
    ISocialEvents& sdk = Social();
    if (sdk.IsInitialized()) {
        if (isATTCallback || waitSetSocialTrack) {
            // Cleared so that one early callback is applied once, not on every later call.
            waitSetSocialTrack = false;
            QZLog::Log(TAG, "Set social advertiser tracking");
            // The permission is read now, not when the callback came, so the waiting flag need not
            // carry its value.
            sdk.SetAdvertiserTrackingEnabled(Tracking::TryIsAdvertisingTracking());
        }
    } else if (isATTCallback) {
        waitSetSocialTrack = true;
    }
}

void AnalyticsManager::TrackAdEvent(IProgressionAnalytics::AdKind kind, std::string_view network,
                                    std::string_view placement)
{
    // The action is fixed to Show, and the call is neither held back by IsCheckKey nor logged
    // here.
    Progression().AddAdEvent(IProgressionAnalytics::AdAction::Show, kind, network, placement);
}

}  // namespace Quorzy
