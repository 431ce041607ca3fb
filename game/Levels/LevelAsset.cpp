#include "Levels/LevelAsset.h"

#include <fstream>
#include <iterator>

#include "engine/res/Resources.h"

std::optional<LevelAsset> LevelAsset::Load(std::string_view resourcePath)
{
    if (resourcePath.empty()) {
        return std::nullopt;
    }
    auto bytes = eng::Resources::LoadBytes(resourcePath);
    if (!bytes) {
        return std::nullopt;
    }
    return LevelAsset{eng::Resources::NameOf(resourcePath), std::move(*bytes)};
}

std::optional<LevelAsset> LevelAsset::FromFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        return std::nullopt;
    }
    return LevelAsset{file.stem().string(), std::move(bytes)};
}
