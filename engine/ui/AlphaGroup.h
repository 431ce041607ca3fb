#pragma once

#include "engine/anim/AlphaTarget.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace eng {

class GameObject;

// Alpha and input for a whole subtree: alphas multiply down the tree, interactable and blocksRaycasts
// are and-ed; ignoreParentGroups starts afresh from this group.
// Prefab settings: alpha, interactable, blocksRaycasts, ignoreParentGroups.
class AlphaGroup : public Component, public IAlphaTarget {
    ENG_COMPONENT("AlphaGroup")

public:
    void Load(const nlohmann::json& settings) override;

    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    float GetAlpha() const override { return alpha; }
    void SetAlpha(float value) override { alpha = value; }
    Component* AlphaComponent() override { return this; }

    // What the groups on the object and above it make of it.
    static float EffectiveAlpha(const GameObject& object);
    static bool IsInteractable(const GameObject& object);
    static bool BlocksRaycasts(const GameObject& object);
};

}  // namespace eng
