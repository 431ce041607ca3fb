/*
 * Reads a level file into memory under a size limit and pairs its bytes with a name. Load resolves
 * a resource path first, FromFile takes a file directly, and both read through ReadBounded. The
 * bytes are kept as found, with no decryption or parsing.
 */
#include "Levels/LevelAsset.h"

#include <fstream>
#include <iterator>

#include <spdlog/spdlog.h>

#include "Board/LevelData.h"
#include "engine/res/Resources.h"

namespace {

// A level file bigger than any level text may be is refused before it is read.
std::optional<std::vector<std::uint8_t>> ReadBounded(const std::filesystem::path& file)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // A failed size query is not fatal: the open below then decides. A file of exactly the limit
    // still passes.
    if (!ec && size > LevelData::MAX_TEXT_BYTES) {
        spdlog::error("Level file {} has {} bytes, above the limit of {}", file.string(), size,
                      LevelData::MAX_TEXT_BYTES);
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

std::optional<LevelAsset> LevelAsset::Load(std::string_view resourcePath)
{
    const auto file = eng::Resources::Resolve(resourcePath, eng::ResourceKind::Bytes);
    if (!file) {
        return std::nullopt;
    }
    auto bytes = ReadBounded(*file);
    if (!bytes) {
        return std::nullopt;
    }
    return LevelAsset{eng::Resources::NameOf(resourcePath), std::move(*bytes)};
}

std::optional<LevelAsset> LevelAsset::FromFile(const std::filesystem::path& file)
{
    auto bytes = ReadBounded(file);
    if (!bytes) {
        return std::nullopt;
    }
    // stem() drops the folder and the last extension only: "a/b.c.json" is named "b.c".
    return LevelAsset{file.stem().string(), std::move(*bytes)};
}
