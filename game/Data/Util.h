#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/EventTrigger.h"

namespace eng {
class Graphic;
class Image;
class Label;
class Transform;
}  // namespace eng

// Helpers for interface elements and scene objects. Null elements are ignored.
class Util {
public:
    // Shows the key's text in the current language and keeps the label following language changes.
    static void SetText(eng::Label* text, std::string_view str);
    // The same, with {0}, {1}, ... filled from objs (again after every language change).
    static void SetTextFormat(eng::Label* text, std::string_view str, const std::vector<std::string>& objs);
    // "{0}-{1}-{2}": year, month and day without leading zeros.
    static void SetText(eng::Label* text, int year, int month, int day);

    // A missing sprite is logged and leaves the image without one; setNative sizes it to the sprite.
    static void SetSprite(eng::Image* image, std::string_view spriteName, std::string_view atlasName,
                          bool setNative = false);
    static void SetAlpha(eng::Graphic* graphic, float a);
    static void SetRGB(eng::Graphic* graphic, const glm::vec3& colour);
    static void SetRGB(eng::Graphic* graphic, const glm::vec4& colour) { SetRGB(graphic, glm::vec3(colour)); }

    static void SetScale(eng::Transform* trans, float scale);
    static void SetPosX(eng::Transform* trans, float v);
    static void SetPosY(eng::Transform* trans, float v);
    static void SetPosZ(eng::Transform* trans, float v);
    static void SetRotX(eng::Transform* trans, float v);
    static void SetRotY(eng::Transform* trans, float v);
    static void SetRotZ(eng::Transform* trans, float v);

    // The component of the descendant at a "/"-joined path, or nullptr.
    template <class T>
    static T* GetChildControl(const eng::GameObject* obj, std::string_view target)
    {
        if (!obj) {
            return nullptr;
        }
        const eng::Transform* child = obj->transform().Find(target);
        return child ? child->gameObject().GetComponent<T>() : nullptr;
    }

    template <class T>
    static T* AddMissingComponent(eng::GameObject* go)
    {
        if (!go) {
            return nullptr;
        }
        if (T* existing = go->GetComponent<T>()) {
            return existing;
        }
        return go->AddComponent<T>();
    }
    template <class T>
    static T* AddMissingComponent(const eng::Component* component)
    {
        return component ? AddMissingComponent<T>(&component->gameObject()) : nullptr;
    }

    // Adds to the trigger's entry of that type (made at the end when missing); the id removes it again.
    static int AddListener(eng::EventTrigger* eventTrigger, eng::EventTrigger::EventTriggerType eventType,
                           eng::UIEvent<eng::PointerEventData&>::Listener action);
    static void RemoveListener(eng::EventTrigger* eventTrigger, eng::EventTrigger::EventTriggerType eventType,
                               int actionId);
};
