/*
 * Fills the material fields from a template's JSON settings through two static readers, one for
 * lists and one for single names. An absent key leaves its field as it was.
 */
#include "Board/ColorProxy.h"

#include <string>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/world/Material.h"

ENG_REGISTER_COMPONENT(ColorProxy)

void ColorProxy::Load(const nlohmann::json& s)
{
    ReadMaterials(s, "bodyFlashMaterials", bodyFlashMaterials);
    ReadMaterials(s, "colorBodyMaterials", colorBodyMaterials);
    ReadMaterial(s, "lineMat", lineMat);
    ReadMaterial(s, "greenLineMat", greenLineMat);
    ReadMaterial(s, "redLineMat", redLineMat);
}

void ColorProxy::ReadMaterials(const nlohmann::json& s, std::string_view key,
                               std::vector<std::shared_ptr<eng::Material>>& out)
{
    const auto it = s.find(key);
    if (it == s.end()) {
        return;
    }
    if (!it->is_array()) {
        spdlog::error("{} must list material names, got {}", key, it->dump());
        return;
    }
    // Cleared only once the value is known to be a list, so a wrong type keeps the old materials.
    out.clear();
    for (const auto& name : *it) {
        // An entry that is no string becomes null: ["a", 5, "b"] gives three places, the middle
        // one empty.
        out.push_back(name.is_string() ? eng::Material::Load(name.get<std::string>()) : nullptr);
    }
}

void ColorProxy::ReadMaterial(const nlohmann::json& s, std::string_view key, std::shared_ptr<eng::Material>& out)
{
    if (const auto it = s.find(key); it != s.end() && it->is_string()) {
        out = eng::Material::Load(it->get<std::string>());
    }
}
