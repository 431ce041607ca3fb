#include "Services/Analytics/AnalyticsWriter.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#if defined(__linux__)
#include <pthread.h>
#endif
#include <spdlog/spdlog.h>

#include "engine/store/Prefs.h"
#include "Services/Analytics/AnalyticsSink.h"

namespace Quorzy {

namespace fs = std::filesystem;

namespace {

// An event id split into the run it came from and its number within the run.
struct EventId {
    std::string_view run;
    std::int64_t number = 0;
};

std::optional<EventId> ParseId(std::string_view id)
{
    const std::size_t dash = id.rfind('-');
    if (dash == std::string_view::npos || dash + 1 >= id.size()) {
        return std::nullopt;
    }
    std::int64_t number = 0;
    for (const char c : id.substr(dash + 1)) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        number = number * 10 + (c - '0');
    }
    return EventId{id.substr(0, dash), number};
}

// Every line the sink writes starts with its id.
std::optional<EventId> IdOfLine(std::string_view line)
{
    constexpr std::string_view START = "{\"id\":\"";
    if (line.substr(0, START.size()) != START) {
        return std::nullopt;
    }
    const std::size_t end = line.find('"', START.size());
    return end == std::string_view::npos ? std::nullopt : ParseId(line.substr(START.size(), end - START.size()));
}

// Visits the file's lines from the last to the first until `visit` returns false, reading ever larger
// pieces of its end (the lines looked for are near it).
template <class Visit>
void VisitLinesFromTheEnd(const fs::path& file, Visit&& visit)
{
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size == 0) {
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::uintmax_t window = 64 * 1024;
    std::string text;
    for (std::size_t seen = 0;; window *= 4) {
        const std::uintmax_t from = size > window ? size - window : 0;
        text.resize(static_cast<std::size_t>(size - from));
        in.seekg(static_cast<std::streamoff>(from));
        if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
            return;
        }
        // Lines already visited in a smaller window are passed over.
        std::size_t end = text.size();
        std::size_t index = 0;
        while (end > 0) {
            const std::size_t lineEnd = text[end - 1] == '\n' ? end - 1 : end;
            const std::size_t start = lineEnd == 0 ? std::string::npos : text.rfind('\n', lineEnd - 1);
            if (start == std::string::npos && from > 0) {
                break;  // the line begins before the window
            }
            const std::size_t begin = start == std::string::npos ? 0 : start + 1;
            if (index++ >= seen) {
                ++seen;
                if (!visit(std::string_view(text).substr(begin, lineEnd - begin))) {
                    return;
                }
            }
            end = begin;
        }
        if (from == 0) {
            return;
        }
    }
}

bool EndsWithLineBreak(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const auto size = in.tellg();
    if (size <= 0) {
        return true;
    }
    in.seekg(-1, std::ios::end);
    char last = '\n';
    in.get(last);
    return last == '\n';
}

}  // namespace

AnalyticsWriter::~AnalyticsWriter() { Stop(); }

void AnalyticsWriter::SetThreaded(bool threaded)
{
    Stop();
    m_threaded = QZ_HAS_THREADS && threaded;
}

void AnalyticsWriter::SetFolder(const fs::path& folder)
{
    Drain();
    CloseFiles();
    m_folder = folder;
    m_failed.clear();
}

void AnalyticsWriter::Hand(AnalyticsBatch& batch)
{
    const bool inStep = eng::Prefs::InTransaction();
    if (m_threaded && !inStep) {
        WaitForRows();
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!inStep && !m_taken.Empty()) {
            // The lines of rows a step took: older than anything handed since, and committed now.
            m_waiting.MoveInto(m_taken);
            std::swap(m_waiting, m_taken);
        }
        if (m_waiting.Empty() && batch.Empty()) {
            return;
        }
        if (m_waiting.Empty()) {
            std::swap(m_waiting, batch);
        } else {
            batch.MoveInto(m_waiting);
        }
    }
    WriteOrWake();
}

void AnalyticsWriter::WriteOrWake()
{
    if (!m_threaded) {
        WriteWaiting();
        return;
    }
    StartThread();
    bool looking = false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        looking = m_looking;
    }
    if (!looking) {
        m_wake.notify_one();
    }
}

