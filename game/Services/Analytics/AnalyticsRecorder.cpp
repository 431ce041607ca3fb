/*
 * Logs each event as JSON text, then appends it to a file that is opened anew every time, so a
 * changed path takes effect at the next event.
 */
#include "Services/Analytics/AnalyticsRecorder.h"

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/platform/Platform.h"

namespace Quorzy {

void AnalyticsRecorder::Record(const nlohmann::json& line)
{
    const std::string text = line.dump();
    spdlog::info("analytics {}", text);

    const std::filesystem::path file = File();
    if (file.empty()) {
        return;
    }
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << text << '\n';
    out.flush();
    if (!out) {
        // Each event still tries the file again; only the message is held back. A success clears
        // the remembered path, so a later failure is reported anew.
        if (m_failedFile != file) {
            spdlog::error("analytics: cannot append to {}; events are only logged", file.string());
            m_failedFile = file;
        }
        return;
    }
    m_failedFile.clear();
}

void AnalyticsRecorder::SetFile(std::optional<std::filesystem::path> file)
{
    m_file = std::move(file);
    m_failedFile.clear();
}

std::filesystem::path AnalyticsRecorder::File() const
{
    if (m_file) {
        return *m_file;
    }
    const std::filesystem::path& dataDir = eng::Platform::DataDir();
    return dataDir.empty() ? std::filesystem::path() : dataDir / FILE_NAME;
}

}  // namespace Quorzy
