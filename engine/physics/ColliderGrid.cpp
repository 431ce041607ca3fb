/*
 * Bins boxes into a uniform grid over x and z, stored as one array of cell offsets and one flat
 * array of box indices. A rebuild starts from nothing: it measures the boxes, picks a cell size,
 * counts the entries of each cell, turns the counts into offsets and then writes the indices. Cell
 * c owns the items from m_cellStart[c] up to, not including, m_cellStart[c + 1], which is how the
 * ray walk reads them. The indices are positions in the span given, so a caller that reorders its
 * boxes has to rebuild.
 */
#include "engine/physics/ColliderGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

void ColliderGrid::Rebuild(std::span<const Bounds> boxes)
{
    m_items.clear();
    m_oversize.clear();
    m_nx = m_nz = 0;
    if (boxes.empty()) {
        m_cellStart.assign(1, 0);
        return;
    }
    float minX = std::numeric_limits<float>::max();
    float minZ = minX;
    float maxX = -minX;
    float maxZ = -minX;
    m_minY = minX;
    m_maxY = -minX;
    double sizeSum = 0.0;
    for (const Bounds& b : boxes) {
        const glm::vec3 lo = b.min();
        const glm::vec3 hi = b.max();
        minX = std::min(minX, lo.x);
        minZ = std::min(minZ, lo.z);
        maxX = std::max(maxX, hi.x);
        maxZ = std::max(maxZ, hi.z);
        m_minY = std::min(m_minY, lo.y);
        m_maxY = std::max(m_maxY, hi.y);
        sizeSum += std::max(hi.x - lo.x, hi.z - lo.z);
    }
    const float width = std::max(maxX - minX, 1e-3f);
    const float depth = std::max(maxZ - minZ, 1e-3f);
    // About one box per cell, never finer than the boxes themselves.
    const float meanSize = static_cast<float>(sizeSum / static_cast<double>(boxes.size()));
    const float spread = std::sqrt(width * depth / static_cast<float>(boxes.size()));
    // 100 boxes of size 1 over a 100 by 100 area give a spread of 10, hence 10 by 10 cells.
    m_cell = std::max({meanSize, spread, 1e-3f});
    // Grown until the axis cap covers the whole width and depth; the clamps below would otherwise
    // cut the grid short.
    m_cell = std::max({m_cell, width / MAX_CELLS_PER_AXIS, depth / MAX_CELLS_PER_AXIS});
    m_nx = std::clamp(static_cast<int>(std::ceil(width / m_cell)), 1, MAX_CELLS_PER_AXIS);
    m_nz = std::clamp(static_cast<int>(std::ceil(depth / m_cell)), 1, MAX_CELLS_PER_AXIS);
    m_originX = minX;
    m_originZ = minZ;

    auto range = [&](const Bounds& b, int& x0, int& x1, int& z0, int& z1) {
        const glm::vec3 lo = b.min();
        const glm::vec3 hi = b.max();
        // A box on the far edge lands one past the last cell, so it is clamped back: 100 wide with
        // cells of 10 gives 10, stored as 9.
        x0 = std::clamp(static_cast<int>(std::floor((lo.x - m_originX) / m_cell)), 0, m_nx - 1);
        x1 = std::clamp(static_cast<int>(std::floor((hi.x - m_originX) / m_cell)), 0, m_nx - 1);
        z0 = std::clamp(static_cast<int>(std::floor((lo.z - m_originZ) / m_cell)), 0, m_nz - 1);
        z1 = std::clamp(static_cast<int>(std::floor((hi.z - m_originZ) / m_cell)), 0, m_nz - 1);
        return (x1 - x0 + 1) * (z1 - z0 + 1);
    };
    const std::size_t cells = static_cast<std::size_t>(m_nx) * static_cast<std::size_t>(m_nz);
    m_cellStart.assign(cells + 1, 0);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        int x0 = 0, x1 = 0, z0 = 0, z1 = 0;
        if (range(boxes[i], x0, x1, z0, z1) > MAX_CELLS_PER_ITEM) {
            continue;
        }
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                // Counted one place up, so the running sum leaves starts: counts 2, 0, 3 become 0,
                // 2, 2, 5.
                ++m_cellStart[static_cast<std::size_t>(CellIndex(x, z)) + 1];
            }
        }
    }
    for (std::size_t c = 0; c < cells; ++c) {
        m_cellStart[c + 1] += m_cellStart[c];
    }
    m_items.resize(static_cast<std::size_t>(m_cellStart[cells]));
    // A write cursor per cell; advancing m_cellStart itself would lose the starts.
    m_fill.assign(m_cellStart.begin(), m_cellStart.end() - 1);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        int x0 = 0, x1 = 0, z0 = 0, z1 = 0;
        // Has to skip the same boxes as the counting pass, or the cursors would run into the next
        // cell.
        if (range(boxes[i], x0, x1, z0, z1) > MAX_CELLS_PER_ITEM) {
            m_oversize.push_back(static_cast<int>(i));
            continue;
        }
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                m_items[static_cast<std::size_t>(m_fill[static_cast<std::size_t>(CellIndex(x, z))]++)] =
                    static_cast<int>(i);
            }
        }
    }
}

}  // namespace eng
