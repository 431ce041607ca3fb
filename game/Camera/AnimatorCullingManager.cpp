/*
 * Keeps a list of registered parts and each frame gathers those that report being in view. When
 * that list differs from the last one, parts that left the view are switched off and up to
 * maxActiveCount of the visible ones are switched on, picked at random if there are too many.
 * Parts are held as raw pointers, so the public steps that use them drop destroyed ones first. A
 * game over message empties the lists.
 */
#include "Camera/AnimatorCullingManager.h"

#include <algorithm>
#include <utility>

#include "Camera/AnimatorCullingByCamera.h"
#include "engine/core/Random.h"
#include "Frame/Send.h"

AnimatorCullingManager::AnimatorCullingManager()
{
    Send::RegisterMsg(SendType::GameOver, BroadcastCallBack(this, &AnimatorCullingManager::OnGameOver));
}

AnimatorCullingManager::~AnimatorCullingManager()
{
    // Names the same object and method as the constructor did; a callback left registered would
    // point into a destroyed manager.
    Send::UnregisterMsg(SendType::GameOver, BroadcastCallBack(this, &AnimatorCullingManager::OnGameOver));
}

void AnimatorCullingManager::RegisterAnimator(AnimatorCullingByCamera* animatorCuller)
{
    DropDestroyed();
    if (!animatorCuller || Registered(animatorCuller)) {
        return;
    }
    // The raw pointer is the identity used for comparing, and still works for that after the part
    // is gone; the reference tells whether it is alive.
    _allCullingAnimators.push_back({animatorCuller, animatorCuller});
    CheckAndUpdateIfNeeded();
}

void AnimatorCullingManager::UnregisterAnimator(AnimatorCullingByCamera* animatorCuller)
{
    DropDestroyed();
    if (!animatorCuller) {
        return;
    }
    Forget(animatorCuller);
    CheckAndUpdateIfNeeded();
}

void AnimatorCullingManager::LateUpdate()
{
    DropDestroyed();
    _currentInViewAnimators.clear();
    for (const Entry& e : _allCullingAnimators) {
        if (e.part->IsInView()) {
            _currentInViewAnimators.push_back(e.part);
        }
    }
    CheckAndUpdateIfNeeded();
}

void AnimatorCullingManager::OnGameOver(const SendArgs& /*objs*/)
{
    // Parts are forgotten without being switched off, so their animations stay as they are. They
    // have to be registered again to be managed.
    _allCullingAnimators.clear();
    _lastInViewAnimators.clear();
    _currentInViewAnimators.clear();
    _lastActiveAnimators.clear();
}

void AnimatorCullingManager::CheckAndUpdateIfNeeded()
{
    // Both lists follow registration order, so comparing them element by element is enough. A
    // changed maxActiveCount takes effect only when the view next changes.
    if (_currentInViewAnimators == _lastInViewAnimators) {
        return;
    }
    UpdateActiveAnimators();
    _lastInViewAnimators = _currentInViewAnimators;
}

void AnimatorCullingManager::UpdateActiveAnimators()
{
    m_inViewSet.clear();
    m_inViewSet.insert(_currentInViewAnimators.begin(), _currentInViewAnimators.end());
    // Only parts that were on and have left the view are switched off here. The cast is needed
    // because the set holds const pointers.
    for (const AnimatorCullingByCamera* part : _lastActiveAnimators) {
        if (!m_inViewSet.count(part)) {
            const_cast<AnimatorCullingByCamera*>(part)->SetAnimatorActive(false);
        }
    }
    _lastActiveAnimators.clear();
    // With 20 parts in view and a limit of 15, 15 are drawn and the other 5 are told to stop.
    // Those include parts that were not running, so that their eyes are hidden too.
    if (static_cast<std::int32_t>(_currentInViewAnimators.size()) > maxActiveCount) {
        m_chosen = RandomSelect(_currentInViewAnimators, maxActiveCount);
        m_chosenSet.clear();
        m_chosenSet.insert(m_chosen.begin(), m_chosen.end());
        for (AnimatorCullingByCamera* part : _currentInViewAnimators) {
            if (!m_chosenSet.count(part)) {
                part->SetAnimatorActive(false);
            }
        }
        for (AnimatorCullingByCamera* part : m_chosen) {
            part->SetAnimatorActive(true);
        }
        _lastActiveAnimators.insert(m_chosen.begin(), m_chosen.end());
        return;
    }
    for (AnimatorCullingByCamera* part : _currentInViewAnimators) {
        part->SetAnimatorActive(true);
    }
    _lastActiveAnimators.insert(_currentInViewAnimators.begin(), _currentInViewAnimators.end());
}

std::vector<AnimatorCullingByCamera*> AnimatorCullingManager::RandomSelect(
    const std::vector<AnimatorCullingByCamera*>& list, int count)
{
    std::vector<AnimatorCullingByCamera*> copy(list);
    const int n = static_cast<int>(copy.size());
    if (count <= 0 || n == 0) {
        return {};
    }
    for (int i = 0; i < n; ++i) {
        // Position i takes a random element from i up to the end, the upper bound being exclusive.
        // The first count places are therefore a fair draw without repeats.
        const int j = eng::Random::Range(i, n);
        std::swap(copy[static_cast<std::size_t>(i)], copy[static_cast<std::size_t>(j)]);
    }
    copy.resize(static_cast<std::size_t>(std::min(count, n)));
    return copy;
}

bool AnimatorCullingManager::Registered(const AnimatorCullingByCamera* part) const
{
    return std::any_of(_allCullingAnimators.begin(), _allCullingAnimators.end(),
                       [part](const Entry& e) { return e.part == part; });
}

void AnimatorCullingManager::DropDestroyed()
{
    for (std::size_t i = 0; i < _allCullingAnimators.size();) {
        if (_allCullingAnimators[i].alive) {
            ++i;
            continue;
        }
        // The index stays put because the next entry moves into this slot. The pointer is passed
        // by value, so erasing the entry does not disturb it.
        Forget(_allCullingAnimators[i].part);
    }
}

// Compares the pointer and does not follow it, since the part may already be destroyed.
void AnimatorCullingManager::Forget(const AnimatorCullingByCamera* part)
{
    auto drop = [part](std::vector<AnimatorCullingByCamera*>& list) {
        list.erase(std::remove(list.begin(), list.end(), part), list.end());
    };
    _allCullingAnimators.erase(std::remove_if(_allCullingAnimators.begin(), _allCullingAnimators.end(),
                                              [part](const Entry& e) { return e.part == part; }),
                               _allCullingAnimators.end());
    drop(_lastInViewAnimators);
    drop(_currentInViewAnimators);
    _lastActiveAnimators.erase(part);
}
