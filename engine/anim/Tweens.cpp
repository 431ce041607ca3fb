/*
 * Owns the tweens in one registry, builds the ready-made kinds and steps them once per Tick. Add
 * puts a tween in a slot and lists it as active; freeing the slot raises its generation, so older
 * handles and list entries no longer match. Tick advances the active list in the order made, then
 * drops the entries that are no longer live. Ended tweens wait in a dead list until the last
 * CallbackScope closes, because a running callback may belong to one of them. The registry is
 * shared without locking, so its calls belong on one thread.
 */
#include "engine/anim/Tweens.h"

#include <utility>
#include <vector>

#include "engine/anim/AlphaTarget.h"
#include "engine/anim/SequenceTween.h"
#include "engine/anim/ValueTween.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace eng {
namespace {

struct TweensSlot {
    std::unique_ptr<Tween> tween;
    // Starts at 1 because Resolve takes generation 0, that of a default handle, as naming no
    // tween.
    std::uint32_t generation = 1;
};

// Holds slot and generation instead of a pointer, so an entry left behind by a freed tween is
// recognised even after the slot is reused.
struct TweensEntry {
    std::uint32_t slot;
    std::uint32_t generation;
};

struct TweensRegistry {
    // Growing this vector moves the owning pointers but not the tweens, so a Tween* survives an
    // Add made by a callback while a TweensSlot& may not.
    std::vector<TweensSlot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::vector<TweensEntry> active;  // top-level tweens in the order made
    std::vector<std::uint32_t> dead;  // top-level tweens to free once no callback runs
    // Number of open CallbackScopes; the dead list is emptied when it falls back to 0.
    int callbackDepth = 0;
    // Makes a Tick called from inside a tween's callback return at once.
    bool ticking = false;
};

TweensRegistry& SharedTweens()
{
    static TweensRegistry registry;
    return registry;
}

// Gives null for an entry whose tween was freed, has died or was moved into a sequence, so walks
// over the active list can meet stale entries.
Tween* TweensLive(const TweensEntry& e)
{
    TweensRegistry& r = SharedTweens();
    if (e.slot >= r.slots.size()) {
        return nullptr;
    }
    TweensSlot& s = r.slots[e.slot];
    Tween* t = s.generation == e.generation ? s.tween.get() : nullptr;
    return t && !t->dead() && !t->nested() ? t : nullptr;
}

void ReleaseSlot(std::uint32_t index)
{
    TweensRegistry& r = SharedTweens();
    // A second release of an emptied slot stops here, which keeps its index from entering the free
    // list twice.
    if (index >= r.slots.size() || !r.slots[index].tween) {
        return;
    }
    // The tween is taken out first and destroyed last, because its destructor can come back into
    // ReleaseSlot for nested tweens and must find the registry consistent.
    std::unique_ptr<Tween> tween = std::move(r.slots[index].tween);
    // On overflow the generation wraps to 0, which handles reserve for no tween, so it skips on to
    // 1.
    if (++r.slots[index].generation == 0) {
        r.slots[index].generation = 1;
    }
    r.freeSlots.push_back(index);
    tween.reset();  // a sequence frees its nested tweens here
}

void ReleaseDead()
{
    TweensRegistry& r = SharedTweens();
    while (!r.dead.empty()) {
        const std::uint32_t index = r.dead.back();
        // The index is popped before the release, so the loop stays correct if destroying a tween
        // adds to the list.
        r.dead.pop_back();
        ReleaseSlot(index);
    }
}

// Calls fn on every live top-level tween that existed when the call began.
template <class Fn>
int ForEachTopLevel(Fn&& fn)
{
    TweensRegistry& r = SharedTweens();
    int count = 0;
    const std::size_t n = r.active.size();
    // Uses indexes, not iterators, because a callback set off by fn may append to the list and
    // move its storage.
    for (std::size_t i = 0; i < n; ++i) {
        if (Tween* t = TweensLive(r.active[i])) {
            count += fn(*t) ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

Tweens::CallbackScope::CallbackScope() { ++SharedTweens().callbackDepth; }

Tweens::CallbackScope::~CallbackScope()
{
    TweensRegistry& r = SharedTweens();
    // Scopes nest: an inner one going from 2 to 1 frees nothing, and the outermost going from 1 to
    // 0 frees all the dead.
    if (r.callbackDepth > 0 && --r.callbackDepth == 0) {
        ReleaseDead();
    }
}

TweenHandle Tweens::Add(std::unique_ptr<Tween> tween)
{
    TweensRegistry& r = SharedTweens();
    std::uint32_t index = 0;
    if (!r.freeSlots.empty()) {
        index = r.freeSlots.back();
        r.freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(r.slots.size());
        r.slots.emplace_back();
    }
    TweensSlot& s = r.slots[index];
    // The tween carries its own slot and generation so that HandleOf and NoteDead can work from
    // the tween alone.
    tween->slot = index;
    tween->generation = s.generation;
    s.tween = std::move(tween);
    r.active.push_back({index, s.generation});
    return TweenHandle(index, s.generation);
}

// Dead and nested tweens are returned as well; callers that must not touch those check for
// themselves, as TweenHandle::Get does.
Tween* Tweens::Resolve(TweenHandle handle)
{
    TweensRegistry& r = SharedTweens();
    if (handle.m_generation == 0 || handle.m_slot >= r.slots.size()) {
        return nullptr;
    }
    TweensSlot& s = r.slots[handle.m_slot];
    return s.generation == handle.m_generation ? s.tween.get() : nullptr;
}

TweenHandle Tweens::HandleOf(const Tween& tween) { return TweenHandle(tween.slot, tween.generation); }

void Tweens::NoteDead(Tween& tween)
{
    TweensRegistry& r = SharedTweens();
    r.dead.push_back(tween.slot);
    // With no scope open the tween is destroyed before this returns, so the caller must not use it
    // afterwards unless it holds a CallbackScope.
    if (r.callbackDepth == 0) {
        ReleaseDead();
    }
}

// Frees the slot at once, without the dead list; a handle that no longer resolves is ignored.
void Tweens::ReleaseNested(TweenHandle handle)
{
    if (Resolve(handle)) {
        ReleaseSlot(handle.m_slot);
    }
}

namespace {

// Passing the object's address picks the SetTarget overload that also sets the guard. The tween's
// lambdas hold a raw Transform pointer, so they depend on that guard.
TweenHandle OnTransform(TweenHandle handle, Transform& transform)
{
    return handle.SetTarget(&transform.gameObject());
}

}  // namespace

TweenHandle Tweens::Move(Transform& transform, glm::vec3 to, float duration)
{
    Transform* t = &transform;
    return OnTransform(To([t] { return t->position(); }, [t](glm::vec3 v) { t->SetPosition(v); }, to, duration),
                       transform);
}

// Each step reads the whole position again and replaces x alone, so a MoveY running at the same
// time, or other code moving y and z, keeps its effect.
TweenHandle Tweens::MoveX(Transform& transform, float to, float duration)
{
    Transform* t = &transform;
    return OnTransform(To([t] { return t->position().x; },
                          [t](float v) {
                              glm::vec3 p = t->position();
                              p.x = v;
                              t->SetPosition(p);
                          },
                          to, duration),
                       transform);
}

TweenHandle Tweens::MoveY(Transform& transform, float to, float duration)
{
    Transform* t = &transform;
    return OnTransform(To([t] { return t->position().y; },
                          [t](float v) {
                              glm::vec3 p = t->position();
                              p.y = v;
                              t->SetPosition(p);
                          },
                          to, duration),
                       transform);
}

TweenHandle Tweens::MoveZ(Transform& transform, float to, float duration)
{
    Transform* t = &transform;
    return OnTransform(To([t] { return t->position().z; },
                          [t](float v) {
                              glm::vec3 p = t->position();
                              p.z = v;
                              t->SetPosition(p);
                          },
                          to, duration),
                       transform);
}

TweenHandle Tweens::LocalMove(Transform& transform, glm::vec3 to, float duration)
{
    Transform* t = &transform;
    return OnTransform(
        To([t] { return t->localPosition(); }, [t](glm::vec3 v) { t->SetLocalPosition(v); }, to, duration),
        transform);
}

// Works like MoveX, but reads and writes the local position, so movement of a parent doesn't
// disturb it.
TweenHandle Tweens::LocalMoveX(Transform& transform, float to, float duration)
{
    Transform* t = &transform;
    return OnTransform(To([t] { return t->localPosition().x; },
                          [t](float v) {
                              glm::vec3 p = t->localPosition();
                              p.x = v;
                              t->SetLocalPosition(p);
                          },
                          to, duration),
                       transform);
}

TweenHandle Tweens::LocalMoveY(Transform& transform, float to, float duration)
{
    Transform* t = &transform;
    return OnTransform(To([t] { return t->localPosition().y; },
                          [t](float v) {
                              glm::vec3 p = t->localPosition();
                              p.y = v;
                              t->SetLocalPosition(p);
                          },
                          to, duration),
                       transform);
}

TweenHandle Tweens::LocalMoveZ(Transform& transform, float to, float duration)
{
    Transform* t = &transform;
    return OnTransform(To([t] { return t->localPosition().z; },
                          [t](float v) {
                              glm::vec3 p = t->localPosition();
                              p.z = v;
                              t->SetLocalPosition(p);
                          },
                          to, duration),
                       transform);
}

TweenHandle Tweens::Scale(Transform& transform, glm::vec3 to, float duration)
{
    Transform* t = &transform;
    return OnTransform(
        To([t] { return t->localScale(); }, [t](glm::vec3 v) { t->SetLocalScale(v); }, to, duration), transform);
}

TweenHandle Tweens::Scale(Transform& transform, float to, float duration)
{
    return Scale(transform, glm::vec3(to), duration);
}

TweenHandle Tweens::Rotate(Transform& transform, glm::vec3 eulerTo, float duration)
{
    Transform* t = &transform;
    auto tween = std::make_unique<ValueTween<glm::vec3>>(
        [t] { return t->eulerAngles(); }, [t](glm::vec3 v) { t->SetEulerAngles(v); }, glm::vec3(0.0f), eulerTo,
        duration);
    // Built directly instead of through To because this flag belongs to ValueTween and can't be
    // set through a handle. The zero start passed above is replaced by the getter's value in
    // Startup.
    tween->shortestAngles = true;
    return OnTransform(Add(std::move(tween)), transform);
}

TweenHandle Tweens::LocalRotate(Transform& transform, glm::vec3 eulerTo, float duration)
{
    Transform* t = &transform;
    auto tween = std::make_unique<ValueTween<glm::vec3>>(
        [t] { return t->localEulerAngles(); }, [t](glm::vec3 v) { t->SetLocalEulerAngles(v); }, glm::vec3(0.0f),
        eulerTo, duration);
    tween->shortestAngles = true;
    return OnTransform(Add(std::move(tween)), transform);
}

// Interpolates with slerp between the two rotations, not per Euler axis; the identity is only a
// placeholder until Startup reads the real start.
TweenHandle Tweens::LocalRotateQuaternion(Transform& transform, glm::quat to, float duration)
{
    Transform* t = &transform;
    return OnTransform(Add(std::make_unique<ValueTween<glm::quat>>(
                           [t] { return t->localRotation(); }, [t](glm::quat q) { t->SetLocalRotation(q); },
                           glm::identity<glm::quat>(), to, duration)),
                       transform);
}

TweenHandle Tweens::Fade(IAlphaTarget& target, float to, float duration)
{
    IAlphaTarget* a = &target;
    const TweenHandle handle = To([a] { return a->GetAlpha(); }, [a](float v) { a->SetAlpha(v); }, to, duration);
    // Without an owning component the tween gets neither target nor guard: Kill by target won't
    // find it, and the alpha target must outlive it.
    if (Component* owner = target.AlphaComponent()) {
        Tween* tween = Resolve(handle);
        tween->target = &owner->gameObject();
        // The target is the object but the guard is the component's own, so the fade is tied to
        // the component and not just to the object.
        tween->guard = owner->LifetimeToken();
    }
    return handle;
}

TweenHandle Tweens::Float(float from, float to, float duration, std::function<void(float)> setter)
{
    // The null getter makes Startup keep `from` as the start value.
    return Add(std::make_unique<ValueTween<float>>(nullptr, std::move(setter), from, to, duration));
}

TweenHandle Tweens::Vector3(glm::vec3 from, glm::vec3 to, float duration, std::function<void(glm::vec3)> setter)
{
    return Add(std::make_unique<ValueTween<glm::vec3>>(nullptr, std::move(setter), from, to, duration));
}

TweenHandle Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration)
{
    return Add(std::make_unique<ValueTween<float>>(std::move(getter), std::move(setter), 0.0f, to, duration));
}

TweenHandle Tweens::To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 to,
                       float duration)
{
    return Add(
        std::make_unique<ValueTween<glm::vec3>>(std::move(getter), std::move(setter), glm::vec3(0.0f), to, duration));
}

TweenHandle Tweens::DelayedCall(float delay, std::function<void()> callback)
{
    // The callback sits at the end of the interval: a delay of 2 gives an interval from 0 to 2 and
    // the callback at 2. Being a sequence, it takes SetUpdate, Pause and Kill through its handle.
    return Sequence().AppendInterval(delay).AppendCallback(std::move(callback));
}

TweenHandle Tweens::Sequence() { return Add(std::make_unique<SequenceTween>()); }

int Tweens::Kill(const void* target, bool complete)
{
    // Tweens made without a target hold null, so letting null through would match all of those.
    if (!target) {
        return 0;
    }
    // Holds back freeing until the walk is over, so a tween stays valid while its own Kill runs
    // callbacks and returns.
    CallbackScope scope;
    return ForEachTopLevel([&](Tween& t) {
        if (t.target != target || t.dead()) {
            return false;
        }
        t.Kill(complete);
        return true;
    });
}

int Tweens::Kill(const GameObject& target, bool complete)
{
    return Kill(static_cast<const void*>(&target), complete);
}

// Goes by the object, so it also ends the object's other tweens, such as fades and rotations, not
// just those moving this transform.
int Tweens::Kill(const Transform& target, bool complete) { return Kill(target.gameObject(), complete); }

// A tween made by a callback during the call is not visited and survives.
int Tweens::KillAll(bool complete)
{
    CallbackScope scope;
    return ForEachTopLevel([&](Tween& t) {
        if (t.dead()) {
            return false;
        }
        t.Kill(complete);
        return true;
    });
}

// Pauses the tweens that exist now; one made later starts unpaused. SetPaused runs no callbacks,
// so no scope is needed.
void Tweens::PauseAll()
{
    ForEachTopLevel([](Tween& t) {
        t.SetPaused(true);
        return true;
    });
}

void Tweens::PlayAll()
{
    ForEachTopLevel([](Tween& t) {
        t.SetPaused(false);
        return true;
    });
}

void Tweens::Tick()
{
    TweensRegistry& r = SharedTweens();
    if (r.ticking) {
        return;
    }
    r.ticking = true;
    {
        CallbackScope scope;
        const double scaled = Time::deltaTime();
        const double real = Time::unscaledDeltaTime();
        // The count is taken before stepping, so tweens that callbacks append wait for the next
        // Tick.
        const std::size_t n = r.active.size();
        for (std::size_t i = 0; i < n && i < r.active.size(); ++i) {
            if (Tween* t = TweensLive(r.active[i])) {
                t->Advance(t->unscaled ? real : scaled);
            }
        }
        // Moves the live entries to the front in their old order: A, dead, C becomes A, C. Entries
        // added during the loop above are kept too.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < r.active.size(); ++i) {
            if (TweensLive(r.active[i])) {
                r.active[kept++] = r.active[i];
            }
        }
        r.active.resize(kept);
    }
    r.ticking = false;
}

std::size_t Tweens::ActiveCount()
{
    std::size_t count = 0;
    for (const TweensEntry& e : SharedTweens().active) {
        // The list can hold ended or nested tweens until the next Tick, so each entry is checked;
        // paused tweens count.
        count += TweensLive(e) ? 1 : 0;
    }
    return count;
}

void Tweens::Reset()
{
    TweensRegistry& r = SharedTweens();
    if (r.callbackDepth > 0) {
        // Called from a callback: the tween running it must outlive this call.
        ForEachTopLevel([](Tween& t) {
            t.KillSilently();
            return true;
        });
        return;
    }
    // The slots are moved out and the registry emptied before any tween is destroyed, so a
    // destructor calling back, as for nested tweens, finds no slots and does nothing.
    std::vector<TweensSlot> slots = std::move(r.slots);
    r.slots.clear();
    r.freeSlots.clear();
    r.active.clear();
    r.dead.clear();
    r.callbackDepth = 0;
    r.ticking = false;
    slots.clear();
}

}  // namespace eng
