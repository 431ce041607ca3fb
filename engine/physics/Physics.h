#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "engine/physics/RaycastHit.h"
#include "engine/world/Ray.h"

namespace eng {

class Collider;

// Ray casts against the enabled colliders.
class Physics {
public:
    static constexpr int IGNORE_RAYCAST_LAYER = 2;
    static constexpr std::uint32_t ALL_LAYERS = 0xFFFFFFFFu;
    static constexpr std::uint32_t DEFAULT_RAYCAST_LAYERS = ~(1u << IGNORE_RAYCAST_LAYER);
    static constexpr float INFINITE_DISTANCE = std::numeric_limits<float>::infinity();

    // The nearest hit within maxDistance on the layers of the mask.
    static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = INFINITE_DISTANCE,
                                             std::uint32_t layerMask = DEFAULT_RAYCAST_LAYERS);
    // Every hit, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = INFINITE_DISTANCE,
                                              std::uint32_t layerMask = DEFAULT_RAYCAST_LAYERS);
    // The nearest hits, as many as fit, nearest first; returns how many were written.
    static int RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance = INFINITE_DISTANCE,
                               std::uint32_t layerMask = DEFAULT_RAYCAST_LAYERS);

    // Brings the broad phase up to date with moved or changed colliders. With autoSyncTransforms on (the
    // default) a query does this first whenever any transform moved since the last one; off, once per frame
    // and on request. Enabling, disabling and reshaping colliders always counts at once.
    static void SyncTransforms();
    static bool autoSyncTransforms();
    static void SetAutoSyncTransforms(bool on);

    static int colliderCount();

private:
    friend class Collider;
    static void Register(Collider& collider);
    static void Unregister(Collider& collider);
    static void ShapeChanged(Collider& collider);
    // The exact test of one broad-phase entry, at most once per query.
    static bool TestOnce(int index, const Ray& ray, float maxDistance, std::uint32_t layerMask, RaycastHit& hit);
};

}  // namespace eng
