/*
 * Gathers the children a group may place and hands them, with the padded area, to the subclass's
 * ArrangeChildren. Arrange refills m_children on each call, and PreferredSize gives subclasses the
 * size to use for a child.
 */
#include "engine/ui/LayoutGroup.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIJson.h"

namespace eng {

void LayoutGroup::Load(const nlohmann::json& s)
{
    if (const auto it = s.find("padding"); it != s.end()) {
        if (it->is_number()) {
            const float p = it->get<float>();
            padding = Padding{p, p, p, p};
        } else {
            // The components stand for left, right, top and bottom, in that order.
            const glm::vec4 p = UIJson::Vec4(s, "padding", {padding.left, padding.right, padding.top, padding.bottom});
            padding = Padding{p.x, p.y, p.z, p.w};
        }
    }
    childAlignment = UIJson::Enum(s, "childAlignment", TextAnchorNames(), childAlignment);
}

// Each axis is decided alone, and zero counts as a size: a preferred 120 by -1 on a 50 by 30 child
// gives 120 by 30.
glm::vec2 LayoutGroup::PreferredSize(const RectTransform& child)
{
    glm::vec2 size = child.size();
    if (const LayoutElement* e = child.gameObject().GetComponent<LayoutElement>(); e && e->enabled()) {
        if (e->preferredWidth >= 0.0f) {
            size.x = e->preferredWidth;
        }
        if (e->preferredHeight >= 0.0f) {
            size.y = e->preferredHeight;
        }
    }
    return size;
}

void LayoutGroup::Arrange()
{
    const RectTransform* self = gameObject().GetComponent<RectTransform>();
    if (!self) {
        return;
    }
    m_children.clear();
    const Transform& t = transform();
    for (int i = 0; i < t.childCount(); ++i) {
        GameObject& child = t.GetChild(i)->gameObject();
        if (!child.activeSelf()) {
            continue;
        }
        RectTransform* rt = child.GetComponent<RectTransform>();
        if (!rt) {
            continue;
        }
        // A disabled LayoutElement is disregarded, so its child is arranged as usual.
        if (const LayoutElement* e = child.GetComponent<LayoutElement>(); e && e->enabled() && e->ignoreLayout) {
            continue;
        }
        m_children.push_back(rt);
    }
    if (m_children.empty()) {
        return;
    }
    const glm::vec2 size = self->size();
    // Not clamped: a width of 10 with 8 on both sides arrives as -6.
    ArrangeChildren({size.x - padding.left - padding.right, size.y - padding.top - padding.bottom});
}

}  // namespace eng
