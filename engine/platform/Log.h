#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include <spdlog/common.h>

namespace eng {

// The default spdlog logger: stderr plus a rotating file under the data folder.
class Log {
public:
    static constexpr std::size_t FILE_SIZE = 5 * 1024 * 1024;
    static constexpr std::size_t FILE_COUNT = 3;

    // A log file that cannot be opened is reported on stderr; logging goes on there.
    static void Init(const std::filesystem::path& dataDir, spdlog::level::level_enum level);
    // Flushes and falls back to a stderr-only logger, releasing the file.
    static void Shutdown();
    static std::filesystem::path FilePath(const std::filesystem::path& dataDir);
    // trace, debug, info, warn, error, off (any case); nothing for anything else.
    static std::optional<spdlog::level::level_enum> ParseLevel(std::string_view name);
};

}  // namespace eng
