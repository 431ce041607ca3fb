#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

#include <SDL2/SDL_pixels.h>
#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>

namespace eng {

// Colours are RGBA floats, 1 = full; vertex colours may go above 1 to lighten.
class Colors {
public:
    // "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] in 0..1; nothing for anything else.
    static std::optional<glm::vec4> Parse(const nlohmann::json& value);
    // Reads key from settings when present and valid, else keeps fallback (a bad value is logged).
    static glm::vec4 Read(const nlohmann::json& settings, const char* key, const glm::vec4& fallback);
    // Inline: the world pass converts every vertex's colour every frame.
    static SDL_Color ToSDL(const glm::vec4& c)
    {
        return SDL_Color{Channel(c.x), Channel(c.y), Channel(c.z), Channel(c.w)};
    }

    // 0..1 to a byte rounded to the nearest, as the interface converts its colours (the world pass keeps the
    // cheaper rounding of Channel, which its pictures were made with).
    static Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

private:
    static Uint8 Channel(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
};

}  // namespace eng
