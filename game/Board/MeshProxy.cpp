/*
 * Fills two mesh lists from settings by looking up each name, logging bad entries instead of
 * stopping.
 */
#include "Board/MeshProxy.h"

#include <string>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/world/Mesh.h"

ENG_REGISTER_COMPONENT(MeshProxy)

void MeshProxy::Load(const nlohmann::json& s)
{
    ReadMeshes(s, "meshes", meshes);
    ReadMeshes(s, "oldMeshes", oldMeshes);
}

void MeshProxy::ReadMeshes(const nlohmann::json& s, std::string_view key,
                           std::vector<std::shared_ptr<const eng::Mesh>>& out)
{
    const auto it = s.find(key);
    // An absent key, like a value that is not an array, leaves the list as it was.
    if (it == s.end()) {
        return;
    }
    if (!it->is_array()) {
        spdlog::error("{} must list mesh names, got {}", key, it->dump());
        return;
    }
    out.clear();
    for (const auto& name : *it) {
        std::shared_ptr<const eng::Mesh> mesh = name.is_string() ? eng::Mesh::Find(name.get<std::string>()) : nullptr;
        if (!mesh) {
            spdlog::error("{}: no mesh {}", key, name.dump());
        }
        // Pushed even when null, so later indices hold: in ["a", 5, "b"], "b" stays at index 2.
        out.push_back(std::move(mesh));
    }
}
