#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/TweenHandle.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace eng {
class GameObject;
}
class ClickProxy;
class GeckoView;

// The dot on one occupied grid cell: knows whether its gecko still lies there, shows a small marker once the
// cell is free, takes the player's taps, passes strikes on to its gecko and pops in the win ripple.
class PointView : public eng::Component {
    ENG_COMPONENT("PointView")
public:
    static constexpr float POP_SCALE = 1.2f;
    static constexpr float POP_SECONDS = 0.15f;
    static constexpr const char* MARKER_TEMPLATE = "pr_dot_marker";

    eng::Ref<eng::GameObject> dotGo;  // the marker, null until first shown
    bool InUse = false;
    glm::ivec2 pos{0};
    eng::Ref<ClickProxy> clickProxy;
    eng::TweenHandle tween;

    GeckoView* geckoView() const { return m_geckoView; }

    void Awake() override;

    void SetData(glm::ivec2 _pos, GeckoView* _geckoView);
    void SetUse(bool isUse);
    void OnHit(glm::vec3 dir);
    void AniPlay();
    void ClearData();
    // A tap released on this dot, at a world point: the board decides which gecko it is for (none over the
    // interface or at the end of a pan).
    void OnClick(glm::vec3 worldPos);

    bool MarkerShown() const;

private:
    void ShowMarker(bool show);

    GeckoView* m_geckoView = nullptr;
};
