#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "engine/core/Ref.h"
#include "Frame/BroadcastCallBack.h"

class AnimatorCullingByCamera;

// Runs the animations of at most maxActiveCount gecko parts, all of them in view; the choice is made again
// only when the set of parts in view changes. Owned by the board manager and stepped after every frame's
// updates.
class AnimatorCullingManager {
public:
    AnimatorCullingManager();
    ~AnimatorCullingManager();
    AnimatorCullingManager(const AnimatorCullingManager&) = delete;
    AnimatorCullingManager& operator=(const AnimatorCullingManager&) = delete;

    std::int32_t maxActiveCount = 15;

    void RegisterAnimator(AnimatorCullingByCamera* animatorCuller);
    void UnregisterAnimator(AnimatorCullingByCamera* animatorCuller);
    // The per-frame step, after all updates.
    void LateUpdate();
    void OnGameOver(const SendArgs& objs);

    std::size_t RegisteredCount() const { return _allCullingAnimators.size(); }
    std::size_t ActiveCount() const { return _lastActiveAnimators.size(); }
    bool IsActive(const AnimatorCullingByCamera* part) const { return _lastActiveAnimators.count(part) != 0; }

    // A uniform choice of count parts: a partial shuffle of a copy.
    static std::vector<AnimatorCullingByCamera*> RandomSelect(const std::vector<AnimatorCullingByCamera*>& list,
                                                              int count);

private:
    void CheckAndUpdateIfNeeded();
    void UpdateActiveAnimators();
    bool Registered(const AnimatorCullingByCamera* part) const;
    // Parts destroyed behind the manager's back leave every collection before anything touches them.
    void DropDestroyed();
    void Forget(const AnimatorCullingByCamera* part);

    struct Entry {
        AnimatorCullingByCamera* part;
        eng::Ref<AnimatorCullingByCamera> alive;
    };
    std::vector<Entry> _allCullingAnimators;
    std::vector<AnimatorCullingByCamera*> _lastInViewAnimators;
    std::vector<AnimatorCullingByCamera*> _currentInViewAnimators;
    std::unordered_set<const AnimatorCullingByCamera*> _lastActiveAnimators;
    // Scratch of the update, kept so a change of view allocates nothing once warm.
    std::vector<AnimatorCullingByCamera*> m_chosen;
    std::unordered_set<const AnimatorCullingByCamera*> m_chosenSet;
    std::unordered_set<const AnimatorCullingByCamera*> m_inViewSet;
};
