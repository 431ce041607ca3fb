#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/ComponentRegistry.h"

namespace eng {
class Mesh;
}

// The mesh variants of a body node: 0 to 2 body segments, 3 the tail; oldMeshes are the ones shown while the
// gecko moves. Template settings: meshes, oldMeshes (lists of mesh names).
class MeshProxy : public eng::Component {
    ENG_COMPONENT("MeshProxy")
public:
    std::vector<std::shared_ptr<const eng::Mesh>> meshes;
    std::vector<std::shared_ptr<const eng::Mesh>> oldMeshes;

    void Load(const nlohmann::json& settings) override;

    // A list of mesh names in template settings; a missing mesh keeps its place, empty.
    static void ReadMeshes(const nlohmann::json& settings, std::string_view key,
                           std::vector<std::shared_ptr<const eng::Mesh>>& out);
};
