#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A level file as loaded: its name (last path segment, no extension) and its raw bytes.
struct LevelAsset {
    std::string name;
    std::vector<std::uint8_t> bytes;

    std::string_view Text() const { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

    // By resource path without extension; plain (.json) and encrypted (.bytes) files both resolve.
    static std::optional<LevelAsset> Load(std::string_view resourcePath);
    static std::optional<LevelAsset> FromFile(const std::filesystem::path& file);
};
