#pragma once

#include "engine/ui/LayoutGroup.h"

namespace eng {

// Children in a row or a column, `spacing` apart. With childControlWidth/Height the group sets that size:
// an equal share of the room with childForceExpand, else the preferred size. Without control, force
// expand spreads the children over the room; otherwise the row is placed by childAlignment.
// Prefab settings: spacing, childControlWidth, childControlHeight, childForceExpandWidth,
// childForceExpandHeight, reverseArrangement, plus the LayoutGroup ones.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    void Load(const nlohmann::json& settings) override;

    float spacing = 0.0f;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;
    bool reverseArrangement = false;

protected:
    explicit HorizontalOrVerticalLayoutGroup(int axis) : m_axis(axis) {}
    void ArrangeChildren(glm::vec2 area) override;

private:
    int m_axis;  // 0: a row, 1: a column
};

}  // namespace eng
