/*
 * Posts one request at a time from a worker thread and leaves the outcome for the caller to
 * collect. Send fills a single request slot; Run takes it, performs the transfer without holding
 * the lock and fills a single result slot, which Poll empties. Requests are numbered from 0 by way
 * of m_sent, and a newer one makes the one before it obsolete: its transfer is aborted and its
 * result dropped.
 */
#include "Services/Analytics/CurlDeliveryTransport.h"

#include "Services/Analytics/CurlLibrary.h"

namespace Quorzy {

namespace {

// Reporting the full size tells curl the data was taken; a smaller number would fail the transfer.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

struct Progress {
    const std::atomic<bool>* stop;
    const std::atomic<std::uint64_t>* abandon;
    std::uint64_t number;
};

// Runs on the worker during easy_perform, without m_mutex, hence the atomics. A non-zero return
// makes curl abort the transfer.
int OnProgress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* p = static_cast<const Progress*>(data);
    return p->stop->load() || p->number < p->abandon->load() ? 1 : 0;
}

}  // namespace

CurlDeliveryTransport::CurlDeliveryTransport(Timeouts timeouts) : m_timeouts(timeouts)
{
    m_thread = std::thread([this] { Run(); });
}

CurlDeliveryTransport::~CurlDeliveryTransport() { Shutdown(); }

void CurlDeliveryTransport::Send(Request request)
{
    const std::lock_guard lock(m_mutex);
    // With request 0 under way, m_sent is 1: m_abandon becomes 1, OnProgress sees 0 < 1 and stops
    // it, while the new request gets number 1 and runs on.
    m_abandon = m_sent;  // an earlier request still under way is given up
    ++m_sent;
    m_request = std::move(request);
    m_result.reset();
    m_wake.notify_one();
}

std::optional<IDeliveryTransport::Result> CurlDeliveryTransport::Poll()
{
    // Does not wait for the lock, so nullopt can also mean that the lock was busy; a later call
    // then finds the result.
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock() || !m_result) {
        return std::nullopt;
    }
    std::optional<Result> result = std::move(m_result);
    // A moved-from optional still holds a value; without the reset the next Poll would return an
    // emptied result.
    m_result.reset();
    return result;
}

void CurlDeliveryTransport::Shutdown()
{
    if (!m_thread.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        // Set under the lock, so the worker cannot test the condition, miss the notification and
        // then sleep for good.
        m_stop = true;
        m_wake.notify_one();
    }
    m_thread.join();
}

void CurlDeliveryTransport::Run()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stop.load() || m_request.has_value(); });
        if (m_stop) {
            return;
        }
        Request request = std::move(*m_request);
        m_request.reset();
        const std::uint64_t number = m_sent - 1;
        lock.unlock();
        Progress progress{&m_stop, &m_abandon, number};
        Result result;
        std::string loadError;
        if (const CurlLibrary* lib = CurlLibrary::Get(loadError); !lib) {
            result.error = loadError;
        } else {
            CURL* curl = lib->easy_init();
            if (!curl) {
                result.error = "curl_easy_init failed";
            } else {
                curl_slist* headers = nullptr;
                for (const std::string& header : request.headers) {
                    headers = lib->slist_append(headers, header.c_str());
                }
                char error[CURL_ERROR_SIZE] = {};
                lib->easy_setopt(curl, CURLOPT_URL, request.url.c_str());
                lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
                lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
                lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
                lib->easy_setopt(curl, CURLOPT_POST, 1L);
                // curl keeps a pointer to the body, not a copy, so request must outlive
                // easy_perform. The explicit size lets the body hold zero bytes.
                lib->easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
                lib->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
                lib->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
                lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, m_timeouts.connectMs);
                lib->easy_setopt(curl, CURLOPT_TIMEOUT_MS, m_timeouts.totalMs);
                lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
                lib->easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
                lib->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
                lib->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
                lib->easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
                const CURLcode rc = lib->easy_perform(curl);
                // An HTTP status such as 500 also ends in CURLE_OK, so it reaches the caller as
                // httpStatus with no error text.
                if (rc == CURLE_OK) {
                    lib->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.httpStatus);
                } else {
                    result.error = error[0] ? error : lib->easy_strerror(rc);
                }
                lib->slist_free_all(headers);
                lib->easy_cleanup(curl);
            }
        }
        lock.lock();
        // A result for a request that was given up (or replaced) is not the caller's any more.
        if (number + 1 == m_sent) {
            m_result = std::move(result);
        }
    }
}

}  // namespace Quorzy
