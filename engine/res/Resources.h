#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace eng {

// Read-only resources addressed by path under the assets folder, without extension
// ("refdata/language", "Gecko/GeckoBody"); the kind decides which extensions are tried.
enum class ResourceKind { Text, Bytes, Json, Sprite, Audio, Any };

class Resources {
public:
    // The assets folder: SetRoot's, else GECKO_ASSETS from the environment, else the assets installed
    // beside the binary, else the source tree, else the install prefix's.
    static const std::filesystem::path& Root();
    static void SetRoot(std::filesystem::path root);

    // The file a resource path stands for, or nothing when no file of that kind exists.
    static std::optional<std::filesystem::path> Resolve(std::string_view path, ResourceKind kind);
    static bool Exists(std::string_view path, ResourceKind kind = ResourceKind::Any);

    static std::optional<std::string> LoadText(std::string_view path);
    static std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view path);
    // A file that is not valid JSON is reported (logged) and counts as missing.
    static std::optional<nlohmann::json> LoadJson(std::string_view path);
    // LoadJson's reading of one file (any thread).
    static std::optional<nlohmann::json> ParseJsonFile(const std::filesystem::path& file);

    // The resource's own name: the last path segment ("refdata/language" -> "language").
    static std::string NameOf(std::string_view path);

    // Every resource path (without extension) of a kind below a folder, sorted.
    static std::vector<std::string> List(std::string_view folder, ResourceKind kind);

    static std::span<const std::string_view> Extensions(ResourceKind kind);
};

}  // namespace eng
