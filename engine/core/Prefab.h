#pragma once

#include <memory>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace eng {

class GameObject;
class Scene;
class Transform;

// Templates: JSON files under assets/ describing a tree of objects and their components.
//   { "name": "Gecko", "active": true, "layer": 0,
//     "position": [x, y, z], "rotation": [x, y, z] (degrees) or "quaternion": [x, y, z, w], "scale": s | [x, y, z],
//     "components": [ { "type": "RegisteredName", "enabled": true, ...settings } ],
//     "children": [ ...nodes ],
//     "prefab": "Other/pr_dot" }   <- a node may stand for another template, its own members overriding
class Prefab {
public:
    // The parsed template at a resource path, cached; nullptr when missing or not valid JSON.
    static std::shared_ptr<const nlohmann::json> Load(std::string_view path);
    // The one Load keeps, without reading it; nullptr when none is kept.
    static std::shared_ptr<const nlohmann::json> Cached(std::string_view path);
    // A new object tree under parent (or at the root of the active scene); nullptr when the template is missing.
    static GameObject* Instantiate(std::string_view path, Transform* parent = nullptr);
    // From a node already loaded. awaken: deliver Awake/OnEnable now (else the caller does, via World::Awaken).
    static GameObject* Instantiate(const std::shared_ptr<const nlohmann::json>& node, Transform* parent,
                                   bool awaken = true, Scene* scene = nullptr);
    static void ClearCache();
};

}  // namespace eng
