/*
 * Reads the grid settings and places the children in cells of one size. ArrangeChildren first
 * settles the column and row counts, then the size and aligned start of the block really used, and
 * last turns each child's index into a cell. The start corner is applied by mirroring that cell,
 * so it works the same for either fill axis.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/ui/RectTransform.h"
#include "engine/ui/UIJson.h"

namespace eng {

ENG_REGISTER_COMPONENT(GridLayoutGroup)

void GridLayoutGroup::Load(const nlohmann::json& s)
{
    LayoutGroup::Load(s);
    cellSize = UIJson::Vec2(s, "cellSize", cellSize);
    spacing = UIJson::Vec2(s, "spacing", spacing);
    startCorner = UIJson::Enum(s, "startCorner",
                               {{"UpperLeft", Corner::UpperLeft},
                                {"UpperRight", Corner::UpperRight},
                                {"LowerLeft", Corner::LowerLeft},
                                {"LowerRight", Corner::LowerRight}},
                               startCorner);
    startAxis = UIJson::Enum(s, "startAxis", {{"Horizontal", Axis::Horizontal}, {"Vertical", Axis::Vertical}},
                             startAxis);
    constraint = UIJson::Enum(s, "constraint",
                              {{"Flexible", Constraint::Flexible},
                               {"FixedColumnCount", Constraint::FixedColumnCount},
                               {"FixedRowCount", Constraint::FixedRowCount}},
                              constraint);
    // At least 1, as the count becomes a divisor. ArrangeChildren clamps again because the field
    // is public and can be set without Load.
    constraintCount = std::max(1, UIJson::Int(s, "constraintCount", constraintCount));
    centerPartialRow = UIJson::Bool(s, "centerPartialRow", centerPartialRow);
}

void GridLayoutGroup::ArrangeChildren(glm::vec2 area)
{
    const int n = static_cast<int>(m_children.size());
    const int count = std::max(1, constraintCount);
    int columns = 1;
    int rows = 1;
    switch (constraint) {
    case Constraint::FixedColumnCount:
        columns = count;
        // Rounds up: 10 children in 4 columns give (10 + 3) / 4 = 3 rows.
        rows = (n + columns - 1) / columns;
        break;
    case Constraint::FixedRowCount:
        rows = count;
        columns = (n + rows - 1) / rows;
        break;
    case Constraint::Flexible:
    default: {
        const float step = cellSize.x + spacing.x;
        // A row has one gap fewer than cells, so one spacing is added before dividing: width 320,
        // cells of 100 and spacing 10 give 330 / 110 = 3 columns. The 0.001 keeps an exact fit
        // from being rounded down to 2. A step of zero or less cannot be divided by and gives one
        // column.
        columns = step > 0.0f ? std::max(1, static_cast<int>(std::floor((area.x + spacing.x + 0.001f) / step))) : 1;
        rows = (n + columns - 1) / columns;
        break;
    }
    }
    // A grid with fewer children than a full row is as wide as its children.
    const int usedColumns = std::clamp(columns, 1, std::max(1, n));
    // The upper bound is at least 1, so the clamp range stays valid with no children.
    const int usedRows = std::clamp(rows, 1, std::max(1, n));
    const glm::vec2 block{static_cast<float>(usedColumns) * cellSize.x + static_cast<float>(usedColumns - 1) * spacing.x,
                          static_cast<float>(usedRows) * cellSize.y + static_cast<float>(usedRows - 1) * spacing.y};
    const glm::vec2 start = (area - block) * AnchorFactor(childAlignment);
    const bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    const bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;

    // Filled row by row, the last row is short by the cells the others have more.
    const int lastRowStart = (usedRows - 1) * columns;
    // 10 children in 4 columns leave 4 * 3 - 10 = 2 cells empty. With cells of 100 and no spacing,
    // half of that moves children 8 and 9 by 100.
    const int shortBy = usedColumns * usedRows - n;
    const float partialShift = centerPartialRow && startAxis == Axis::Horizontal && shortBy > 0
                                   ? 0.5f * static_cast<float>(shortBy) * (cellSize.x + spacing.x)
                                   : 0.0f;

    for (int i = 0; i < n; ++i) {
        // With 4 columns and 3 rows, child 5 lands in column 1, row 1 when filling across, and in
        // column 1, row 2 when filling down.
        int col = startAxis == Axis::Horizontal ? i % columns : i / rows;
        int row = startAxis == Axis::Horizontal ? i / columns : i % rows;
        if (fromRight) {
            // Mirrored within the used columns, not the configured count, so the block stays where
            // alignment put it.
            col = usedColumns - 1 - col;
        }
        if (fromBottom) {
            row = usedRows - 1 - row;
        }
        // A row filled from the right has its empty cells on the left, so centring moves it the
        // other way.
        const float shift = i >= lastRowStart ? (fromRight ? -partialShift : partialShift) : 0.0f;
        m_children[static_cast<std::size_t>(i)]->PlaceFromTopLeft(
            padding.left + start.x + shift + static_cast<float>(col) * (cellSize.x + spacing.x),
            padding.top + start.y + static_cast<float>(row) * (cellSize.y + spacing.y), cellSize.x, cellSize.y);
    }
}

}  // namespace eng
