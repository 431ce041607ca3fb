/*
 * Pump drives a cycle with one batch in flight at a time. When idle and past the pause, SendNext
 * peeks at the outbox and hands one JSON body to the transport; later pumps poll until Finish
 * either removes that batch or sets the next attempt. Nothing happens until Configure has accepted
 * an endpoint.
 */
#include "Services/Analytics/AnalyticsDelivery.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/store/Prefs.h"
#include "Services/Analytics/AnalyticsSink.h"
#include "Services/Analytics/CurlDeliveryTransport.h"

namespace Quorzy {

namespace {

// A steady clock keeps the pauses right when the system time is changed.
double SteadyNow()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool IsHttpUrl(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

}  // namespace

std::string AnalyticsDelivery::Redacted(const std::string& endpoint)
{
    const std::size_t scheme = endpoint.find("://");
    if (scheme == std::string::npos) {
        return endpoint;
    }
    const std::size_t hostStart = scheme + 3;
    const std::size_t pathStart = endpoint.find_first_of("/?#", hostStart);
    // Searching backwards from the end of the host part ignores an '@' in the path and takes the
    // last one before it, so a password containing '@' is hidden whole.
    const std::size_t at = endpoint.rfind('@', pathStart == std::string::npos ? endpoint.size() : pathStart);
    std::string out = endpoint;
    if (at != std::string::npos && at >= hostStart) {
        out = endpoint.substr(0, hostStart) + "***@" + endpoint.substr(at + 1);
    }
    // A query may carry a key as well.
    if (const std::size_t query = out.find('?'); query != std::string::npos) {
        out = out.substr(0, query) + "?***";
    }
    return out;
}

double AnalyticsDelivery::Backoff(int failures)
{
    if (failures <= 0) {
        return 0.0;
    }
    // Gives 1 s after the first failure, 4 s after the third, and the 60 s limit from the seventh,
    // where doubling would reach 64.
    return std::min(MAX_BACKOFF, FIRST_BACKOFF * std::ldexp(1.0, std::min(failures - 1, 30)));
}

void AnalyticsDelivery::Configure(const std::string& endpoint, const std::string& apiKey,
                                  std::unique_ptr<IDeliveryTransport> transport)
{
    // The old transport goes first, so its late answer cannot be taken for a batch sent to the new
    // endpoint. It also means a refused endpoint leaves delivery off.
    Stop();
    if (endpoint.empty()) {
        AnalyticsSink::Instance().SetOutboxEnabled(false);
        return;
    }
    if (!IsHttpUrl(endpoint)) {
        spdlog::error("Analytics delivery: the endpoint {} is not an http or https address; events stay local",
                      Redacted(endpoint));
        AnalyticsSink::Instance().SetOutboxEnabled(false);
        return;
    }
    m_endpoint = endpoint;
    m_apiKey = apiKey;
    m_transport = transport ? std::move(transport) : std::make_unique<CurlDeliveryTransport>();
    m_failures = 0;
    m_nextAttempt = 0.0;
    AnalyticsSink::Instance().SetOutboxEnabled(true);
    spdlog::info("Analytics delivery to {} ({} events waiting)", Redacted(endpoint),
                 eng::Prefs::QueueSize(AnalyticsSink::OUTBOX));
}

void AnalyticsDelivery::Stop()
{
    if (m_transport) {
        m_transport->Shutdown();
        m_transport.reset();
    }
    // A batch without an answer is still in the outbox, since only Finish removes events, so it
    // will be sent again.
    m_inFlight = false;
    m_batchCount = 0;
}

void AnalyticsDelivery::Pump() { Pump(SteadyNow()); }

void AnalyticsDelivery::Pump(double now)
{
    if (!m_transport) {
        return;
    }
    // The pump that collects an answer sends nothing itself; the next batch waits for a later
    // call.
    if (m_inFlight) {
        if (const auto result = m_transport->Poll()) {
            Finish(*result, now);
        }
        return;
    }
    if (now >= m_nextAttempt) {
        SendNext(now);
    }
}

void AnalyticsDelivery::SendNext(double now)
{
    AnalyticsSink::Instance().Flush();  // on its way: sent with the next batch
    const auto items = eng::Prefs::QueuePeek(AnalyticsSink::OUTBOX, BATCH_SIZE);
    if (items.empty()) {
        m_nextAttempt = now + IDLE_RECHECK;
        return;
    }
    // Payloads are inserted as they are, so each must already be valid JSON. The size counts the
    // closing "]}" and a comma per item.
    std::string body = fmt::format("{{\"schema\":{},\"events\":[", SCHEMA);
    std::size_t size = body.size() + 2;
    for (const auto& item : items) {
        size += item.payload.size() + 1;
    }
    body.reserve(size);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            body += ',';
        }
        body += items[i].payload;
    }
    body += "]}";

    IDeliveryTransport::Request request;
    request.url = m_endpoint;
    request.body = std::move(body);
    request.headers = {"Content-Type: application/json"};
    if (!m_apiKey.empty()) {
        request.headers.push_back("Authorization: Bearer " + m_apiKey);
    }
    // Finish removes exactly this range, so it must not change while the batch is in flight.
    m_firstSeq = items.front().seq;
    m_lastSeq = items.back().seq;
    m_batchCount = items.size();
    m_inFlight = true;
    m_transport->Send(std::move(request));
}

void AnalyticsDelivery::Finish(const IDeliveryTransport::Result& result, double now)
{
    m_inFlight = false;
    if (result.Acknowledged()) {
        eng::Prefs::QueueRemove(AnalyticsSink::OUTBOX, m_firstSeq, m_lastSeq);
        ++m_acknowledged;
        if (m_failures > 0) {
            spdlog::info("Analytics delivery works again ({} events sent)", m_batchCount);
        }
        m_failures = 0;
        // No pause after a success: a backlog of 250 events goes out as 100, 100 and 50 on
        // successive sends.
        m_nextAttempt = now;
        return;
    }
    ++m_failures;
    // The count is raised first, so the first failure waits Backoff(1), not Backoff(0), which is
    // zero.
    m_nextAttempt = now + Backoff(m_failures);
    // A status of 0 means there is no server answer to report, so the transport's own error text
    // is logged.
    const std::string why =
        result.httpStatus != 0 ? fmt::format("the server answered {}", result.httpStatus) : result.error;
    spdlog::warn("Analytics delivery of {} events failed ({}); next try in {} s", m_batchCount, why,
                 Backoff(m_failures));
}

}  // namespace Quorzy
