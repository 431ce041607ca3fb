#pragma once

#include <cstdint>
#include <exception>
#include <utility>

#include "engine/core/Coroutine.h"

namespace eng {

class Routine;

// Names one started routine; stays valid (and harmless) after the routine has ended.
struct RoutineHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0: no routine

    explicit operator bool() const { return generation != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {

// What a parked routine waits for; filled in by the awaitables, read by the scheduler.
struct RoutineWait {
    enum class Kind : std::uint8_t { Frame, Seconds, RealSeconds, Until, While };
    Kind kind = Kind::Frame;
    std::uint64_t parkedFrame = 0;  // never resumed in the frame it parked in
    double deadline = 0.0;
    bool (*test)(void*) = nullptr;
    void* predicate = nullptr;  // lives in the awaiting coroutine's frame while it is parked
};

// Shared by a started routine and every routine it awaits: the innermost one is resumed.
struct RoutineState {
    RoutineWait wait;
    co::coroutine_handle<> leaf;
};

void Park(RoutineState* state, co::coroutine_handle<> leaf, RoutineWait wait);
RoutineWait WaitForFrame();
RoutineWait WaitForSeconds(float seconds);
RoutineWait WaitForRealSeconds(float seconds);

}  // namespace detail

// A routine: a coroutine that the frame loop resumes once per frame or after a wait.
//   eng::Routine Blink(Image& img) { while (true) { img.Toggle(); co_await eng::WaitSeconds{0.5f}; } }
// Started with Routines::Start on a host component; awaiting another Routine runs it to its end first.
class Routine {
public:
    struct promise_type {
        detail::RoutineState* state = nullptr;
        co::coroutine_handle<> continuation;  // the routine awaiting this one, if any
        std::exception_ptr failure;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        co::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() const noexcept { return false; }
            co::coroutine_handle<> await_suspend(co::coroutine_handle<promise_type> h) noexcept
            {
                promise_type& p = h.promise();
                if (p.continuation) {
                    if (p.state) {
                        p.state->leaf = p.continuation;
                    }
                    return p.continuation;
                }
                return co::noop_coroutine();
            }
            void await_resume() const noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }
    };
    using Handle = co::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    explicit operator bool() const { return static_cast<bool>(m_handle); }
    bool done() const { return !m_handle || m_handle.done(); }

    // Awaiting a routine runs it nested; the awaiting one goes on in the same frame once it ends.
    // Its exception passes on to the awaiting routine.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        co::coroutine_handle<> await_suspend(Handle parent) noexcept
        {
            promise_type& p = child.promise();
            p.state = parent.promise().state;
            p.continuation = parent;
            if (p.state) {
                p.state->leaf = child;
            }
            return child;
        }
        void await_resume() const
        {
            if (child && child.promise().failure) {
                std::rethrow_exception(child.promise().failure);
            }
        }
    };
    Awaiter operator co_await() & noexcept { return Awaiter{m_handle}; }
    Awaiter operator co_await() && noexcept { return Awaiter{m_handle}; }

    // Gives up ownership of the coroutine (the scheduler takes it).
    Handle Release() { return std::exchange(m_handle, {}); }

private:
    explicit Routine(Handle handle) : m_handle(handle) {}
    Handle m_handle;
};

// The awaitables. A routine always parks at least until the next frame, whatever it waits for.

// Resume in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const
    {
        detail::Park(h.promise().state, h, detail::WaitForFrame());
    }
    void await_resume() const noexcept {}
};

// Resume once this many seconds of scaled time have passed (a time scale of 0 holds it).
struct WaitSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const
    {
        detail::Park(h.promise().state, h, detail::WaitForSeconds(seconds));
    }
    void await_resume() const noexcept {}
};

// Resume once this many real seconds have passed, whatever the time scale.
struct WaitRealSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const
    {
        detail::Park(h.promise().state, h, detail::WaitForRealSeconds(seconds));
    }
    void await_resume() const noexcept {}
};

namespace detail {

// Parks a routine until a predicate, checked once per frame, settles. The predicate is kept in the routine's
// own frame, so waiting allocates nothing.
template <class Pred, RoutineWait::Kind KIND>
class PredicateWait {
public:
    explicit PredicateWait(Pred pred) : m_pred(std::move(pred)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h)
    {
        RoutineWait w = WaitForFrame();
        w.kind = KIND;
        w.test = &Test;
        w.predicate = &m_pred;
        Park(h.promise().state, h, w);
    }
    void await_resume() const noexcept {}

private:
    static bool Test(void* p) { return static_cast<bool>((*static_cast<Pred*>(p))()); }
    Pred m_pred;
};

}  // namespace detail

// Resume in the first frame in which pred() holds.
template <class Pred>
class WaitUntil : public detail::PredicateWait<Pred, detail::RoutineWait::Kind::Until> {
public:
    using detail::PredicateWait<Pred, detail::RoutineWait::Kind::Until>::PredicateWait;
};
template <class Pred>
WaitUntil(Pred) -> WaitUntil<Pred>;

// Resume in the first frame in which pred() no longer holds.
template <class Pred>
class WaitWhile : public detail::PredicateWait<Pred, detail::RoutineWait::Kind::While> {
public:
    using detail::PredicateWait<Pred, detail::RoutineWait::Kind::While>::PredicateWait;
};
template <class Pred>
WaitWhile(Pred) -> WaitWhile<Pred>;

}  // namespace eng

#include "engine/anim/Routines.h"
