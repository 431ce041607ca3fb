/*
 * Builds the settings in layers, each overwriting just the fields it names: the struct's defaults,
 * the asset, one override record, then environment variables. A single table pairs each field's
 * name with a pointer to its member; Apply and ApplyEnvironment both walk it and let std::visit
 * choose the conversion by the member's type. A value that does not convert leaves the field as
 * the earlier layers set it. Only an asset that does not load makes Load return nothing.
 */
#include "Services/SDKBundleSettings.h"

#include <cstdlib>
#include <fstream>
#include <variant>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/res/Resources.h"

namespace Quorzy {

namespace {

using S = SDKBundleSettings;
using Member = std::variant<bool S::*, float S::*, std::string S::*, S::Colour S::*>;

// The name is both the JSON key and the tail of the environment variable, so renaming it changes
// both.
struct Field {
    const char* name;
    Member member;
};

// A new member needs a row here; without one it keeps its default whatever the asset, the
// overrides or the environment say.
const Field FIELDS[] = {
    {"enableFPS", &S::enableFPS},
    {"progressionAndroidGameKey", &S::progressionAndroidGameKey},
    {"progressionAndroidSecretKey", &S::progressionAndroidSecretKey},
    {"progressionIosGameKey", &S::progressionIosGameKey},
    {"progressionIosSecretKey", &S::progressionIosSecretKey},
    {"enableAutoBuildNumber", &S::enableAutoBuildNumber},
    {"socialAppId", &S::socialAppId},
    {"clientToken", &S::clientToken},
    {"enableOpenIntervalTime", &S::enableOpenIntervalTime},
    {"firstOpenInterstitialIntervalTime", &S::firstOpenInterstitialIntervalTime},
    {"OpenInterstitialIntervalTime", &S::OpenInterstitialIntervalTime},
    {"interstitialIntervalTime", &S::interstitialIntervalTime},
    {"mediationSDKKey", &S::mediationSDKKey},
    {"enableAdReview", &S::enableAdReview},
    {"enableDevMode", &S::enableDevMode},
    {"enableBanner", &S::enableBanner},
    {"enableIOSBanner", &S::enableIOSBanner},
    {"androidAdNetworkAppID", &S::androidAdNetworkAppID},
    {"iOSAdNetworkAppID", &S::iOSAdNetworkAppID},
    {"androidRewardAdUnitID", &S::androidRewardAdUnitID},
    {"androidInterstitialAdUnitID", &S::androidInterstitialAdUnitID},
    {"androidBannerAdUnitID", &S::androidBannerAdUnitID},
    {"iOSRewardAdUnitID", &S::iOSRewardAdUnitID},
    {"iOSInterstitialAdUnitID", &S::iOSInterstitialAdUnitID},
    {"iOSBannerAdUnitID", &S::iOSBannerAdUnitID},
    {"bannerBGColor", &S::bannerBGColor},
    {"attributionAPIKey", &S::attributionAPIKey},
    {"attributionSecretKey", &S::attributionSecretKey},
    {"EditorIdfa", &S::EditorIdfa},
    {"analyticsEndpoint", &S::analyticsEndpoint},
    {"analyticsApiKey", &S::analyticsApiKey},
};

// Takes an array of exactly four numbers in the order r, g, b, a. They are gathered first, so a
// bad third part in [1, 0, "x", 1] leaves `out` untouched.
bool ReadColour(const nlohmann::json& value, S::Colour& out)
{
    if (!value.is_array() || value.size() != 4) {
        return false;
    }
    float parts[4];
    for (std::size_t i = 0; i < 4; ++i) {
        if (!value[i].is_number()) {
            return false;
        }
        parts[i] = value[i].get<float>();
    }
    out = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

// Text from the environment, in the form the field takes.
bool SDKBundleSettingsReadText(S& settings, const Member& member, const std::string& text)
{
    struct Visitor {
        S& s;
        const std::string& text;
        bool operator()(bool S::*m) const
        {
            // The match is exact and case-sensitive: "TRUE" or an empty text is refused and the
            // field keeps its value.
            if (text == "true" || text == "1") {
                s.*m = true;
            } else if (text == "false" || text == "0") {
                s.*m = false;
            } else {
                return false;
            }
            return true;
        }
        bool operator()(float S::*m) const
        {
            char* end = nullptr;
            const float v = std::strtof(text.c_str(), &end);
            // strtof leaves `end` at the first character it did not use, so "60" is accepted and
            // "60s" is refused. Empty text needs its own test, because there `end` is already at
            // the finish.
            if (text.empty() || end != text.c_str() + text.size()) {
                return false;
            }
            s.*m = v;
            return true;
        }
        bool operator()(std::string S::*m) const
        {
            // Every text is accepted, so a variable set to an empty text clears the field.
            s.*m = text;
            return true;
        }
        bool operator()(S::Colour S::*m) const
        {
            // With exceptions off, bad text gives a discarded value, which ReadColour refuses
            // because it is not an array. The variable has to hold JSON, such as [0, 0, 0, 0.5].
            const auto parsed = nlohmann::json::parse(text, nullptr, false);
            return ReadColour(parsed, s.*m);
        }
    };
    return std::visit(Visitor{settings, text}, member);
}

}  // namespace

void SDKBundleSettings::Apply(const nlohmann::json& record, std::string_view source)
{
    if (!record.is_object()) {
        spdlog::error("SDK settings {}: not a settings record; ignored", source);
        return;
    }
    for (const Field& field : FIELDS) {
        const auto it = record.find(field.name);
        if (it == record.end()) {
            continue;
        }
        const nlohmann::json& value = *it;
        struct Visitor {
            S& s;
            const nlohmann::json& v;
            bool operator()(bool S::*m) const
            {
                // Nothing is converted between kinds: a 1 or a "true" in quotes is refused here,
                // although the environment reader takes both as text.
                if (!v.is_boolean()) {
                    return false;
                }
                s.*m = v.get<bool>();
                return true;
            }
            bool operator()(float S::*m) const
            {
                if (!v.is_number()) {
                    return false;
                }
                s.*m = v.get<float>();
                return true;
            }
            bool operator()(std::string S::*m) const
            {
                if (!v.is_string()) {
                    return false;
                }
                s.*m = v.get<std::string>();
                return true;
            }
            bool operator()(S::Colour S::*m) const { return ReadColour(v, s.*m); }
        };
        if (!std::visit(Visitor{*this, value}, field.member)) {
            // The value itself stays out of the log: it may be a key.
            spdlog::error("SDK settings {}: field {} has the wrong kind of value; the default stays", source,
                          field.name);
        }
    }
}

void SDKBundleSettings::ApplyEnvironment()
{
    for (const Field& field : FIELDS) {
        const std::string name = std::string(FIELD_ENV_PREFIX) + field.name;
        // An unset variable gives null and leaves the field alone. For enableFPS the variable is
        // GECKO_SDK_enableFPS.
        if (const char* text = std::getenv(name.c_str())) {
            if (!SDKBundleSettingsReadText(*this, field.member, text)) {
                // Names the variable but not its text, which may be a key.
                spdlog::error("SDK settings: {} cannot be read as that field's kind; ignored", name);
            }
        }
    }
}

std::optional<SDKBundleSettings> SDKBundleSettings::Load()
{
    const auto asset = eng::Resources::LoadJson(RESOURCE_PATH);
    if (!asset) {
        return std::nullopt;
    }
    SDKBundleSettings settings;
    settings.Apply(*asset, RESOURCE_PATH);

    // An empty variable counts as unset. Once it names a file, the local resource is not
    // consulted, even if that file cannot be read.
    if (const char* file = std::getenv(OVERRIDE_FILE_ENV); file && *file) {
        std::ifstream in(file);
        const auto record = nlohmann::json::parse(in, nullptr, false);
        if (!in.is_open() || record.is_discarded()) {
            spdlog::error("SDK settings: the override file {} named by {} cannot be read; ignored", file,
                          OVERRIDE_FILE_ENV);
        } else {
            settings.Apply(record, file);
        }
    } else if (eng::Resources::Exists(OVERRIDE_RESOURCE, eng::ResourceKind::Json)) {
        if (const auto record = eng::Resources::LoadJson(OVERRIDE_RESOURCE)) {
            settings.Apply(*record, OVERRIDE_RESOURCE);
        }
    }
    // Applied last, so a variable wins over the asset and either override.
    settings.ApplyEnvironment();
    return settings;
}

}  // namespace Quorzy
