#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

// A list of listeners, each removable by the id AddListener gave. Listeners may add and remove
// listeners (themselves included) while the event runs: the ones added then wait for the next Invoke.
template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    int AddListener(Listener listener)
    {
        const int id = m_nextId++;
        m_entries.push_back(Entry{id, std::make_shared<Listener>(std::move(listener))});
        return id;
    }
    bool RemoveListener(int id)
    {
        for (Entry& e : m_entries) {
            if (e.id == id && e.call) {
                e.call.reset();
                m_dirty = true;
                Compact();
                return true;
            }
        }
        return false;
    }
    void RemoveAllListeners()
    {
        for (Entry& e : m_entries) {
            e.call.reset();
        }
        m_dirty = true;
        Compact();
    }
    int ListenerCount() const
    {
        int n = 0;
        for (const Entry& e : m_entries) {
            n += e.call ? 1 : 0;
        }
        return n;
    }
    void Invoke(Args... args)
    {
        ++m_invoking;
        const std::size_t count = m_entries.size();
        for (std::size_t i = 0; i < count && i < m_entries.size(); ++i) {
            // A copy of the handle keeps the listener alive if it removes itself.
            const std::shared_ptr<Listener> call = m_entries[i].call;
            if (call) {
                (*call)(args...);
            }
        }
        --m_invoking;
        Compact();
    }

private:
    struct Entry {
        int id;
        std::shared_ptr<Listener> call;
    };
    void Compact()
    {
        if (m_invoking > 0 || !m_dirty) {
            return;
        }
        std::erase_if(m_entries, [](const Entry& e) { return !e.call; });
        m_dirty = false;
    }

    std::vector<Entry> m_entries;
    int m_nextId = 1;
    int m_invoking = 0;
    bool m_dirty = false;
};

}  // namespace eng
