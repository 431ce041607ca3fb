#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Services/Analytics/EventValue.h"
#include "Services/Internal/QZEvent.h"
#include "Services/SDKBundleSettings.h"

namespace Quorzy {

// What game code calls: analytics entry points and the service settings.
class SDKBundle {
public:
    static constexpr const char* Version = "1.8.0.4";
    static constexpr const char* ApplicationVersion = "1.0.0";
    // An event given as a list should carry at most this many values.
    static constexpr int maxEventCount = 4;

    using CustomFields = std::map<std::string, std::string>;

    // Loaded from "SDKBundle/Settings" on first use; defaults (logged) when the asset is missing.
    static const SDKBundleSettings& SDKSettings();
    // Replaces the cached settings (the bundle's start, tests).
    static void SetSDKSettings(const SDKBundleSettings& settings);

    static Bundles::Internal::QZEvent<>& OnBeforeProgressionAnalyticsInitialize();

    static float GetInterIntervalTime();
    static bool IsEnableDevMode();
    static bool IsEnableAdReview() { return false; }
    static bool IsEnableAndroidBannerAd();
    static bool IsEnableIOSBannerAd();
    static const std::string& GetSDKKey();
    static bool IsEnableOpenIntervalTime();
    static float GetFirstOpenInterIntervalTime();
    static float GetOpenInterIntervalTime();
    static const std::string& GetRewardUnitID();
    static const std::string& GetInterUnitID();
    static const std::string& GetBannerUnitID();
    static SDKBundleSettings::Colour GetBannerBGColor();
    static const std::string& GetSocialAppID();
    static const std::string& GetAttributionAPIKey();
    static const std::string& GetAttributionSecretKey();

    static void OnGameStarted(std::int32_t level, std::string_view progression02 = {},
                              std::string_view progression03 = {}, const CustomFields& customFields = {},
                              bool mergeFields = false);
    static void GameSuccess(std::int32_t level, std::string_view progression02 = {},
                            std::string_view progression03 = {}, const CustomFields& customFields = {},
                            bool mergeFields = false);
    static void GameFailed(std::int32_t level, std::string_view progression02 = {},
                           std::string_view progression03 = {}, const CustomFields& customFields = {},
                           bool mergeFields = false);

    // Each advance to the next main level.
    static void LevelTotalEvent();
    static void GameLevelEvent(int worldID, int level);
    static void GameProductionEvent(int worldID, int index);

    // Map form: without a map the design event eventName, with one eventName:key:value per entry.
    static void TrackCustomEvent(std::string_view eventName, const CustomFields* eventProperties);
    // One design event named eventName:value1:value2...; null values are left out. More than
    // maxEventCount values is reported as an error and still sent.
    static void TrackCustomEvent(std::string_view eventName, const std::vector<EventValue>& _objs);
    static void TrackAppAnalyticsCustomEvent(std::string_view eventName, std::string_view param = {},
                                             const EventValue& obj = nullptr);
    static void TrackAttributionCustomEvent(std::string_view eventName, const CustomFields* eventProperties = nullptr);
    static void TrackSocialCustomEvent(std::string_view eventName, const CustomFields* eventProperties);
    static void TrackSocialCustomEvent(std::string_view eventName, std::string_view param, const EventValue& obj);
    static void TrackSocialRevenueEvent(float amount, std::string_view currency, const CustomFields& eventParam);
    static void SetProgressionBuildNumber(std::string_view buildNumner);
    static void BeforeProgressionAnalyticsInitialize();

    // eventName followed by ":" and the text of each non-null value.
    static std::string DesignEventName(std::string_view eventName, const std::vector<EventValue>& values);
};

}  // namespace Quorzy
