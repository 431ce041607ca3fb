/*
 * Walks the transform tree of each active root canvas, top down. At each object the rect and the
 * self-sizing components run first, then the layout groups, then the children, so a child is
 * visited after its parent has been laid out.
 */
#include "engine/ui/UILayout.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutSelfController.h"
#include "engine/ui/RectTransform.h"

namespace eng {

void UILayout::Update()
{
    for (Canvas* canvas : Canvas::All()) {
        if (canvas->isActiveAndEnabled() && canvas->isRootCanvas()) {
            UpdateCanvas(*canvas);
        }
    }
}

void UILayout::UpdateCanvas(Canvas& rootCanvas) { Visit(rootCanvas.transform()); }

void UILayout::Visit(Transform& node)
{
    GameObject& object = node.gameObject();
    // Returning here skips the whole subtree, not just this object.
    if (!object.activeSelf() || object.IsPendingDestroy()) {
        return;
    }
    for (const auto& c : object.components()) {
        if (auto* rt = dynamic_cast<RectTransform*>(c.get())) {
            rt->LayoutPass();
        } else if (auto* self = dynamic_cast<LayoutSelfController*>(c.get()); self && self->enabled()) {
            self->SetLayout();
        }
    }
    // A second loop, so groups arrange after this object's own size is settled, whatever the
    // component order.
    for (const auto& c : object.components()) {
        if (auto* group = dynamic_cast<LayoutGroup*>(c.get()); group && group->enabled()) {
            group->Arrange();
        }
    }
    for (int i = 0; i < node.childCount(); ++i) {
        Visit(*node.GetChild(i));
    }
}

}  // namespace eng
