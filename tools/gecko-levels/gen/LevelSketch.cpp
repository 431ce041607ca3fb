/*
 * Converts between text drawings and level data in both directions. Parse flips the rows into a
 * grid with y growing upwards, flood-fills it into one component per gecko, sorts the components,
 * and lets PathSearch recover the order of cells from head to tail. A gecko is accepted when
 * exactly one path covers its component, since the letters alone don't say which way a body runs.
 * Render does the reverse, choosing letters so that touching geckos stay apart where 26 letters
 * allow it.
 */
#include "gen/LevelSketch.h"
#include "gen/GridRows.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>
#include <vector>

#include <fmt/format.h>

namespace levelgen {

namespace {

constexpr std::array<int, 4> DX{1, -1, 0, 0};
constexpr std::array<int, 4> DY{0, 0, 1, -1};
// Bounds the calls to Step for one gecko, because the number of partial paths can explode in a
// thick patch of cells.
constexpr int SEARCH_LIMIT = 200000;

// One connected patch of a letter, ignoring case. Its cells are in flood order, which is not the
// order along the body.
struct Component {
    char letter = 0;
    int head = -1;
    int headRow = 0;  // rows counted from the top, for reading order
    int headX = 0;
    std::vector<int> cells;
};

// Paths from the head through every cell of the component; stops counting at two.
class PathSearch {
public:
    // Keeps a reference to componentOf, which has to outlive the search.
    PathSearch(const std::vector<int>& componentOf, int id, int width, int height, int size)
        : m_componentOf(componentOf), m_id(id), m_width(width), m_height(height), m_size(size)
    {
    }

    // Returns 0, 1 or 2, where 2 means "more than one", and leaves the first path in found. The
    // counters are not reset here, so each count takes a fresh object.
    int Count(int head, std::vector<int>& found)
    {
        m_used.assign(m_componentOf.size(), 0);
        m_path.clear();
        m_path.push_back(head);
        m_used[head] = 1;
        Step(found);
        return m_found;
    }

    // Ask this before trusting the count: a search that was cut off may report 0 or 1 although
    // more paths exist.
    bool Exhausted() const { return m_steps > SEARCH_LIMIT; }

private:
    // Depth-first search with backtracking: m_path is the body so far and m_used marks its cells.
    void Step(std::vector<int>& found)
    {
        if (m_found >= 2 || ++m_steps > SEARCH_LIMIT) {
            return;
        }
        // Cells are never repeated and never leave the component, so a path of this length has
        // covered all of it.
        if (static_cast<int>(m_path.size()) == m_size) {
            if (m_found++ == 0) {
                found = m_path;
            }
            return;
        }
        const int cur = m_path.back();
        const int x = cur % m_width, y = cur / m_width;
        for (int k = 0; k < 4; ++k) {
            const int nx = x + DX[k], ny = y + DY[k];
            if (nx < 0 || ny < 0 || nx >= m_width || ny >= m_height) {
                continue;
            }
            const int n = ny * m_width + nx;
            if (m_componentOf[n] != m_id || m_used[n]) {
                continue;
            }
            m_used[n] = 1;
            m_path.push_back(n);
            Step(found);
            m_path.pop_back();
            // Undone together with the pop, so that other branches may pass through this cell.
            m_used[n] = 0;
        }
    }

