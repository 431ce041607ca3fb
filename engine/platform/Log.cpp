/*
 * Builds the default spdlog logger from a list of sinks and swaps it in as a whole. Init installs
 * stderr plus a rotating file, and Shutdown puts a stderr-only logger of the same level in its
 * place. Both go through Install, so pattern and flush rule do not change when the file is
 * released.
 */
#include "engine/platform/Log.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace eng {
namespace fs = std::filesystem;

namespace {

constexpr const char* PATTERN = "[%Y-%m-%d %H:%M:%S.%e] [%l] %v";
constexpr const char* LOGGER_NAME = "gecko";

void Install(std::vector<spdlog::sink_ptr> sinks, spdlog::level::level_enum level)
{
    auto logger = std::make_shared<spdlog::logger>(LOGGER_NAME, sinks.begin(), sinks.end());
    logger->set_pattern(PATTERN);
    logger->set_level(level);
    // A killed process keeps every line down to info.
    logger->flush_on(spdlog::level::info);
    spdlog::set_default_logger(std::move(logger));
}

}  // namespace

fs::path Log::FilePath(const fs::path& dataDir) { return dataDir / "logs" / "gecko.log"; }

void Log::Init(const fs::path& dataDir, spdlog::level::level_enum level)
{
    std::vector<spdlog::sink_ptr> sinks;
    sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    // Kept until the new logger is installed, so that the message goes out through it.
    std::string fileError;
    try {
        const fs::path file = FilePath(dataDir);
        std::error_code ec;
        // A failure here does not throw; opening the file then fails in turn and ends in the catch
        // below.
        fs::create_directories(file.parent_path(), ec);
        sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file.string(), FILE_SIZE,
                                                                               FILE_COUNT));
    } catch (const spdlog::spdlog_ex& e) {
        fileError = e.what();
    }
    Install(std::move(sinks), level);
    if (!fileError.empty()) {
        spdlog::error("Log file unavailable, logging to stderr only: {}", fileError);
    }
}

void Log::Shutdown()
{
    // Read first, because Install replaces the logger that holds it.
    const auto level = spdlog::default_logger()->level();
    spdlog::default_logger()->flush();
    Install({std::make_shared<spdlog::sinks::stderr_color_sink_mt>()}, level);
}

std::optional<spdlog::level::level_enum> Log::ParseLevel(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, spdlog::level::level_enum>, 6> LEVELS{{
        {"trace", spdlog::level::trace},
        {"debug", spdlog::level::debug},
        {"info", spdlog::level::info},
        {"warn", spdlog::level::warn},
        {"error", spdlog::level::err},
        {"off", spdlog::level::off},
    }};
    // std::tolower is undefined for negative values, hence the unsigned char in the lambda.
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [text, level] : LEVELS) {
        if (lower == text) {
            return level;
        }
    }
    return std::nullopt;
}

}  // namespace eng
