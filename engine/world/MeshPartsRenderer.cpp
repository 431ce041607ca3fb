/*
 * Boxes a list of mesh pieces in object space when it is set, then derives the world box from that
 * on request, so moving the object does not revisit the pieces.
 */
#include "engine/world/MeshPartsRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/world/Mesh.h"

namespace eng {

void MeshPartsRenderer::SetParts(std::vector<Part> parts)
{
    std::erase_if(parts, [](const Part& p) { return !p.mesh; });
    bool first = true;
    for (Part& p : parts) {
        const Bounds b = p.mesh->bounds().Transformed(p.matrix);
        p.side = b.largestSide();
        // The first piece replaces the old box rather than growing it, so no former piece still
        // counts.
        if (first) {
            m_localBounds = b;
            first = false;
        } else {
            m_localBounds.Encapsulate(b);
        }
    }
    if (first) {
        m_localBounds = Bounds();
    }
    m_parts = std::move(parts);
    // The transform's version does not reveal new pieces, so the cached world box is marked stale
    // here.
    m_boundsStale = true;
    PartsChanged();
}

Bounds MeshPartsRenderer::bounds() const
{
    const Transform& t = transform();
    if (m_parts.empty()) {
        return Bounds(t.position(), glm::vec3(0.0f));
    }
    if (m_boundsStale || t.version() != m_boundsTransformVersion) {
        m_bounds = m_localBounds.Transformed(t.localToWorldMatrix());
        m_boundsTransformVersion = t.version();
        m_boundsStale = false;
    }
    return m_bounds;
}

bool MeshPartsRenderer::PrepareDraw(const Camera& /*camera*/, const Mesh*& mesh, glm::mat4& model)
{
    mesh = nullptr;
    model = transform().localToWorldMatrix();
    return !m_parts.empty();
}

}  // namespace eng
