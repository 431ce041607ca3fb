#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <utility>

// The row objects of one table by key, enumerated in file order. Storing under a key that is already
// used replaces that row in place, so the order stays the order of first appearance.
template <class K, class R>
class RefCacheMap {
public:
    using const_iterator = typename std::deque<R>::const_iterator;

    void Store(K key, R row)
    {
        if (const auto it = m_index.find(key); it != m_index.end()) {
            m_rows[it->second] = std::move(row);
            return;
        }
        m_index.emplace(std::move(key), m_rows.size());
        m_rows.push_back(std::move(row));
    }

    template <class Q>
    const R* Find(const Q& key) const
    {
        const auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_rows[it->second];
    }

    std::size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    const_iterator begin() const { return m_rows.begin(); }
    const_iterator end() const { return m_rows.end(); }

    void Clear()
    {
        m_rows.clear();
        m_index.clear();
    }

private:
    std::deque<R> m_rows;
    std::map<K, std::size_t, std::less<>> m_index;
};
