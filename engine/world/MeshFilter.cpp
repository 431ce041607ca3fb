#include "engine/world/MeshFilter.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/world/Mesh.h"
#include "engine/world/Renderable.h"

namespace eng {

ENG_REGISTER_COMPONENT(MeshFilter)

void MeshFilter::SetSharedMesh(std::shared_ptr<const Mesh> mesh)
{
    m_mesh = std::move(mesh);
    // What the renderer covers changes with it.
    if (attached()) {
        if (Renderable* renderer = gameObject().GetComponent<Renderable>()) {
            renderer->MeshChanged();
        }
    }
}

void MeshFilter::Load(const nlohmann::json& s)
{
    if (const auto it = s.find("mesh"); it != s.end() && it->is_string()) {
        m_mesh = Mesh::Find(it->get<std::string>());
    }
}

}  // namespace eng
