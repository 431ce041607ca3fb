#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Services/Internal/SingletonFamily.h"

namespace Quorzy {

// Where the desktop stand-ins of the four analytics services put what they are sent. Every event becomes
// one JSON line {"id", "time", "service", "name", "values"} appended to <data folder>/analytics/<service>.jsonl
// and, while delivery is on, the same line waits in the outbox of the preferences store until a server
// has acknowledged it. Without a data folder (tools, unit tests) only the outbox takes it.
//
// An event logged inside a game step (a Prefs::Transaction) enters the outbox in that step's commit. One
// logged outside waits in memory for the end of the frame, when all such events of the frame are
// committed together: a commit of its own per event would cost more than the rest of the event. The file
// lines too reach the disk at the end of the frame (Flush).
class AnalyticsSink : public Bundles::Internal::Singleton<AnalyticsSink> {
public:
    static constexpr const char* FOLDER = "analytics";
    static constexpr const char* OUTBOX = "analytics_outbox";

    // The services, as named in the lines and the file names.
    static constexpr const char* PROGRESSION = "progression";
    static constexpr const char* APP = "app";
    static constexpr const char* ATTRIBUTION = "attribution";
    static constexpr const char* SOCIAL = "social";

    // The line written; its id is new.
    std::string Write(std::string_view service, std::string_view name, nlohmann::json values);

    // Another folder instead of the data folder's; nullopt returns to the default.
    void SetFolder(std::optional<std::filesystem::path> folder);
    std::filesystem::path Folder() const;
    std::filesystem::path FileOf(std::string_view service) const;

    void SetOutboxEnabled(bool enabled);
    bool OutboxEnabled() const { return m_outbox; }

    // Unique across processes: a random prefix drawn once per process and a counter.
    std::string NewEventId();
    std::uint64_t WrittenCount() const { return m_written; }

    // The end of the frame: the outbox and the files.
    void Flush();
    // Commits the events waiting for the end of the frame into the outbox.
    void FlushOutbox();
    std::size_t PendingOutboxCount() const { return m_pending.size(); }

    // Closes the files (they reopen on the next line) after flushing the outbox.
    void Close();

private:
    friend class Bundles::Internal::Singleton<AnalyticsSink>;
    AnalyticsSink();
    ~AnalyticsSink();

    std::FILE* FileFor(std::string_view service);

    std::optional<std::filesystem::path> m_folder;
    std::map<std::string, std::FILE*, std::less<>> m_files;
    // A file that cannot be written is reported once, not at every event.
    std::map<std::string, bool, std::less<>> m_failed;
    bool m_outbox = false;
    std::vector<std::string> m_pending;
    std::string m_idPrefix;
    std::uint64_t m_idCounter = 0;
    std::uint64_t m_written = 0;
};

}  // namespace Quorzy
