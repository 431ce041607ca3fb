#include "Levels/LevelAnalysis.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

#include <fmt/format.h>

namespace {

struct Cell {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

// The board's own arithmetic: x = index mod XSize, y = index div XSize (truncating, as the game does).
Cell CellOf(std::int64_t index, std::int64_t xSize) { return {index % xSize, index / xSize}; }

// The grid step of a gecko: its facing (head minus second cell) reduced to the nearer axis; a zero
// facing, or a gecko without a second cell, steps to (0, -1) like the board does.
Cell StepOf(const ArrowData& arrow, std::int64_t xSize)
{
    if (arrow.Indices.size() < 2) {
        return {0, -1};
    }
    const Cell head = CellOf(arrow.Indices[0], xSize);
    const Cell next = CellOf(arrow.Indices[1], xSize);
    const std::int64_t dx = head.x - next.x;
    const std::int64_t dy = head.y - next.y;
    if (std::llabs(dx) > std::llabs(dy)) {
        return {dx > 0 ? 1 : -1, 0};
    }
    return {0, dy > 0 ? 1 : -1};
}

// The board's dots: the gecko on each cell, the first one where two name the same cell.
constexpr std::int32_t NO_GECKO = -1;

std::vector<std::int32_t> OwnerGrid(const LevelData& level, std::int64_t cellCount)
{
    std::vector<std::int32_t> owner(static_cast<std::size_t>(cellCount), NO_GECKO);
    for (std::size_t g = 0; g < level.Arrows.size(); ++g) {
        for (const std::int32_t index : level.Arrows[g].Indices) {
            if (index >= 0 && index < cellCount && owner[static_cast<std::size_t>(index)] == NO_GECKO) {
                owner[static_cast<std::size_t>(index)] = static_cast<std::int32_t>(g);
            }
        }
    }
    return owner;
}

// A gecko's way out as a walk over cell indices: from the cell ahead of its head to the board's edge.
struct Ray {
    std::int64_t next = 0;   // index of the next cell to look at
    std::int64_t stride = 0;
    std::int64_t left = 0;   // cells still ahead
};

Ray RayOf(const ArrowData& arrow, std::int64_t xSize, std::int64_t ySize)
{
    Ray ray;
    if (arrow.Indices.empty() || arrow.Indices[0] < 0 || arrow.Indices[0] >= xSize * ySize) {
        return ray;  // no head on the board: nothing lies ahead
    }
    const Cell head = CellOf(arrow.Indices[0], xSize);
    const Cell step = StepOf(arrow, xSize);
    ray.stride = step.y * xSize + step.x;
    ray.next = arrow.Indices[0] + ray.stride;
    ray.left = step.x > 0 ? xSize - 1 - head.x : step.x < 0 ? head.x : step.y > 0 ? ySize - 1 - head.y : head.y;
    return ray;
}

// Takes geckos away as their ways clear. Each gecko walks its way once: it stops at the first gecko
// still lying ahead and waits for that one alone; when it leaves, the walk goes on from there. Geckos
// freed by the same departure join the order by index, so the order is the wave order of the board.
struct Peeling {
    LevelSolution solution;
    int freeAtStart = 0;
    int longestChain = 0;
};

class Peeler {
public:
    explicit Peeler(const LevelData& level) : m_level(level), m_count(static_cast<int>(level.Arrows.size())) {}