    const std::vector<int>& m_componentOf;
    int m_id, m_width, m_height, m_size;
    std::vector<std::uint8_t> m_used;
    std::vector<int> m_path;
    int m_found = 0;
    int m_steps = 0;
};

}  // namespace

std::optional<LevelData> LevelSketch::Parse(const std::string& text, std::string* error)
{
    const auto fail = [&](const std::string& why) -> std::optional<LevelData> {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    };
    const std::vector<std::string> rows = ReadGridRows(text);
    if (rows.empty()) {
        return fail("the sketch has no rows");
    }
    const int width = static_cast<int>(rows[0].size());
    const int height = static_cast<int>(rows.size());
    std::vector<char> grid(static_cast<std::size_t>(width) * height, '.');
    for (int r = 0; r < height; ++r) {
        // Widths are compared before any cell is read, as the loop below indexes the row up to the
        // first row's width.
        if (static_cast<int>(rows[r].size()) != width) {
            return fail(fmt::format("row {} is not as wide as the first", r + 1));
        }
        for (int x = 0; x < width; ++x) {
            const char c = rows[r][x];
            if (c != '.' && !std::isalpha(static_cast<unsigned char>(c))) {
                return fail(fmt::format("unexpected character '{}' in row {}", c, r + 1));
            }
            // The top line gets the highest y: with three rows, row 0 of the text lands at y = 2.
            grid[(height - 1 - r) * width + x] = c;
        }
    }

    std::vector<int> componentOf(grid.size(), -1);
    std::vector<Component> components;
    for (int start = 0; start < static_cast<int>(grid.size()); ++start) {
        if (grid[start] == '.' || componentOf[start] >= 0) {
            continue;
        }
        const int id = static_cast<int>(components.size());
        Component comp;
        comp.letter = static_cast<char>(std::tolower(static_cast<unsigned char>(grid[start])));
        std::vector<int> queue{start};
        componentOf[start] = id;
        // The queue grows while it is walked, so it is indexed rather than iterated; push_back may
        // move its storage.
        for (std::size_t i = 0; i < queue.size(); ++i) {
            const int c = queue[i];
            const int x = c % width, y = c / width;
            if (std::isupper(static_cast<unsigned char>(grid[c]))) {
                // Two geckos of the same letter that touch merge into one component and end up
                // here, as in "aAAa".
                if (comp.head >= 0) {
                    return fail(fmt::format("the gecko '{}' at row {} has two heads", comp.letter, height - y));
                }
                comp.head = c;
                comp.headRow = height - 1 - y;
                comp.headX = x;
            }
            for (int k = 0; k < 4; ++k) {
                const int nx = x + DX[k], ny = y + DY[k];
                if (nx < 0 || ny < 0 || nx >= width || ny >= height) {
                    continue;
                }
                const int n = ny * width + nx;
                if (componentOf[n] < 0 && grid[n] != '.' &&
                    std::tolower(static_cast<unsigned char>(grid[n])) == comp.letter) {
                    // Marked when queued, not when visited, so a cell reachable from two
                    // neighbours enters the list once.
                    componentOf[n] = id;
                    queue.push_back(n);
                }
            }
        }
        comp.cells = std::move(queue);
        if (comp.head < 0) {
            const int c = comp.cells[0];
            return fail(fmt::format("the gecko '{}' at row {}, column {} has no head (upper-case letter)",
                                    comp.letter, height - c / width, c % width + 1));
        }
        components.push_back(std::move(comp));
    }

    LevelData level;
    level.XSize = width;
    level.YSize = height;
    std::vector<int> order(components.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<int>(i);
    }
    // This order becomes the gecko numbering. Two components can't share a head cell, so there are
    // no ties and the result doesn't depend on the sort being stable.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const Component& ca = components[a];
        const Component& cb = components[b];
        if (ca.letter != cb.letter) {
            return ca.letter < cb.letter;
        }
        return ca.headRow != cb.headRow ? ca.headRow < cb.headRow : ca.headX < cb.headX;
    });
    for (const int id : order) {
        const Component& comp = components[id];
        const std::string where =
            fmt::format("the gecko '{}' with its head at row {}, column {}", comp.letter, comp.headRow + 1, comp.headX + 1);
        // A direction needs a second cell, and path[1] is read below.
        if (comp.cells.size() < 2) {
            return fail(where + " has a single cell");
        }
        PathSearch search(componentOf, id, width, height, static_cast<int>(comp.cells.size()));
        std::vector<int> path;
        const int paths = search.Count(comp.head, path);
        if (search.Exhausted()) {
            return fail(where + " is too tangled to follow");
        }
        if (paths == 0) {
            return fail(where + " is not one line of cells from its head");
        }
        // A 2 by 2 block with one head is such a case: its body could run round either way.
        if (paths > 1) {
            return fail(where + " can be followed in more than one way");
        }
        ArrowData arrow;
        arrow.X = path[0] % width;
        arrow.Y = path[0] / width;
        arrow.Dx = arrow.X - path[1] % width;
        arrow.Dy = arrow.Y - path[1] / width;
        arrow.Indices.assign(path.begin(), path.end());
        for (std::size_t i = 2; i < path.size(); ++i) {
            // Equal index steps mean a straight run. At width 5, the path 7, 6, 5, 10 has steps
            // -1, -1, +5 and so one bend.
            if (path[i] - path[i - 1] != path[i - 1] - path[i - 2]) {
                ++arrow.BendCount;
            }
        }
        level.Arrows.push_back(std::move(arrow));
    }
    return level;
}

// Tolerates levels that Parse would not produce: indices off the board are ignored, and a cell
// claimed twice is drawn for the gecko listed first. Parsing the drawing again may renumber
// geckos, because numbers then follow the letters.
std::string LevelSketch::Render(const LevelData& level)
{
    const int width = std::max(0, level.XSize);
    const int height = std::max(0, level.YSize);
    const std::int64_t cellCount = static_cast<std::int64_t>(width) * height;
    std::vector<int> owner(static_cast<std::size_t>(cellCount), -1);
    const int n = static_cast<int>(level.Arrows.size());
    for (int g = 0; g < n; ++g) {
        for (const std::int32_t i : level.Arrows[g].Indices) {
            if (i >= 0 && i < cellCount && owner[i] < 0) {
                owner[i] = g;
            }
        }
    }
    // Touching geckos get different letters.
    std::vector<int> letter(n, 0);
    for (int g = 0; g < n; ++g) {
        std::array<bool, 26> used{};
        for (const std::int32_t i : level.Arrows[g].Indices) {
            if (i < 0 || i >= cellCount) {
                continue;
            }
            const int x = i % width, y = i / width;
            for (int k = 0; k < 4; ++k) {
                const int nx = x + DX[k], ny = y + DY[k];
                if (nx < 0 || ny < 0 || nx >= width || ny >= height) {
                    continue;
                }
                const int o = owner[ny * width + nx];
                // Later geckos have no letter yet; they avoid this one when their own turn comes.
                if (o >= 0 && o < g) {
                    used[letter[o]] = true;
                }
            }
        }
        // Starting at g % 26 spreads the letters out, so gecko 27 starts again at 'b'. If all 26
        // are taken by neighbours, the loop comes full circle and the starting letter is used.
        int pick = g % 26;
        for (int tries = 0; tries < 26 && used[pick]; ++tries) {
            pick = (pick + 1) % 26;
        }
        letter[g] = pick;
    }
    std::string out;
    // Highest y first, matching the flip in Parse.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const int o = owner[y * width + x];
            if (o < 0) {
                out += '.';
                continue;
            }
            const bool head = !level.Arrows[o].Indices.empty() && level.Arrows[o].Indices[0] == y * width + x;
            out += static_cast<char>((head ? 'A' : 'a') + letter[o]);
        }
        out += '\n';
    }
    return out;
}

}  // namespace levelgen
