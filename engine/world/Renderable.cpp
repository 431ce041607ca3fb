/*
 * Holds what drawn components share, such as materials and sorting order, and tells WorldRenderer
 * when they are set. Enabling registers the renderer there and disabling removes it. A changed
 * mesh or list of pieces is also passed on to the renderer's LodGroup, if it has one.
 */
#include "engine/world/Renderable.h"

#include <nlohmann/json.hpp>

#include "engine/world/LodGroup.h"
#include "engine/world/Material.h"
#include "engine/world/WorldRenderer.h"

namespace eng {

Renderable::SortingOrder& Renderable::SortingOrder::operator=(int value)
{
    if (value != m_value) {
        m_value = value;
        WorldRenderer::NoteChange();
    }
    return *this;
}

void Renderable::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials)
{
    m_materials = std::move(materials);
    WorldRenderer::NoteChange(*this);
}

void Renderable::SetSharedMaterial(std::shared_ptr<Material> material)
{
    WorldRenderer::NoteChange(*this);
    if (m_materials.empty()) {
        m_materials.push_back(std::move(material));
    } else {
        m_materials.front() = std::move(material);
    }
}

// m_drawnPass starts at 0, so a renderer not yet drawn is not visible even if visiblePass() is 0
// too.
bool Renderable::isVisible() const { return m_drawnPass != 0 && m_drawnPass == WorldRenderer::visiblePass(); }

void Renderable::OnEnable() { WorldRenderer::Register(*this); }

void Renderable::PartsChanged()
{
    // One counter serves all renderers, so two lists of pieces never share a version, even across
    // renderers; 0 means none was announced.
    static std::uint64_t versions = 0;
    m_partsVersion = ++versions;
    MeshChanged();
}

void Renderable::MeshChanged()
{
    WorldRenderer::NoteChange(*this);
    if (m_group) {
        m_group->MemberChanged();
    }
}

void Renderable::OnDisable() { WorldRenderer::Unregister(*this); }

void Renderable::LoadCommon(const nlohmann::json& s)
{
    sortingOrder = s.value("sortingOrder", static_cast<int>(sortingOrder));
    receiveShadows = s.value("receiveShadows", receiveShadows);
    auto load = [&](const nlohmann::json& name) {
        if (name.is_string()) {
            if (auto m = Material::Load(name.get<std::string>())) {
                m_materials.push_back(std::move(m));
            }
        }
    };
    // An array under "materials" wins over "material". Names that load nothing are skipped, so
    // later materials move up a place.
    if (const auto it = s.find("materials"); it != s.end() && it->is_array()) {
        m_materials.clear();
        for (const auto& name : *it) {
            load(name);
        }
    } else if (const auto one = s.find("material"); one != s.end()) {
        m_materials.clear();
        load(*one);
    }
}

}  // namespace eng
