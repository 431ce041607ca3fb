#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Services/Analytics/AnalyticsBatch.h"
#include "Services/Analytics/AnalyticsValues.h"
#include "Services/Analytics/AnalyticsWriter.h"
#include "Services/Internal/SingletonFamily.h"

namespace Quorzy {

// Where the desktop stand-ins of the four analytics services put what they are sent. Every event becomes
// one JSON line {"id", "time", "service", "name", "values"} appended to <data folder>/analytics/<service>.jsonl
// and, while delivery is on, the same line waits in the outbox of the preferences store until a server
// has acknowledged it. Without a data folder (tools, unit tests) only the outbox takes it.
//
// Logging an event only writes its line into the frame's batch. An event logged inside a game step (a
// Prefs::Transaction) enters the outbox in that step's commit. At the end of the frame (Flush) the batch
// goes to the AnalyticsWriter, which commits the frame's other events to the outbox in one commit and then
// appends the lines to the files, off the main thread.
//
// An event is logged once it is in the outbox, where a killed process cannot lose it: with its step's
// commit, or just after its frame, and at the latest when the next frame's Flush returns (it waits for the
// writer if need be). Drain waits at once; quitting, losing focus and the crash handlers drain. The order
// of logging is kept in the outbox and in each file, and a line reaches its file only after its row is in
// the outbox (SetOutboxEnabled puts back lines a kill kept from the files).
class AnalyticsSink : public Bundles::Internal::Singleton<AnalyticsSink> {
public:
    static constexpr const char* FOLDER = "analytics";
    static constexpr const char* OUTBOX = "analytics_outbox";

    // The services, as named in the lines and the file names.
    static constexpr const char* PROGRESSION = "progression";
    static constexpr const char* APP = "app";
    static constexpr const char* ATTRIBUTION = "attribution";
    static constexpr const char* SOCIAL = "social";

    // Logs one event whose values `fill(AnalyticsValues&)` writes. The line written, with its new id; it
    // lasts until the next event.
    template <class Fill>
    std::string_view Write(std::string_view service, std::string_view name, Fill&& fill)
    {
        AnalyticsValues values = BeginLine(service, name);
        fill(values);
        return EndLine(service);
    }
    // An event without values.
    std::string_view Write(std::string_view service, std::string_view name);

    // Another folder instead of the data folder's; nullopt returns to the default.
    void SetFolder(std::optional<std::filesystem::path> folder);
    std::filesystem::path Folder() const;
    std::filesystem::path FileOf(std::string_view service) const;

    // Switching on also puts back into the files what an earlier, killed run left only in the outbox.
    void SetOutboxEnabled(bool enabled);
    bool OutboxEnabled() const { return m_outbox; }

    // Unique across processes: a random prefix drawn once per process and a counter.
    const std::string& IdPrefix() const { return m_idPrefix; }
    std::uint64_t WrittenCount() const { return m_written; }

    // The end of the frame: hands the frame's events to the writer. Nothing inside a game step.
    void Flush();
    // Flush, then waits until every event logged so far is in the outbox and the files (false when
    // `limit` ran out, or inside a game step, where it cannot wait).
    bool Drain(std::optional<std::chrono::milliseconds> limit = std::nullopt);
    // Events logged for the outbox and not yet committed there.
    std::size_t PendingOutboxCount() const;

    // Off: the writing happens on the main thread at the end of the frame (as in a build without threads).
    void SetBackgroundWriting(bool background);

    // Drains and closes the files (they reopen with the next event). Not inside a game step.
    void Close();

private:
    friend class Bundles::Internal::Singleton<AnalyticsSink>;
    AnalyticsSink();
    ~AnalyticsSink();

    AnalyticsValues BeginLine(std::string_view service, std::string_view name);
    std::string_view EndLine(std::string_view service);
    void AppendTime();
    bool HasFolder() const;
    // The writer follows the data folder when no folder was set.
    void FollowFolder();

    std::optional<std::filesystem::path> m_folder;
    std::filesystem::path m_followedDataDir;
    bool m_outbox = false;
    std::string m_idPrefix;
    std::uint64_t m_idCounter = 0;
    std::uint64_t m_written = 0;
    // The line being written and the frame's lines; their buffers are kept from event to event.
    std::string m_line;
    AnalyticsBatch m_frame;
    // "2026-03-14T09:26:53." for the second it was made for.
    std::time_t m_second = -1;
    std::string m_secondText;
    AnalyticsWriter m_writer;
};

}  // namespace Quorzy
