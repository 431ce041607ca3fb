#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "Services/Internal/QZMainThread.h"
#include "Services/Internal/QZThreads.h"

namespace Quorzy::Bundles::Internal {

// Runs work on a thread of its own and hands its result to `done` on the main thread (QZMainThread).
// A build without threads runs the work at once and still hands the result over on a later frame.
class QZBackgroundTask {
public:
    template <class Result>
    static void Run(std::function<Result()> work, std::function<void(Result)> done)
    {
        ++s_running;
#if !QZ_HAS_THREADS
        Result result = work();
        QZMainThread::Post([done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
        --s_running;
#else
        auto worker = std::make_shared<Worker>();
        worker->thread = std::thread([worker, work = std::move(work), done = std::move(done)]() mutable {
            Result result = work();
            QZMainThread::Post([worker, done = std::move(done), result = std::move(result)]() mutable {
                worker->Join();
                done(std::move(result));
            });
            --s_running;
        });
#endif
    }

    // Work still running on its thread (its result not yet posted).
    static int Running() { return s_running.load(); }

private:
    static inline std::atomic<int> s_running{0};

    // Whoever lets go of the thread last waits for it (or, being the thread itself, lets it go).
    struct Worker {
        std::thread thread;
        void Join()
        {
            if (!thread.joinable()) {
                return;
            }
            if (thread.get_id() == std::this_thread::get_id()) {
                thread.detach();
            } else {
                thread.join();
            }
        }
        ~Worker() { Join(); }
    };
};

}  // namespace Quorzy::Bundles::Internal
