#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace Quorzy {

// Keys and switches of the outside services, from the settings asset "SDKBundle/Settings". The asset in
// the repository carries no keys; a deployment supplies them from an override file or the environment
// (see README). Key fields are secrets: never log or record them.
struct SDKBundleSettings {
    static constexpr const char* RESOURCE_PATH = "SDKBundle/Settings";
    // Overrides: the file named by this variable, else this resource beside the asset (kept out of git),
    // then one variable per field, GECKO_SDK_<fieldName>.
    static constexpr const char* OVERRIDE_FILE_ENV = "GECKO_SDK_SETTINGS";
    static constexpr const char* OVERRIDE_RESOURCE = "SDKBundle/Settings.local";
    static constexpr const char* FIELD_ENV_PREFIX = "GECKO_SDK_";

    struct Colour {
        float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    };

    bool enableFPS = false;
    std::string progressionAndroidGameKey;
    std::string progressionAndroidSecretKey;
    std::string progressionIosGameKey;
    std::string progressionIosSecretKey;
    bool enableAutoBuildNumber = true;
    std::string socialAppId;
    std::string clientToken;
    bool enableOpenIntervalTime = true;
    float firstOpenInterstitialIntervalTime = 180.0f;
    float OpenInterstitialIntervalTime = 60.0f;
    float interstitialIntervalTime = 10.0f;
    std::string mediationSDKKey;
    bool enableAdReview = false;
    bool enableDevMode = false;
    bool enableBanner = false;
    bool enableIOSBanner = false;
    std::string androidAdNetworkAppID;
    std::string iOSAdNetworkAppID;
    std::string androidRewardAdUnitID;
    std::string androidInterstitialAdUnitID;
    std::string androidBannerAdUnitID;
    std::string iOSRewardAdUnitID;
    std::string iOSInterstitialAdUnitID;
    std::string iOSBannerAdUnitID;
    Colour bannerBGColor;
    std::string attributionAPIKey;
    std::string attributionSecretKey;
    std::string EditorIdfa;
    // Where analytics events are delivered (empty: kept in the local files only), and the key sent with them.
    std::string analyticsEndpoint;
    std::string analyticsApiKey;

    // The asset with its overrides; nothing (logged) when the asset is missing or unreadable.
    static std::optional<SDKBundleSettings> Load();

    // Applies the fields present in a settings record; a field of the wrong kind is logged and skipped.
    // `source` names the record in those messages.
    void Apply(const nlohmann::json& record, std::string_view source);
    // Applies GECKO_SDK_<fieldName> variables.
    void ApplyEnvironment();
};

}  // namespace Quorzy
