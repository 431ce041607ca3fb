#include "gen/BoardFill.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "gen/Rng.h"

namespace levelgen {

namespace {

constexpr std::array<int, 4> DX{1, -1, 0, 0};
constexpr std::array<int, 4> DY{0, 0, 1, -1};
constexpr double HUG_PULL = 0.8;
constexpr int WALK_TRIES = 6;

// 0..4 around the circle, rising with the angle; plain arithmetic keeps it the same everywhere.
double PseudoAngle(double dx, double dy)
{
    if (dx == 0 && dy == 0) {
        return 0;
    }
    if (dy >= 0) {
        return dx >= 0 ? dy / (dx + dy) : 1 - dx / (-dx + dy);
    }
    return dx < 0 ? 2 - dy / (-dx - dy) : 3 + dx / (dx - dy);
}

int CountBends(const std::vector<int>& cells)
{
    int bends = 0;
    for (std::size_t i = 2; i < cells.size(); ++i) {
        const int a = cells[i - 1] - cells[i - 2];
        const int b = cells[i] - cells[i - 1];
        if (a != b) {
            ++bends;
        }
    }
    return bends;
}

// One board being filled. Invariant: every placed gecko's way out was clear of all geckos placed
// before it when it was placed.
class BoardFill {
public:
    BoardFill(const ShapeMask& mask, const DifficultyProfile& profile, int target, double fillCap, std::uint64_t seed)
        : m_mask(mask), m_profile(profile), m_w(mask.Width()), m_h(mask.Height()), m_target(target), m_rng(seed)
    {
        const int cells = m_w * m_h;
        m_owner.assign(cells, -1);
        m_rowMin.assign(m_h, m_w);
        m_rowMax.assign(m_h, -1);
        m_colMin.assign(m_w, m_h);
        m_colMax.assign(m_w, -1);
        m_rayPass.resize(cells);
        m_mark.assign(cells, 0);
        m_mark2.assign(cells, 0);
        m_allowed = mask.InsideCount();
        m_empty = m_allowed;
        m_leaveOpen = fillCap > 0 ? m_allowed - static_cast<int>(fillCap * m_allowed + 0.5) : 0;
    }

    std::vector<PlacedGecko> Run()
    {
        const std::vector<int> order = InsideOutOrder();
        std::vector<std::uint8_t> failed(m_owner.size(), 0);
        for (const int tail : order) {
            if (static_cast<int>(m_placed.size()) >= m_target || m_empty <= m_leaveOpen) {
                break;
            }
            if (m_owner[tail] >= 0 || failed[tail]) {
                continue;
            }
            // Inner geckos may be kept out of the swept rings, which must stay open ahead of the sweep.
            m_floor = m_profile.ringsKeptOpen && m_depth[tail] > m_sweepRings ? m_sweepRings + 1 : 0;
            if (!PlaceFrom(tail, SampleLength(), m_profile.maxLength, m_profile.minRay, WALK_TRIES)) {
                failed[tail] = 1;
            }
        }
        m_floor = 0;
        // Mop up what the main pass left: grow tails into holes, then short geckos; a way out of zero
        // cells (a head on the edge facing off the board) only where the difficulty allows free geckos.
        const int cap = m_target + m_target / 10 + 2;
        for (int round = 0; round < 4 && m_empty > m_leaveOpen; ++round) {
            bool progress = false;
            for (const int minRay : {m_profile.minRay, m_profile.edgeFill ? 0 : m_profile.minRay}) {
                for (const int cell : order) {
                    if (static_cast<int>(m_placed.size()) >= cap || m_empty <= m_leaveOpen) {
                        break;
                    }
                    if (m_owner[cell] < 0 && PlaceFrom(cell, m_rng.Between(2, 4), m_profile.maxLength, minRay, 8)) {
                        progress = true;
                    }
                }
            }
            progress = ExtendTails(order) || progress;
            if (!progress) {
                break;
            }
        }
        return std::move(m_placed);
    }

private:
    int X(int cell) const { return cell % m_w; }
    int Y(int cell) const { return cell / m_w; }
    bool Open(int x, int y) const { return m_mask.Inside(x, y) && m_owner[y * m_w + x] < 0; }

