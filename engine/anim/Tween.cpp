/*
 * Runs the clock of a tween through delay, start, movement, completion and death. Advance uses up
 * the delay, starts the tween if needed and calls GoTo, which snaps the time, has the derived
 * class render it and then fires callbacks. Callbacks may kill or move the tween, so GoTo, Restart
 * and the kills raise m_epoch, and a step checks Aborted with its own epoch before going on.
 * Nested tweens ignore Advance and are moved by their sequence.
 */
#include "engine/anim/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace eng {
namespace {

// Frame times are floats: steps that add up to a loop's length land on its end despite rounding.
constexpr double TWEEN_TIME_SLACK = 1e-5;

}  // namespace

Tween::~Tween() = default;

double Tween::FullDuration() const
{
    // Tested before the loop count, so endless loops of no length give 0 and can complete.
    if (m_loopDuration <= 0.0) {
        return 0.0;
    }
    if (loops < 0) {
        return std::numeric_limits<double>::infinity();
    }
    return m_loopDuration * std::max(loops, 1);
}

void Tween::SetDuration(float seconds)
{
    duration = seconds;
    m_loopDuration = std::max(0.0, static_cast<double>(seconds));
}

double Tween::Snap(double elapsed) const
{
    const double d = m_loopDuration;
    if (d > 0.0) {
        const double k = std::round(elapsed / d);
        // With loops of 0.5 seconds, 0.999995 becomes exactly 1.0; GoTo compares with the full
        // duration without any slack of its own.
        if (std::abs(elapsed - k * d) < TWEEN_TIME_SLACK) {
            elapsed = k * d;
        }
    }
    elapsed = std::max(elapsed, 0.0);
    const double full = FullDuration();
    return std::isfinite(full) ? std::min(elapsed, full) : elapsed;
}

void Tween::Locate(double elapsed, int& loop, double& local) const
{
    const double d = m_loopDuration;
    if (d <= 0.0) {
        loop = 0;
        local = 0.0;
        return;
    }
    const double full = FullDuration();
    // The end belongs to the last loop: with three loops of 2 seconds, 6 gives loop 2 at local 2,
    // whereas 4 gives loop 2 at local 0.
    if (std::isfinite(full) && elapsed >= full) {
        loop = EffectiveLoops() - 1;
        local = d;
        return;
    }
    const double k = std::floor(elapsed / d);
    loop = static_cast<int>(k);
    local = std::clamp(elapsed - k * d, 0.0, d);
}

bool Tween::Fire(std::function<void()>& callback, unsigned epoch)
{
    if (callback) {
        // Moved out while it runs, so the callback may replace itself without destroying itself.
        std::function<void()> running = std::exchange(callback, nullptr);
        running();
        if (!callback) {
            callback = std::move(running);
        }
    }
    return !Aborted(epoch);
}

void Tween::Advance(double dt)
{
    if (m_dead || m_paused || m_completed || m_nested || !(dt > 0.0)) {
        return;
    }
    if (!GuardAlive()) {
        KillSilently();
        return;
    }
    if (m_elapsedDelay < delay) {
        m_elapsedDelay += dt;
        if (m_elapsedDelay < delay - TWEEN_TIME_SLACK) {
            return;
        }
        // Time beyond the delay carries over: a delay of 0.5 with 0.4 used and a step of 0.2 moves
        // the tween by 0.1.
        dt = std::max(0.0, m_elapsedDelay - delay);
        m_elapsedDelay = delay;
    }
    if (!EnsureStarted()) {
        return;
    }
    GoTo(m_elapsed + dt);
}

bool Tween::EnsureStarted()
{
    if (!m_started) {
        m_started = true;
        Startup();
        if (m_dead) {
            return false;
        }
    }
    if (!m_onStartFired) {
        m_onStartFired = true;
        // m_epoch is read before the callback runs, so an onStart that moves the tween makes this
        // false and the caller drops its own step.
        return Fire(onStart, m_epoch);
    }
    return !m_dead;
}

bool Tween::GoTo(double elapsed)
{
    elapsed = Snap(elapsed);
    const unsigned ep = ++m_epoch;
    const double full = FullDuration();
    const bool complete = std::isfinite(full) && elapsed >= full;
    m_elapsed = elapsed;
    if (!complete) {
        m_completed = false;
    }
    Render(elapsed, ep);
    if (Aborted(ep) || !Fire(onUpdate, ep)) {
        return false;
    }
    if (complete && !m_completed) {
        // Set before firing, so a GoTo to the end from within onComplete does not fire it again.
        m_completed = true;
        if (!Fire(onComplete, ep)) {
            return false;
        }
        if (!m_nested && autoKill && !m_completing) {
            Kill(false);
        }
    }
    return !m_dead;
}

void Tween::Rewind()
{
    m_elapsed = 0.0;
    m_completed = false;
    if (m_started) {
        RewindValues();
    }
}

void Tween::Restart()
{
    if (m_dead) {
        return;
    }
    Tweens::CallbackScope scope;
    if (!GuardAlive()) {
        KillSilently();
        return;
    }
    ++m_epoch;
    Rewind();
    m_elapsedDelay = 0.0;
    m_paused = false;
}

void Tween::Kill(bool complete)
{
    if (m_dead || m_completing) {
        return;
    }
    Tweens::CallbackScope scope;
    if (!GuardAlive()) {
        KillSilently();
        return;
    }
    if (complete && !m_completed) {
        m_completing = true;
        if (EnsureStarted() && std::isfinite(FullDuration())) {
            GoTo(FullDuration());
        }
        m_completing = false;
        // m_completing holds off Kill, but KillSilently may still have ended the tween during a
        // callback.
        if (m_dead) {
            return;
        }
    }
    // Dead first, so a Kill called from onKill returns at once.
    m_dead = true;
    ++m_epoch;
    OnKilled();
    Fire(onKill, m_epoch);
    if (!m_nested) {
        Tweens::NoteDead(*this);
    }
}

void Tween::KillSilently()
{
    if (m_dead) {
        return;
    }
    Tweens::CallbackScope scope;
    m_dead = true;
    ++m_epoch;
    OnKilled();
    if (!m_nested) {
        Tweens::NoteDead(*this);
    }
}

void Tween::MakeNested()
{
    m_nested = true;
    autoKill = false;
    if (loops < 0) {
        // An endless child would make the sequence's length infinite.
        loops = 1;
    }
    delay = 0.0f;
    m_elapsedDelay = 0.0;
}

}  // namespace eng
