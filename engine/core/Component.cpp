/*
 * Forwards lookups to the owning object, which must be set by then, and turns changes of the
 * enabled flag into live or dormant transitions.
 */
#include "engine/core/Component.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace eng {

Component::~Component() = default;

Transform& Component::transform() const { return m_owner->transform(); }

const std::string& Component::name() const { return m_owner->name(); }

void Component::Load(const nlohmann::json& /*settings*/) {}

bool Component::isActiveAndEnabled() const { return m_live; }

void Component::SetEnabled(bool enabled)
{
    if (m_enabled == enabled || m_destroyed) {
        return;
    }
    m_enabled = enabled;
    World& world = World::Get();
    if (enabled) {
        // Unless the owner is active, Awake has happened and no build is running, only the flag is
        // stored.
        if (m_owner && m_owner->activeInHierarchy() && m_awoken && !world.building()) {
            world.GoLive(*this);
        }
    } else if (m_live) {
        world.GoDormant(*this);
    }
}

}  // namespace eng
