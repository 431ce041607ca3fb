/*
 * Turns a pack and picture name into a shared sprite: a texture, a pixel rectangle in it and
 * nine-slice borders. Load asks one cache for a finished sprite, then reads the pack's atlas.json
 * through a second cache, loads the texture and passes the parts to Create. Both caches are
 * function statics used without a lock, and they keep their contents, failed lookups included,
 * until ClearCache. The UV methods then turn sprite pixels into texture coordinates.
 */
#include "engine/ui/Sprite.h"

#include <map>
#include <optional>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/res/Resources.h"

namespace eng {

namespace {

struct PackInfo {
    bool loaded = false;
    nlohmann::json sprites = nlohmann::json::object();
};

std::map<std::string, std::shared_ptr<Sprite>, std::less<>>& SpriteCache()
{
    static std::map<std::string, std::shared_ptr<Sprite>, std::less<>> cache;
    return cache;
}

// std::less<> lets find take the string_view as it is, so a lookup of a known pack builds no
// std::string.
std::map<std::string, PackInfo, std::less<>>& Packs()
{
    static std::map<std::string, PackInfo, std::less<>> packs;
    return packs;
}

// The pointer leads into the cached JSON and holds until ClearCache; adding other packs does not
// move it, as std::map nodes stay put. Null means the pack or the entry gives nothing usable, and
// Load then keeps its defaults.
const nlohmann::json* SpriteEntry(std::string_view pack, std::string_view name)
{
    auto& packs = Packs();
    auto it = packs.find(pack);
    if (it == packs.end()) {
        PackInfo info;
        const std::string path = "Atlas/" + std::string(pack) + "/atlas";
        if (std::optional<nlohmann::json> doc = Resources::LoadJson(path)) {
            const auto sprites = doc->find("sprites");
            if (sprites != doc->end() && sprites->is_object()) {
                info.sprites = *sprites;
            } else {
                spdlog::error("Sprite pack {}: atlas.json has no \"sprites\" object", pack);
            }
        } else {
            spdlog::warn("Sprite pack {}: no atlas.json, sprites have no borders", pack);
        }
        info.loaded = true;
        // A pack without a usable atlas.json is stored too, with an empty object, so the file is
        // tried and the message logged once per pack.
        it = packs.emplace(std::string(pack), std::move(info)).first;
    }
    const auto entry = it->second.sprites.find(std::string(name));
    return entry == it->second.sprites.end() || !entry->is_object() ? nullptr : &*entry;
}

// get<float>() throws on a value of another type, so anything but a number counts as 0.
float SpriteNumber(const nlohmann::json& v) { return v.is_number() ? v.get<float>() : 0.0f; }

}  // namespace

Sprite::Sprite(std::shared_ptr<Texture> texture, SDL_Rect rect, SpriteBorder border, std::string name)
    : m_texture(std::move(texture)), m_rect(rect), m_border(border), m_name(std::move(name))
{
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, SDL_Rect rect, SpriteBorder border,
                                       std::string name)
{
    if (!texture) {
        return nullptr;
    }
    // An empty rectangle stands for the whole texture: {0, 0, 0, 0} on a 256x128 picture becomes
    // {0, 0, 256, 128}. Load relies on this for entries without a "rect".
    if (rect.w <= 0 || rect.h <= 0) {
        rect = SDL_Rect{0, 0, texture->Width(), texture->Height()};
    }
    return std::make_shared<Sprite>(std::move(texture), rect, border, std::move(name));
}

std::shared_ptr<Sprite> Sprite::Load(std::string_view packAndName)
{
    // The last slash splits, so a pack may itself contain slashes: "a/b/c" gives pack "a/b" and
    // name "c".
    const auto slash = packAndName.rfind('/');
    if (slash == std::string_view::npos) {
        spdlog::error("Sprite \"{}\" names no pack (pack/name)", packAndName);
        return nullptr;
    }
    return Load(packAndName.substr(0, slash), packAndName.substr(slash + 1));
}

std::shared_ptr<Sprite> Sprite::Load(std::string_view pack, std::string_view name)
{
    std::string key = std::string(pack) + "/" + std::string(name);
    auto& cache = SpriteCache();
    if (const auto it = cache.find(key); it != cache.end()) {
        return it->second;
    }
    if (!Renderer::IsReady()) {
        // Not remembered: the same sprite loads once the renderer exists.
        spdlog::error("Sprite {}: no renderer yet", key);
        return nullptr;
    }
    const nlohmann::json* entry = SpriteEntry(pack, name);
    // The sprite's own name is the file unless the entry names another, which lets several sprites
    // cut their rectangles from one picture.
    std::string file = std::string(name);
    SpriteBorder border;
    SDL_Rect rect{0, 0, 0, 0};
    if (entry) {
        if (const auto f = entry->find("file"); f != entry->end() && f->is_string()) {
            file = f->get<std::string>();
        }
        if (const auto b = entry->find("border"); b != entry->end() && b->is_array() && b->size() == 4) {
            border = SpriteBorder{SpriteNumber((*b)[0]), SpriteNumber((*b)[1]), SpriteNumber((*b)[2]), SpriteNumber((*b)[3])};
        }
        if (const auto r = entry->find("rect"); r != entry->end() && r->is_array() && r->size() == 4) {
            rect = SDL_Rect{static_cast<int>(SpriteNumber((*r)[0])), static_cast<int>(SpriteNumber((*r)[1])),
                            static_cast<int>(SpriteNumber((*r)[2])), static_cast<int>(SpriteNumber((*r)[3]))};
        }
    }
    std::shared_ptr<Texture> texture = Texture::LoadSprite("Atlas/" + std::string(pack) + "/" + file);
    std::shared_ptr<Sprite> sprite = texture ? Create(std::move(texture), rect, border, std::string(name)) : nullptr;
    if (sprite) {
        const glm::vec2 s = sprite->size();
        // Checked after Create, because only then is the size known when the entry had no
        // rectangle. It only warns; the sprite is kept with its borders.
        if (border.left + border.right > s.x || border.top + border.bottom > s.y) {
            spdlog::warn("Sprite {}: borders are wider than the sprite", key);
        }
    }
    // A null sprite is remembered as well, so a missing picture is not looked for again until
    // ClearCache. The key is moved from here and must not be used afterwards.
    cache.emplace(std::move(key), sprite);
    return sprite;
}

// Sprites still held elsewhere live on through their shared_ptr; a later Load makes new objects
// for the same names.
void Sprite::ClearCache()
{
    SpriteCache().clear();
    Packs().clear();
}

// Divides by the size of the texture, not of the sprite: with m_rect.x 64 and a texture 256 wide,
// px 16 gives 80 / 256 = 0.3125. Without a texture the divisor is 1.
glm::vec2 Sprite::UV(float px, float py) const
{
    const float w = m_texture ? static_cast<float>(m_texture->Width()) : 1.0f;
    const float h = m_texture ? static_cast<float>(m_texture->Height()) : 1.0f;
    return {(static_cast<float>(m_rect.x) + px) / w, (static_cast<float>(m_rect.y) + py) / h};
}

glm::vec4 Sprite::OuterUV() const
{
    const glm::vec2 a = UV(0.0f, 0.0f);
    const glm::vec2 b = UV(static_cast<float>(m_rect.w), static_cast<float>(m_rect.h));
    return {a.x, a.y, b.x, b.y};
}

}  // namespace eng