    // Deepest cells (farthest from the shape's edge) first, loosened by the difficulty's jitter: a
    // board filled from the outside in would wall in cells that no gecko could ever leave from.
    std::vector<int> InsideOutOrder()
    {
        std::vector<int>& depth = m_depth;
        depth.assign(m_owner.size(), 0);
        std::vector<int> queue;
        for (int y = 0; y < m_h; ++y) {
            for (int x = 0; x < m_w; ++x) {
                if (!m_mask.Inside(x, y)) {
                    continue;
                }
                for (int k = 0; k < 4; ++k) {
                    if (!m_mask.Inside(x + DX[k], y + DY[k])) {
                        depth[y * m_w + x] = 1;
                        queue.push_back(y * m_w + x);
                        break;
                    }
                }
            }
        }
        for (std::size_t i = 0; i < queue.size(); ++i) {
            const int c = queue[i];
            for (int k = 0; k < 4; ++k) {
                const int nx = X(c) + DX[k];
                const int ny = Y(c) + DY[k];
                if (m_mask.Inside(nx, ny) && depth[ny * m_w + nx] == 0) {
                    depth[ny * m_w + nx] = depth[c] + 1;
                    queue.push_back(ny * m_w + nx);
                }
            }
        }
        // The outer rings go round in one sweep: geckos there chain along the edge, each one's way out
        // running ahead over cells the sweep has not reached yet.
        double cx = 0, cy = 0;
        for (const int c : queue) {
            cx += X(c);
            cy += Y(c);
        }
        cx /= std::max<std::size_t>(1, queue.size());
        cy /= std::max<std::size_t>(1, queue.size());
        // The rings are cut into arcs, swept one after another, each its own way round; every arc
        // ends in a gecko that is free at the start, so fewer arcs make a harder level.
        const double turn = 4.0 * m_rng.Unit();
        const int rim = static_cast<int>(std::count_if(queue.begin(), queue.end(), [&](int c) { return depth[c] == 1; }));
        const int deepest = queue.empty() ? 0 : depth[queue.back()];
        // Thin shapes (letters, limbs) are nearly all rim: sweeping them would leave them empty.
        constexpr double MAX_RIM_SHARE = 0.3;
        const bool solid = deepest > 2 * m_profile.sweepRings + 1 && rim <= MAX_RIM_SHARE * queue.size();
        m_sweepRings = solid ? m_profile.sweepRings : 0;
        const int arcs = m_profile.arcCells > 0 ? std::max(1, rim / m_profile.arcCells) : 1;
        std::vector<std::uint8_t> backwards(arcs);
        for (auto& b : backwards) {
            b = m_rng.Chance(0.5) ? 1 : 0;
        }
        struct Keyed {
            double key;
            int cell;
        };
        std::vector<Keyed> keyed;
        for (const int c : queue) {
            double key = depth[c] + m_profile.depthJitter * m_rng.Unit();
            if (depth[c] <= m_sweepRings) {
                double a = PseudoAngle(X(c) - cx, Y(c) - cy) + turn;
                a = (a >= 4.0 ? a - 4.0 : a) / 4.0 * arcs;
                const int arc = std::min(arcs - 1, static_cast<int>(a));
                const double along = backwards[arc] ? 1.0 - (a - arc) : a - arc;
                // All swept rings advance together, so ahead of the sweep every ring is still open.
                key = m_sweepRings * (1.0 - (arc + along * 0.999) / arcs) + 0.0001 * depth[c];
            }
            keyed.push_back({key, c});
        }
        std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            return a.key != b.key ? a.key > b.key : a.cell < b.cell;
        });
        std::vector<int> order;
        order.reserve(keyed.size());
        for (const Keyed& k : keyed) {
            order.push_back(k.cell);
        }
        return order;
    }

    int SampleLength()
    {
        const int remaining = std::max(1, m_target - static_cast<int>(m_placed.size()));
        const double share = m_leaveOpen > 0 ? 1.0 - static_cast<double>(m_leaveOpen) / m_allowed : m_profile.fill;
        const double wanted = share * m_allowed - (m_allowed - m_empty);
        double mean = wanted / remaining;
        mean = std::clamp(mean, 2.0, static_cast<double>(m_profile.maxLength));
        double factor = 0.45 + 0.55 * (m_rng.Unit() + m_rng.Unit());
        if (m_rng.Chance(m_profile.longChance)) {
            factor *= 1.8;
        }
        const int length = static_cast<int>(mean * factor + 0.5);
        return std::clamp(length, 2, m_profile.maxLength);
    }