    Peeling Run()
    {
        Peeling result;
        if (m_level.XSize <= 0 || m_level.YSize <= 0) {
            // No board to lie on: nobody ever leaves.
            for (int g = 0; g < m_count; ++g) {
                result.solution.stuck.push_back(g);
            }
            result.solution.solvable = m_count == 0;
            return result;
        }
        const std::int64_t xSize = m_level.XSize;
        const std::int64_t ySize = m_level.YSize;
        m_owner = OwnerGrid(m_level, xSize * ySize);
        m_rays.resize(static_cast<std::size_t>(m_count));
        m_chain.assign(static_cast<std::size_t>(m_count), 0);
        m_gone.assign(static_cast<std::size_t>(m_count), 0);
        m_firstWaiter.assign(static_cast<std::size_t>(m_count), NO_GECKO);
        m_nextWaiter.assign(static_cast<std::size_t>(m_count), NO_GECKO);

        std::vector<int>& order = result.solution.order;
        order.reserve(static_cast<std::size_t>(m_count));
        for (int g = 0; g < m_count; ++g) {
            m_rays[static_cast<std::size_t>(g)] = RayOf(m_level.Arrows[static_cast<std::size_t>(g)], xSize, ySize);
            if (Walk(g)) {
                order.push_back(g);
            }
        }
        result.freeAtStart = static_cast<int>(order.size());
        std::vector<int> freed;
        for (std::size_t next = 0; next < order.size(); ++next) {
            const int g = order[next];
            const auto gi = static_cast<std::size_t>(g);
            m_chain[gi] += 1;
            m_gone[gi] = 1;
            result.longestChain = std::max(result.longestChain, m_chain[gi]);
            freed.clear();
            for (int w = m_firstWaiter[gi]; w != NO_GECKO;) {
                const int after = m_nextWaiter[static_cast<std::size_t>(w)];
                m_chain[static_cast<std::size_t>(w)] = std::max(m_chain[static_cast<std::size_t>(w)], m_chain[gi]);
                if (Walk(w)) {
                    freed.push_back(w);
                }
                w = after;
            }
            std::sort(freed.begin(), freed.end());
            order.insert(order.end(), freed.begin(), freed.end());
        }
        result.solution.solvable = static_cast<int>(order.size()) == m_count;
        if (!result.solution.solvable) {
            for (int g = 0; g < m_count; ++g) {
                if (!m_gone[static_cast<std::size_t>(g)]) {
                    result.solution.stuck.push_back(g);
                }
            }
        }
        return result;
    }

private:
    // Walks on until the way is clear (true) or a gecko still on the board lies ahead; the walker then
    // waits for it (or, for its own body, for ever). m_chain holds the longest chain met so far.
    bool Walk(int g)
    {
        Ray& ray = m_rays[static_cast<std::size_t>(g)];
        int& chain = m_chain[static_cast<std::size_t>(g)];
        for (; ray.left > 0; --ray.left, ray.next += ray.stride) {
            const std::int32_t owner = m_owner[static_cast<std::size_t>(ray.next)];
            if (owner == NO_GECKO) {
                continue;
            }
            const auto oi = static_cast<std::size_t>(owner);
            if (m_gone[oi]) {
                chain = std::max(chain, m_chain[oi]);
                continue;
            }
            if (owner != g) {
                m_nextWaiter[static_cast<std::size_t>(g)] = m_firstWaiter[oi];
                m_firstWaiter[oi] = g;
            }
            return false;
        }
        return true;
    }

