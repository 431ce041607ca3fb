/*
 * Turns JSON values into RGBA floats. Parse accepts hex strings and number arrays and reports
 * failure with an empty optional; Read puts a settings lookup, a fallback and logging on top of
 * it.
 */
#include "engine/world/Colors.h"

#include <algorithm>
#include <cctype>
#include <string>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

namespace eng {

namespace {

// Returns 0..15, or -1 for a character that is not a hex digit. The cast to unsigned char matters
// because tolower is undefined for negative values other than EOF.
int ColorsHexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f') {
        return lower - 'a' + 10;
    }
    return -1;
}

}  // namespace

std::optional<glm::vec4> Colors::Parse(const nlohmann::json& value)
{
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if (text.size() != 7 && text.size() != 9) {
            return std::nullopt;
        }
        if (text[0] != '#') {
            return std::nullopt;
        }
        // Alpha starts at 1, so the short form is opaque.
        glm::vec4 c(1.0f);
        // i steps over digit pairs and i / 2 is the channel: in "#80FF00" the first pair gives 8 *
        // 16 + 0 = 128, stored as 128 / 255, about 0.502.
        for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
            const int hi = ColorsHexDigit(text[i + 1]);
            const int lo = ColorsHexDigit(text[i + 2]);
            if (hi < 0 || lo < 0) {
                return std::nullopt;
            }
            c[static_cast<int>(i / 2)] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return c;
    }
    if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
        glm::vec4 c(1.0f);
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_number()) {
                return std::nullopt;
            }
            // Numbers are taken as they are, without clamping to 0..1.
            c[static_cast<int>(i)] = value[i].get<float>();
        }
        return c;
    }
    return std::nullopt;
}

glm::vec4 Colors::Read(const nlohmann::json& settings, const char* key, const glm::vec4& fallback)
{
    const auto it = settings.find(key);
    if (it == settings.end()) {
        return fallback;
    }
    if (const auto c = Parse(*it)) {
        return *c;
    }
    spdlog::error("Colour \"{}\" is not a colour: {}", key, it->dump());
    return fallback;
}


}  // namespace eng
