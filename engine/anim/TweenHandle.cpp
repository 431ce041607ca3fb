/*
 * Looks up the tween behind a handle for each call and applies settings, playback control or
 * queries to it. Settings and control go through Get, which refuses dead and nested tweens, so
 * those calls do nothing and still return the handle for chaining. Calls that build a sequence go
 * through GetSequence, which also refuses one that has started. Queries resolve the handle
 * directly, so they still answer for a tween inside a sequence. No call keeps the pointer
 * afterwards, because the registry may free the tween in between.
 */
#include "engine/anim/TweenHandle.h"

#include <cmath>
#include <limits>
#include <utility>

#include <spdlog/spdlog.h>

#include "engine/anim/SequenceTween.h"
#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"

namespace eng {

Tween* TweenHandle::Get() const
{
    Tween* t = Tweens::Resolve(*this);
    // A dead tween can still resolve while a callback runs, since freeing waits for the callback
    // to end; hence the check here.
    return t && !t->dead() && !t->nested() ? t : nullptr;
}

SequenceTween* TweenHandle::GetSequence() const
{
    // dynamic_cast passes null through, so an ended tween, a nested sequence and a plain tween all
    // end in the same error.
    auto* seq = dynamic_cast<SequenceTween*>(Get());
    if (!seq) {
        spdlog::error("Tween sequence call on a tween that is no live sequence");
        return nullptr;
    }
    if (seq->started()) {
        spdlog::error("Tween sequence already playing: nothing added");
        return nullptr;
    }
    return seq;
}

TweenHandle TweenHandle::SetEase(Ease ease) const
{
    if (Tween* t = Get()) {
        t->ease = ease;
    }
    return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds) const
{
    if (Tween* t = Get()) {
        // A negative delay or NaN fails the comparison and is stored as 0.
        t->delay = seconds > 0.0f ? seconds : 0.0f;
    }
    return *this;
}

TweenHandle TweenHandle::SetLoops(int loops, LoopType type) const
{
    if (Tween* t = Get()) {
        // Any negative count becomes -1, the one value for endless: -5 gives -1, 0 gives 1 and 3
        // stays 3.
        t->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        t->loopType = type;
    }
    return *this;
}

TweenHandle TweenHandle::OnStart(std::function<void()> callback) const
{
    if (Tween* t = Get()) {
        t->onStart = std::move(callback);
    }
    return *this;
}

TweenHandle TweenHandle::OnUpdate(std::function<void()> callback) const
{
    if (Tween* t = Get()) {
        t->onUpdate = std::move(callback);
    }
    return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> callback) const
{
    if (Tween* t = Get()) {
        t->onComplete = std::move(callback);
    }
    return *this;
}

TweenHandle TweenHandle::OnKill(std::function<void()> callback) const
{
    if (Tween* t = Get()) {
        t->onKill = std::move(callback);
    }
    return *this;
}

TweenHandle TweenHandle::SetUpdate(bool unscaled) const
{
    if (Tween* t = Get()) {
        t->unscaled = unscaled;
    }
    return *this;
}

TweenHandle TweenHandle::SetTarget(const void* target) const
{
    if (Tween* t = Get()) {
        // Only the target changes; a guard set earlier, as by Tweens::Move, still ties the tween
        // to that object's lifetime.
        t->target = target;
    }
    return *this;
}

TweenHandle TweenHandle::SetTarget(const GameObject* target) const
{
    if (Tween* t = Get()) {
        t->target = target;
        // The guard shares ownership of the flag, so GuardAlive can read it without touching the
        // object. A null target clears the guard too.
        t->guard = target ? target->LifetimeToken() : nullptr;
    }
    return *this;
}

TweenHandle TweenHandle::SetRelative(bool relative) const
{
    if (Tween* t = Get()) {
        // ValueTween reads this in Startup, so a change after that leaves its end value as it was
        // worked out.
        t->relative = relative;
    }
    return *this;
}

TweenHandle TweenHandle::SetSpeedBased(bool speedBased) const
{
    if (Tween* t = Get()) {
        t->speedBased = speedBased;
    }
    return *this;
}

TweenHandle TweenHandle::SetAutoKill(bool autoKill) const
{
    if (Tween* t = Get()) {
        t->autoKill = autoKill;
    }
    return *this;
}

TweenHandle TweenHandle::Append(TweenHandle tween) const
{
    if (const SequenceTween* seq = GetSequence()) {
        // The current length is the insertion time: after 2 seconds of content the new tween goes
        // in at 2.
        return Insert(static_cast<float>(seq->length()), tween);
    }
    return *this;
}

TweenHandle TweenHandle::Join(TweenHandle tween) const
{
    if (const SequenceTween* seq = GetSequence()) {
        return Insert(static_cast<float>(seq->lastInsert()), tween);
    }
    return *this;
}

TweenHandle TweenHandle::Insert(float at, TweenHandle tween) const
{
    SequenceTween* seq = GetSequence();
    if (!seq) {
        return *this;
    }
    Tween* child = tween.Get();
    // Get has already turned away a nested child, so a tween can't be added to two sequences; the
    // comparison stops a sequence from containing itself.
    if (!child || child == seq) {
        spdlog::error("Tween sequence: the tween to add has ended, is in a sequence already or is the sequence");
        return *this;
    }
    seq->Insert(at, *child);
    return *this;
}

TweenHandle TweenHandle::AppendInterval(float seconds) const
{
    if (SequenceTween* seq = GetSequence()) {
        seq->AppendInterval(seconds);
    }
    return *this;
}

TweenHandle TweenHandle::AppendCallback(std::function<void()> callback) const
{
    if (SequenceTween* seq = GetSequence()) {
        seq->InsertCallback(seq->length(), std::move(callback));
    }
    return *this;
}

TweenHandle TweenHandle::InsertCallback(float at, std::function<void()> callback) const
{
    if (SequenceTween* seq = GetSequence()) {
        seq->InsertCallback(at, std::move(callback));
    }
    return *this;
}

TweenHandle TweenHandle::Pause() const
{
    if (Tween* t = Get()) {
        t->SetPaused(true);
    }
    return *this;
}

TweenHandle TweenHandle::Play() const
{
    if (Tween* t = Get()) {
        t->SetPaused(false);
    }
    return *this;
}

TweenHandle TweenHandle::Restart() const
{
    if (Tween* t = Get()) {
        t->Restart();
    }
    return *this;
}

void TweenHandle::Kill(bool complete) const
{
    if (Tween* t = Get()) {
        t->Kill(complete);
    }
}

bool TweenHandle::IsActive() const
{
    const Tween* t = Tweens::Resolve(*this);
    // A nested tween counts as active here, although Get would refuse it.
    return t && !t->dead();
}

bool TweenHandle::IsPlaying() const
{
    const Tween* t = Tweens::Resolve(*this);
    return t && !t->dead() && !t->paused() && !t->completed();
}

bool TweenHandle::IsComplete() const
{
    const Tween* t = Tweens::Resolve(*this);
    // There is no dead check, so a completed tween answers true until its slot is freed and false
    // after that.
    return t && t->completed();
}

float TweenHandle::Elapsed(bool includeLoops) const
{
    const Tween* t = Tweens::Resolve(*this);
    if (!t) {
        return 0.0f;
    }
    // Without a positive loop length there is nothing to divide by, so the plain elapsed time is
    // returned.
    if (includeLoops || t->LoopDuration() <= 0.0) {
        return static_cast<float>(t->elapsed());
    }
    const double d = t->LoopDuration();
    // At the very end the remainder below would be 0 (6 seconds with loops of 2), so a completed
    // tween reports the full loop instead.
    if (t->completed()) {
        return static_cast<float>(d);
    }
    // Takes off the whole loops: 5 seconds with loops of 2 gives 5 - 2 * 2 = 1.
    return static_cast<float>(t->elapsed() - std::floor(t->elapsed() / d) * d);
}

float TweenHandle::Duration(bool includeLoops) const
{
    const Tween* t = Tweens::Resolve(*this);
    if (!t) {
        return 0.0f;
    }
    return static_cast<float>(includeLoops ? t->FullDuration() : t->LoopDuration());
}

}  // namespace eng
