#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "engine/world/Bounds.h"
#include "engine/world/Ray.h"

namespace eng {

// The broad phase of ray casts: boxes binned into a uniform grid over the ground plane (x, z), walked along the
// ray cell by cell, nearest first. Heights are left to the exact tests; boxes spanning many cells are kept
// aside and tested by every ray.
class ColliderGrid {
public:
    static constexpr int MAX_CELLS_PER_AXIS = 512;
    static constexpr int MAX_CELLS_PER_ITEM = 64;

    // Entries are indices into the boxes given.
    void Rebuild(std::span<const Bounds> boxes);

    // Calls test(index) for every entry whose cell the ray crosses within maxDistance (an entry may come more
    // than once), nearest cells first, stopping once limit() -- the best distance so far -- ends before the
    // next cell.
    template <class Test, class Limit>
    void Cast(const Ray& ray, float maxDistance, Test&& test, Limit&& limit) const;

    int cellsX() const { return m_nx; }
    int cellsZ() const { return m_nz; }

private:
    int CellIndex(int ix, int iz) const { return iz * m_nx + ix; }
    template <class Test>
    void VisitCell(int ix, int iz, Test& test) const;

    float m_minY = 0.0f;
    float m_maxY = 0.0f;
    float m_originX = 0.0f;
    float m_originZ = 0.0f;
    float m_cell = 1.0f;
    int m_nx = 0;
    int m_nz = 0;
    std::vector<int> m_cellStart;
    std::vector<int> m_items;
    std::vector<int> m_oversize;
    std::vector<int> m_fill;
};

template <class Test>
void ColliderGrid::VisitCell(int ix, int iz, Test& test) const
{
    const int cell = CellIndex(ix, iz);
    for (int k = m_cellStart[static_cast<std::size_t>(cell)]; k < m_cellStart[static_cast<std::size_t>(cell) + 1];
         ++k) {
        test(m_items[static_cast<std::size_t>(k)]);
    }
}

template <class Test, class Limit>
void ColliderGrid::Cast(const Ray& ray, float maxDistance, Test&& test, Limit&& limit) const
{
    for (const int index : m_oversize) {
        test(index);
    }
    if (m_nx == 0 || m_nz == 0 || !(maxDistance >= 0.0f)) {
        return;
    }
    const float ox = ray.origin.x - m_originX;
    const float oz = ray.origin.z - m_originZ;
    const float dx = ray.direction.x;
    const float dz = ray.direction.z;
    const float width = static_cast<float>(m_nx) * m_cell;
    const float depth = static_cast<float>(m_nz) * m_cell;

    // The stretch of the ray over the grid's rectangle.
    float t0 = 0.0f;
    float t1 = maxDistance;
    // A little slack, so rounding never drops a hit on the very edge of the boxes.
    auto clip = [&](float o, float d, float size) {
        const float slack = 1e-4f * (1.0f + size);
        if (std::abs(d) < 1e-12f) {
            return o >= -slack && o <= size + slack;
        }
        float a = (-slack - o) / d;
        float b = (size + slack - o) / d;
        if (a > b) {
            std::swap(a, b);
        }
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        return t0 <= t1;
    };
    // Heights too: a ray from far above has only a short stretch among the boxes.
    if (!clip(ox, dx, width) || !clip(oz, dz, depth) ||
        !clip(ray.origin.y - m_minY, ray.direction.y, m_maxY - m_minY)) {
        return;
    }
    const float startX = ox + dx * t0;
    const float startZ = oz + dz * t0;
    int ix = std::clamp(static_cast<int>(std::floor(startX / m_cell)), 0, m_nx - 1);
    int iz = std::clamp(static_cast<int>(std::floor(startZ / m_cell)), 0, m_nz - 1);
    if (std::abs(dx) < 1e-9f && std::abs(dz) < 1e-9f) {
        // Straight down (or up): one cell.
        VisitCell(ix, iz, test);
        return;
    }
    const int stepX = dx > 0.0f ? 1 : -1;
    const int stepZ = dz > 0.0f ? 1 : -1;
    const float inf = std::numeric_limits<float>::infinity();
    const float deltaX = std::abs(dx) > 1e-12f ? m_cell / std::abs(dx) : inf;
    const float deltaZ = std::abs(dz) > 1e-12f ? m_cell / std::abs(dz) : inf;
    auto nextBoundary = [&](int i, int step, float o, float d) {
        if (std::abs(d) <= 1e-12f) {
            return inf;
        }
        const float edge = static_cast<float>(step > 0 ? i + 1 : i) * m_cell;
        return (edge - o) / d;
    };
    float tMaxX = nextBoundary(ix, stepX, ox, dx);
    float tMaxZ = nextBoundary(iz, stepZ, oz, dz);
    for (int guard = 0; guard < m_nx + m_nz + 2; ++guard) {
        VisitCell(ix, iz, test);
        const float cellExit = std::min(tMaxX, tMaxZ);
        if (limit() <= cellExit || cellExit > t1) {
            return;
        }
        if (tMaxX < tMaxZ) {
            ix += stepX;
            tMaxX += deltaX;
        } else {
            iz += stepZ;
            tMaxZ += deltaZ;
        }
        if (ix < 0 || iz < 0 || ix >= m_nx || iz >= m_nz) {
            return;
        }
    }
}

}  // namespace eng