void AnalyticsWriter::PushWaitingRows()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_waiting.RowCount() == 0) {
            return;
        }
        // Their lines wait with the main thread until the step has committed them (the next Hand).
        m_waiting.MoveInto(m_taken);
    }
    for (std::size_t i = 0; i < m_taken.RowCount(); ++i) {
        eng::Prefs::QueuePush(AnalyticsSink::OUTBOX, m_taken.Row(i));
    }
    m_taken.ClearRows();
}

void AnalyticsWriter::RestoreLines(std::string ownIdPrefix)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_restore = std::move(ownIdPrefix);
    }
    WriteOrWake();
}

void AnalyticsWriter::WaitForRows()
{
    // Normally long done: the writer commits a frame's rows within a fraction of the next frame.
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto done = [this] { return m_waiting.RowCount() == 0 && m_rowsInFlight == 0; };
    if (!done()) {
        m_wake.notify_one();  // no waiting for the next look
        m_idle.wait(lock, done);
    }
}

bool AnalyticsWriter::Drain(std::optional<std::chrono::milliseconds> limit)
{
    if (!m_threaded) {
        return true;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto done = [this] { return m_waiting.Empty() && !m_restore && !m_busy; };
    if (done()) {
        return true;
    }
    if (eng::Prefs::InTransaction()) {
        return false;
    }
    m_wake.notify_one();
    if (limit) {
        return m_idle.wait_for(lock, *limit, done);
    }
    m_idle.wait(lock, done);
    return true;
}

std::size_t AnalyticsWriter::UncommittedRows() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_waiting.RowCount() + m_rowsInFlight;
}

void AnalyticsWriter::Stop()
{
#if QZ_HAS_THREADS
    if (m_thread.joinable()) {
        Drain();
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
        m_stop = false;
        m_looking = false;
    }
#endif
    CloseFiles();
}

void AnalyticsWriter::StartThread()
{
#if QZ_HAS_THREADS
    if (!m_thread.joinable()) {
        m_thread = std::thread([this] {
#if defined(__linux__)
            pthread_setname_np(pthread_self(), "analytics");
#endif
            Run();
        });
    }
#endif
}

void AnalyticsWriter::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto ready = [this] { return m_stop || !m_waiting.Empty() || m_restore; };
    auto lastWork = std::chrono::steady_clock::now();
    for (;;) {
        if (!m_looking) {
            m_wake.wait(lock, ready);
        } else if (!m_wake.wait_for(lock, LOOK_EVERY, ready)) {
            m_looking = std::chrono::steady_clock::now() - lastWork < KEEP_LOOKING;
            continue;
        }
        if (m_waiting.Empty() && !m_restore) {
            return;  // stopping, with nothing left
        }
        m_busy = true;
        lock.unlock();
        WriteWaiting();
        lock.lock();
        m_busy = false;
        m_looking = true;
        lastWork = std::chrono::steady_clock::now();
        m_idle.notify_all();
    }
}

void AnalyticsWriter::WriteWaiting()
{
    std::optional<std::string> restore;
    const auto take = [&](bool rows) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (rows) {
            m_waiting.MoveRowsInto(m_work);
            m_rowsInFlight = m_work.RowCount();
        }
        // Lines go to the files only after their rows are in the outbox: text that came with rows meanwhile
        // waits for the next round, which commits them.
        if (m_waiting.RowCount() == 0) {
            m_waiting.MoveTextInto(m_work);
        }
        restore = std::move(m_restore);
        m_restore.reset();
    };
    bool rows = false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        rows = m_waiting.RowCount() > 0;
    }
    if (rows) {
        // Rows are taken only while holding the store: a game step on the main thread then either comes
        // after this commit or takes them itself first.
        const eng::Prefs::Transaction frame;
        take(true);
        for (std::size_t i = 0; i < m_work.RowCount(); ++i) {
            eng::Prefs::QueuePush(AnalyticsSink::OUTBOX, m_work.Row(i));
        }
    } else {
        take(false);
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_rowsInFlight = 0;
    }
    m_idle.notify_all();  // the rows are logged
    if (restore) {
        Restore(*restore);
    }
    AppendFiles(m_work);
    m_work.Clear();
}

