#pragma once

#include <glm/vec2.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/LayoutGroup.h"

namespace eng {

// Children in a grid of cellSize cells, `spacing` apart, filled from startCorner along startAxis; the
// column count comes from the constraint (or from the width that is free). The whole grid is placed by
// childAlignment. A 7-column, 42-child grid makes a month calendar.
// Prefab settings: cellSize, spacing ([x, y]), startCorner (UpperLeft, UpperRight, LowerLeft, LowerRight),
// startAxis (Horizontal, Vertical), constraint (Flexible, FixedColumnCount, FixedRowCount),
// constraintCount, centerPartialRow (a short last row of a row-by-row grid sits in the middle), plus the
// LayoutGroup ones.
class GridLayoutGroup : public LayoutGroup {
    ENG_COMPONENT("GridLayoutGroup")

public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    void Load(const nlohmann::json& settings) override;

    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f, 0.0f};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;
    bool centerPartialRow = false;

protected:
    void ArrangeChildren(glm::vec2 area) override;
};

}  // namespace eng
