/*
 * Keeps either a mesh or the name of one still to find, and turns the name into the mesh on first
 * request. Load stores the name, and enabled filters that have one wait in a shared set, which
 * ResolveShown empties by asking each for its mesh. Disabling or destroying a filter takes it out
 * of the set.
 */
#include "engine/world/MeshFilter.h"

#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/world/Mesh.h"
#include "engine/world/Renderable.h"

namespace eng {

ENG_REGISTER_COMPONENT(MeshFilter)

namespace {

// Filters enabled with a mesh still to find. Never destroyed: filters still in a world at exit leave it after
// every static.
std::unordered_set<const MeshFilter*>& MeshFilterPending()
{
    static auto* pending = new std::unordered_set<const MeshFilter*>;
    return *pending;
}

}  // namespace

MeshFilter::~MeshFilter() { Forget(); }

void MeshFilter::Forget() const { MeshFilterPending().erase(this); }

const std::shared_ptr<const Mesh>& MeshFilter::sharedMesh() const
{
    if (!m_meshName.empty()) {
        const std::string name = std::move(m_meshName);
        // The name goes before the lookup, so Mesh::Find runs once per loaded name, whatever it
        // returns.
        m_meshName.clear();
        Forget();
        m_mesh = Mesh::Find(name);
    }
    return m_mesh;
}

void MeshFilter::SetSharedMesh(std::shared_ptr<const Mesh> mesh)
{
    if (!m_meshName.empty()) {
        m_meshName.clear();
        Forget();
    }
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
        m_meshName = it->get<std::string>();
        m_mesh.reset();
        // A filter loaded before it is enabled is queued by OnEnable instead.
        if (attached() && isActiveAndEnabled()) {
            MeshFilterPending().insert(this);
        }
    }
}

void MeshFilter::OnEnable()
{
    if (!m_meshName.empty()) {
        MeshFilterPending().insert(this);
    }
}

void MeshFilter::OnDisable() { Forget(); }

void MeshFilter::ResolveShown()
{
    if (MeshFilterPending().empty()) {
        return;
    }
    // Walks a copy, since sharedMesh calls Forget, which erases from the set and could invalidate
    // an iterator over it.
    const std::vector<const MeshFilter*> shown(MeshFilterPending().begin(), MeshFilterPending().end());
    MeshFilterPending().clear();
    for (const MeshFilter* filter : shown) {
        filter->sharedMesh();
    }
}

}  // namespace eng
