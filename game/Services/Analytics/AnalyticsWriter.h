#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "Services/Analytics/AnalyticsBatch.h"
#include "Services/Internal/QZThreads.h"

#if QZ_HAS_THREADS
#include <thread>
#endif

namespace Quorzy {

// Puts what the analytics sink hands over into the outbox and the services' files, on a thread of its own
// where the build has threads: the waiting outbox rows in one commit, then each file's new lines in one
// append. Rows go to the outbox before their lines go to the files, so a killed process may leave a line
// missing from a file but never an event missing from the outbox; RestoreLines puts such lines back.
//
// Rows logged inside a game step join the step's commit on the main thread; PushWaitingRows lets the rows
// still waiting here go first, so the outbox keeps the order in which events were logged.
class AnalyticsWriter {
public:
    // The newest outbox rows looked at for lines a killed run did not write.
    static constexpr std::size_t RESTORE_WINDOW = 2000;
    // How far back from the end of a file those rows' lines are looked for.
    static constexpr std::uintmax_t RESTORE_SCAN_BYTES = 8u << 20;
    // For a while after writing, the thread looks for new work this often instead of being woken: waking a
    // sleeping thread costs the main thread more than the rest of a frame's events. Shorter than a frame,
    // so a frame's events are in before the next frame ends without waiting.
    static constexpr std::chrono::milliseconds LOOK_EVERY{3};
    static constexpr std::chrono::seconds KEEP_LOOKING{2};

    AnalyticsWriter() = default;
    ~AnalyticsWriter();
    AnalyticsWriter(const AnalyticsWriter&) = delete;
    AnalyticsWriter& operator=(const AnalyticsWriter&) = delete;

    // Off: everything is written on the caller's thread as it is handed over, as in a build without threads.
    void SetThreaded(bool threaded);
    bool Threaded() const { return m_threaded; }

    // Where the files go; empty: nowhere (the outbox only). What was handed over before is written first.
    void SetFolder(const std::filesystem::path& folder);
    const std::filesystem::path& Folder() const { return m_folder; }

    // Takes the batch's contents and leaves it empty. Main thread. The rows handed over before are
    // committed first (by the step, inside one), so none waits longer than one frame to be logged.
    void Hand(AnalyticsBatch& batch);
    // Inside a game step (the caller holds the store): the rows handed over and not yet committed go into
    // the outbox now, ahead of the step's own.
    void PushWaitingRows();
    // Appends to the files the lines of the latest earlier run whose events are in the outbox but not in
    // the files; this run's events (their ids start with `ownIdPrefix`) are left alone.
    void RestoreLines(std::string ownIdPrefix);

    // Waits until everything handed over is in the outbox and the files. False when `limit` ran out first,
    // or at once inside a game step, whose store the writer would wait for.
    bool Drain(std::optional<std::chrono::milliseconds> limit = std::nullopt);
    // Outbox rows handed over and not yet committed.
    std::size_t UncommittedRows() const;
    // Drains, ends the thread and closes the files. Not inside a game step.
    void Stop();

private:
    void StartThread();
    // Writes what waits now without a thread, or wakes the thread.
    void WriteOrWake();
    void WaitForRows();
    void Run();
    // One round: commits the waiting rows, restores lines if asked to, appends the file text.
    void WriteWaiting();
    void AppendFiles(const AnalyticsBatch& batch);
    void Restore(std::string_view ownIdPrefix);
    bool Append(std::string_view service, std::string_view text);
    std::FILE* FileFor(std::string_view service);
    std::filesystem::path FileOf(std::string_view service) const;
    void ReportOnce(std::string_view service, std::string_view what);
    void CloseFiles();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    // Under m_mutex.
    AnalyticsBatch m_waiting;
    std::size_t m_rowsInFlight = 0;  // taken for the outbox, not yet committed
    bool m_busy = false;
    bool m_stop = false;
    bool m_looking = false;  // the thread looks for work by itself, without being woken
    std::optional<std::string> m_restore;  // the run whose lines are not to be restored

    bool m_threaded = QZ_HAS_THREADS;
#if QZ_HAS_THREADS
    std::thread m_thread;
#endif
    // The writing side's own: the thread's, or the caller's when not threaded.
    AnalyticsBatch m_work;
    std::filesystem::path m_folder;
    std::map<std::string, std::FILE*, std::less<>> m_files;
    // A file that cannot be written is reported once, not at every frame.
    std::map<std::string, bool, std::less<>> m_failed;
    // The main thread's, for rows taken into a game step.
    AnalyticsBatch m_taken;
};

}  // namespace Quorzy
