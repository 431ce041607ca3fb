#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <SDL2/SDL_rect.h>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace eng {

class Texture;

// Nine-slice borders in sprite pixels.
struct SpriteBorder {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    bool IsZero() const { return left == 0.0f && top == 0.0f && right == 0.0f && bottom == 0.0f; }
};

// A texture, or a part of one, with nine-slice borders.
class Sprite {
public:
    // assets/Atlas/<pack>/<name>.png; borders (and an optional sub-rectangle "rect": [x, y, w, h] of a
    // shared "file") from assets/Atlas/<pack>/atlas.json: {"sprites": {"name": {"border": [l, t, r, b]}}}.
    // Loaded once; nullptr (logged) when the picture is missing or there is no renderer yet.
    static std::shared_ptr<Sprite> Load(std::string_view pack, std::string_view name);
    // "pack/name".
    static std::shared_ptr<Sprite> Load(std::string_view packAndName);
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, SDL_Rect rect, SpriteBorder border,
                                          std::string name);
    static void ClearCache();

    Sprite(std::shared_ptr<Texture> texture, SDL_Rect rect, SpriteBorder border, std::string name);

    const Texture* texture() const { return m_texture.get(); }
    const std::shared_ptr<Texture>& sharedTexture() const { return m_texture; }
    const SDL_Rect& rect() const { return m_rect; }
    glm::vec2 size() const { return {static_cast<float>(m_rect.w), static_cast<float>(m_rect.h)}; }
    const SpriteBorder& border() const { return m_border; }
    const std::string& name() const { return m_name; }
    // Texture coordinates of a point given in sprite pixels from the sprite's top-left corner.
    glm::vec2 UV(float px, float py) const;
    // left, top, right, bottom of the whole sprite.
    glm::vec4 OuterUV() const;

private:
    std::shared_ptr<Texture> m_texture;
    SDL_Rect m_rect;
    SpriteBorder m_border;
    std::string m_name;
};

}  // namespace eng
