/*
 * Owns the scenes and drives each component from Awake to OnDestroy. Components that go live are
 * appended to flat lists and remember their index; going dormant nulls the entry, and
 * RunLateUpdate ends by closing the gaps. Destruction is queued and carried out by FlushDestroyed,
 * which also drops scenes that were replaced and have emptied. Queues and broadcasts hold Refs and
 * check them again before use, because a hook can destroy or disable other components. A scene
 * change marks the old scenes as unloading and queues their roots, so old and new objects coexist
 * until the next flush.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <exception>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/Prefab.h"

namespace eng {

World& World::Get()
{
    // Never destroyed: objects still alive at exit would otherwise be torn down after the registries their
    // components leave (the world pass, physics, the interface) are gone. App::Shutdown empties it in order.
    static World* const world = new World();
    return *world;
}

World::World()
{
    // Both scenes must exist from the start, because the accessors dereference these pointers
    // unchecked. The persistent one is created first, so lookups reach it before the others.
    m_persistent = &NewScene("DontDestroyOnLoad");
    m_active = &NewScene("Main");
}

Scene& World::NewScene(std::string name)
{
    // Scenes are held by pointer, so a Scene& stays valid when the vector grows.
    m_scenes.push_back(std::make_unique<Scene>(std::move(name)));
    return *m_scenes.back();
}

std::vector<Scene*> World::loadedScenes() const
{
    std::vector<Scene*> out;
    for (const auto& s : m_scenes) {
        if (s->isLoaded()) {
            out.push_back(s.get());
        }
    }
    return out;
}

GameObject* World::CreateRoot(std::string name, Scene& scene)
{
    std::unique_ptr<GameObject> object(new GameObject(std::move(name)));
    GameObject* raw = object.get();
    raw->m_scene = &scene;
    // The scene owns the object from here on; the returned pointer only observes it.
    scene.m_roots.push_back(std::move(object));
    return raw;
}

// Moves the whole tree that holds the object, not just the object: passing a grandchild keeps its
// root and all of the root's descendants.
void World::DontDestroyOnLoad(GameObject* object)
{
    if (!object || object->m_destroyed) {
        return;
    }
    GameObject& root = object->transform().root().gameObject();
    if (root.m_scene == m_persistent) {
        return;
    }
    // Detach hands over ownership. Without it there is nothing to move, and the tree is left as it
    // was.
    std::unique_ptr<GameObject> owned = root.transform().Detach();
    if (!owned) {
        return;
    }
    std::vector<Transform*> stack{&root.transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        // Each object stores its own scene pointer, so every descendant has to be rewritten along
        // with the root.
        t->gameObject().m_scene = m_persistent;
        for (int i = 0; i < t->childCount(); ++i) {
            stack.push_back(t->GetChild(i));
        }
    }
    m_persistent->m_roots.push_back(std::move(owned));
}

// The first match in scene creation order wins. Roots waiting for destruction are skipped, so they
// can't hide a replacement of the same name.
GameObject* World::FindRoot(std::string_view name) const
{
    for (Scene* scene : loadedScenes()) {
        for (int i = 0; i < scene->rootCount(); ++i) {
            GameObject* root = scene->GetRoot(i);
            if (root->name() == name && !root->IsPendingDestroy()) {
                return root;
            }
        }
    }
    return nullptr;
}

GameObject* World::FindByPath(std::string_view path) const
{
    const auto slash = path.find('/');
    // Without a slash, substr(0, npos) is the whole path. "Board/Dots/3" looks up the root "Board"
    // and then "Dots/3" below it.
    GameObject* root = FindRoot(path.substr(0, slash));
    if (!root || slash == std::string_view::npos) {
        return root;
    }
    Transform* t = root->transform().Find(path.substr(slash + 1));
    return t ? &t->gameObject() : nullptr;
}

// ---- lifecycle -------------------------------------------------------------------------------------------

void World::Deliver(Component& c, const char* hook, const std::function<void()>& call)
{
    // An exception ends only this hook; the caller carries on with its next component.
    try {
        call();
    } catch (...) {
        Failed(c, hook);
    }
}

void World::Failed(Component& c, const char* hook)
{
    try {
        // Rethrows the exception in flight to learn its type, so this may only be called from
        // inside a catch block; elsewhere a bare throw terminates the program.
        throw;
    } catch (const std::exception& e) {
        spdlog::error("{} of {} on {} failed: {}", hook, c.TypeName().empty() ? "component" : c.TypeName(),
                      c.m_owner ? c.m_owner->name() : "?", e.what());
    } catch (...) {
        spdlog::error("{} of a component on {} failed", hook, c.m_owner ? c.m_owner->name() : "?");
    }
}

void World::ActivateComponent(Component& c)
{
    if (c.m_destroyed || c.m_pendingDestroy) {
        return;
    }
    if (!c.m_awoken) {
        // Set before the call, so an activation triggered from within Awake doesn't run it a
        // second time.
        c.m_awoken = true;
        Deliver(c, "Awake", [&c] { c.Awake(); });
    }
    // Checked after Awake, which may have disabled or destroyed the component, or already brought
    // it live.
    if (c.m_enabled && !c.m_live && !c.m_destroyed && c.m_owner->activeInHierarchy()) {
        GoLive(c);
    }
}

// Collects the components of the active part of the tree parent first, then makes two passes over
// them. The conditions are tested again at each call, since an earlier hook may have changed them.
void World::Awaken(GameObject& root)
{
    std::vector<Ref<Component>> pending;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Skipping an inactive object also skips everything below it, because its children are
        // never pushed.
        if (!o->m_activeSelf || o->m_destroyed) {
            continue;
        }
        for (auto& c : o->m_components) {
            pending.emplace_back(c.get());
        }
        // Pushed last to first because the stack reverses them: children 0, 1, 2 go in as 2, 1, 0
        // and are visited as 0, 1, 2.
        for (int i = o->transform().childCount() - 1; i >= 0; --i) {
            stack.push_back(&o->transform().GetChild(i)->gameObject());
        }
    }
    // Every Awake of the tree runs before any OnEnable, so components may rely on their siblings' Awake.
    for (auto& ref : pending) {
        Component* c = ref.Get();
        if (c && !c->m_awoken && !c->m_pendingDestroy && c->m_owner->activeInHierarchy()) {
            c->m_awoken = true;
            Deliver(*c, "Awake", [c] { c->Awake(); });
        }
    }
    for (auto& ref : pending) {
        Component* c = ref.Get();
        if (c && c->m_awoken && c->m_enabled && !c->m_live && !c->m_pendingDestroy &&
            c->m_owner->activeInHierarchy()) {
            GoLive(*c);
        }
    }
}

// Callers make sure the component is not live yet; a second call would add it to the lists twice.
void World::GoLive(Component& c)
{
    c.m_live = true;
    c.m_slot = static_cast<int>(m_live.size());
    m_live.push_back(&c);
    ++m_liveCount;
    if (c.m_wantsUpdate) {
        c.m_updateSlot = static_cast<int>(m_updates.size());
        m_updates.push_back(&c);
        ++m_updateCount;
    }
    if (c.m_wantsLateUpdate) {
        c.m_lateSlot = static_cast<int>(m_lateUpdates.size());
        m_lateUpdates.push_back(&c);
        ++m_lateCount;
    }
    // A component disabled and enabled again before its first Start is queued twice; RunStarts
    // drops the second entry through m_started.
    if (!c.m_started) {
        m_startQueue.emplace_back(&c);
    }
    // Comes last, so an OnEnable that disables its own component finds the slots filled in and
    // GoDormant can undo them.
    Deliver(c, "OnEnable", [&c] { c.OnEnable(); });
}

// Entries are nulled, not erased, so loops running over the lists keep their place and the other
// components' slots stay right.
void World::GoDormant(Component& c)
{
    if (!c.m_live) {
        return;
    }
    // Cleared before OnDisable, so a nested call returns at the check above and the counts drop
    // only once.
    c.m_live = false;
    if (c.m_slot >= 0 && static_cast<std::size_t>(c.m_slot) < m_live.size() && m_live[c.m_slot] == &c) {
        m_live[static_cast<std::size_t>(c.m_slot)] = nullptr;
    }
    c.m_slot = -1;
    --m_liveCount;
    if (c.m_updateSlot >= 0) {
        m_updates[static_cast<std::size_t>(c.m_updateSlot)] = nullptr;
        c.m_updateSlot = -1;
        --m_updateCount;
    }
    if (c.m_lateSlot >= 0) {
        m_lateUpdates[static_cast<std::size_t>(c.m_lateSlot)] = nullptr;
        c.m_lateSlot = -1;
        --m_lateCount;
    }
    Deliver(c, "OnDisable", [&c] { c.OnDisable(); });
}

// Repeats until the queue is empty, so a component brought live by another's Start gets its own
// Start in the same call.
void World::RunStarts()
{
    while (!m_startQueue.empty()) {
        std::vector<Ref<Component>> batch;
        // The batch is swapped out because a Start may append to m_startQueue while the batch is
        // being walked.
        batch.swap(m_startQueue);
        for (auto& ref : batch) {
            Component* c = ref.Get();
            // One that went dormant before its turn is dropped with m_started still false, so the
            // next GoLive queues it again.
            if (c && c->m_live && !c->m_started) {
                c->m_started = true;
                Deliver(*c, "Start", [c] { c->Start(); });
            }
        }
    }
}

void World::RunUpdate()
{
    RunStarts();
    // The count is fixed up front: components that go live during the pass are appended past n and
    // wait for the next one. Access is by index because such an append can reallocate the vector.
    const std::size_t n = m_updates.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = m_updates[i];
        if (c && c->m_started) {
            // Called straight, not through Deliver's function object: thousands a frame on a big board.
            try {
                c->Update();
            } catch (...) {
                Failed(*c, "Update");
            }
            // A component that no longer wants Update gives up its slot but stays live. The slot
            // test avoids a second decrement when GoDormant already ran inside Update.
            if (!c->m_wantsUpdate && c->m_updateSlot >= 0) {
                m_updates[static_cast<std::size_t>(c->m_updateSlot)] = nullptr;
                c->m_updateSlot = -1;
                --m_updateCount;
            }
        }
    }
    for (std::size_t i = 0; i < m_afterUpdates.size(); ++i) {
        try {
            m_afterUpdates[i]();
        } catch (const std::exception& e) {
            spdlog::error("Work after the updates failed: {}", e.what());
        } catch (...) {
            spdlog::error("Work after the updates failed");
        }
    }
}

void World::AddAfterUpdates(std::function<void()> work) { m_afterUpdates.push_back(std::move(work)); }

void World::RunLateUpdate()
{
    const std::size_t n = m_lateUpdates.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = m_lateUpdates[i];
        // Components that went live during the updates have not had their Start yet, so they sit
        // out this pass.
        if (c && c->m_started) {
            try {
                c->LateUpdate();
            } catch (...) {
                Failed(*c, "LateUpdate");
            }
            if (!c->m_wantsLateUpdate && c->m_lateSlot >= 0) {
                m_lateUpdates[static_cast<std::size_t>(c->m_lateSlot)] = nullptr;
                c->m_lateSlot = -1;
                --m_lateCount;
            }
        }
    }
    // Compaction renumbers the slots, so it waits until the loop above has finished with its
    // indices.
    CompactLive();
}

// Closes the gaps in place and keeps the order, writing each new index back through the given slot
// member. It acts only on lists of 64 or more entries of which at least half are null: 100 entries
// with 40 live shrink to 40, while with 60 live (100 < 120) they stay.
void World::Compact(std::vector<Component*>& list, std::size_t live, int Component::*slot)
{
    if (list.size() < 64 || list.size() < live * 2) {
        return;
    }
    std::size_t out = 0;
    for (Component* c : list) {
        if (c) {
            c->*slot = static_cast<int>(out);
            list[out++] = c;
        }
    }
    list.resize(out);
}

void World::CompactLive()
{
    Compact(m_live, m_liveCount, &Component::m_slot);
    Compact(m_updates, m_updateCount, &Component::m_updateSlot);
    Compact(m_lateUpdates, m_lateCount, &Component::m_lateSlot);
}

void World::BroadcastFocus(bool hasFocus)
{
    const std::vector<Component*> snapshot(m_live.begin(), m_live.end());
    // Refs are taken before the first call, so a handler may enable, disable or destroy components
    // without upsetting the loop; those no longer live at their turn are skipped.
    std::vector<Ref<Component>> refs(snapshot.begin(), snapshot.end());
    for (auto& ref : refs) {
        if (Component* c = ref.Get(); c && c->m_live) {
            Deliver(*c, "OnApplicationFocus", [c, hasFocus] { c->OnApplicationFocus(hasFocus); });
        }
    }
}

void World::BroadcastQuit()
{
    std::vector<Ref<Component>> refs(m_live.begin(), m_live.end());
    for (auto& ref : refs) {
        if (Component* c = ref.Get(); c && c->m_live) {
            Deliver(*c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
        }
    }
}

// ---- destruction -----------------------------------------------------------------------------------------

void World::QueueDestroy(GameObject& object)
{
    if (object.m_pendingDestroy || object.m_destroyed) {
        return;
    }
    // The flag keeps the object from being queued twice. Only this object is marked here; its
    // descendants are marked in EndSubtree.
    object.m_pendingDestroy = true;
    m_destroyObjects.emplace_back(&object);
}

void World::QueueDestroy(Component& component)
{
    if (component.m_pendingDestroy || component.m_destroyed) {
        return;
    }
    // The component keeps its list slots until the flush, so it can still receive updates before
    // then.
    component.m_pendingDestroy = true;
    m_destroyComponents.emplace_back(&component);
}

// For a parent P with a child C the order is P.OnDisable, C.OnDisable, C.OnDestroy, P.OnDestroy: a
// parent is disabled before its children and destroyed after them. OnDestroy goes only to
// components that had their Awake.
void World::EndSubtree(GameObject& object)
{
    object.m_pendingDestroy = true;
    for (auto& c : object.m_components) {
        if (c->m_live) {
            GoDormant(*c);
        }
    }
    for (int i = 0; i < object.transform().childCount(); ++i) {
        EndSubtree(object.transform().GetChild(i)->gameObject());
    }
    for (auto& c : object.m_components) {
        if (c->m_awoken && !c->m_destroyed) {
            Component* raw = c.get();
            Deliver(*raw, "OnDestroy", [raw] { raw->OnDestroy(); });
        }
        c->m_destroyed = true;
        c->m_lifetime.Kill();
    }
    object.m_destroyed = true;
    object.m_lifetime.Kill();
}

void World::DestroyNow(GameObject& object)
{
    // The hooks run first, while the tree is still attached and its parents and children can be
    // reached.
    EndSubtree(object);
    std::unique_ptr<GameObject> owned = object.transform().Detach();
    owned.reset();
}

void World::DestroyComponentNow(Component& component)
{
    if (component.m_destroyed) {
        return;
    }
    if (component.m_live) {
        GoDormant(component);
    }
    if (component.m_awoken) {
        Deliver(component, "OnDestroy", [&component] { component.OnDestroy(); });
    }
    component.m_destroyed = true;
    component.m_lifetime.Kill();
    // Erasing the entry gives up the owner's hold on the component, so the reference must not be
    // used afterwards.
    auto& list = component.m_owner->m_components;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &component; }),
               list.end());
}

void World::FlushDestroyed()
{
    // Loops because an OnDestroy can queue more work, and each round takes the queues by swap for
    // the same reason.
    while (!m_destroyObjects.empty() || !m_destroyComponents.empty()) {
        std::vector<Ref<Component>> components;
        components.swap(m_destroyComponents);
        for (auto& ref : components) {
            if (Component* c = ref.Get()) {
                DestroyComponentNow(*c);
            }
        }
        std::vector<Ref<GameObject>> objects;
        objects.swap(m_destroyObjects);
        for (auto& ref : objects) {
            // An object queued together with its parent may already be gone, ended as part of the
            // parent's subtree.
            if (GameObject* o = ref.Get(); o && !o->m_destroyed) {
                DestroyNow(*o);
            }
        }
    }
    // Runs after the objects, since a scene can be dropped only once its last root has left.
    DropEmptyUnloadingScenes();
}

void World::DropEmptyUnloadingScenes()
{
    m_scenes.erase(std::remove_if(m_scenes.begin(), m_scenes.end(),
                                  [this](const auto& s) {
                                      return s->m_unloading && s->m_roots.empty() && s.get() != m_active &&
                                             s.get() != m_persistent;
                                  }),
                   m_scenes.end());
}

// ---- scenes ----------------------------------------------------------------------------------------------

namespace {

std::string ScenePath(std::string_view name) { return "Scenes/" + std::string(name); }

}  // namespace

bool World::LoadScene(std::string_view name)
{
    // Read before anything is torn down, so a missing scene returns false and leaves the current
    // ones untouched.
    std::shared_ptr<const nlohmann::json> doc = Prefab::Load(ScenePath(name));
    if (!doc) {
        spdlog::error("Scene {} not found at {}", name, ScenePath(name));
        return false;
    }
    for (auto& s : m_scenes) {
        if (s.get() != m_persistent && !s->m_unloading) {
            s->m_unloading = true;
            for (auto& root : s->m_roots) {
                QueueDestroy(*root);
            }
        }
    }
    m_active = &NewScene(std::string(name));
    if (const auto children = doc->find("children"); children != doc->end() && children->is_array()) {
        for (const nlohmann::json& node : *children) {
            // The aliasing shared_ptr points at one node but shares ownership of the whole
            // document, so the node lives as long as anyone holds it.
            Prefab::Instantiate(std::shared_ptr<const nlohmann::json>(doc, &node), nullptr, true, m_active);
        }
    }
    return true;
}

// Only queues the request; reading starts in TickSceneLoads. A missing scene is therefore reported
// through failed(), with isDone() also true, and not by the return value.
std::shared_ptr<SceneLoadOperation> World::LoadSceneAsync(std::string_view name)
{
    auto op = std::make_shared<SceneLoadOperation>();
    op->m_name = std::string(name);
    m_loads.push_back(op);
    return op;
}

// Builds one root per call and returns whether more remain. An empty or absent "children" gives
// false at once, so the load can finish.
bool World::BuildNextRoot(SceneLoadOperation& op)
{
    const auto children = op.m_doc->find("children");
    const std::size_t total = children != op.m_doc->end() && children->is_array() ? children->size() : 0;
    if (op.m_next >= total) {
        return false;
    }
    // Advanced before the build, so a node that yields no object is passed over and not tried
    // again.
    const nlohmann::json& node = (*children)[op.m_next++];
    if (GameObject* root = Prefab::Instantiate(std::shared_ptr<const nlohmann::json>(op.m_doc, &node), nullptr,
                                               false, op.m_scene)) {
        op.m_built.push_back(root);
    }
    // Building fills progress up to 0.9, and FinishLoad sets the rest: with four roots it reads
    // 0.225 after the first and 0.45 after the second.
    op.m_progress = 0.9f * static_cast<float>(op.m_next) / static_cast<float>(total);
    return op.m_next < total;
}

void World::FinishLoad(SceneLoadOperation& op)
{
    for (auto& s : m_scenes) {
        if (s.get() != m_persistent && s.get() != op.m_scene && !s->m_unloading) {
            s->m_unloading = true;
            for (auto& root : s->m_roots) {
                QueueDestroy(*root);
            }
        }
    }
    op.m_scene->m_loading = false;
    // The new scene becomes active before its objects awaken, so an Awake that asks for
    // activeScene() gets this one.
    m_active = op.m_scene;
    for (GameObject* root : op.m_built) {
        if (root->activeInHierarchy()) {
            Awaken(*root);
        }
    }
    op.m_progress = 1.0f;
    op.m_done = true;
}

// The first tick of a load reads the document and creates the scene; each later tick builds one
// root, and the last of these also finishes. A scene with three roots takes four ticks.
void World::TickSceneLoads()
{
    if (m_loads.empty()) {
        return;
    }
    // One step of the oldest load per frame keeps frames short and the progress visible.
    SceneLoadOperation& op = *m_loads.front();
    if (!op.m_doc) {
        op.m_doc = Prefab::Load(ScenePath(op.m_name));
        if (!op.m_doc) {
            spdlog::error("Scene {} not found at {}", op.m_name, ScenePath(op.m_name));
            op.m_failed = true;
            op.m_done = true;
            op.m_progress = 1.0f;
            m_loads.erase(m_loads.begin());
            return;
        }
        op.m_scene = &NewScene(op.m_name);
        op.m_scene->m_loading = true;
        op.m_progress = 0.05f;
        return;
    }
    if (!BuildNextRoot(op)) {
        FinishLoad(op);
        // May release the last reference to the operation, so op must not be touched after this.
        m_loads.erase(m_loads.begin());
    }
}

void World::Reset()
{
    for (auto& s : m_scenes) {
        // Taking the last root until none is left also catches roots that an OnDestroy adds to
        // this scene. The loop relies on Detach removing the root from m_roots.
        while (!s->m_roots.empty()) {
            DestroyNow(*s->m_roots.back());
        }
    }
    m_scenes.clear();
    // Cleared after the objects are gone, because their final hooks can still write to these
    // lists.
    m_live.clear();
    m_liveCount = 0;
    m_updates.clear();
    m_lateUpdates.clear();
    m_updateCount = m_lateCount = 0;
    m_startQueue.clear();
    m_destroyObjects.clear();
    m_destroyComponents.clear();
    m_loads.clear();
    m_persistent = &NewScene("DontDestroyOnLoad");
    m_active = &NewScene("Main");
}

}  // namespace eng