    // Whether the last cell of a tail-to-head body can be its head: the way out is clear of placed
    // geckos and of the body itself, and long enough.
    bool HeadOk(const std::vector<int>& body, int minRay) const
    {
        const int h = body.back();
        const int p = body[body.size() - 2];
        const int hx = X(h), hy = Y(h);
        const int dx = hx - X(p), dy = hy - Y(p);
        int ray = 0;
        if (dx == 1) {
            if (m_rowMax[hy] > hx) {
                return false;
            }
            ray = m_w - 1 - hx;
        } else if (dx == -1) {
            if (m_rowMin[hy] < hx) {
                return false;
            }
            ray = hx;
        } else if (dy == 1) {
            if (m_colMax[hx] > hy) {
                return false;
            }
            ray = m_h - 1 - hy;
        } else {
            if (m_colMin[hx] < hy) {
                return false;
            }
            ray = hy;
        }
        if (ray < minRay) {
            return false;
        }
        for (std::size_t i = 0; i + 1 < body.size(); ++i) {
            const int cx = X(body[i]), cy = Y(body[i]);
            const bool ahead = (dx != 0 && cy == hy && (cx - hx) * dx > 0) || (dy != 0 && cx == hx && (cy - hy) * dy > 0);
            if (ahead) {
                return false;
            }
        }
        return true;
    }

    int RayLength(const std::vector<int>& body) const
    {
        const int h = body.back();
        const int p = body[body.size() - 2];
        const int dx = X(h) - X(p), dy = Y(h) - Y(p);
        if (dx == 1) {
            return m_w - 1 - X(h);
        }
        if (dx == -1) {
            return X(h);
        }
        return dy == 1 ? m_h - 1 - Y(h) : Y(h);
    }

    // A self-avoiding walk from the tail through open cells, hugging what is already there; it stops
    // at a cell that can be a head once it is long enough. Result: tail to head.
    bool TryWalk(int tail, int targetLength, int maxLength, int minRay, std::vector<int>& body)
    {
        body.clear();
        body.push_back(tail);
        const int gen = ++m_markGen;
        m_mark[tail] = gen;
        int lastDir = -1;
        std::size_t valid = 0;
        while (static_cast<int>(body.size()) < maxLength) {
            const int cur = body.back();
            std::array<int, 4> next{};
            std::array<double, 4> weight{};
            int options = 0;
            double total = 0;
            for (int k = 0; k < 4; ++k) {
                const int nx = X(cur) + DX[k];
                const int ny = Y(cur) + DY[k];
                if (!Open(nx, ny) || m_mark[ny * m_w + nx] == gen || m_depth[ny * m_w + nx] < m_floor) {
                    continue;
                }
                const int n = ny * m_w + nx;
                // A body never touches itself beside its own line: folded bodies read as one blob.
                bool touchesSelf = false;
                int tight = 0;
                for (int j = 0; j < 4; ++j) {
                    const int mx = nx + DX[j];
                    const int my = ny + DY[j];
                    const bool inside = mx >= 0 && my >= 0 && mx < m_w && my < m_h;
                    if (inside && m_mark[my * m_w + mx] == gen && my * m_w + mx != cur) {
                        touchesSelf = true;
                    }
                    if (!Open(mx, my) || (inside && m_mark[my * m_w + mx] == gen)) {
                        ++tight;
                    }
                }
                if (touchesSelf) {
                    continue;
                }
                double w = lastDir < 0 ? 1.0 : (k == lastDir ? 1.0 - m_profile.turnChance : m_profile.turnChance * 0.5);
                w *= 1.0 + HUG_PULL * tight;
                if (static_cast<int>(body.size()) + 1 >= targetLength) {
                    body.push_back(n);
                    if (HeadOk(body, minRay)) {
                        w *= 4.0;
                    }
                    body.pop_back();
                }
                next[options] = n;
                weight[options] = w;
                total += w;
                ++options;
            }
            if (options == 0) {
                break;
            }
            double pick = m_rng.Unit() * total;
            int chosen = options - 1;
            for (int i = 0; i < options; ++i) {
                if (pick < weight[i]) {
                    chosen = i;
                    break;
                }
                pick -= weight[i];
            }
            const int n = next[chosen];
            const int d = n - cur;
            lastDir = d == 1 ? 0 : d == -1 ? 1 : d == m_w ? 2 : 3;
            body.push_back(n);
            m_mark[n] = gen;
            if (HeadOk(body, minRay)) {
                valid = body.size();
                if (static_cast<int>(body.size()) >= targetLength) {
                    break;
                }
            }
        }
        if (valid < 2) {
            return false;
        }
        body.resize(valid);
        return true;
    }

