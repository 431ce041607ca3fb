#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>

namespace eng {

class Texture;

// A named colour set shared by renderers: the main colour tints every vertex colour (and the texture, if any);
// the second colour is there for whoever needs a companion shade (rims, flashes, outlines).
// Authored as assets/Materials/<name>.json: { "color": "#RRGGBB[AA]", "secondColor": ..., "texture": "Atlas/Fx/x" }.
class Material {
public:
    explicit Material(std::string name = {}, const glm::vec4& color = glm::vec4(1.0f));
    // Copies are independent: a renderer may animate its own copy without touching the shared one.
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    // Loaded once per name and shared; nullptr (logged) when the file is missing or broken.
    static std::shared_ptr<Material> Load(std::string_view name);
    static std::shared_ptr<Material> FromJson(std::string name, const nlohmann::json& doc);
    static void ClearCache();

    std::string name;
    glm::vec4 color{1.0f};
    std::optional<glm::vec4> secondColor;

    const std::string& texturePath() const { return m_texturePath; }
    void SetTexturePath(std::string path);
    // resourcePath lets the software rasteriser read the same pixels; without it the texture is skipped there.
    void SetTexture(std::shared_ptr<Texture> texture, std::string resourcePath = {});
    // Loaded on first use, once the renderer exists; nullptr without a texture.
    const Texture* texture() const;

private:
    std::string m_texturePath;
    mutable std::shared_ptr<Texture> m_texture;
    // The renderer the texture was loaded for: a new renderer (after a restart) needs a new load.
    mutable const void* m_loadedFor = nullptr;
    bool m_ownTexture = false;  // given in code, not loaded from the path
};

}  // namespace eng
