#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/world/Renderable.h"

namespace eng {

class MeshFilter;

// Draws the mesh of the MeshFilter on the same object.
// Template settings: { "materials": ["GeckoGreen"], "sortingOrder": 0 }.
class MeshRenderer : public Renderable {
    ENG_COMPONENT("MeshRenderer")
public:
    Bounds bounds() const override;
    const Mesh* lodMesh() const override;
    bool PrepareDraw(const Camera& camera, const Mesh*& mesh, glm::mat4& model) override;

    void Load(const nlohmann::json& settings) override;

private:
    MeshFilter* filter() const;

    mutable Ref<MeshFilter> m_filter;
    // World bounds, refreshed when the transform or the mesh changes.
    mutable Bounds m_bounds;
    mutable const Mesh* m_boundsMesh = nullptr;
    mutable unsigned m_boundsMeshVersion = 0;
    mutable unsigned m_boundsTransformVersion = ~0u;
};

}  // namespace eng