    struct Blocking {
        int freeCovered = 0;
        int chain = 1;
    };

    // What a body would do to the geckos before it: how many free ones it covers and the chain it ends.
    Blocking BlockingOf(const std::vector<int>& body)
    {
        Blocking b;
        const int gen = ++m_geckoGen;
        int longest = 0;
        for (const int c : body) {
            for (const int g : m_rayPass[c]) {
                if (m_geckoMark[g] == gen) {
                    continue;
                }
                m_geckoMark[g] = gen;
                b.freeCovered += m_clear[g];
                longest = std::max(longest, m_chain[g]);
            }
        }
        b.chain = longest + 1;
        return b;
    }

    double Score(const std::vector<int>& body, int targetLength)
    {
        const Blocking blocking = BlockingOf(body);
        const int gen = ++m_markGen;
        for (const int c : body) {
            m_mark[c] = gen;
        }
        const int gen2 = ++m_mark2Gen;
        int hug = 0;
        int dead = 0;
        for (const int c : body) {
            for (int k = 0; k < 4; ++k) {
                const int nx = X(c) + DX[k];
                const int ny = Y(c) + DY[k];
                if (!Open(nx, ny)) {
                    ++hug;
                    continue;
                }
                const int n = ny * m_w + nx;
                if (m_mark[n] == gen || m_mark2[n] == gen2) {
                    continue;
                }
                m_mark2[n] = gen2;
                bool isolated = true;
                for (int j = 0; j < 4 && isolated; ++j) {
                    const int mx = nx + DX[j];
                    const int my = ny + DY[j];
                    if (Open(mx, my) && m_mark[my * m_w + mx] != gen) {
                        isolated = false;
                    }
                }
                dead += isolated ? 1 : 0;
            }
        }
        const int length = static_cast<int>(body.size());
        std::vector<int> headFirst(body.rbegin(), body.rend());
        const int bends = CountBends(headFirst);
        return m_profile.blockWeight * blocking.freeCovered + m_profile.chainWeight * blocking.chain +
               m_profile.rayWeight * std::min(RayLength(body), 8) + 0.5 * hug / length - 4.0 * dead -
               0.3 * std::abs(length - targetLength) + 0.15 * bends;
    }

    bool OnOwnWay(int g, int cell) const
    {
        const std::vector<int>& cells = m_placed[g].cells;
        const int hx = X(cells[0]), hy = Y(cells[0]);
        const int dx = hx - X(cells[1]), dy = hy - Y(cells[1]);
        const int cx = X(cell), cy = Y(cell);
        return (dx != 0 && cy == hy && (cx - hx) * dx > 0) || (dy != 0 && cx == hx && (cy - hy) * dy > 0);
    }

    bool TouchesBeyondTail(int g, int cell) const
    {
        const int tail = m_placed[g].cells.back();
        for (int k = 0; k < 4; ++k) {
            const int nx = X(cell) + DX[k], ny = Y(cell) + DY[k];
            if (nx >= 0 && ny >= 0 && nx < m_w && ny < m_h && m_owner[ny * m_w + nx] == g && ny * m_w + nx != tail) {
                return true;
            }
        }
        return false;
    }

    // A hole next to a tail joins that gecko when only geckos placed before it have their way out
    // through the hole: the reverse placing order still clears the board.
    bool ExtendTails(const std::vector<int>& order)
    {
        bool any = false;
        for (bool grew = true; grew;) {
            grew = false;
            for (const int c : order) {
                if (m_owner[c] >= 0 || m_empty <= m_leaveOpen) {
                    continue;
                }
                int best = -1;
                for (int k = 0; k < 4; ++k) {
                    const int nx = X(c) + DX[k], ny = Y(c) + DY[k];
                    if (nx < 0 || ny < 0 || nx >= m_w || ny >= m_h) {
                        continue;
                    }
                    const int g = m_owner[ny * m_w + nx];
                    if (g < 0 || m_placed[g].cells.back() != ny * m_w + nx ||
                        static_cast<int>(m_placed[g].cells.size()) >= m_profile.maxLength + 2 || OnOwnWay(g, c) ||
                        TouchesBeyondTail(g, c)) {
                        continue;
                    }
                    const bool later = std::any_of(m_rayPass[c].begin(), m_rayPass[c].end(),
                                                   [g](int h) { return h >= g; });
                    if (!later && (best < 0 || m_placed[g].cells.size() < m_placed[best].cells.size())) {
                        best = g;
                    }
                }
                if (best < 0) {
                    continue;
                }
                for (const int h : m_rayPass[c]) {
                    m_clear[h] = 0;
                    m_chain[best] = std::max(m_chain[best], m_chain[h] + 1);
                }
                std::vector<int>().swap(m_rayPass[c]);
                Occupy(c, best);
                m_placed[best].cells.push_back(c);
                m_placed[best].bends = CountBends(m_placed[best].cells);
                grew = any = true;
            }
        }
        return any;
    }

