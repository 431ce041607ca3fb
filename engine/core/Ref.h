#pragma once

#include <memory>

namespace eng {

// Liveness token shared by an engine object and every Ref to it; cleared when the object is destroyed.
class Lifetime {
public:
    Lifetime() : m_alive(std::make_shared<bool>(true)) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    ~Lifetime() { *m_alive = false; }

    void Kill() { *m_alive = false; }
    bool Alive() const { return *m_alive; }
    const std::shared_ptr<bool>& Token() const { return m_alive; }

private:
    std::shared_ptr<bool> m_alive;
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
