#include "Services/Analytics/AnalyticsSink.h"

#include <chrono>
#include <random>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/platform/Platform.h"
#include "engine/store/Prefs.h"

namespace Quorzy {

namespace {

// "2026-03-14T09:26:53.589Z": UTC with milliseconds.
std::string UtcNow()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                       utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
}

}  // namespace

AnalyticsSink::AnalyticsSink()
{
    std::random_device device;
    const std::uint64_t high = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    const std::uint64_t low = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    m_idPrefix = fmt::format("{:016x}{:016x}", high, low);
}

AnalyticsSink::~AnalyticsSink() { Close(); }

std::string AnalyticsSink::NewEventId() { return fmt::format("{}-{}", m_idPrefix, ++m_idCounter); }

std::string AnalyticsSink::Write(std::string_view service, std::string_view name, nlohmann::json values)
{
    nlohmann::json line = nlohmann::json::object();
    line["id"] = NewEventId();
    line["time"] = UtcNow();
    line["service"] = service;
    line["name"] = name;
    line["values"] = std::move(values);
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    ++m_written;

    if (std::FILE* file = FileFor(service)) {
        text += '\n';
        const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        text.pop_back();
        if (!ok && !m_failed[std::string(service)]) {
            spdlog::error("analytics: cannot append to {}; its events go on to the outbox only",
                          FileOf(service).string());
            m_failed[std::string(service)] = true;
        }
    }
    if (m_outbox) {
        if (eng::Prefs::InTransaction()) {
            FlushOutbox();  // what came before goes first
            eng::Prefs::QueuePush(OUTBOX, text);
        } else {
            m_pending.push_back(text);
        }
    }
    return text;
}

std::FILE* AnalyticsSink::FileFor(std::string_view service)
{
    if (const auto it = m_files.find(service); it != m_files.end()) {
        return it->second;
    }
    const std::filesystem::path file = FileOf(service);
    if (file.empty()) {
        return nullptr;
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::FILE* handle = std::fopen(file.c_str(), "ab");
    if (!handle) {
        if (!m_failed[std::string(service)]) {
            spdlog::error("analytics: cannot open {}; its events go on to the outbox only", file.string());
            m_failed[std::string(service)] = true;
        }
        return nullptr;
    }
    m_failed[std::string(service)] = false;
    m_files.emplace(std::string(service), handle);
    return handle;
}

void AnalyticsSink::SetFolder(std::optional<std::filesystem::path> folder)
{
    Close();
    m_folder = std::move(folder);
    m_failed.clear();
}

std::filesystem::path AnalyticsSink::Folder() const
{
    if (m_folder) {
        return *m_folder;
    }
    const std::filesystem::path& dataDir = eng::Platform::DataDir();
    return dataDir.empty() ? std::filesystem::path() : dataDir / FOLDER;
}

std::filesystem::path AnalyticsSink::FileOf(std::string_view service) const
{
    const std::filesystem::path folder = Folder();
    return folder.empty() ? folder : folder / (std::string(service) + ".jsonl");
}

void AnalyticsSink::SetOutboxEnabled(bool enabled)
{
    if (!enabled) {
        FlushOutbox();
    }
    m_outbox = enabled;
}

void AnalyticsSink::Flush()
{
    FlushOutbox();
    for (auto& [service, file] : m_files) {
        if (std::fflush(file) != 0 && !m_failed[service]) {
            spdlog::error("analytics: cannot append to {}; its events go on to the outbox only", FileOf(service).string());
            m_failed[service] = true;
        }
    }
}

void AnalyticsSink::FlushOutbox()
{
    if (m_pending.empty()) {
        return;
    }
    const eng::Prefs::Transaction step;
    for (const std::string& line : m_pending) {
        eng::Prefs::QueuePush(OUTBOX, line);
    }
    m_pending.clear();
}

void AnalyticsSink::Close()
{
    Flush();
    for (auto& [service, file] : m_files) {
        std::fclose(file);
    }
    m_files.clear();
}

}  // namespace Quorzy
