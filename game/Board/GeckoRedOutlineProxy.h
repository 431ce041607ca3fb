#pragma once

#include <memory>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace eng {
class Mesh;
class MeshFilter;
}  // namespace eng

// The red outline of a damaged body node: the first mesh for a body node, the last for the tail.
// Template settings: meshes (list of mesh names).
class GeckoRedOutlineProxy : public eng::Component {
    ENG_COMPONENT("GeckoRedOutlineProxy")
public:
    eng::Ref<eng::MeshFilter> meshFilter;
    std::vector<std::shared_ptr<const eng::Mesh>> meshes;

    void Awake() override;
    void Load(const nlohmann::json& settings) override;

    void SetData(bool isTail);
    // Back under the pool's root, then into the pool.
    void ClearData();
};
