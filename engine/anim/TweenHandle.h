#pragma once

#include <cstdint>
#include <functional>

#include "engine/anim/Ease.h"

namespace eng {

class GameObject;
class SequenceTween;
class Tween;

enum class LoopType : std::uint8_t {
    Restart,  // every loop runs from the start value to the end value
    Yoyo,     // every other loop runs back
};

// A small value naming one tween. Every call on a handle whose tween has ended is ignored, so a
// handle may be kept and killed later without checking. Settings return the handle for chaining:
//   Tweens::Move(t, to, 0.3f).SetEase(Ease::Linear).OnComplete([] { ... });
// A tween placed in a sequence is driven by the sequence; its own handle then controls nothing.
class TweenHandle {
public:
    TweenHandle() = default;
    bool operator==(const TweenHandle&) const = default;

    TweenHandle SetEase(Ease ease) const;
    TweenHandle SetDelay(float seconds) const;
    // loops: -1 forever; 0 counts as 1.
    TweenHandle SetLoops(int loops, LoopType type = LoopType::Restart) const;
    TweenHandle OnStart(std::function<void()> callback) const;  // once, when the delay is over
    TweenHandle OnUpdate(std::function<void()> callback) const;  // after every step
    TweenHandle OnComplete(std::function<void()> callback) const;
    TweenHandle OnKill(std::function<void()> callback) const;  // when it ends in any way but a lost target
    // Real time instead of scaled time.
    TweenHandle SetUpdate(bool unscaled) const;
    // What Tweens::Kill(target) finds the tween by.
    TweenHandle SetTarget(const void* target) const;
    // The same, and the tween ends silently once the object is destroyed.
    TweenHandle SetTarget(const GameObject* target) const;
    // The end value is an offset from the start value.
    TweenHandle SetRelative(bool relative = true) const;
    // The duration given is a speed in units (degrees for rotations) per second.
    TweenHandle SetSpeedBased(bool speedBased = true) const;
    // Kept after completing (so it can be restarted) when false.
    TweenHandle SetAutoKill(bool autoKill) const;

    // Sequences (handles made by Tweens::Sequence()); only before the sequence has started.
    // A tween's delay moves it later in the sequence; endless loops inside a sequence play once.
    TweenHandle Append(TweenHandle tween) const;
    // At the start of the tween, callback or interval added last.
    TweenHandle Join(TweenHandle tween) const;
    TweenHandle Insert(float at, TweenHandle tween) const;
    TweenHandle AppendInterval(float seconds) const;
    TweenHandle AppendCallback(std::function<void()> callback) const;
    TweenHandle InsertCallback(float at, std::function<void()> callback) const;

    TweenHandle Pause() const;
    TweenHandle Play() const;
    TweenHandle Restart() const;
    // With complete: jumps to the end first (OnComplete runs, and a sequence runs the callbacks it passes);
    // endless loops are just killed.
    void Kill(bool complete = false) const;

    bool IsActive() const;  // not yet killed
    bool IsPlaying() const;
    bool IsComplete() const;
    // Seconds since the delay ended.
    float Elapsed(bool includeLoops = true) const;
    // Infinite for endless loops; a speed-based tween knows its duration once started.
    float Duration(bool includeLoops = true) const;

private:
    friend class Tweens;
    TweenHandle(std::uint32_t slot, std::uint32_t generation) : m_slot(slot), m_generation(generation) {}
    // The tween, while it is alive and not driven by a sequence.
    Tween* Get() const;
    SequenceTween* GetSequence() const;

    std::uint32_t m_slot = 0;
    std::uint32_t m_generation = 0;
};

}  // namespace eng
