/*
 * Passes work between threads through one list guarded by g_mutex: Post appends to it, and
 * RunPending takes the whole list and runs it in order.
 */
#include "Services/Internal/QZMainThread.h"

#include <mutex>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

namespace Quorzy::Bundles::Internal {

namespace {

std::mutex g_mutex;
std::vector<std::function<void()>> g_posted;

}  // namespace

void QZMainThread::Post(std::function<void()> work)
{
    const std::lock_guard lock(g_mutex);
    g_posted.push_back(std::move(work));
}

std::size_t QZMainThread::RunPending()
{
    std::vector<std::function<void()>> ready;
    {
        const std::lock_guard lock(g_mutex);
        // Swapped out so that the work runs without the lock: it may call Post itself, and what it
        // posts waits for the next RunPending.
        ready.swap(g_posted);
    }
    for (auto& work : ready) {
        // An item that throws a std::exception is logged and the rest still run; it counts in the
        // returned total too.
        try {
            work();
        } catch (const std::exception& e) {
            spdlog::error("A completion handed to the main thread failed: {}", e.what());
        }
    }
    return ready.size();
}

std::size_t QZMainThread::PendingCount()
{
    const std::lock_guard lock(g_mutex);
    return g_posted.size();
}

}  // namespace Quorzy::Bundles::Internal
