#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Quorzy {

// Reads back what the four analytics services recorded in a data folder.
class AnalyticsPrinter {
public:
    // Every recorded event of the folder, oldest first; unreadable lines are counted in `skipped`.
    static std::vector<nlohmann::json> ReadAll(const std::filesystem::path& dataDir, std::size_t* skipped = nullptr);
    // Prints the last `count` events, one a line: time, service, name, values. The exit code.
    static int Print(const std::filesystem::path& dataDir, int count, std::FILE* out);
};

}  // namespace Quorzy
