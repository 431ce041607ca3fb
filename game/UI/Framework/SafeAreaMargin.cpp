/*
 * Turns the safe area reported by SafeAreaAdapter and the offsets read by Load into the
 * rectangle's offsets once, at Start; a later change of the screen shows only after another call
 * of ApplyMargin.
 */
#include "UI/Framework/SafeAreaMargin.h"

#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIJson.h"
#include "UI/Framework/SafeAreaAdapter.h"

ENG_REGISTER_COMPONENT(SafeAreaPlugin::SafeAreaMargin)

namespace SafeAreaPlugin {

void SafeAreaMargin::Load(const nlohmann::json& s)
{
    using eng::UIJson;
    useTopMargin = UIJson::Bool(s, "useTopMargin", useTopMargin);
    useBottomMargin = UIJson::Bool(s, "useBottomMargin", useBottomMargin);
    useLeftMargin = UIJson::Bool(s, "useLeftMargin", useLeftMargin);
    useRightMargin = UIJson::Bool(s, "useRightMargin", useRightMargin);
    additionalOffset = UIJson::Vec4(s, "additionalOffset", additionalOffset);
}

void SafeAreaMargin::Start() { ApplyMargin(); }

void SafeAreaMargin::ApplyMargin()
{
    eng::RectTransform* rect = gameObject().GetComponent<eng::RectTransform>();
    if (!rect) {
        spdlog::error("SafeAreaMargin: {} has no RectTransform", gameObject().name());
        return;
    }
    const glm::vec4 safe = SafeAreaAdapter::CurrentSafeArea();
    const glm::vec2 screen = eng::Canvas::ScreenSize();
    const float left = (useLeftMargin ? safe.x : 0.0f) + additionalOffset.x;
    const float bottom = (useBottomMargin ? safe.y : 0.0f) + additionalOffset.y;
    // The safe area is x, y, width and height from the lower-left corner, so this inset is what
    // remains past its far edge: 1000 - (40 + 900) = 60. The additional offset counts even when
    // the side's switch is off.
    const float right = (useRightMargin ? screen.x - (safe.x + safe.z) : 0.0f) + additionalOffset.z;
    const float top = (useTopMargin ? screen.y - (safe.y + safe.w) : 0.0f) + additionalOffset.w;
    rect->SetOffsetMin({left, bottom});
    // The max offset points right and up from its anchor, so an inset goes in negated.
    rect->SetOffsetMax({-right, -top});
}

}  // namespace SafeAreaPlugin
