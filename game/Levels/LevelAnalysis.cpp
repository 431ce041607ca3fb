#include "Levels/LevelAnalysis.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// One dot of the board on a line: `major` names the row (or column), `minor` the place along it.
struct LineDot {
    std::int64_t major = 0;
    std::int64_t minor = 0;
    int owner = 0;
    int seq = 0;  // registration order: when two geckos name one cell, the first keeps it
};

bool LineOrder(const LineDot& a, const LineDot& b)
{
    if (a.major != b.major) {
        return a.major < b.major;
    }
    if (a.minor != b.minor) {
        return a.minor < b.minor;
    }
    return a.seq < b.seq;
}

void SortAndKeepFirst(std::vector<LineDot>& dots)
{
    std::sort(dots.begin(), dots.end(), LineOrder);
    const auto last = std::unique(dots.begin(), dots.end(), [](const LineDot& a, const LineDot& b) {
        return a.major == b.major && a.minor == b.minor;
    });
    dots.erase(last, dots.end());
}

// Who blocks whom at the start of the level. A gecko waits for every other gecko that has a dot on
// its way out; one that has its own body on its way can never leave.
struct BlockerGraph {
    std::vector<int> waitsFor;
    std::vector<std::uint8_t> selfBlocked;
    std::vector<int> dependentStart;  // dependents of gecko b: dependents[dependentStart[b] .. dependentStart[b + 1])
    std::vector<int> dependents;
};

BlockerGraph BuildBlockerGraph(const LevelData& level)
{
    const int count = static_cast<int>(level.Arrows.size());
    BlockerGraph graph;
    graph.waitsFor.assign(count, 0);
    graph.selfBlocked.assign(count, 0);
    graph.dependentStart.assign(count + 1, 0);

    const std::int64_t xSize = level.XSize;
    if (xSize <= 0 || level.YSize <= 0) {
        // No board to lie on: nobody ever leaves.
        graph.selfBlocked.assign(count, 1);
        return graph;
    }

    std::vector<LineDot> rows;
    std::vector<LineDot> columns;
    int seq = 0;
    for (int g = 0; g < count; ++g) {
        for (const std::int32_t index : level.Arrows[g].Indices) {
            const Cell c = CellOf(index, xSize);
            rows.push_back({c.y, c.x, g, seq});
            columns.push_back({c.x, c.y, g, seq});
            ++seq;
        }
    }
    SortAndKeepFirst(rows);
    SortAndKeepFirst(columns);

    const std::int64_t reach = std::max<std::int64_t>(level.XSize, level.YSize);
    std::vector<std::pair<int, int>> edges;  // (blocker, waiter)
    std::vector<int> seenBy(count, -1);
    for (int g = 0; g < count; ++g) {
        const ArrowData& arrow = level.Arrows[g];
        if (arrow.Indices.empty()) {
            continue;
        }
        const Cell head = CellOf(arrow.Indices[0], xSize);
        const Cell step = StepOf(arrow, xSize);
        const std::vector<LineDot>& line = step.x != 0 ? rows : columns;
        const LineDot key{step.x != 0 ? head.y : head.x, step.x != 0 ? head.x : head.y, 0, -1};
        const std::int64_t dir = step.x != 0 ? step.x : step.y;
        const auto at = std::lower_bound(line.begin(), line.end(), key, LineOrder);
        const std::ptrdiff_t headPos = at - line.begin();

        const auto consider = [&](const LineDot& dot) {
            if (dot.owner == g) {
                graph.selfBlocked[g] = 1;
            } else if (seenBy[dot.owner] != g) {
                seenBy[dot.owner] = g;
                edges.emplace_back(dot.owner, g);
                ++graph.waitsFor[g];
            }
        };
        if (dir > 0) {
            for (std::ptrdiff_t i = headPos + 1; i < static_cast<std::ptrdiff_t>(line.size()); ++i) {
                const LineDot& dot = line[i];
                if (dot.major != key.major || dot.minor - key.minor > reach) {
                    break;
                }
                consider(dot);
            }
        } else {
            for (std::ptrdiff_t i = headPos - 1; i >= 0; --i) {
                const LineDot& dot = line[i];
                if (dot.major != key.major || key.minor - dot.minor > reach) {
                    break;
                }
                consider(dot);
            }
        }
    }

    for (const auto& [blocker, waiter] : edges) {
        ++graph.dependentStart[blocker + 1];
    }
    for (int g = 0; g < count; ++g) {
        graph.dependentStart[g + 1] += graph.dependentStart[g];
    }
    graph.dependents.resize(edges.size());
    std::vector<int> fill(graph.dependentStart.begin(), graph.dependentStart.end() - 1);
    for (const auto& [blocker, waiter] : edges) {
        graph.dependents[fill[blocker]++] = waiter;
    }
    return graph;
}

struct Peeling {
    LevelSolution solution;
    int freeAtStart = 0;
    int longestChain = 0;
};

// Takes away free geckos in waves of a worklist; a gecko's chain is one more than its longest blocker's.
Peeling Peel(const LevelData& level, BlockerGraph graph)
{
    const int count = static_cast<int>(level.Arrows.size());
    Peeling result;
    std::vector<int>& order = result.solution.order;
    order.reserve(count);
    std::vector<int> chain(count, 1);
    for (int g = 0; g < count; ++g) {
        if (graph.waitsFor[g] == 0 && !graph.selfBlocked[g]) {
            order.push_back(g);
        }
    }
    result.freeAtStart = static_cast<int>(order.size());
    for (std::size_t next = 0; next < order.size(); ++next) {
        const int g = order[next];
        result.longestChain = std::max(result.longestChain, chain[g]);
        for (int i = graph.dependentStart[g]; i < graph.dependentStart[g + 1]; ++i) {
            const int d = graph.dependents[i];
            chain[d] = std::max(chain[d], chain[g] + 1);
            if (--graph.waitsFor[d] == 0 && !graph.selfBlocked[d]) {
                order.push_back(d);
            }
        }
    }
    result.solution.solvable = static_cast<int>(order.size()) == count;
    if (!result.solution.solvable) {
        std::vector<std::uint8_t> gone(count, 0);
        for (const int g : order) {
            gone[g] = 1;
        }
        for (int g = 0; g < count; ++g) {
            if (!gone[g]) {
                result.solution.stuck.push_back(g);
            }
        }
    }
    return result;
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

    BlockerGraph graph = BuildBlockerGraph(level);
    for (int g = 0; g < count; ++g) {
        if (graph.selfBlocked[g]) {
            return fmt::format("gecko {} faces its own body", g);
        }
    }
    const LevelSolution solution = Peel(level, std::move(graph)).solution;
    if (!solution.solvable) {
        return fmt::format("unsolvable: gecko{} {} can never leave", solution.stuck.size() == 1 ? "" : "s",
                           ListGeckos(solution.stuck));
    }
    return std::nullopt;
}

LevelSolution SolveLevel(const LevelData& level) { return Peel(level, BuildBlockerGraph(level)).solution; }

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
    const Peeling peeling = Peel(level, BuildBlockerGraph(level));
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
