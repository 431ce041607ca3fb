/*
 * Answers how visible and how responsive an object is by walking from its own transform up to the
 * root and combining the enabled groups on the way. Nothing is cached, so a change to a group's
 * fields counts from the next query.
 */
#include "engine/ui/AlphaGroup.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/UIJson.h"

namespace eng {

ENG_REGISTER_COMPONENT(AlphaGroup)

void AlphaGroup::Load(const nlohmann::json& s)
{
    // The current value is passed as the fallback for each setting.
    alpha = UIJson::Float(s, "alpha", alpha);
    interactable = UIJson::Bool(s, "interactable", interactable);
    blocksRaycasts = UIJson::Bool(s, "blocksRaycasts", blocksRaycasts);
    ignoreParentGroups = UIJson::Bool(s, "ignoreParentGroups", ignoreParentGroups);
}

float AlphaGroup::EffectiveAlpha(const GameObject& object)
{
    float a = 1.0f;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        // A disabled group is skipped whole, its ignoreParentGroups included.
        if (const AlphaGroup* g = t->gameObject().GetComponent<AlphaGroup>(); g && g->enabled()) {
            // A group at 0.5 under one at 0.8 gives 0.4, or 0.5 when the inner one ignores its
            // parents.
            a *= g->alpha;
            if (g->ignoreParentGroups) {
                break;
            }
        }
    }
    return a;
}

bool AlphaGroup::IsInteractable(const GameObject& object)
{
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        if (const AlphaGroup* g = t->gameObject().GetComponent<AlphaGroup>(); g && g->enabled()) {
            // Tested before ignoreParentGroups, so a group that cuts off its parents still applies
            // its own setting.
            if (!g->interactable) {
                return false;
            }
            if (g->ignoreParentGroups) {
                break;
            }
        }
    }
    return true;
}

bool AlphaGroup::BlocksRaycasts(const GameObject& object)
{
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        if (const AlphaGroup* g = t->gameObject().GetComponent<AlphaGroup>(); g && g->enabled()) {
            if (!g->blocksRaycasts) {
                return false;
            }
            if (g->ignoreParentGroups) {
                break;
            }
        }
    }
    return true;
}

}  // namespace eng
