#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/world/Bounds.h"

namespace eng {

class Camera;
class Renderable;

// The details of one object (legs, eyes, a shadow) whose stand-ins end in nothing: while the camera shows a
// world unit smaller than every member would need to draw anything, the world pass skips the members without
// looking at them one by one. A full board has thousands of such details; that walk is most of a far frame.
// The picture is the same as without the group: it only skips what would draw nothing. Members are measured at
// their full size (their mesh under their parent's scale, or larger if they are now).
// Template setting: { "renderers": ["PR_ForeLeg/LegL", ...] } (paths under the group's object).
class LodGroup : public Component {
    ENG_COMPONENT("LODGroup")
public:
    ~LodGroup() override;
    void Load(const nlohmann::json& settings) override;
    void OnEnable() override;
    void OnDisable() override;

    // A member made by code (a merged mesh's shadow); kept until it is destroyed.
    void Add(Renderable& renderer);
    std::size_t memberCount() const;
    // Members that are enabled now.
    const std::vector<Renderable*>& registeredMembers() const { return m_drawList; }

    // Pixels per world unit below which no member draws anything; 0 when some member always draws.
    float cutoffPixelsPerUnit();
    // The world box around the enabled members (nullptr without any), kept while nothing below the group's
    // object moves and no member comes, goes or changes its mesh: a group off screen is passed over whole.
    const Bounds* membersBounds();
    void MemberChanged() { m_boundsDirty = true; }

private:
    friend class WorldRenderer;

    void ResolvePaths();

    std::vector<std::string> m_paths;
    bool m_resolved = false;
    std::vector<Ref<Renderable>> m_members;
    float m_cutoff = 0.0f;
    bool m_cutoffDirty = true;
    Bounds m_bounds;
    unsigned m_boundsVersion = 0;
    bool m_boundsDirty = true;
    bool m_memberElsewhere = false;  // a member not below the group's object: its box is never kept

    // Registered members, drawn when the group passes (the world pass owns these).
    std::vector<Renderable*> m_drawList;
    int m_slot = -1;
    std::uint64_t m_culledPass = 0;  // the look that passed over it whole
    int m_culled = 0;                // and the members it counted then
    bool m_changeListed = false;
};

}  // namespace eng
