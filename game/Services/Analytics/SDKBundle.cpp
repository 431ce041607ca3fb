/*
 * Static front for the SDK settings and for event tracking. Settings are loaded on first use into
 * one cache that the getters read, while the tracking calls pass on to AnalyticsManager, some with
 * a fixed or formatted event name. The automatic build number setting decides whether a build
 * number given by hand, and the event raised before progression analytics starts, go through.
 */
#include "Services/Analytics/SDKBundle.h"

#include <optional>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Services/Analytics/AnalyticsManager.h"
#include "Services/Internal/QZLog.h"

namespace Quorzy {

using Bundles::Internal::QZLog;

namespace {

// A static inside the function is built on first call, so it can be used during the start-up of
// other static objects.
std::optional<SDKBundleSettings>& Cache()
{
    static std::optional<SDKBundleSettings> settings;
    return settings;
}

}  // namespace

const SDKBundleSettings& SDKBundle::SDKSettings()
{
    auto& cache = Cache();
    // Loads at most once. When loading fails the defaults are cached as well, so the error is
    // logged once and the load is not tried again.
    if (!cache) {
        cache = SDKBundleSettings::Load();
        if (!cache) {
            spdlog::error("SDK settings {} are missing; the services run on defaults", SDKBundleSettings::RESOURCE_PATH);
            cache = SDKBundleSettings{};
        }
    }
    return *cache;
}

// Replaces the cached settings. When called before the first read, it keeps Load from running at
// all. References handed out earlier point into the cache and so show the new values.
void SDKBundle::SetSDKSettings(const SDKBundleSettings& settings) { Cache() = settings; }

Bundles::Internal::QZEvent<>& SDKBundle::OnBeforeProgressionAnalyticsInitialize()
{
    static Bundles::Internal::QZEvent<> event;
    return event;
}

// Any of these getters may be the first to trigger the load. Those returning a string give a
// reference into the cache, so copy it if it must survive a later SetSDKSettings unchanged.
float SDKBundle::GetInterIntervalTime() { return SDKSettings().interstitialIntervalTime; }
bool SDKBundle::IsEnableDevMode() { return SDKSettings().enableDevMode; }
bool SDKBundle::IsEnableAndroidBannerAd() { return SDKSettings().enableBanner; }
bool SDKBundle::IsEnableIOSBannerAd() { return SDKSettings().enableIOSBanner; }
const std::string& SDKBundle::GetSDKKey() { return SDKSettings().mediationSDKKey; }
bool SDKBundle::IsEnableOpenIntervalTime() { return SDKSettings().enableOpenIntervalTime; }
float SDKBundle::GetFirstOpenInterIntervalTime() { return SDKSettings().firstOpenInterstitialIntervalTime; }
float SDKBundle::GetOpenInterIntervalTime() { return SDKSettings().OpenInterstitialIntervalTime; }
const std::string& SDKBundle::GetRewardUnitID() { return SDKSettings().androidRewardAdUnitID; }
const std::string& SDKBundle::GetInterUnitID() { return SDKSettings().androidInterstitialAdUnitID; }
const std::string& SDKBundle::GetBannerUnitID() { return SDKSettings().androidBannerAdUnitID; }
SDKBundleSettings::Colour SDKBundle::GetBannerBGColor() { return SDKSettings().bannerBGColor; }
const std::string& SDKBundle::GetSocialAppID() { return SDKSettings().socialAppId; }
const std::string& SDKBundle::GetAttributionAPIKey() { return SDKSettings().attributionAPIKey; }
const std::string& SDKBundle::GetAttributionSecretKey() { return SDKSettings().attributionSecretKey; }

void SDKBundle::OnGameStarted(std::int32_t level, std::string_view progression02, std::string_view progression03,
                              const CustomFields& customFields, bool mergeFields)
{
    AnalyticsManager::TrackGameStarted(level, progression02, progression03, customFields, mergeFields);
}

void SDKBundle::GameSuccess(std::int32_t level, std::string_view progression02, std::string_view progression03,
                            const CustomFields& customFields, bool mergeFields)
{
    // Success and failure share one call; the leading flag tells them apart, true here and false
    // in GameFailed.
    AnalyticsManager::TrackGameFinished(true, level, progression02, progression03, customFields, mergeFields);
}

void SDKBundle::GameFailed(std::int32_t level, std::string_view progression02, std::string_view progression03,
                           const CustomFields& customFields, bool mergeFields)
{
    AnalyticsManager::TrackGameFinished(false, level, progression02, progression03, customFields, mergeFields);
}

void SDKBundle::LevelTotalEvent() { AnalyticsManager::TrackAttributionCustomEvent("level_Total_Count", nullptr); }

void SDKBundle::GameLevelEvent(int worldID, int level)
{
    // The ids become part of the name: world 2, level 7 gives "level:2:7".
    AnalyticsManager::TrackCustomEvent(fmt::format("level:{0}:{1}", worldID, level), nullptr);
}

void SDKBundle::GameProductionEvent(int worldID, int index)
{
    AnalyticsManager::TrackCustomEvent(fmt::format("production:{0}:{1}", worldID, index), nullptr);
}

void SDKBundle::TrackCustomEvent(std::string_view eventName, const CustomFields* eventProperties)
{
    AnalyticsManager::TrackCustomEvent(eventName, eventProperties);
}

void SDKBundle::TrackCustomEvent(std::string_view eventName, const std::vector<EventValue>& _objs)
{
    // Too many values are only reported. The event is still passed on with the whole list.
    if (_objs.size() > static_cast<std::size_t>(maxEventCount)) {
        QZLog::LogE("Event Error", fmt::format("More than  {} events count, please use other methods!", maxEventCount));
    }
    AnalyticsManager::TrackCustomEvent(eventName, _objs);
}

void SDKBundle::TrackAppAnalyticsCustomEvent(std::string_view eventName, std::string_view param, const EventValue& obj)
{
    AnalyticsManager::TrackAppAnalyticsCustomEvent(eventName, param, obj);
}

void SDKBundle::TrackAttributionCustomEvent(std::string_view eventName, const CustomFields* eventProperties)
{
    AnalyticsManager::TrackAttributionCustomEvent(eventName, eventProperties);
}

void SDKBundle::TrackSocialCustomEvent(std::string_view eventName, const CustomFields* eventProperties)
{
    AnalyticsManager::TrackSocialCustomEvent(eventName, eventProperties);
}

void SDKBundle::TrackSocialCustomEvent(std::string_view eventName, std::string_view param, const EventValue& obj)
{
    AnalyticsManager::TrackSocialCustomEvent(eventName, param, obj);
}

void SDKBundle::TrackSocialRevenueEvent(float amount, std::string_view currency, const CustomFields& eventParam)
{
    AnalyticsManager::TrackSocialRevenueEvent(amount, currency, eventParam);
}

void SDKBundle::SetProgressionBuildNumber(std::string_view buildNumner)
{
    // With automatic build numbers on, a number given by hand is ignored without a message.
    if (!SDKSettings().enableAutoBuildNumber) {
        AnalyticsManager::SetProgressionBuildNumber(buildNumner);
    }
}

void SDKBundle::BeforeProgressionAnalyticsInitialize()
{
    // Same condition as in SetProgressionBuildNumber: listeners are called only when a number they
    // set would be accepted.
    if (!SDKSettings().enableAutoBuildNumber) {
        OnBeforeProgressionAnalyticsInitialize().Invoke();
    }
}

// Joins the name and its values with colons, in list order. "level" with 1, null and 2 gives
// "level:1:2".
std::string SDKBundle::DesignEventName(std::string_view eventName, const std::vector<EventValue>& values)
{
    std::string name(eventName);
    for (const EventValue& value : values) {
        // Only a true null is skipped. An empty string, which is also what a null char pointer
        // becomes, still adds its colon, so "level" with "" gives "level:".
        if (!value.IsNull()) {
            name += ':';
            name += value.Text();
        }
    }
    return name;
}

}  // namespace Quorzy
