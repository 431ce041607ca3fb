#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/ui/TextAnchor.h"

namespace eng {

class RectTransform;

// Places the active children of its element (those without LayoutElement.ignoreLayout), in sibling
// order, inside the element's rectangle less the padding. The UI layout pass arranges every frame
// before the children are laid out; places that do not change write nothing. Children's anchors become
// the top-left corner of the group.
// Prefab settings: padding ([left, right, top, bottom] or one number), childAlignment (UpperLeft ...
// LowerRight).
class LayoutGroup : public Component {
public:
    struct Padding {
        float left = 0.0f;
        float right = 0.0f;
        float top = 0.0f;
        float bottom = 0.0f;
    };

    void Load(const nlohmann::json& settings) override;

    Padding padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    void Arrange();

protected:
    // Children in m_children, the area inside the padding (width, height).
    virtual void ArrangeChildren(glm::vec2 area) = 0;
    // Preferred size of a child: its LayoutElement's, else its current size.
    static glm::vec2 PreferredSize(const RectTransform& child);

    std::vector<RectTransform*> m_children;  // kept between frames
};

}  // namespace eng
