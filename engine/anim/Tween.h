#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/anim/Ease.h"
#include "engine/anim/TweenHandle.h"
#include "engine/anim/Tweens.h"

namespace eng {

// One running animation, owned by the tween registry (Tweens) and reached through a TweenHandle.
// Time is counted from the end of the delay; `elapsed` runs over all loops.
class Tween {
public:
    Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;
    virtual ~Tween();

    // Settings, made through the handle; they take effect at the next step.
    Ease ease = Ease::OutQuad;
    float duration = 0.0f;  // seconds per loop, or units per second when speed-based
    float delay = 0.0f;
    int loops = 1;  // -1: forever
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    bool relative = false;
    bool speedBased = false;
    bool autoKill = true;
    const void* target = nullptr;
    std::shared_ptr<bool> guard;  // liveness of what the tween animates; empty: always alive
    std::function<void()> onStart;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    std::function<void()> onKill;

    bool dead() const { return m_dead; }
    bool paused() const { return m_paused; }
    bool completed() const { return m_completed; }
    bool started() const { return m_started; }
    bool nested() const { return m_nested; }
    bool GuardAlive() const { return !guard || *guard; }
    double elapsed() const { return m_elapsed; }
    // Seconds per loop: the duration, or, for a speed-based tween once started, distance / speed.
    double LoopDuration() const { return m_loopDuration; }
    int EffectiveLoops() const { return m_loopDuration > 0.0 ? loops : 1; }
    double FullDuration() const;

    void SetPaused(bool paused) { m_paused = paused; }
    void SetDuration(float seconds);

    // A top-level tween's step of dt seconds: delay, start, then the value.
    void Advance(double dt);
    // Startup and OnStart once; false when OnStart killed or re-rendered the tween.
    bool EnsureStarted();
    // Shows the tween at `elapsed` seconds (clamped), then OnUpdate and, at the end, OnComplete.
    // False when a callback killed or re-rendered the tween meanwhile.
    bool GoTo(double elapsed);
    // Back to the start values without callbacks; the delay is waited again.
    void Restart();
    // Completing first runs what is left up to the end (not for endless loops).
    void Kill(bool complete);
    // The target went away: ends without any callback.
    void KillSilently();
    // Handed to a sequence, which drives it from now on.
    void MakeNested();

    std::uint32_t slot = 0;
    std::uint32_t generation = 0;

protected:
    virtual void Startup() {}
    virtual void Render(double elapsed, unsigned epoch) = 0;
    virtual void RewindValues() = 0;
    virtual void OnKilled() {}

    bool Aborted(unsigned epoch) const { return m_dead || m_epoch != epoch; }
    // Runs a callback that may kill, restart or re-arm this very tween.
    bool Fire(std::function<void()>& callback, unsigned epoch);
    unsigned epoch() const { return m_epoch; }
    void Rewind();
    // Which loop `elapsed` falls in and how far into it (the end counts as the last loop's end).
    void Locate(double elapsed, int& loop, double& local) const;

    double m_loopDuration = 0.0;

private:
    friend class SequenceTween;

    double Snap(double elapsed) const;

    double m_elapsed = 0.0;
    double m_elapsedDelay = 0.0;
    unsigned m_epoch = 0;  // bumped by every render, restart and completion
    bool m_started = false;
    bool m_onStartFired = false;
    bool m_completed = false;
    bool m_completing = false;
    bool m_paused = false;
    bool m_dead = false;
    bool m_nested = false;
};

}  // namespace eng
