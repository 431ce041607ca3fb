#pragma once

// The shipped level files, opened once, so benchmarks pick their boards by measure (gecko count, board size)
// rather than by level number: the set is rebuilt now and then and numbers change meaning.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Board/LevelData.h"
#include "Levels/LevelAsset.h"
#include "Levels/LevelGenerator.h"
#include "engine/res/Resources.h"

namespace bench {

struct ShippedLevel {
    std::string name;  // resource path below the assets folder, without extension
    LevelData data;

    int geckos() const { return static_cast<int>(data.Arrows.size()); }
    int cells() const { return data.XSize * data.YSize; }
};

// Every level file under Levels/, in path order.
inline const std::vector<ShippedLevel>& ShippedLevels()
{
    static const std::vector<ShippedLevel> levels = [] {
        namespace fs = std::filesystem;
        std::vector<fs::path> files;
        const fs::path root = eng::Resources::Root() / "Levels";
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            const std::string ext = it->path().extension().string();
            if (it->is_regular_file() && (ext == ".json" || ext == ".bytes")) {
                files.push_back(it->path());
            }
        }
        std::sort(files.begin(), files.end());
        const LevelGenerator reader;
        std::vector<ShippedLevel> out;
        for (const fs::path& file : files) {
            const auto asset = LevelAsset::FromFile(file);
            auto data = asset ? reader.LoadLevelData(&*asset) : std::nullopt;
            if (data && !data->Arrows.empty()) {
                std::string name = fs::relative(file, eng::Resources::Root()).replace_extension().generic_string();
                out.push_back({std::move(name), std::move(*data)});
            }
        }
        return out;
    }();
    return levels;
}

// The level with the most geckos (the larger board on a tie); nullptr when none is shipped.
inline const ShippedLevel* LargestLevel()
{
    const auto& levels = ShippedLevels();
    const auto it = std::max_element(levels.begin(), levels.end(), [](const ShippedLevel& a, const ShippedLevel& b) {
        return a.geckos() != b.geckos() ? a.geckos() < b.geckos() : a.cells() < b.cells();
    });
    return it == levels.end() ? nullptr : &*it;
}

// The level data of the largest one (empty when none is shipped), read once.
inline const LevelData& LargestLevelData()
{
    static const LevelData level = [] {
        const ShippedLevel* largest = LargestLevel();
        return largest ? largest->data : LevelData{};
    }();
    return level;
}

}  // namespace bench