    void Occupy(int c, int id)
    {
        m_owner[c] = id;
        const int x = X(c), y = Y(c);
        m_rowMin[y] = std::min(m_rowMin[y], x);
        m_rowMax[y] = std::max(m_rowMax[y], x);
        m_colMin[x] = std::min(m_colMin[x], y);
        m_colMax[x] = std::max(m_colMax[x], y);
        --m_empty;
    }

    bool PlaceFrom(int tail, int targetLength, int maxLength, int minRay, int tries)
    {
        double bestScore = -std::numeric_limits<double>::infinity();
        bool found = false;
        for (int t = 0; t < tries; ++t) {
            if (!TryWalk(tail, targetLength, maxLength, minRay, m_walk)) {
                continue;
            }
            const double s = Score(m_walk, targetLength);
            if (!found || s > bestScore) {
                bestScore = s;
                m_best = m_walk;
                found = true;
            }
        }
        if (found) {
            Commit(m_best);
        }
        return found;
    }

    void Commit(const std::vector<int>& body)
    {
        const int id = static_cast<int>(m_placed.size());
        m_geckoMark.push_back(0);
        const Blocking blocking = BlockingOf(body);
        for (const int c : body) {
            for (const int g : m_rayPass[c]) {
                m_clear[g] = 0;
            }
            std::vector<int>().swap(m_rayPass[c]);
            Occupy(c, id);
        }
        const int h = body.back();
        const int p = body[body.size() - 2];
        const int dx = X(h) - X(p), dy = Y(h) - Y(p);
        for (int x = X(h) + dx, y = Y(h) + dy; x >= 0 && y >= 0 && x < m_w && y < m_h; x += dx, y += dy) {
            if (m_mask.Inside(x, y)) {
                m_rayPass[y * m_w + x].push_back(id);
            }
        }
        m_clear.push_back(1);
        m_chain.push_back(blocking.chain);
        PlacedGecko gecko;
        gecko.cells.assign(body.rbegin(), body.rend());
        gecko.bends = CountBends(gecko.cells);
        m_placed.push_back(std::move(gecko));
    }

    const ShapeMask& m_mask;
    const DifficultyProfile& m_profile;
    int m_w;
    int m_h;
    int m_target;
    Rng m_rng;
    int m_allowed = 0;
    int m_empty = 0;
    int m_leaveOpen = 0;  // open cells a designer asked to keep
    std::vector<int> m_owner;
    std::vector<int> m_depth;  // steps to the shape's edge; 1 on the edge
    int m_floor = 0;           // walks keep to cells at least this deep
    int m_sweepRings = 0;      // the rings this board sweeps
    std::vector<int> m_rowMin, m_rowMax, m_colMin, m_colMax;  // extremes of placed cells per row / column
    std::vector<std::vector<int>> m_rayPass;                  // geckos whose way out crosses an open cell
    std::vector<std::uint8_t> m_clear;                        // gecko's way out still clear
    std::vector<int> m_chain;                                 // longest chain of geckos it would free
    std::vector<int> m_mark;
    int m_markGen = 0;
    std::vector<int> m_mark2;
    int m_mark2Gen = 0;
    std::vector<int> m_geckoMark;
    int m_geckoGen = 0;
    std::vector<int> m_walk;
    std::vector<int> m_best;
    std::vector<PlacedGecko> m_placed;
};

}  // namespace

std::vector<PlacedGecko> FillBoard(const ShapeMask& mask, const DifficultyProfile& profile, int target,
                                   double fillCap, std::uint64_t seed)
{
    return BoardFill(mask, profile, target, fillCap, seed).Run();
}

}  // namespace levelgen
