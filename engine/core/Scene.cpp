/*
 * Lists a scene's roots as borrowed pointers, in root order, and destroys them with the scene.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

namespace eng {

// Defined here because destroying the unique_ptr roots needs the full GameObject type, which the
// header only declares.
Scene::~Scene() = default;

std::vector<GameObject*> Scene::GetRootGameObjects() const
{
    std::vector<GameObject*> out;
    out.reserve(m_roots.size());
    for (const auto& r : m_roots) {
        out.push_back(r.get());
    }
    return out;
}

}  // namespace eng
