/*
 * Draws the mesh held by the MeshFilter on the same object, asking the filter for it on each call
 * and caching only the reference to the filter and the world box.
 */
#include "engine/world/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/world/Mesh.h"
#include "engine/world/MeshFilter.h"

namespace eng {

ENG_REGISTER_COMPONENT(MeshRenderer)

MeshFilter* MeshRenderer::filter() const
{
    // The component is looked up again while the reference gives null, so a filter added later is
    // still found.
    if (MeshFilter* f = m_filter.Get()) {
        return f;
    }
    m_filter = gameObject().GetComponent<MeshFilter>();
    return m_filter.Get();
}

Bounds MeshRenderer::bounds() const
{
    const MeshFilter* f = filter();
    const Mesh* mesh = f ? f->sharedMesh().get() : nullptr;
    if (!mesh) {
        return Bounds(transform().position(), glm::vec3(0.0f));
    }
    const Transform& t = transform();
    // The mesh pointer is compared as well as its version, since two meshes may carry the same
    // number; the transform's version covers movement.
    if (mesh != m_boundsMesh || mesh->version() != m_boundsMeshVersion || t.version() != m_boundsTransformVersion) {
        m_bounds = mesh->bounds().Transformed(t.localToWorldMatrix());
        m_boundsMesh = mesh;
        m_boundsMeshVersion = mesh->version();
        m_boundsTransformVersion = t.version();
    }
    return m_bounds;
}

const Mesh* MeshRenderer::lodMesh() const
{
    const MeshFilter* f = filter();
    return f ? f->sharedMesh().get() : nullptr;
}

bool MeshRenderer::PrepareDraw(const Camera& /*camera*/, const Mesh*& mesh, glm::mat4& model)
{
    const MeshFilter* f = filter();
    mesh = f ? f->sharedMesh().get() : nullptr;
    if (!mesh) {
        return false;
    }
    model = transform().localToWorldMatrix();
    return true;
}

void MeshRenderer::Load(const nlohmann::json& settings) { LoadCommon(settings); }

}  // namespace eng
