#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Board/LevelData.h"

namespace levelstool {

class ToolContext;

// Level files named on the command line: files as given, folders searched recursively.
class LevelFiles {
public:
    struct Entry {
        std::filesystem::path path;
        bool named = false;  // given by name, not found in a folder
        std::string error;   // the path itself is unusable
        std::size_t origin = 0;  // which of the given paths it came from
    };

    struct Read {
        std::optional<LevelData> level;
        std::string error;
        bool notALevel = false;  // a JSON document of another kind, met in a folder
    };

    static constexpr const char* PROGRESSION_FILE = "LevelProgressionConfig.json";

    // Folders yield their .json and .bytes files in path order; a missing path or a folder
    // without level files is an entry with an error.
    static std::vector<Entry> Collect(const std::vector<std::string>& paths);

    // Reads either form; the secrets are asked for only when the file is encrypted.
    static Read ReadLevel(const Entry& entry, ToolContext& context);
    // The level's JSON text in either form, or nothing with the reason in error.
    static std::optional<std::string> ReadText(const std::filesystem::path& file, ToolContext& context,
                                               std::string& error);
};

}  // namespace levelstool
