#include "engine/world/MeshFilter.h"

#include <nlohmann/json.hpp>

#include "engine/world/Mesh.h"

namespace eng {

ENG_REGISTER_COMPONENT(MeshFilter)

void MeshFilter::Load(const nlohmann::json& s)
{
    if (const auto it = s.find("mesh"); it != s.end() && it->is_string()) {
        m_mesh = Mesh::Find(it->get<std::string>());
    }
}

}  // namespace eng
