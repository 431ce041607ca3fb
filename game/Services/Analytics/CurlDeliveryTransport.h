#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Services/Analytics/IDeliveryTransport.h"

namespace Quorzy {

// Posts each batch with libcurl from a thread of its own, so the frame never waits on the network.
// Only http and https are spoken; redirects are not followed.
class CurlDeliveryTransport : public IDeliveryTransport {
public:
    struct Timeouts {
        long connectMs = 5000;
        long totalMs = 15000;
    };

    explicit CurlDeliveryTransport(Timeouts timeouts);
    CurlDeliveryTransport() : CurlDeliveryTransport(Timeouts{}) {}
    ~CurlDeliveryTransport() override;

    void Send(Request request) override;
    std::optional<Result> Poll() override;
    void Shutdown() override;

private:
    void Run();

    Timeouts m_timeouts;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Request> m_request;
    std::optional<Result> m_result;
    std::uint64_t m_sent = 0;  // requests handed over
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_abandon{0};  // requests below this number are given up
    std::thread m_thread;
};

}  // namespace Quorzy
