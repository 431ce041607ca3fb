#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace eng {

// Progress of a scene loaded over several frames.
class SceneLoadOperation {
public:
    float progress() const { return m_progress; }
    bool isDone() const { return m_done; }
    bool failed() const { return m_failed; }

private:
    friend class World;
    std::string m_name;
    std::shared_ptr<const nlohmann::json> m_doc;
    std::vector<GameObject*> m_built;
    std::size_t m_next = 0;
    Scene* m_scene = nullptr;
    float m_progress = 0.0f;
    bool m_done = false;
    bool m_failed = false;
};

// Every loaded scene and the lifecycle of every component in them.
class World {
public:
    static World& Get();

    Scene& activeScene() { return *m_active; }
    Scene& dontDestroyOnLoadScene() { return *m_persistent; }
    void DontDestroyOnLoad(GameObject* object);
    std::vector<Scene*> loadedScenes() const;

    // A scene is the prefab "Scenes/<name>" whose "children" are the scene's root objects.
    // Loading replaces every loaded scene except the objects kept with DontDestroyOnLoad.
    bool LoadScene(std::string_view name);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);

    // Frame phases, in the order the frame loop calls them.
    void RunStarts();
    void RunUpdate();
    // Work done once a frame for every component of a kind (the taps of a board's thousands of dots), right
    // after the components' Updates: one call a frame instead of one per component. Kept across Reset.
    void AddAfterUpdates(std::function<void()> work);
    void RunLateUpdate();
    void TickSceneLoads();
    void BroadcastFocus(bool hasFocus);
    void BroadcastQuit();
    void FlushDestroyed();

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const
    {
        for (Scene* scene : loadedScenes()) {
            for (int i = 0; i < scene->rootCount(); ++i) {
                GameObject* root = scene->GetRoot(i);
                if (root->IsPendingDestroy()) {
                    continue;
                }
                if (T* t = root->GetComponentInChildren<T>(includeInactive)) {
                    return t;
                }
            }
        }
        return nullptr;
    }
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const
    {
        for (Scene* scene : loadedScenes()) {
            for (int i = 0; i < scene->rootCount(); ++i) {
                scene->GetRoot(i)->GetComponentsInChildren<T>(out, includeInactive);
            }
        }
    }
    // Root object of any loaded scene by name.
    GameObject* FindRoot(std::string_view name) const;
    // "Root/Child/Grandchild" from the roots of every loaded scene.
    GameObject* FindByPath(std::string_view path) const;

    // While building an object tree the lifecycle waits; Awake and OnEnable are delivered afterwards.
    class BuildScope {
    public:
        BuildScope() { ++World::Get().m_buildDepth; }
        ~BuildScope() { --World::Get().m_buildDepth; }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;
    };
    bool building() const { return m_buildDepth > 0; }
    // Awake then OnEnable for every component of a freshly built, active subtree.
    void Awaken(GameObject& root);

    // A new root object of a given scene (also one still loading).
    GameObject* CreateRoot(std::string name, Scene& scene);

    // Drops every scene and object (tests, shutdown) and starts again with one empty scene.
    void Reset();

    std::size_t liveComponentCount() const { return m_liveCount; }
    std::uint64_t objectCount() const { return m_objectCount; }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    World();

    void GoLive(Component& c);
    void GoDormant(Component& c);
    void Deliver(Component& c, const char* hook, const std::function<void()>& call);
    // Logs the exception being handled, which escaped the hook of a component.
    static void Failed(Component& c, const char* hook);
    void ActivateComponent(Component& c);
    void QueueDestroy(GameObject& object);
    void QueueDestroy(Component& component);
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void EndSubtree(GameObject& object);
    void CompactLive();
    static void Compact(std::vector<Component*>& list, std::size_t live, int Component::*slot);
    Scene& NewScene(std::string name);
    void DropEmptyUnloadingScenes();
    bool BuildNextRoot(SceneLoadOperation& op);
    void FinishLoad(SceneLoadOperation& op);

    std::vector<std::unique_ptr<Scene>> m_scenes;
    Scene* m_active = nullptr;
    Scene* m_persistent = nullptr;

    std::vector<Component*> m_live;  // enabled and active components, in the order they went live
    std::size_t m_liveCount = 0;
    std::vector<Component*> m_updates;      // live components that still want Update
    std::vector<Component*> m_lateUpdates;  // and LateUpdate
    std::size_t m_updateCount = 0;
    std::size_t m_lateCount = 0;
    std::vector<Ref<Component>> m_startQueue;
    std::vector<std::function<void()>> m_afterUpdates;
    std::vector<Ref<GameObject>> m_destroyObjects;
    std::vector<Ref<Component>> m_destroyComponents;
    std::vector<std::shared_ptr<SceneLoadOperation>> m_loads;
    int m_buildDepth = 0;
    std::uint64_t m_objectCount = 0;
};

}  // namespace eng
