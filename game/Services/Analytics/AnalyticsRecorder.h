#pragma once

#include <filesystem>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "Services/Internal/SingletonFamily.h"

namespace Quorzy {

// Stands in for the outside analytics services until they exist: every event the game reports is
// appended as one JSON line to analytics.jsonl in the data folder and logged, so a run can be
// checked afterwards. Without a data folder (tools, unit tests) the events are only logged.
class AnalyticsRecorder : public Bundles::Internal::Singleton<AnalyticsRecorder> {
public:
    static constexpr const char* FILE_NAME = "analytics.jsonl";

    void Record(const nlohmann::json& line);

    // Another file instead of the data folder's; nullopt returns to the default.
    void SetFile(std::optional<std::filesystem::path> file);
    // Where the next line goes; empty when lines are only logged.
    std::filesystem::path File() const;

private:
    friend class Bundles::Internal::Singleton<AnalyticsRecorder>;
    AnalyticsRecorder() = default;

    std::optional<std::filesystem::path> m_file;
    // A file that cannot be written is reported once, not at every event.
    std::filesystem::path m_failedFile;
};

}  // namespace Quorzy
