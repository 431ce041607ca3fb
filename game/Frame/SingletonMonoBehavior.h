#pragma once

#include <string>

#include <spdlog/spdlog.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

// A component of which one instance lives: found in the loaded scenes, or created on an object named after
// the type. T declares its TYPE_NAME (ENG_COMPONENT). A derived Awake calls this one first and returns when
// IsDuplicate().
template <class T>
class SingletonMonoBehavior : public eng::Component {
public:
    static T& Instance()
    {
        T* cached = s_instance.Get();
        if (!cached || cached->IsPendingEnd()) {
            cached = eng::World::Get().FindObjectOfType<T>();
            if (!cached) {
                eng::GameObject* host = eng::GameObject::Create(std::string(T::TYPE_NAME));
                s_instance = host->AddComponent<T>();
                return *s_instance.Get();
            }
            s_instance = cached;
        }
        return *cached;
    }
    static bool HasInstance() { return s_instance.Get() != nullptr; }

    void Awake() override
    {
        if (&Instance() != static_cast<T*>(this)) {
            m_duplicate = true;
            eng::GameObject::Destroy(&gameObject());
            spdlog::warn("has instance destory {}", T::TYPE_NAME);
        }
    }
    bool IsDuplicate() const { return m_duplicate; }

private:
    bool IsPendingEnd() const { return IsDestroyed() || gameObject().IsPendingDestroy(); }

    static inline eng::Ref<T> s_instance;
    bool m_duplicate = false;
};
