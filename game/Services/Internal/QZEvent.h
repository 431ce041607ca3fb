#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace Quorzy::Bundles::Internal {

// A list of listeners raised together, in the order they were added. Add returns a token for Remove;
// a listener may add or remove listeners while it runs (the raise goes over the list as it was).
template <class... Args>
class QZEvent {
public:
    using Listener = std::function<void(Args...)>;

    int Add(Listener listener)
    {
        m_listeners.emplace_back(++m_lastToken, std::move(listener));
        return m_lastToken;
    }
    void Remove(int token)
    {
        std::erase_if(m_listeners, [token](const auto& entry) { return entry.first == token; });
    }
    void Clear() { m_listeners.clear(); }
    bool Empty() const { return m_listeners.empty(); }
    std::size_t Count() const { return m_listeners.size(); }

    void Invoke(Args... args) const
    {
        const auto listeners = m_listeners;
        for (const auto& [token, listener] : listeners) {
            if (listener) {
                listener(args...);
            }
        }
    }

private:
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_lastToken = 0;
};

}  // namespace Quorzy::Bundles::Internal
