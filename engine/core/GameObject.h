#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>  // the type alone: the full header costs every source that includes this one

#include "engine/core/Component.h"
#include "engine/core/HideFlags.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace eng {

class Scene;

class GameObject {
public:
    // A new object at the root of the active scene, or under parent.
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    // Ends the object (with its components and children) at the end of the frame.
    static void Destroy(GameObject* object);
    static void Destroy(Component* component);
    // Ends it now; use only outside the frame's update of that object.
    static void DestroyImmediate(GameObject* object);
    // A copy of an object made from a prefab (same template, current pose and activation).
    static GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }
    Scene* scene() const;

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    bool IsDestroyed() const { return m_destroyed; }
    bool IsPendingDestroy() const { return m_pendingDestroy; }

    HideFlags hideFlags = HideFlags::None;
    int layer = 0;

    template <class T, class... Args>
    T* AddComponent(Args&&... args)
    {
        static_assert(std::is_base_of_v<Component, T>);
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const
    {
        for (const auto& c : m_components) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_pendingDestroy) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const
    {
        for (const auto& c : m_components) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_pendingDestroy) {
                out.push_back(t);
            }
        }
    }
    // Depth first, this object first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const
    {
        if (!includeInactive && !activeInHierarchy()) {
            return nullptr;
        }
        if (T* t = GetComponent<T>()) {
            return t;
        }
        for (int i = 0; i < m_transform.childCount(); ++i) {
            if (T* t = m_transform.GetChild(i)->gameObject().GetComponentInChildren<T>(includeInactive)) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const
    {
        if (!includeInactive && !activeInHierarchy()) {
            return;
        }
        GetComponents<T>(out);
        for (int i = 0; i < m_transform.childCount(); ++i) {
            m_transform.GetChild(i)->gameObject().GetComponentsInChildren<T>(out, includeInactive);
        }
    }
    template <class T>
    T* GetComponentInParent() const
    {
        for (const Transform* t = &m_transform; t; t = t->parent()) {
            if (T* c = t->gameObject().GetComponent<T>()) {
                return c;
            }
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    // The prefab node this object was built from, so it can be instantiated again.
    const std::shared_ptr<const nlohmann::json>& source() const { return m_source; }
    void SetSource(std::shared_ptr<const nlohmann::json> source) { m_source = std::move(source); }

    const std::shared_ptr<bool>& LifetimeToken() const { return m_lifetime.Token(); }

private:
    friend class Transform;
    friend class Scene;
    friend class World;

    explicit GameObject(std::string name);
    // Delivers Awake/OnEnable or OnDisable to the subtree after an activation change.
    void PropagateActivation(bool nowActive);

    std::string m_name;
    Transform m_transform{*this};
    std::vector<std::unique_ptr<Component>> m_components;
    std::shared_ptr<const nlohmann::json> m_source;
    Scene* m_scene = nullptr;
    Lifetime m_lifetime;
    bool m_activeSelf = true;
    bool m_destroyed = false;
    bool m_pendingDestroy = false;
};

}  // namespace eng
