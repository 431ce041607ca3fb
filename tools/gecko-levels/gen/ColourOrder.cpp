/*
 * Orders geckos so that a gecko's position modulo 7, which serves as its colour, differs between
 * touching geckos as far as the method manages. ColourOrder derives a touching graph from the
 * grid, colours it greedily, evens out the class sizes to fit the positions available, then deals
 * the classes out in turn. The result is a permutation of indices into the input.
 * SameColourNeighbours applies the same modulo rule to a finished level and reports a touching
 * pair that shares a colour, if there is one.
 */
#include "gen/ColourOrder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>

namespace levelgen {

namespace {
constexpr int COLOURS = 7;
}

std::vector<int> ColourOrder(const std::vector<PlacedGecko>& geckos, int width, int height)
{
    const int n = static_cast<int>(geckos.size());
    // Cell indices are row-major and must lie inside width * height, since they index this grid
    // unchecked; -1 marks an empty cell.
    std::vector<int> owner(static_cast<std::size_t>(width) * height, -1);
    for (int g = 0; g < n; ++g) {
        for (const int c : geckos[g].cells) {
            owner[c] = g;
        }
    }
    std::vector<std::vector<int>> touching(n);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int a = owner[y * width + x];
            if (a < 0) {
                continue;
            }
            // Looking only right and up meets each pair of adjacent cells once, so the link is
            // recorded in both directions.
            const int right = x + 1 < width ? owner[y * width + x + 1] : -1;
            const int up = y + 1 < height ? owner[(y + 1) * width + x] : -1;
            for (const int b : {right, up}) {
                if (b >= 0 && b != a) {
                    touching[a].push_back(b);
                    touching[b].push_back(a);
                }
            }
        }
    }
    // Without duplicates, a neighbour sharing five cell edges counts as one clash, not five.
    for (auto& t : touching) {
        std::sort(t.begin(), t.end());
        t.erase(std::unique(t.begin(), t.end()), t.end());
    }

    std::vector<int> colour(n, -1);
    std::array<int, COLOURS> size{};
    for (int g = 0; g < n; ++g) {
        std::array<int, COLOURS> clash{};
        for (const int t : touching[g]) {
            if (colour[t] >= 0) {
                ++clash[colour[t]];
            }
        }
        int best = 0;
        for (int c = 1; c < COLOURS; ++c) {
            // Fewest clashes wins, then the smaller class, then the lower colour number. With more
            // than seven colours' worth of mutual contact, a clash can remain.
            if (clash[c] < clash[best] || (clash[c] == clash[best] && size[c] < size[best])) {
                best = c;
            }
        }
        colour[g] = best;
        ++size[best];
    }

    // Positions with index mod 7 == c; the largest classes take the colours with most positions.
    std::array<int, COLOURS> slots{};
    // With 16 geckos, colours 0 and 1 have three positions and the other five have two.
    for (int c = 0; c < COLOURS; ++c) {
        slots[c] = n / COLOURS + (c < n % COLOURS ? 1 : 0);
    }
    std::array<int, COLOURS> bySize{};
    std::iota(bySize.begin(), bySize.end(), 0);
    std::stable_sort(bySize.begin(), bySize.end(), [&](int a, int b) { return size[a] > size[b]; });
    std::array<int, COLOURS> relabel{};
    for (int c = 0; c < COLOURS; ++c) {
        // Renaming whole classes cannot create a new clash.
        relabel[bySize[c]] = c;
    }
    size.fill(0);
    for (int g = 0; g < n; ++g) {
        colour[g] = relabel[colour[g]];
        ++size[colour[g]];
    }
    // Move geckos out of crowded classes where no neighbour forbids it.
    for (bool moved = true; moved;) {
        moved = false;
        for (int g = 0; g < n; ++g) {
            const int from = colour[g];
            if (size[from] <= slots[from]) {
                continue;
            }
            for (int to = 0; to < COLOURS; ++to) {
                if (size[to] >= slots[to]) {
                    continue;
                }
                const bool clash = std::any_of(touching[g].begin(), touching[g].end(),
                                               [&](int t) { return colour[t] == to; });
                if (!clash) {
                    colour[g] = to;
                    --size[from];
                    ++size[to];
                    moved = true;
                    break;
                }
            }
        }
    }

    std::array<std::vector<int>, COLOURS> classes;
    for (int g = 0; g < n; ++g) {
        classes[colour[g]].push_back(g);
    }
    std::array<std::size_t, COLOURS> next{};
    std::vector<int> order;
    order.reserve(n);
    for (int i = 0; i < n; ++i) {
        int c = i % COLOURS;
        // A class that runs out borrows from the lowest one with geckos left, giving that gecko
        // another colour, possibly a neighbour's. Since i < n, some class still has one.
        if (next[c] >= classes[c].size()) {
            c = 0;
            while (next[c] >= classes[c].size()) {
                ++c;
            }
        }
        order.push_back(classes[c][next[c]++]);
    }
    return order;
}

std::optional<std::pair<int, int>> SameColourNeighbours(const LevelData& level)
{
    if (level.XSize <= 0 || level.YSize <= 0) {
        return std::nullopt;
    }
    const std::int64_t cells = static_cast<std::int64_t>(level.XSize) * level.YSize;
    std::vector<int> owner(static_cast<std::size_t>(cells), -1);
    for (int g = 0; g < static_cast<int>(level.Arrows.size()); ++g) {
        for (const std::int32_t i : level.Arrows[g].Indices) {
            if (i >= 0 && i < cells) {
                owner[i] = g;
            }
        }
    }
    for (std::int64_t i = 0; i < cells; ++i) {
        const int a = owner[i];
        // With XSize 5, cell 4 ends its row, so cell 5 is not its neighbour.
        const bool hasRight = (i % level.XSize) + 1 < level.XSize;
        for (const std::int64_t n : {hasRight ? i + 1 : -1, i + level.XSize < cells ? i + level.XSize : -1}) {
            if (a >= 0 && n >= 0 && owner[n] >= 0 && owner[n] != a && a % COLOURS == owner[n] % COLOURS) {
                return std::make_pair(std::min(a, owner[n]), std::max(a, owner[n]));
            }
        }
    }
    return std::nullopt;
}

}  // namespace levelgen
