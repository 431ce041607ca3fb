#pragma once

#include <cstddef>
#include <functional>

namespace Quorzy::Bundles::Internal {

// Work finished on another thread hands its result to the main thread here; the services bundle runs
// what was posted once per frame, so the managers' queues and flags are only ever touched there.
class QZMainThread {
public:
    // Any thread.
    static void Post(std::function<void()> work);
    // Main thread: runs what has been posted so far, in order; how many ran.
    static std::size_t RunPending();
    static std::size_t PendingCount();
};

}  // namespace Quorzy::Bundles::Internal
