/*
 * Creates, copies, activates and ends game objects, leaving the delivery of component hooks to the
 * World. A root object is owned by its scene's list and a child by its parent's Transform, while
 * components belong to their object. Activation changes run down the subtree, but while the world
 * is building only flags and lists change.
 */
#include "engine/core/GameObject.h"

#include <spdlog/spdlog.h>

#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace eng {

GameObject::GameObject(std::string name) : m_name(std::move(name)) { ++World::Get().m_objectCount; }

GameObject::~GameObject()
{
    m_lifetime.Kill();
    --World::Get().m_objectCount;
}

GameObject* GameObject::Create(std::string name, Transform* parent)
{
    std::unique_ptr<GameObject> object(new GameObject(std::move(name)));
    // Taken before the move; the object itself stays in place, so the pointer remains good after
    // ownership passes on.
    GameObject* raw = object.get();
    if (parent) {
        parent->Attach(std::move(object));
    } else {
        Scene& scene = World::Get().activeScene();
        raw->m_scene = &scene;
        scene.m_roots.push_back(std::move(object));
    }
    return raw;
}

void GameObject::Destroy(GameObject* object)
{
    if (object) {
        World::Get().QueueDestroy(*object);
    }
}

void GameObject::Destroy(Component* component)
{
    if (component) {
        World::Get().QueueDestroy(*component);
    }
}

void GameObject::DestroyImmediate(GameObject* object)
{
    if (object && !object->m_destroyed) {
        World::Get().DestroyNow(*object);
    }
}

GameObject* GameObject::Instantiate(const GameObject& original, Transform* parent)
{
    if (!original.m_source) {
        spdlog::error("Cannot instantiate {}: it was not made from a template", original.name());
        return nullptr;
    }
    GameObject* copy = Prefab::Instantiate(original.m_source, parent, false);
    if (!copy) {
        return nullptr;
    }
    copy->SetName(original.name() + "(Clone)");
    copy->transform().SetLocalPosition(original.transform().localPosition());
    copy->transform().SetLocalRotation(original.transform().localRotation());
    copy->transform().SetLocalScale(original.transform().localScale());
    copy->SetActive(original.activeSelf());
    // Comes after name, pose and active flag are set, so hooks run from here see the copy's final
    // state.
    if (copy->activeInHierarchy()) {
        World::Get().Awaken(*copy);
    }
    return copy;
}

Scene* GameObject::scene() const { return m_scene; }

bool GameObject::activeInHierarchy() const
{
    for (const Transform* t = &m_transform; t; t = t->parent()) {
        if (!t->gameObject().m_activeSelf) {
            return false;
        }
    }
    return true;
}

void GameObject::SetActive(bool active)
{
    if (m_activeSelf == active || m_destroyed) {
        return;
    }
    // Comparing before and after catches the case of an inactive ancestor: both are false, so the
    // flag changes but no hooks run.
    const bool wasActive = activeInHierarchy();
    m_activeSelf = active;
    const bool nowActive = activeInHierarchy();
    if (wasActive != nowActive) {
        PropagateActivation(nowActive);
    }
}

void GameObject::PropagateActivation(bool nowActive)
{
    World& world = World::Get();
    if (world.building()) {
        return;
    }
    if (nowActive) {
        world.Awaken(*this);
        return;
    }
    for (auto& c : m_components) {
        // Components that are not live, such as disabled ones, have no OnDisable due.
        if (c->m_live) {
            world.GoDormant(*c);
        }
    }
    for (int i = 0; i < m_transform.childCount(); ++i) {
        GameObject& child = m_transform.GetChild(i)->gameObject();
        // A child switched off by its own flag was already inactive with its whole subtree, so it
        // is skipped.
        if (child.m_activeSelf) {
            child.PropagateActivation(false);
        }
    }
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component)
{
    if (!component || m_destroyed) {
        return nullptr;
    }
    // Set before activation, since hooks may reach for their object.
    component->m_owner = this;
    Component* raw = component.get();
    m_components.push_back(std::move(component));
    World& world = World::Get();
    // Otherwise the component is only stored, without being activated here.
    if (!world.building() && activeInHierarchy()) {
        world.ActivateComponent(*raw);
    }
    return raw;
}

}  // namespace eng
