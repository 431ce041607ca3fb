/*
 * Holds a named set of root objects and owns them through unique_ptr, while objects further down
 * are owned by their parent's transform. Callers get borrowed pointers; the friend classes can
 * reach the root list and the loading flags directly.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace eng {

class GameObject;

// A set of root objects, loaded together and unloaded together.
class Scene {
public:
    explicit Scene(std::string name) : m_name(std::move(name)) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return m_name; }
    int rootCount() const { return static_cast<int>(m_roots.size()); }
    // The index is not checked: it must lie in 0 to rootCount() - 1.
    GameObject* GetRoot(int index) const { return m_roots[static_cast<std::size_t>(index)].get(); }
    std::vector<GameObject*> GetRootGameObjects() const;
    bool isLoaded() const { return !m_unloading && !m_loading; }

private:
    friend class Transform;
    friend class World;
    friend class GameObject;

    std::string m_name;
    // The order here is the sibling order of the roots, as Transform::GetSiblingIndex reports it.
    std::vector<std::unique_ptr<GameObject>> m_roots;
    bool m_unloading = false;
    bool m_loading = false;
};

}  // namespace eng
