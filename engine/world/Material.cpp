/*
 * Materials are read from JSON once per name and shared through a cache, and a texture is fetched
 * only when somebody asks for it. Load looks in the cache first, hands a new document to FromJson
 * and stores the result. A texture named by path is loaded by texture() for the renderer then
 * running, while one given through SetTexture is kept as it is.
 */
#include "engine/world/Material.h"

#include <map>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/res/Resources.h"
#include "engine/world/Colors.h"

namespace eng {

namespace {

// Missing names stay cached as nullptr so they are reported once.
std::map<std::string, std::shared_ptr<Material>, std::less<>>& MaterialCache()
{
    static std::map<std::string, std::shared_ptr<Material>, std::less<>> cache;
    return cache;
}

}  // namespace

Material::Material(std::string n, const glm::vec4& c) : name(std::move(n)), color(c) {}

std::shared_ptr<Material> Material::Load(std::string_view materialName)
{
    auto& cache = MaterialCache();
    if (const auto it = cache.find(materialName); it != cache.end()) {
        return it->second;
    }
    std::shared_ptr<Material> material;
    const std::string path = "Materials/" + std::string(materialName);
    if (const auto doc = Resources::LoadJson(path)) {
        material = FromJson(std::string(materialName), *doc);
    } else {
        spdlog::error("Material {} is missing or not valid JSON ({})", materialName, path);
    }
    cache.emplace(std::string(materialName), material);
    return material;
}

std::shared_ptr<Material> Material::FromJson(std::string materialName, const nlohmann::json& doc)
{
    if (!doc.is_object()) {
        spdlog::error("Material {}: not a JSON object", materialName);
        return nullptr;
    }
    auto material = std::make_shared<Material>(std::move(materialName));
    material->color = Colors::Read(doc, "color", material->color);
    if (doc.contains("secondColor")) {
        // Falls back on the main colour, so this must run after the main colour has been read.
        material->secondColor = Colors::Read(doc, "secondColor", material->color);
    }
    if (const auto it = doc.find("texture"); it != doc.end() && it->is_string()) {
        material->SetTexturePath(it->get<std::string>());
    }
    return material;
}

// Materials still held elsewhere live on through their pointers; the next Load of a name reads its
// file again and makes a separate object.
void Material::ClearCache() { MaterialCache().clear(); }

void Material::SetTexturePath(std::string path)
{
    m_texturePath = std::move(path);
    m_texture.reset();
    // Forgetting the renderer makes the next texture() call load the new path even though the
    // renderer is the same.
    m_loadedFor = nullptr;
    m_ownTexture = false;
}

void Material::SetTexture(std::shared_ptr<Texture> texture, std::string resourcePath)
{
    m_texture = std::move(texture);
    m_texturePath = std::move(resourcePath);
    m_ownTexture = m_texture != nullptr;
}

const Texture* Material::texture() const
{
    const void* renderer = Renderer::Handle();
    if (!m_ownTexture && renderer && m_loadedFor != renderer && !m_texturePath.empty()) {
        // Noted before the load, so a path that fails is tried once per renderer and not again at
        // each draw.
        m_loadedFor = renderer;
        m_texture = Texture::LoadSprite(m_texturePath);
    }
    // A texture whose renderer has gone is as good as none.
    return m_texture && m_texture->Handle() ? m_texture.get() : nullptr;
}

}  // namespace eng
