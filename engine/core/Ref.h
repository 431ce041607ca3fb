#pragma once

#include <memory>

namespace eng {

// Liveness token shared by an engine object and every Ref to it; cleared when the object is destroyed. Made on
// the first ask: most of a board's objects are never handed out, and a token for each would be one allocation
// per object.
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    ~Lifetime() { Kill(); }

    void Kill()
    {
        m_dead = true;
        if (m_alive) {
            *m_alive = false;
        }
    }
    bool Alive() const { return !m_dead; }
    const std::shared_ptr<bool>& Token() const
    {
        if (!m_alive) {
            m_alive = std::make_shared<bool>(!m_dead);
        }
        return m_alive;
    }

private:
    mutable std::shared_ptr<bool> m_alive;
    bool m_dead = false;
};

// A weak handle to a GameObject or Component: empty once the engine has destroyed its target.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* target)  // NOLINT: implicit like a pointer
        : m_target(target), m_alive(target ? target->LifetimeToken() : nullptr)
    {
    }

    T* Get() const { return m_alive && *m_alive ? m_target : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    void Reset() { *this = Ref(); }

private:
    T* m_target = nullptr;
    std::shared_ptr<bool> m_alive;
};

}  // namespace eng
