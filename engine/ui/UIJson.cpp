/*
 * Turns loosely typed JSON settings into colours, vectors, numbers, flags and strings. The keyed
 * readers share one pattern: an absent or null key gives the fallback silently, an accepted shape
 * is converted, and anything else is logged through WarnShape before the fallback is returned.
 * Colour adds a step, handing the value to ColourValue, which passes strings on to ParseColour;
 * those two report failure as an empty optional and leave the logging to their caller.
 */
#include "engine/ui/UIJson.h"

#include <cctype>
#include <cstdint>

namespace eng {

namespace {

int UIJsonHexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Negative marks a character that is no hex digit, since 0 is a valid result.
    return -1;
}

void WarnShape(const char* key, const nlohmann::json& v, const char* expected)
{
    spdlog::warn("UI setting {}: {} is not {}", key, v.dump(), expected);
}

}  // namespace

bool UIJson::EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast matters: std::tolower is undefined for negative values, which a plain char can
        // hold for bytes above 127.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::optional<glm::vec4> UIJson::ParseColour(std::string_view text)
{
    if (!text.empty() && text.front() == '#') {
        const std::string_view hex = text.substr(1);
        if (hex.size() != 6 && hex.size() != 8) {
            return std::nullopt;
        }
        // Alpha starts at 1, so the six-digit form comes out opaque.
        float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            const int hi = UIJsonHexDigit(hex[i]);
            const int lo = UIJsonHexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0) {
                return std::nullopt;
            }
            // Two digits make one channel. For "#FF8000" the pair at i = 2 is 8 and 0, so channel
            // 1 becomes 128 / 255, about 0.502.
            channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return glm::vec4(channels[0], channels[1], channels[2], channels[3]);
    }
    struct Named {
        std::string_view name;
        glm::vec4 colour;
    };
    static constexpr Named NAMES[] = {
        {"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},  {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},   {"blue", {0, 0, 1, 1}},   {"yellow", {1, 1, 0, 1}},
        {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"clear", {0, 0, 0, 0}},
    };
    // Reached by text without a leading '#'. Empty text matches no name and ends as nullopt.
    for (const Named& n : NAMES) {
        if (EqualsIgnoreCase(n.name, text)) {
            return n.colour;
        }
    }
    return std::nullopt;
}

std::optional<glm::vec4> UIJson::ColourValue(const nlohmann::json& v)
{
    if (v.is_string()) {
        return ParseColour(v.get<std::string>());
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        // A three-element array leaves the fourth channel at 1. The numbers are stored as given,
        // without clamping, so [2, 0, 0] yields a red of 2.
        glm::vec4 c{1.0f};
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) {
                return std::nullopt;
            }
            c[static_cast<int>(i)] = v[i].get<float>();
        }
        return c;
    }
    return std::nullopt;
}

glm::vec4 UIJson::Colour(const nlohmann::json& s, const char* key, glm::vec4 fallback)
{
    // In nlohmann::json, find on a value that is not an object returns end(), so such settings
    // give the fallback without a warning.
    const auto it = s.find(key);
    if (it == s.end() || it->is_null()) {
        return fallback;
    }
    if (const auto c = ColourValue(*it)) {
        return *c;
    }
    WarnShape(key, *it, "a colour");
    return fallback;
}

glm::vec2 UIJson::Vec2(const nlohmann::json& s, const char* key, glm::vec2 fallback)
{
    const auto it = s.find(key);
    if (it == s.end() || it->is_null()) {
        return fallback;
    }
    // One number fills both components: 3 gives (3, 3).
    if (it->is_number()) {
        const float v = it->get<float>();
        return {v, v};
    }
    // Elements after the second are ignored, so [1, 2, 9] reads as (1, 2) without a warning.
    if (it->is_array() && it->size() >= 2 && (*it)[0].is_number() && (*it)[1].is_number()) {
        return {(*it)[0].get<float>(), (*it)[1].get<float>()};
    }
    WarnShape(key, *it, "[x, y]");
    return fallback;
}

