#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <type_traits>
#include <string>
#include <string_view>
#include <utility>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

namespace eng {

// Reading authored UI settings leniently: a value of the wrong shape is reported and the default kept.
class UIJson {
public:
    // "#RRGGBB", "#RRGGBBAA" or a few names (white, black, red, ...).
    static std::optional<glm::vec4> ParseColour(std::string_view text);
    // A colour string or [r, g, b] / [r, g, b, a] with channels in 0..1.
    static std::optional<glm::vec4> ColourValue(const nlohmann::json& value);

    static glm::vec4 Colour(const nlohmann::json& s, const char* key, glm::vec4 fallback);
    static glm::vec2 Vec2(const nlohmann::json& s, const char* key, glm::vec2 fallback);
    static glm::vec3 Vec3(const nlohmann::json& s, const char* key, glm::vec3 fallback);
    static glm::vec4 Vec4(const nlohmann::json& s, const char* key, glm::vec4 fallback);
    static float Float(const nlohmann::json& s, const char* key, float fallback);
    static int Int(const nlohmann::json& s, const char* key, int fallback);
    static bool Bool(const nlohmann::json& s, const char* key, bool fallback);
    static std::string String(const nlohmann::json& s, const char* key, std::string fallback = {});
    // [min, max] or one number for both.
    static glm::vec2 Range(const nlohmann::json& s, const char* key, glm::vec2 fallback);

    // By name (any case) or by number.
    template <class E>
    static E Enum(const nlohmann::json& s, const char* key, std::initializer_list<std::pair<std::string_view, E>> names,
                  E fallback)
    {
        return Enum<E>(s, key, std::span<const std::pair<std::string_view, E>>(names.begin(), names.size()), fallback);
    }
    template <class E>
    static E Enum(const nlohmann::json& s, const char* key,
                  std::type_identity_t<std::span<const std::pair<std::string_view, E>>> names, E fallback)
    {
        const auto it = s.find(key);
        if (it == s.end() || it->is_null()) {
            return fallback;
        }
        if (it->is_number_integer()) {
            const int v = it->get<int>();
            for (const auto& [name, value] : names) {
                if (static_cast<int>(value) == v) {
                    return value;
                }
            }
        } else if (it->is_string()) {
            const std::string text = it->get<std::string>();
            for (const auto& [name, value] : names) {
                if (EqualsIgnoreCase(name, text)) {
                    return value;
                }
            }
        }
        spdlog::warn("UI setting {}: {} is not one of the known values", key, it->dump());
        return fallback;
    }

    static bool EqualsIgnoreCase(std::string_view a, std::string_view b);
};

}  // namespace eng
