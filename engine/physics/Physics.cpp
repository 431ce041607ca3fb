/*
 * Answers ray casts in two steps: the grid proposes colliders along the ray, and each one's exact
 * shape test decides. A query first brings the grid up to date if something changed, then takes a
 * new stamp that keeps a collider found in several cells from being tested twice. All state sits
 * in one shared object without locking, so calls must not overlap between threads. Colliders are
 * held as plain pointers and have to be unregistered before they go away.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ColliderGrid.h"

namespace eng {

namespace {

// What the per-query check reads, side by side: a moved transform shows as a changed version.
struct Watch {
    const Transform* transform;
    unsigned version;
};

// colliders, watches and boxes run in parallel: a collider's m_slot is its index in all three, and
// also the index the grid hands back.
struct PhysicsState {
    std::vector<Collider*> colliders;
    std::vector<Watch> watches;  // one per collider
    std::vector<Bounds> boxes;  // as binned, one per collider
    ColliderGrid grid;
    bool gridDirty = true;
    bool autoSync = true;
    std::uint64_t syncedFrame = ~0ull;
    std::uint64_t syncedChanges = ~0ull;  // Transform::changeCount() at the last sync
    std::uint64_t stamp = 0;
    // Scratch for RaycastNonAlloc, kept so its capacity is reused from one query to the next.
    std::vector<RaycastHit> hits;
};

PhysicsState& SharedPhysics()
{
    static PhysicsState s;
    return s;
}

bool InMask(const Collider& c, std::uint32_t mask)
{
    const int layer = c.gameObject().layer;
    // The range check comes first because shifting by a negative count or by 32 and more is
    // undefined. Layer 2 tests bit value 4.
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

bool SameBox(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }

}  // namespace

void Physics::SyncTransforms()
{
    PhysicsState& s = SharedPhysics();
    s.syncedFrame = Time::frameCount();
    s.syncedChanges = Transform::changeCount();
    for (std::size_t i = 0; i < s.colliders.size(); ++i) {
        Watch& w = s.watches[i];
        if (w.transform->version() == w.version) {
            continue;
        }
        const Collider& c = *s.colliders[i];
        c.Refresh();
        w.version = w.transform->version();
        // A collider can change without its box changing, as when a centred sphere turns in place;
        // the grid then stays as it is.
        if (!SameBox(c.m_bounds, s.boxes[i])) {
            s.boxes[i] = c.m_bounds;
            s.gridDirty = true;
        }
    }
    if (s.gridDirty) {
        s.grid.Rebuild(s.boxes);
        s.gridDirty = false;
    }
}

namespace {

void PhysicsPrepare()
{
    PhysicsState& s = SharedPhysics();
    // With auto sync off, a move made after this frame's sync stays unseen until the next frame,
    // an explicit SyncTransforms or a change that dirties the grid.
    const bool moved = s.autoSync ? Transform::changeCount() != s.syncedChanges : s.syncedFrame != Time::frameCount();
    if (moved || s.gridDirty) {
        Physics::SyncTransforms();
    }
    // The first query gets stamp 1, so a new collider's stamp of 0 doesn't count as already
    // tested.
    ++s.stamp;
}

}  // namespace

bool Physics::TestOnce(int index, const Ray& ray, float maxDistance, std::uint32_t layerMask, RaycastHit& hit)
{
    PhysicsState& s = SharedPhysics();
    Collider& c = *s.colliders[static_cast<std::size_t>(index)];
    if (c.m_queryStamp == s.stamp) {
        return false;
    }
    // Stamped before testing, so a miss or a masked-out layer isn't tried again in the next cell
    // either.
    c.m_queryStamp = s.stamp;
    return InMask(c, layerMask) && c.HitShape(ray, maxDistance, hit);
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask)
{
    PhysicsPrepare();
    std::optional<RaycastHit> best;
    // Shrinks with each nearer hit and is passed on to the exact test, which can then reject
    // farther shapes. The walk can't stop at the first hit, since a box reaches into several
    // cells: with a hit at 12 and the cell ending at 10 it goes on, and it stops once a cell ends
    // at 12 or beyond.
    float bestDistance = maxDistance;
    SharedPhysics().grid.Cast(
        ray, maxDistance,
        [&](int index) {
            RaycastHit hit;
            if (TestOnce(index, ray, bestDistance, layerMask, hit) && (!best || hit.distance < bestDistance)) {
                best = hit;
                bestDistance = hit.distance;
            }
        },
        [&] { return best ? bestDistance : INFINITE_DISTANCE; });
    return best;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, std::uint32_t layerMask)
{
    PhysicsPrepare();
    std::vector<RaycastHit> hits;
    SharedPhysics().grid.Cast(
        ray, maxDistance,
        [&](int index) {
            RaycastHit hit;
            if (TestOnce(index, ray, maxDistance, layerMask, hit)) {
                hits.push_back(hit);
            }
        },
        [] { return INFINITE_DISTANCE; });
    // Stable, so hits at equal distance stay in the order the grid reported them.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

int Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance,
                             std::uint32_t layerMask)
{
    if (results.empty()) {
        return 0;
    }
    PhysicsPrepare();
    PhysicsState& s = SharedPhysics();
    s.hits.clear();
    s.grid.Cast(
        ray, maxDistance,
        [&](int index) {
            RaycastHit hit;
            if (TestOnce(index, ray, maxDistance, layerMask, hit)) {
                s.hits.push_back(hit);
            }
        },
        [] { return INFINITE_DISTANCE; });
    const std::size_t n = std::min(results.size(), s.hits.size());
    // Only the part that fits is put in order: of 10 hits with room for 4, the nearest 4 are
    // sorted and the rest are dropped.
    std::partial_sort(s.hits.begin(), s.hits.begin() + static_cast<std::ptrdiff_t>(n), s.hits.end(),
                      [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    std::copy(s.hits.begin(), s.hits.begin() + static_cast<std::ptrdiff_t>(n), results.begin());
    return static_cast<int>(n);
}

bool Physics::autoSyncTransforms() { return SharedPhysics().autoSync; }

void Physics::SetAutoSyncTransforms(bool on) { SharedPhysics().autoSync = on; }

int Physics::colliderCount() { return static_cast<int>(SharedPhysics().colliders.size()); }

void Physics::Register(Collider& c)
{
    PhysicsState& s = SharedPhysics();
    if (c.m_slot >= 0) {
        return;
    }
    c.m_slot = static_cast<int>(s.colliders.size());
    // The transform or settings may have changed while it was not registered, so the world shape
    // is recomputed before its box is stored.
    c.m_shapeDirty = true;
    c.Refresh();
    s.colliders.push_back(&c);
    s.watches.push_back({&c.transform(), c.transform().version()});
    s.boxes.push_back(c.m_bounds);
    s.gridDirty = true;
}

void Physics::Unregister(Collider& c)
{
    PhysicsState& s = SharedPhysics();
    if (c.m_slot < 0) {
        return;
    }
    const auto slot = static_cast<std::size_t>(c.m_slot);
    // The last entry moves into the gap, so removal needs no shifting: taking slot 1 out of 4 puts
    // the collider from slot 3 there. If c is itself the last one, it is copied onto itself, which
    // is why its slot is set to -1 only after the moved collider gets its new one.
    s.colliders[slot] = s.colliders.back();
    s.boxes[slot] = s.boxes.back();
    s.watches[slot] = s.watches.back();
    s.watches.pop_back();
    s.colliders[slot]->m_slot = c.m_slot;
    s.colliders.pop_back();
    s.boxes.pop_back();
    c.m_slot = -1;
    s.gridDirty = true;
}

void Physics::ShapeChanged(Collider& c)
{
    if (c.m_slot >= 0) {
        // Out of step with the transform, so the next sync refreshes this one.
        SharedPhysics().watches[static_cast<std::size_t>(c.m_slot)].version -= 1;
        // Makes the next query sync even when no transform has moved.
        SharedPhysics().gridDirty = true;
    }
}

}  // namespace eng