glm::vec3 UIJson::Vec3(const nlohmann::json& s, const char* key, glm::vec3 fallback)
{
    const auto it = s.find(key);
    if (it == s.end() || it->is_null()) {
        return fallback;
    }
    if (it->is_number()) {
        const float v = it->get<float>();
        return {v, v, v};
    }
    if (it->is_array() && it->size() >= 2) {
        // Starting from the fallback lets a two-element array keep the fallback's z: [4, 5] over
        // (1, 1, 1) gives (4, 5, 1). A non-number among the first three drops the whole value, not
        // just that component.
        glm::vec3 out = fallback;
        for (std::size_t i = 0; i < 3 && i < it->size(); ++i) {
            if (!(*it)[i].is_number()) {
                WarnShape(key, *it, "[x, y, z]");
                return fallback;
            }
            out[static_cast<int>(i)] = (*it)[i].get<float>();
        }
        return out;
    }
    WarnShape(key, *it, "[x, y, z]");
    return fallback;
}

glm::vec4 UIJson::Vec4(const nlohmann::json& s, const char* key, glm::vec4 fallback)
{
    const auto it = s.find(key);
    if (it == s.end() || it->is_null()) {
        return fallback;
    }
    if (it->is_number()) {
        const float v = it->get<float>();
        return glm::vec4(v);
    }
    // Stricter than Vec2 and Vec3: the length must be exactly four, so neither a shorter nor a
    // longer array is partly used.
    if (it->is_array() && it->size() == 4) {
        glm::vec4 out;
        for (std::size_t i = 0; i < 4; ++i) {
            if (!(*it)[i].is_number()) {
                WarnShape(key, *it, "four numbers");
                return fallback;
            }
            out[static_cast<int>(i)] = (*it)[i].get<float>();
        }
        return out;
    }
    WarnShape(key, *it, "four numbers");
    return fallback;
}

float UIJson::Float(const nlohmann::json& s, const char* key, float fallback)
{
    const auto it = s.find(key);
    if (it == s.end() || it->is_null()) {
        return fallback;
    }
    if (it->is_number()) {
        return it->get<float>();
    }
    WarnShape(key, *it, "a number");
    return fallback;
}

int UIJson::Int(const nlohmann::json& s, const char* key, int fallback)
{
    const auto it = s.find(key);
    if (it == s.end() || it->is_null()) {
        return fallback;
    }
    if (it->is_number()) {
        // Fractions are accepted and cut towards zero: 2.9 becomes 2 and -2.9 becomes -2.
        return static_cast<int>(it->get<double>());
    }
    WarnShape(key, *it, "a number");
    return fallback;
}

bool UIJson::Bool(const nlohmann::json& s, const char* key, bool fallback)
{
    const auto it = s.find(key);
    if (it == s.end() || it->is_null()) {
        return fallback;
    }
    if (it->is_boolean()) {
        return it->get<bool>();
    }
    // Numbers count as flags too: 0 is false and any other number, such as 0.5 or -1, is true.
    if (it->is_number()) {
        return it->get<double>() != 0.0;
    }
    WarnShape(key, *it, "true or false");
    return fallback;
}

std::string UIJson::String(const nlohmann::json& s, const char* key, std::string fallback)
{
    const auto it = s.find(key);
    if (it == s.end() || it->is_null()) {
        return fallback;
    }
    if (it->is_string()) {
        return it->get<std::string>();
    }
    WarnShape(key, *it, "a string");
    return fallback;
}

glm::vec2 UIJson::Range(const nlohmann::json& s, const char* key, glm::vec2 fallback)
{
    // The pair is not sorted, so [5, 2] comes back as (5, 2), and a lone 3 as (3, 3).
    return Vec2(s, key, fallback);
}

}  // namespace eng
