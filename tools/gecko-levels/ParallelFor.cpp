/*
 * Spreads indexed work over a small pool of threads and returns when all of it is done.
 */
#include "ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace levelstool {

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& work)
{
    // hardware_concurrency may return 0 when unknown; the clamp turns that into 1.
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 16);
    if (count < 2 || threads == 1) {
        for (std::size_t i = 0; i < count; ++i) {
            work(i);
        }
        return;
    }
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (std::size_t t = 0; t < std::min(threads, count); ++t) {
        pool.emplace_back([&] {
            // The atomic increment gives each index to one thread, and slow items do not hold up
            // the others.
            for (std::size_t i = next++; i < count; i = next++) {
                work(i);
            }
        });
    }
    // The threads use this function's locals by reference, so they must finish before it returns.
    for (std::thread& thread : pool) {
        thread.join();
    }
}

}  // namespace levelstool