void AnalyticsWriter::AppendFiles(const AnalyticsBatch& batch)
{
    if (m_folder.empty()) {
        return;
    }
    batch.ForEachFile([this](std::string_view service, std::string_view text) { Append(service, text); });
}

bool AnalyticsWriter::Append(std::string_view service, std::string_view text)
{
    std::FILE* file = FileFor(service);
    if (!file) {
        return false;
    }
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0) {
        ReportOnce(service, "cannot append to");
        return false;
    }
    return true;
}

void AnalyticsWriter::Restore(std::string_view ownIdPrefix)
{
    if (m_folder.empty()) {
        return;
    }
    const std::vector<eng::Prefs::QueuedItem> items =
        eng::Prefs::QueuePeekNewest(AnalyticsSink::OUTBOX, RESTORE_WINDOW);
    // The latest earlier run with events waiting, and those events by service, oldest first.
    std::string run;
    for (auto it = items.rbegin(); it != items.rend() && run.empty(); ++it) {
        if (const auto id = IdOfLine(it->payload); id && id->run != ownIdPrefix) {
            run = std::string(id->run);
        }
    }
    if (run.empty()) {
        return;
    }
    struct Waiting {
        std::int64_t number;
        const std::string* line;
    };
    std::map<std::string, std::vector<Waiting>, std::less<>> byService;
    for (const eng::Prefs::QueuedItem& item : items) {
        const auto id = IdOfLine(item.payload);
        if (!id || id->run != run) {
            continue;
        }
        const auto line = nlohmann::json::parse(item.payload, nullptr, false);
        if (line.is_object() && line.contains("service") && line["service"].is_string()) {
            byService[line["service"].get<std::string>()].push_back({id->number, &item.payload});
        }
    }
    for (const auto& [service, waiting] : byService) {
        // A run writes a service's lines in the order of their numbers, so its lines from the oldest waiting
        // number on are near the end of the file, followed only by those of later runs.
        const std::int64_t oldest = waiting.front().number;
        std::set<std::int64_t> filed;
        std::uintmax_t scanned = 0;
        VisitLinesFromTheEnd(FileOf(service), [&](std::string_view text) {
            const auto id = IdOfLine(text);
            if (id && id->run == run) {
                if (id->number < oldest) {
                    return false;
                }
                if (nlohmann::json::accept(text)) {  // a line a kill cut short is no record of its event
                    filed.insert(id->number);
                }
            }
            return (scanned += text.size() + 1) < RESTORE_SCAN_BYTES;
        });
        std::string missing;
        std::size_t count = 0;
        for (const Waiting& event : waiting) {
            if (!filed.count(event.number)) {
                missing += *event.line;
                missing += '\n';
                ++count;
            }
        }
        if (count > 0 && Append(service, missing)) {
            spdlog::warn("analytics: {} events of an earlier run were in the outbox but not in {}; added them",
                         count, FileOf(service).string());
        }
    }
}

std::FILE* AnalyticsWriter::FileFor(std::string_view service)
{
    if (const auto it = m_files.find(service); it != m_files.end()) {
        return it->second;
    }
    const fs::path file = FileOf(service);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // A line cut short by a killed process stays a line of its own instead of swallowing the next one.
    const bool cut = !EndsWithLineBreak(file);
    std::FILE* handle = std::fopen(file.c_str(), "ab");
    if (!handle) {
        ReportOnce(service, "cannot open");
        return nullptr;
    }
    if (cut) {
        std::fputc('\n', handle);
    }
    m_failed[std::string(service)] = false;
    m_files.emplace(std::string(service), handle);
    return handle;
}

fs::path AnalyticsWriter::FileOf(std::string_view service) const
{
    return m_folder / (std::string(service) + ".jsonl");
}

void AnalyticsWriter::ReportOnce(std::string_view service, std::string_view what)
{
    bool& reported = m_failed[std::string(service)];
    if (!reported) {
        spdlog::error("analytics: {} {}; its events go on to the outbox only", what, FileOf(service).string());
        reported = true;
    }
}

void AnalyticsWriter::CloseFiles()
{
    for (auto& [service, file] : m_files) {
        std::fclose(file);
    }
    m_files.clear();
}

}  // namespace Quorzy