    const LevelData& m_level;
    const int m_count;
    std::vector<std::int32_t> m_owner;
    std::vector<Ray> m_rays;
    std::vector<int> m_chain;
    std::vector<std::uint8_t> m_gone;
    std::vector<int> m_firstWaiter;  // waiters of a gecko, linked through m_nextWaiter
    std::vector<int> m_nextWaiter;
};

Peeling Peel(const LevelData& level) { return Peeler(level).Run(); }

// Whether any gecko has a cell of its own body on its way out (it could never leave).
std::optional<int> FirstFacingItsBody(const LevelData& level)
{
    const std::int64_t xSize = level.XSize;
    const std::int64_t ySize = level.YSize;
    const std::vector<std::int32_t> owner = OwnerGrid(level, xSize * ySize);
    for (std::size_t g = 0; g < level.Arrows.size(); ++g) {
        Ray ray = RayOf(level.Arrows[g], xSize, ySize);
        for (; ray.left > 0; --ray.left, ray.next += ray.stride) {
            if (owner[static_cast<std::size_t>(ray.next)] == static_cast<std::int32_t>(g)) {
                return static_cast<int>(g);
            }
        }
    }
    return std::nullopt;
}

std::string ListGeckos(const std::vector<int>& geckos)
{
    constexpr std::size_t SHOWN = 10;
    std::string text;
    for (std::size_t i = 0; i < geckos.size() && i < SHOWN; ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(geckos[i]);
    }
    if (geckos.size() > SHOWN) {
        text += fmt::format(" and {} more", geckos.size() - SHOWN);
    }
    return text;
}

}  // namespace

std::optional<std::string> ValidateLevel(const LevelData& level)
{
    if (level.XSize <= 0 || level.YSize <= 0) {
        return fmt::format("board size {}x{} is not positive", level.XSize, level.YSize);
    }
    const std::int64_t xSize = level.XSize;
    const std::int64_t cellCount = xSize * level.YSize;
    const int count = static_cast<int>(level.Arrows.size());

    for (int g = 0; g < count; ++g) {
        for (const std::int32_t index : level.Arrows[g].Indices) {
            if (index < 0 || index >= cellCount) {
                return fmt::format("gecko {}: cell index {} lies outside the {}x{} grid", g, index, level.XSize,
                                   level.YSize);
            }
        }
    }
    for (int g = 0; g < count; ++g) {
        const std::size_t cells = level.Arrows[g].Indices.size();
        if (cells < 2) {
            return fmt::format("gecko {} has {} cell{}; a gecko needs at least 2", g, cells, cells == 1 ? "" : "s");
        }
    }
    for (int g = 0; g < count; ++g) {
        const std::vector<std::int32_t>& indices = level.Arrows[g].Indices;
        for (std::size_t i = 1; i < indices.size(); ++i) {
            const Cell a = CellOf(indices[i - 1], xSize);
            const Cell b = CellOf(indices[i], xSize);
            if (std::llabs(a.x - b.x) + std::llabs(a.y - b.y) != 1) {
                return fmt::format("gecko {}: cells {} and {} are not grid neighbours", g, indices[i - 1], indices[i]);
            }
        }
    }

    std::vector<std::pair<std::int32_t, int>> owners;
    for (int g = 0; g < count; ++g) {
        for (const std::int32_t index : level.Arrows[g].Indices) {
            owners.emplace_back(index, g);
        }
    }
    std::sort(owners.begin(), owners.end());
    for (std::size_t i = 1; i < owners.size(); ++i) {
        if (owners[i].first != owners[i - 1].first) {
            continue;
        }
        const Cell c = CellOf(owners[i].first, xSize);
        if (owners[i].second == owners[i - 1].second) {
            return fmt::format("gecko {} lies on cell {} ({},{}) twice", owners[i].second, owners[i].first, c.x, c.y);
        }
        return fmt::format("cell {} ({},{}) belongs to geckos {} and {}", owners[i].first, c.x, c.y,
                           owners[i - 1].second, owners[i].second);
    }

    if (const auto g = FirstFacingItsBody(level)) {
        return fmt::format("gecko {} faces its own body", *g);
    }
    const LevelSolution solution = Peel(level).solution;
    if (!solution.solvable) {
        return fmt::format("unsolvable: gecko{} {} can never leave", solution.stuck.size() == 1 ? "" : "s",
                           ListGeckos(solution.stuck));
    }
    return std::nullopt;
}

LevelSolution SolveLevel(const LevelData& level) { return Peel(level).solution; }

LevelMeasures MeasureLevel(const LevelData& level)
{
    LevelMeasures m;
    m.xSize = level.XSize;
    m.ySize = level.YSize;
    m.geckos = static_cast<int>(level.Arrows.size());
    if (level.XSize > 0 && level.YSize > 0) {
        const std::int64_t cellCount = static_cast<std::int64_t>(level.XSize) * level.YSize;
        std::vector<std::int32_t> cells;
        for (const ArrowData& arrow : level.Arrows) {
            for (const std::int32_t index : arrow.Indices) {
                if (index >= 0 && index < cellCount) {
                    cells.push_back(index);
                }
            }
        }
        std::sort(cells.begin(), cells.end());
        const auto distinct = std::unique(cells.begin(), cells.end()) - cells.begin();
        m.occupiedShare = static_cast<double>(distinct) / static_cast<double>(cellCount);
    }
    const Peeling peeling = Peel(level);
    m.freeAtStart = peeling.freeAtStart;
    m.longestBlockerChain = peeling.longestChain;
    m.suggested = SuggestDifficulty(m);
    return m;
}

LevelDifficulty SuggestDifficulty(const LevelMeasures& m)
{
    // Work grows with the geckos that wait at the start; long chains force a careful order.
    const double waiting = static_cast<double>(m.geckos - m.freeAtStart);
    const double score = waiting + 6.0 * m.longestBlockerChain;
    if (score < 90) {
        return LevelDifficulty::Normal;
    }
    if (score < 300) {
        return LevelDifficulty::Hard;
    }
    if (score < 700) {
        return LevelDifficulty::SuperHard;
    }
    return LevelDifficulty::Nightmare;
}
