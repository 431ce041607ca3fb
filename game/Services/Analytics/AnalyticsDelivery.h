#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Services/Analytics/IDeliveryTransport.h"
#include "Services/Internal/SingletonFamily.h"

namespace Quorzy {

// Sends the analytics outbox to the configured server, oldest first, in batches. A batch leaves the
// outbox only once the server has answered 2xx; anything else is tried again after a growing pause.
// Events keep their ids across retries and restarts, so the server can drop the ones it already has.
// Pumped once per frame on the main thread; the sending itself happens in the transport.
class AnalyticsDelivery : public Bundles::Internal::Singleton<AnalyticsDelivery> {
public:
    static constexpr std::size_t BATCH_SIZE = 100;
    static constexpr double FIRST_BACKOFF = 1.0;  // seconds, doubled after every failure
    static constexpr double MAX_BACKOFF = 60.0;
    // An empty outbox is looked at again after this long.
    static constexpr double IDLE_RECHECK = 0.25;
    static constexpr int SCHEMA = 1;

    // An empty endpoint (or one that is not http or https) switches delivery off. Without a transport a
    // libcurl one is made.
    void Configure(const std::string& endpoint, const std::string& apiKey,
                   std::unique_ptr<IDeliveryTransport> transport = nullptr);
    // Stops sending; what is in the outbox stays for the next launch.
    void Stop();

    void Pump();
    // `now`: seconds on any steady clock (tests step it).
    void Pump(double now);

    bool Enabled() const { return m_transport != nullptr; }
    bool InFlight() const { return m_inFlight; }
    int Failures() const { return m_failures; }
    double NextAttempt() const { return m_nextAttempt; }
    std::uint64_t BatchesAcknowledged() const { return m_acknowledged; }
    // The pause after `failures` failures in a row.
    static double Backoff(int failures);
    // The endpoint as it may be logged: without user name or password.
    static std::string Redacted(const std::string& endpoint);

private:
    friend class Bundles::Internal::Singleton<AnalyticsDelivery>;
    AnalyticsDelivery() = default;

    void SendNext(double now);
    void Finish(const IDeliveryTransport::Result& result, double now);

    std::unique_ptr<IDeliveryTransport> m_transport;
    std::string m_endpoint;
    std::string m_apiKey;
    bool m_inFlight = false;
    std::int64_t m_firstSeq = 0;
    std::int64_t m_lastSeq = 0;
    std::size_t m_batchCount = 0;
    int m_failures = 0;
    double m_nextAttempt = 0.0;
    std::uint64_t m_acknowledged = 0;
};

}  // namespace Quorzy
