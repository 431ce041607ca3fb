/*
 * Resizes an element's RectTransform so that its width divided by its height matches a configured
 * ratio. SetLayout reads the current size or the parent's rectangle, works out the wanted size and
 * writes it back to the same transform. The side-controlled modes change one axis from the other;
 * the two parent modes take over both the anchors and the size.
 */
#include "engine/ui/AspectRatioFitter.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIJson.h"

namespace eng {

ENG_REGISTER_COMPONENT(AspectRatioFitter)

void AspectRatioFitter::Load(const nlohmann::json& s)
{
    aspectMode = UIJson::Enum(s, "aspectMode",
                              {{"None", AspectMode::None},
                               {"WidthControlsHeight", AspectMode::WidthControlsHeight},
                               {"HeightControlsWidth", AspectMode::HeightControlsWidth},
                               {"FitInParent", AspectMode::FitInParent},
                               {"EnvelopeParent", AspectMode::EnvelopeParent}},
                              aspectMode);
    // The floor keeps the ratio positive, because SetLayout divides by it: a setting of 0 or -2
    // becomes 0.001.
    aspectRatio = std::max(0.001f, UIJson::Float(s, "aspectRatio", aspectRatio));
}

void AspectRatioFitter::SetLayout()
{
    RectTransform* rt = gameObject().GetComponent<RectTransform>();
    // The ratio is tested again here since it is a public field and can be set without passing
    // through the clamp in Load.
    if (!rt || aspectMode == AspectMode::None || aspectRatio <= 0.0f) {
        return;
    }
    const glm::vec2 size = rt->size();
    switch (aspectMode) {
    case AspectMode::WidthControlsHeight:
        rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size.x / aspectRatio);
        return;
    case AspectMode::HeightControlsWidth:
        rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size.y * aspectRatio);
        return;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
        const glm::vec2 parent = rt->ParentRect().size();
        if (parent.x <= 0.0f || parent.y <= 0.0f) {
            return;
        }
        // With a 1600 by 900 parent and a ratio of 1, 1.78 > 1 makes the parent wider: fitting
        // gives 900 by 900, enveloping 1600 by 1600.
        const bool wider = parent.x / parent.y > aspectRatio;
        // Fitting takes the parent's height when the parent is wider than the aspect; enveloping its width.
        const bool byHeight = (aspectMode == AspectMode::FitInParent) == wider;
        const glm::vec2 want = byHeight ? glm::vec2(parent.y * aspectRatio, parent.y)
                                        : glm::vec2(parent.x, parent.x / aspectRatio);
        // Centred on the parent: anchors at its centre, the size set outright.
        if (rt->anchorMin() != glm::vec2(0.5f) || rt->anchorMax() != glm::vec2(0.5f)) {
            rt->SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
            // Reset only together with the anchors, so an offset given to an element already
            // anchored at the centre survives later passes.
            rt->SetAnchoredPosition({0.0f, 0.0f});
        }
        if (rt->sizeDelta() != want) {
            rt->SetSizeDelta(want);
        }
        return;
    }
    case AspectMode::None: return;
    }
}

}  // namespace eng
