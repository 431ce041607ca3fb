#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Ref.h"

namespace eng {

class GameObject;
class Transform;

// A behaviour attached to a GameObject. The engine calls the hooks below:
// Awake once when the object is first active in the hierarchy, OnEnable/OnDisable as the component becomes
// (in)active, Start once before the first Update, Update every frame, LateUpdate after all updates,
// OnApplicationFocus/OnApplicationQuit for the application, OnDestroy when it goes.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject& gameObject() const { return *m_owner; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool IsDestroyed() const { return m_destroyed; }

    // Settings authored in a prefab, applied before Awake.
    virtual void Load(const nlohmann::json& settings);
    // The name this component is registered under for prefabs; empty for code-only components.
    virtual std::string_view TypeName() const { return {}; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The default bodies tell the world this component has nothing to do each frame, so it leaves the
    // update lists after its first frame (a board holds tens of thousands of components).
    virtual void Update() { m_wantsUpdate = false; }
    virtual void LateUpdate() { m_wantsLateUpdate = false; }
    virtual void OnDisable() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}

    const std::shared_ptr<bool>& LifetimeToken() const { return m_lifetime.Token(); }

protected:
    // On an object yet (settings are loaded before a component is added).
    bool attached() const { return m_owner != nullptr; }

private:
    friend class GameObject;
    friend class World;

    GameObject* m_owner = nullptr;
    Lifetime m_lifetime;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_live = false;  // OnEnable delivered and not yet OnDisable
    bool m_destroyed = false;
    bool m_pendingDestroy = false;
    bool m_wantsUpdate = true;
    bool m_wantsLateUpdate = true;
    int m_slot = -1;        // index in the world's live list
    int m_updateSlot = -1;  // and in its update lists
    int m_lateSlot = -1;
};

}  // namespace eng
