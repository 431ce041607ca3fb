/*
 * Caps the width of a horizontally stretched element by writing a negative size delta, worked out
 * from the parent's width and the element's own height.
 */
#include "engine/ui/ColumnFitter.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIJson.h"

namespace eng {

ENG_REGISTER_COMPONENT(ColumnFitter)

void ColumnFitter::Load(const nlohmann::json& s)
{
    maxAspect = std::max(0.0f, UIJson::Float(s, "maxAspect", maxAspect));
}

void ColumnFitter::SetLayout()
{
    RectTransform* rt = gameObject().GetComponent<RectTransform>();
    if (!rt || maxAspect <= 0.0f) {
        return;
    }
    const float span = rt->ParentRect().width * (rt->anchorMax().x - rt->anchorMin().x);
    const float cap = maxAspect * rt->size().y;
    // With a span of 1000, a height of 800 and maxAspect 0.75, the cap is 600 and the delta -400;
    // a span below the cap gives 0.
    const float delta = std::min(0.0f, cap - span);
    if (rt->sizeDelta().x != delta) {
        rt->SetSizeDelta({delta, rt->sizeDelta().y});
    }
}

}  // namespace eng
