/*
 * Destroys the coroutine frame a Routine owns, and builds the wait records that awaitables pass to
 * Park, which stores them beside the innermost coroutine for the scheduler to test.
 */
#include "engine/anim/Routine.h"

#include "engine/core/Time.h"

namespace eng {

Routine& Routine::operator=(Routine&& other) noexcept
{
    if (this != &other) {
        // The exchange below overwrites this handle, so without the destroy the old frame would
        // leak.
        if (m_handle) {
            m_handle.destroy();
        }
        m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
}

Routine::~Routine()
{
    if (m_handle) {
        m_handle.destroy();
    }
}

namespace detail {

void Park(RoutineState* state, co::coroutine_handle<> leaf, RoutineWait wait)
{
    // A routine that was never started has no state: it simply stays parked until destroyed.
    if (state) {
        state->wait = wait;
        state->leaf = leaf;
    }
}

RoutineWait WaitForFrame()
{
    RoutineWait w;
    w.kind = RoutineWait::Kind::Frame;
    w.parkedFrame = Time::frameCount();
    return w;
}

RoutineWait WaitForSeconds(float seconds)
{
    // Building on WaitForFrame keeps parkedFrame set, so even a wait of 0 seconds holds until the
    // next frame.
    RoutineWait w = WaitForFrame();
    w.kind = RoutineWait::Kind::Seconds;
    w.deadline = Time::time() + seconds;
    return w;
}

RoutineWait WaitForRealSeconds(float seconds)
{
    RoutineWait w = WaitForFrame();
    w.kind = RoutineWait::Kind::RealSeconds;
    w.deadline = Time::unscaledTime() + seconds;
    return w;
}

}  // namespace detail
}  // namespace eng
