#include "gen/ChainPlanner.h"

#include <algorithm>
#include <cstddef>
#include <deque>

#include "Levels/LevelGenerator.h"

namespace levelgen {

namespace {

constexpr int NONE = -1;

// A bipartite matching between chain entries and list files: an entry holds the file its difficulty
// selects there. Augmenting paths move entries between their allowed difficulties.
class Matching {
public:
    Matching(const std::vector<ChainSlot>& slots, int shapedFrequency, const ChainPlanner::Lists& lists)
    {
        int next = 0;
        for (int d = 0; d < ChainPlanner::DIFFICULTIES; ++d) {
            m_ordinaryBase[d] = next;
            next += lists.ordinary[d];
            m_shapedBase[d] = next;
            next += lists.shaped[d];
        }
        m_holder.assign(static_cast<std::size_t>(next), NONE);
        m_nodeSlots.resize(static_cast<std::size_t>(next));
        m_edges.resize(slots.size());
        m_pick.assign(slots.size(), NONE);
        for (std::size_t j = 0; j < slots.size(); ++j) {
            const bool shaped = LevelGenerator::IsShapedIndex(static_cast<std::int64_t>(j), shapedFrequency);
            std::vector<LevelDifficulty> allowed = slots[j].allowed;
            if (allowed.empty() || j + 1 == slots.size()) {
                allowed = {slots[j].difficulty};
            }
            for (const LevelDifficulty difficulty : allowed) {
                const int d = static_cast<int>(difficulty);
                const int length = shaped ? lists.shaped[d] : lists.ordinary[d];
                if (length <= 0) {
                    continue;
                }
                const int node = (shaped ? m_shapedBase[d] : m_ordinaryBase[d]) + static_cast<int>(j % static_cast<std::size_t>(length));
                m_edges[j].push_back({difficulty, node});
                m_nodeSlots[static_cast<std::size_t>(node)].push_back(static_cast<int>(j));
            }
        }
    }

    // In chain order, each entry takes its designed difficulty's file if free; the first entries, which
    // must not repeat a file, may take an allowed other instead.
    void Greedy(int distinctBefore)
    {
        for (std::size_t j = 0; j < m_edges.size(); ++j) {
            for (const Edge& e : m_edges[j]) {
                if (m_holder[static_cast<std::size_t>(e.node)] == NONE) {
                    Assign(static_cast<int>(j), e.node);
                    break;
                }
                if (static_cast<int>(j) >= distinctBefore) {
                    break;
                }
            }
        }
    }

    bool Held(int node) const { return m_holder[static_cast<std::size_t>(node)] != NONE; }
    int NodeCount() const { return static_cast<int>(m_holder.size()); }
    bool Matched(int slot) const { return m_pick[static_cast<std::size_t>(slot)] != NONE; }
    int Base(int d, bool shaped) const { return shaped ? m_shapedBase[d] : m_ordinaryBase[d]; }

    // Finds entries to hand a file along so that `target` gets a holder. The entry at the far end either
    // held nothing or gives up a file nobody needs (`required` says which files must stay held).
    bool AugmentToNode(int target, const std::vector<char>& required)
    {
        std::vector<int> parent(m_edges.size(), NONE);
        std::vector<int> takes(m_edges.size(), NONE);
        std::vector<char> seen(m_edges.size(), 0);
        std::deque<int> queue;
        // Latest entries first: a file that needs a difficulty moved is better served late in the game,
        // where the curve is level, than early, where it still rises.
        const std::vector<int>& candidates = m_nodeSlots[static_cast<std::size_t>(target)];
        for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
            seen[static_cast<std::size_t>(*it)] = 1;
            takes[static_cast<std::size_t>(*it)] = target;
            queue.push_back(*it);
        }
        while (!queue.empty()) {
            const int s = queue.front();
            queue.pop_front();
            const int old = m_pick[static_cast<std::size_t>(s)];
            if (old == NONE || !required[static_cast<std::size_t>(old)]) {
                for (int cur = s; cur != NONE; cur = parent[static_cast<std::size_t>(cur)]) {
                    Assign(cur, takes[static_cast<std::size_t>(cur)]);
                }
                return true;
            }
            const std::vector<int>& next = m_nodeSlots[static_cast<std::size_t>(old)];
            for (auto it = next.rbegin(); it != next.rend(); ++it) {
                const int t = *it;
                if (!seen[static_cast<std::size_t>(t)]) {
                    seen[static_cast<std::size_t>(t)] = 1;
                    takes[static_cast<std::size_t>(t)] = old;
                    parent[static_cast<std::size_t>(t)] = s;
                    queue.push_back(t);
                }
            }
        }
        return false;
    }

