/*
 * Keeps started routines in reusable slots and resumes them from a frame tick. Start takes over a
 * coroutine, runs it to its first wait and records it in the start order; Tick walks that order,
 * tests the stored waits and resumes the innermost coroutines. Returning, failing and being
 * stopped lead to Finish, which frees the slot and raises its generation so that old handles no
 * longer match. A coroutine cannot be destroyed while it runs, so a stop from inside is noted and
 * carried out once control is back in Resume.
 */
#include "engine/anim/Routines.h"

#include <memory>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"

namespace eng {
namespace {

// Fixed steps that add up to a wait land on that frame despite rounding.
constexpr double ROUTINES_TIME_SLACK = 1e-6;

// live turns false as soon as a stop is asked for, while root stays set until the frame can be
// destroyed. generation carries on from one routine to the next, which tells a reused slot from
// the one a handle named.
struct RoutinesSlot {
    detail::RoutineState state;
    Routine::Handle root;
    Ref<Component> host;
    std::string name;
    std::uint32_t generation = 1;
    bool live = false;
    bool running = false;        // inside its resume right now: it cannot be destroyed yet
    bool stopRequested = false;  // stopped while running; destroyed when it parks
};

struct RoutinesEntry {
    std::uint32_t slot;
    std::uint32_t generation;
};

struct Scheduler {
    // Slots are heap cells so a slot stays put while a routine running in it starts others.
    std::vector<std::unique_ptr<RoutinesSlot>> slots;
    std::vector<std::uint32_t> freeSlots;
    std::vector<RoutinesEntry> order;  // start order
    bool ticking = false;
};

Scheduler& SharedRoutines()
{
    static Scheduler scheduler;
    return scheduler;
}

bool HostActive(const RoutinesSlot& s)
{
    const Component* host = s.host.Get();
    return host && host->gameObject().activeInHierarchy();
}

RoutinesSlot* Find(RoutineHandle handle)
{
    Scheduler& sch = SharedRoutines();
    if (!handle || handle.slot >= sch.slots.size()) {
        return nullptr;
    }
    RoutinesSlot* s = sch.slots[handle.slot].get();
    return s->generation == handle.generation && s->live ? s : nullptr;
}

std::string RoutineLabel(const RoutinesSlot& s)
{
    if (!s.name.empty()) {
        return s.name;
    }
    const Component* host = s.host.Get();
    return host ? "(unnamed) on " + host->name() : std::string("(unnamed)");
}

void RoutinesLogFailure(const RoutinesSlot& s, const std::exception_ptr& failure)
{
    std::string what = "unknown exception";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    spdlog::error("Routine {} ended by an exception: {}", RoutineLabel(s), what);
}

void Finish(std::uint32_t index)
{
    Scheduler& sch = SharedRoutines();
    RoutinesSlot& s = *sch.slots[index];
    // Cleared before the running check, so handles stop resolving at once even if the frame has to
    // live on until Resume gets control back.
    s.live = false;
    if (s.running) {
        s.stopRequested = true;
        return;
    }
    Routine::Handle root = std::exchange(s.root, {});
    s.host.Reset();
    s.name.clear();
    s.state = {};
    s.stopRequested = false;
    // Generation 0 means no routine in a handle, so a wrap from 4294967295 to 0 moves on to 1.
    if (++s.generation == 0) {
        s.generation = 1;
    }
    // The slot is fully reset by now, since a destructor run below may start a routine that takes
    // this very index.
    sch.freeSlots.push_back(index);
    // Last: the frame's destructors may start or stop routines.
    if (root) {
        root.destroy();
    }
}

void Resume(std::uint32_t index)
{
    RoutinesSlot& s = *SharedRoutines().slots[index];
    s.running = true;
    // The leaf is resumed, not the root. When a nested routine ends, its final awaiter passes
    // control to the awaiting one within this same call, so only root.done() tells that the whole
    // chain is over.
    s.state.leaf.resume();
    s.running = false;
    if (s.root.done() || s.stopRequested) {
        if (s.root.done() && s.root.promise().failure) {
            RoutinesLogFailure(s, s.root.promise().failure);
        }
        Finish(index);
    }
}

bool WaitOver(const detail::RoutineWait& w)
{
    if (Time::frameCount() <= w.parkedFrame) {
        return false;
    }
    using Kind = detail::RoutineWait::Kind;
    switch (w.kind) {
    case Kind::Frame:
        return true;
    case Kind::Seconds:
        // A wait of 0.5 begun at 2.0 has the deadline 2.5, and a clock that reads 2.4999995
        // already passes.
        return Time::time() >= w.deadline - ROUTINES_TIME_SLACK;
    case Kind::RealSeconds:
        return Time::unscaledTime() >= w.deadline - ROUTINES_TIME_SLACK;
    case Kind::Until:
        return w.test(w.predicate);
    case Kind::While:
        return !w.test(w.predicate);
    }
    return true;
}

}  // namespace

RoutineHandle Routines::Start(Component& host, Routine routine, std::string name)
{
    if (!routine) {
        return {};
    }
    if (host.IsDestroyed() || !host.gameObject().activeInHierarchy()) {
        spdlog::error("Routine {} not started: {} is inactive", name.empty() ? "(unnamed)" : name, host.name());
        return {};
    }
    Scheduler& sch = SharedRoutines();
    std::uint32_t index = 0;
    if (!sch.freeSlots.empty()) {
        index = sch.freeSlots.back();
        sch.freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(sch.slots.size());
        sch.slots.push_back(std::make_unique<RoutinesSlot>());
    }
    RoutinesSlot& s = *sch.slots[index];
    s.root = routine.Release();
    // Must be set before the first resume: Park does nothing without a state, and nested routines
    // copy this pointer from their parent.
    s.root.promise().state = &s.state;
    s.state.leaf = s.root;
    s.host = &host;
    s.name = std::move(name);
    s.live = true;
    sch.order.push_back({index, s.generation});
    // Taken before Resume: a routine that ends on its first run raises the generation, and a
    // handle made afterwards would fit the slot's next user.
    const RoutineHandle handle{index, s.generation};
    Resume(index);
    return handle;
}

void Routines::Stop(RoutineHandle handle)
{
    if (Find(handle)) {
        Finish(handle.slot);
    }
}

void Routines::Stop(const Component& host, std::string_view name)
{
    Scheduler& sch = SharedRoutines();
    // The size is read again on each turn, as destructors run by Finish may start routines and
    // lengthen the list.
    for (std::uint32_t i = 0; i < sch.slots.size(); ++i) {
        const RoutinesSlot& s = *sch.slots[i];
        if (s.live && s.host.Get() == &host && s.name == name) {
            Finish(i);
        }
    }
}

void Routines::StopAll(const Component& host)
{
    Scheduler& sch = SharedRoutines();
    for (std::uint32_t i = 0; i < sch.slots.size(); ++i) {
        const RoutinesSlot& s = *sch.slots[i];
        if (s.live && s.host.Get() == &host) {
            Finish(i);
        }
    }
}

bool Routines::IsRunning(RoutineHandle handle)
{
    const RoutinesSlot* s = Find(handle);
    return s && HostActive(*s);
}

void Routines::Tick()
{
    Scheduler& sch = SharedRoutines();
    if (sch.ticking) {
        return;
    }
    sch.ticking = true;
    const std::size_t n = sch.order.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Copied, because a resumed routine may start others and make the vector reallocate.
        const RoutinesEntry e = sch.order[i];
        RoutinesSlot& s = *sch.slots[e.slot];
        if (s.generation != e.generation || !s.live) {
            continue;
        }
        if (!HostActive(s)) {
            Finish(e.slot);
            continue;
        }
        bool ready = false;
        try {
            // A predicate runs outside the coroutine, so its exception does not reach the promise
            // and is caught here; it ends just this routine.
            ready = WaitOver(s.state.wait);
        } catch (...) {
            RoutinesLogFailure(s, std::current_exception());
            Finish(e.slot);
            continue;
        }
        if (ready) {
            Resume(e.slot);
        }
    }
    // Stale entries are squeezed out only after the walk, so indices stay put during it;
    // survivors, including those started meanwhile, keep their order.
    std::size_t kept = 0;
    for (const RoutinesEntry& e : sch.order) {
        const RoutinesSlot& s = *sch.slots[e.slot];
        if (s.generation == e.generation && s.live) {
            sch.order[kept++] = e;
        }
    }
    sch.order.resize(kept);
    sch.ticking = false;
}

std::size_t Routines::Count()
{
    std::size_t count = 0;
    for (const auto& s : SharedRoutines().slots) {
        if (s->live && HostActive(*s)) {
            ++count;
        }
    }
    return count;
}

void Routines::Reset()
{
    Scheduler& sch = SharedRoutines();
    bool inside = sch.ticking;
    for (const auto& s : sch.slots) {
        inside = inside || s->running;
    }
    if (inside) {
        // Called from a routine: the frames on the stack must outlive this call.
        for (std::uint32_t i = 0; i < sch.slots.size(); ++i) {
            if (sch.slots[i]->live) {
                Finish(i);
            }
        }
        return;
    }
    // Moved out first, so that frame destructors calling back into the scheduler find empty tables
    // rather than slots being torn down.
    std::vector<std::unique_ptr<RoutinesSlot>> slots = std::move(sch.slots);
    sch.slots.clear();
    sch.freeSlots.clear();
    sch.order.clear();
    sch.ticking = false;
    for (auto& s : slots) {
        if (Routine::Handle root = std::exchange(s->root, {})) {
            root.destroy();
        }
    }
}

}  // namespace eng
