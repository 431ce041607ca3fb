#pragma once

#include <vector>

#include "engine/world/Renderable.h"

namespace eng {

// Several shared meshes drawn as one renderer, each under a matrix of its own relative to the object, in order,
// with the renderer's materials: many pieces in one draw without a merged copy of their vertices (a resting
// gecko's body is a dozen shared pieces). Each piece picks its own stand-in by its own size on screen.
class MeshPartsRenderer : public Renderable {
public:
    // Pieces without a mesh are dropped.
    void SetParts(std::vector<Part> parts);
    std::span<const Part> parts() const override { return m_parts; }

    Bounds bounds() const override;
    bool PrepareDraw(const Camera& camera, const Mesh*& mesh, glm::mat4& model) override;

private:
    std::vector<Part> m_parts;
    Bounds m_localBounds;
    // World bounds, refreshed when the transform changes.
    mutable Bounds m_bounds;
    mutable unsigned m_boundsTransformVersion = ~0u;
    mutable bool m_boundsStale = true;
};

}  // namespace eng