    // Finds a file for an entry that holds none, moving others along: a free one if any path leads to one,
    // else one that a later entry gives up (that entry then repeats a file instead, later in the game).
    bool AugmentFromSlot(int start)
    {
        std::vector<int> parent(m_edges.size(), NONE);
        std::vector<int> via(m_edges.size(), NONE);  // the file an entry hands to its parent
        std::vector<char> seen(m_edges.size(), 0);
        std::deque<int> queue{start};
        seen[static_cast<std::size_t>(start)] = 1;
        int displaceFrom = NONE;  // the entry that would take a later entry's file, and that file
        int displaceNode = NONE;
        while (!queue.empty()) {
            const int s = queue.front();
            queue.pop_front();
            for (const Edge& e : m_edges[static_cast<std::size_t>(s)]) {
                if (e.node == m_pick[static_cast<std::size_t>(s)]) {
                    continue;
                }
                const int holder = m_holder[static_cast<std::size_t>(e.node)];
                if (holder == NONE) {
                    HandAlong(s, e.node, parent, via);
                    return true;
                }
                if (holder > start && displaceFrom == NONE) {
                    displaceFrom = s;
                    displaceNode = e.node;
                }
                if (!seen[static_cast<std::size_t>(holder)]) {
                    seen[static_cast<std::size_t>(holder)] = 1;
                    parent[static_cast<std::size_t>(holder)] = s;
                    via[static_cast<std::size_t>(holder)] = e.node;
                    queue.push_back(holder);
                }
            }
        }
        if (displaceFrom == NONE) {
            return false;
        }
        const int later = m_holder[static_cast<std::size_t>(displaceNode)];
        m_pick[static_cast<std::size_t>(later)] = NONE;
        m_holder[static_cast<std::size_t>(displaceNode)] = NONE;
        HandAlong(displaceFrom, displaceNode, parent, via);
        return true;
    }

    // The difficulty each entry settled on; entries without a file keep their designed one.
    std::vector<LevelDifficulty> Chain(const std::vector<ChainSlot>& slots) const
    {
        std::vector<LevelDifficulty> chain;
        chain.reserve(slots.size());
        for (std::size_t j = 0; j < slots.size(); ++j) {
            LevelDifficulty d = slots[j].difficulty;
            for (const Edge& e : m_edges[j]) {
                if (e.node == m_pick[j]) {
                    d = e.difficulty;
                }
            }
            chain.push_back(d);
        }
        return chain;
    }

private:
    struct Edge {
        LevelDifficulty difficulty;
        int node;
    };

    // `s` takes `node`; each entry up the path takes the file the one below it gave up.
    void HandAlong(int s, int node, const std::vector<int>& parent, const std::vector<int>& via)
    {
        for (int cur = s; cur != NONE;) {
            const int handed = via[static_cast<std::size_t>(cur)];
            Assign(cur, node);
            node = handed;
            cur = parent[static_cast<std::size_t>(cur)];
        }
    }

    void Assign(int slot, int node)
    {
        const int old = m_pick[static_cast<std::size_t>(slot)];
        if (old != NONE && m_holder[static_cast<std::size_t>(old)] == slot) {
            m_holder[static_cast<std::size_t>(old)] = NONE;
        }
        m_pick[static_cast<std::size_t>(slot)] = node;
        m_holder[static_cast<std::size_t>(node)] = slot;
    }

    std::array<int, ChainPlanner::DIFFICULTIES> m_ordinaryBase{};
    std::array<int, ChainPlanner::DIFFICULTIES> m_shapedBase{};
    std::vector<int> m_holder;                  // file -> entry holding it
    std::vector<std::vector<int>> m_nodeSlots;  // file -> entries that may hold it
    std::vector<std::vector<Edge>> m_edges;     // entry -> files it may hold, designed difficulty first
    std::vector<int> m_pick;                    // entry -> file it holds
};

}  // namespace

ChainPlanner::Result ChainPlanner::Plan(const std::vector<ChainSlot>& slots, int shapedFrequency, const Lists& lists,
                                        int distinctBefore)
{
    Result result;
    if (slots.empty()) {
        return result;
    }
    Matching matching(slots, shapedFrequency, lists);
    matching.Greedy(distinctBefore);
    // Every file outside the tail bucket must be held by some entry.
    const auto tail = static_cast<int>(slots.back().difficulty);
    std::vector<char> required(static_cast<std::size_t>(matching.NodeCount()), 0);
    for (int d = 0; d < DIFFICULTIES; ++d) {
        for (const bool shaped : {false, true}) {
            const int length = shaped ? lists.shaped[d] : lists.ordinary[d];
            for (int p = 0; p < length && d != tail; ++p) {
                required[static_cast<std::size_t>(matching.Base(d, shaped) + p)] = 1;
            }
        }
    }
    for (int node = 0; node < matching.NodeCount(); ++node) {
        if (required[static_cast<std::size_t>(node)] && !matching.Held(node) &&
            !matching.AugmentToNode(node, required)) {
            ++result.unreached;
        }
    }
    // Then, in chain order, each of the first entries without a file of its own takes one, from a later
    // entry if need be. Later entries keep their designed difficulty and may repeat a file: past the first
    // levels the curve matters more than freshness.
    for (int j = 0; j < std::min(distinctBefore, static_cast<int>(slots.size())); ++j) {
        if (!matching.Matched(j) && !matching.AugmentFromSlot(j)) {
            ++result.earlyRepeats;
        }
    }
    result.chain = matching.Chain(slots);
    for (std::size_t j = 0; j < slots.size(); ++j) {
        result.changed += result.chain[j] != slots[j].difficulty ? 1 : 0;
    }
    return result;
}

}  // namespace levelgen
