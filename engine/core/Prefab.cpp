/*
 * Builds trees of game objects from JSON templates. Load parses a file once and keeps it in a
 * cache keyed by path; Instantiate passes the parsed node to Build, which makes the object, sets
 * its pose, adds its components and recurses into nested templates and children. Nodes travel as
 * shared pointers, so a document stays alive while something built from it still holds one.
 * Mistakes in a template are logged and the smallest possible part is skipped. Awakening comes
 * last, once the whole tree stands.
 */
#include "engine/core/Prefab.h"

#include <map>
#include <string>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/res/Resources.h"

namespace eng {

namespace {

using JsonPtr = std::shared_ptr<const nlohmann::json>;

std::map<std::string, JsonPtr, std::less<>>& PrefabCache()
{
    // The transparent comparator std::less<> lets find take a string_view without making a
    // std::string for each lookup.
    static std::map<std::string, JsonPtr, std::less<>> cache;
    return cache;
}

// Members of the wrong kind read as their default: a template written by hand must not stop the game.
std::string TextOr(const nlohmann::json& node, const char* key, std::string fallback)
{
    const auto it = node.find(key);
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::move(fallback);
}

float NumberOr(const nlohmann::json& v, float fallback) { return v.is_number() ? v.get<float>() : fallback; }

// A single number fills three axes: 2 gives (2, 2, 2). An array may leave out z, which then comes
// from the fallback: [1, 5] with a zero fallback gives (1, 5, 0). Arrays shorter than two give the
// whole fallback.
glm::vec3 PrefabReadVec3(const nlohmann::json& v, glm::vec3 fallback)
{
    if (v.is_number()) {
        const float s = v.get<float>();
        return {s, s, s};
    }
    if (!v.is_array() || v.size() < 2) {
        return fallback;
    }
    return {NumberOr(v[0], fallback.x), NumberOr(v[1], fallback.y), v.size() > 2 ? NumberOr(v[2], fallback.z) : fallback.z};
}

// Members that are absent leave the pose as it is, which lets a node standing for another template
// override just what it names. A member that is present but malformed sets the default instead.
void ApplyPose(const nlohmann::json& node, GameObject& object)
{
    Transform& t = object.transform();
    if (const auto it = node.find("position"); it != node.end()) {
        t.SetLocalPosition(PrefabReadVec3(*it, glm::vec3(0.0f)));
    }
    // A quaternion of four elements wins over "rotation"; with any other shape the Euler angles
    // are tried.
    if (const auto it = node.find("quaternion"); it != node.end() && it->is_array() && it->size() == 4) {
        const auto& q = *it;
        // The JSON order is x, y, z, w, but glm::quat's constructor takes w first, hence q[3] in
        // front.
        t.SetLocalRotation(glm::quat(NumberOr(q[3], 1.0f), NumberOr(q[0], 0.0f), NumberOr(q[1], 0.0f), NumberOr(q[2], 0.0f)));
    } else if (const auto rot = node.find("rotation"); rot != node.end()) {
        t.SetLocalEulerAngles(PrefabReadVec3(*rot, glm::vec3(0.0f)));
    }
    if (const auto it = node.find("scale"); it != node.end()) {
        t.SetLocalScale(PrefabReadVec3(*it, glm::vec3(1.0f)));
    }
}

void AddComponents(const nlohmann::json& node, GameObject& object, std::string_view where)
{
    const auto list = node.find("components");
    if (list == node.end() || !list->is_array()) {
        return;
    }
    for (const nlohmann::json& entry : *list) {
        if (!entry.is_object()) {
            spdlog::error("Template {}: a component of {} is not an object", where, object.name());
            continue;
        }
        const std::string type = TextOr(entry, "type", {});
        std::unique_ptr<Component> component = ComponentRegistry::Create(type);
        if (!component) {
            spdlog::error("Template {}: unknown component type \"{}\" on {}", where, type, object.name());
            continue;
        }
        // A throw from Load is logged and stops here, so the component is still added, with
        // whatever it had read by then, and the rest of the tree is built.
        try {
            component->Load(entry);
        } catch (const std::exception& e) {
            spdlog::error("Template {}: bad settings for {} on {}: {}", where, type, object.name(), e.what());
        }
        const auto enabledIt = entry.find("enabled");
        // Only an explicit boolean false disables; a missing member or one of another kind, such
        // as 0, counts as enabled.
        const bool enabled = enabledIt == entry.end() || !enabledIt->is_boolean() || enabledIt->get<bool>();
        Component* added = object.AddComponent(std::move(component));
        if (added && !enabled) {
            added->SetEnabled(false);
        }
    }
}

GameObject* Build(const JsonPtr& node, Transform* parent, Scene* scene, std::string_view where, int depth);

// The parent decides over the scene: a scene is used only for an object without a parent, so
// children built below a root ignore the one handed down.
GameObject* BuildInScene(const std::string& name, Transform* parent, Scene* scene)
{
    if (parent || !scene) {
        return GameObject::Create(name, parent);
    }
    return World::Get().CreateRoot(name, *scene);
}

// Returns nullptr for a node that cannot be built. Both children and nested templates add one to
// depth, so a template that nests itself ends with an error at depth 65 instead of exhausting the
// stack.
GameObject* Build(const JsonPtr& node, Transform* parent, Scene* scene, std::string_view where, int depth)
{
    if (!node->is_object()) {
        spdlog::error("Template {}: a node is not an object", where);
        return nullptr;
    }
    if (depth > 64) {
        spdlog::error("Template {}: templates nest too deeply", where);
        return nullptr;
    }
    GameObject* object = nullptr;
    if (const auto ref = node->find("prefab"); ref != node->end() && ref->is_string()) {
        const std::string path = ref->get<std::string>();
        JsonPtr inner = Prefab::Load(path);
        if (!inner) {
            spdlog::error("Template {}: nested template {} is missing", where, path);
            return nullptr;
        }
        // The inner template is built whole first, then this node's members go on top: name,
        // layer, active state and pose replace, while components and children are added to those
        // already there.
        object = Build(inner, parent, scene, path, depth + 1);
        if (!object) {
            return nullptr;
        }
        if (const auto name = node->find("name"); name != node->end() && name->is_string()) {
            object->SetName(name->get<std::string>());
        }
    } else {
        object = BuildInScene(TextOr(*node, "name", "GameObject"), parent, scene);
        // Set in this branch only, so an object made through "prefab" has the node of the
        // innermost template as its source, not the node that refers to it.
        object->SetSource(node);
    }
    if (const auto layer = node->find("layer"); layer != node->end() && layer->is_number_integer()) {
        object->layer = layer->get<int>();
    }
    if (const auto active = node->find("active"); active != node->end() && active->is_boolean()) {
        object->SetActive(active->get<bool>());
    }
    ApplyPose(*node, *object);
    AddComponents(*node, *object, where);
    if (const auto children = node->find("children"); children != node->end() && children->is_array()) {
        for (const nlohmann::json& child : *children) {
            // The aliasing constructor points at the child but shares ownership of the whole
            // document, so no JSON is copied and the child pointer cannot outlive its data. The
            // result is ignored: a child that fails is left out and its siblings are still built.
            Build(JsonPtr(node, &child), &object->transform(), scene, where, depth + 1);
        }
    }
    return object;
}

}  // namespace

JsonPtr Prefab::Load(std::string_view path)
{
    auto& cache = PrefabCache();
    if (const auto it = cache.find(path); it != cache.end()) {
        return it->second;
    }
    std::optional<nlohmann::json> doc = Resources::LoadJson(path);
    if (!doc) {
        // A failure is not remembered, so the next call for this path tries to read it again.
        return nullptr;
    }
    auto shared = std::make_shared<const nlohmann::json>(std::move(*doc));
    cache.emplace(std::string(path), shared);
    return shared;
}

GameObject* Prefab::Instantiate(std::string_view path, Transform* parent)
{
    JsonPtr doc = Load(path);
    if (!doc) {
        spdlog::error("Template {} is missing", path);
        return nullptr;
    }
    return Instantiate(doc, parent, true, nullptr);
}

// Builds under a BuildScope and awakens the tree afterwards. If building throws, root keeps its
// null, nothing is awakened and the caller gets nullptr.
GameObject* Prefab::Instantiate(const JsonPtr& node, Transform* parent, bool awaken, Scene* scene)
{
    if (!node) {
        return nullptr;
    }
    GameObject* root = nullptr;
    {
        World::BuildScope scope;
        try {
            // The temporary string behind the "where" view lives until the end of this full
            // expression, which covers the whole of Build.
            root = Build(node, parent, scene, node->is_object() ? TextOr(*node, "name", "template") : "template", 0);
        } catch (const std::exception& e) {
            spdlog::error("Template {} could not be built: {}",
                          node->is_object() ? TextOr(*node, "name", "?") : "?", e.what());
        }
    }
    // The braces above have ended the BuildScope by now. A root that is inactive, by itself or
    // through its parent, is not awakened here.
    if (root && awaken && root->activeInHierarchy()) {
        World::Get().Awaken(*root);
    }
    return root;
}

JsonPtr Prefab::Cached(std::string_view path)
{
    const auto& cache = PrefabCache();
    const auto it = cache.find(path);
    return it != cache.end() ? it->second : nullptr;
}

// Drops just the cache's own references; a document still held elsewhere lives until its last
// pointer goes.
void Prefab::ClearCache() { PrefabCache().clear(); }

}  // namespace eng
