// The sprite packs under Atlas/: every sprite a manifest lists is there, loads, and can be sliced.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/res/Resources.h"
#include "support/SdlSurface.h"

namespace fs = std::filesystem;

namespace {

nlohmann::json ReadJson(const fs::path& file)
{
    std::ifstream in(file);
    // A missing or malformed file gives a discarded value instead of an exception, so callers test
    // is_object before they index it.
    return nlohmann::json::parse(in, nullptr, false);
}

std::vector<fs::path> PackFolders()
{
    std::vector<fs::path> packs;
    for (const auto& entry : fs::directory_iterator(eng::Resources::Root() / "Atlas")) {
        // Loose files beside the pack folders are skipped, and folders inside a pack are not
        // searched.
        if (entry.is_directory()) {
            packs.push_back(entry.path());
        }
    }
    return packs;
}

}  // namespace

TEST(SpriteContent, EveryListedSpriteLoadsAndItsBordersFitInside)
{
    const auto packs = PackFolders();
    // Without this, an empty Atlas folder would pass because the loop has nothing to visit.
    ASSERT_FALSE(packs.empty());
    for (const fs::path& pack : packs) {
        SCOPED_TRACE(pack.filename().string());
        const nlohmann::json manifest = ReadJson(pack / "atlas.json");
        // Stops before the lookups below, which need an object with a "sprites" entry.
        ASSERT_TRUE(manifest.is_object() && manifest.contains("sprites")) << "atlas.json missing or broken";
        ASSERT_FALSE(manifest["sprites"].empty());
        for (const auto& [name, info] : manifest["sprites"].items()) {
            SCOPED_TRACE(name);
            // The manifest key is the file name without its extension, so "icon_back" is loaded
            // from icon_back.png.
            const SurfacePtr image(IMG_Load((pack / (name + ".png")).string().c_str()));
            ASSERT_TRUE(image) << IMG_GetError();
            const auto border = info.at("border").get<std::vector<int>>();
            ASSERT_EQ(border.size(), 4U);
            for (const int b : border) {
                EXPECT_GE(b, 0);
            }
            // A sliced sprite keeps a stretchable middle; an icon has no borders at all.
            const bool sliced = border[0] + border[1] + border[2] + border[3] > 0;
            // Borders 0 and 2 share the width, 1 and 3 the height. The comparison is strict: two
            // borders of 20 in an image 40 wide leave no middle and fail, while a width of 41
            // leaves one pixel.
            if (sliced) {
                EXPECT_LT(border[0] + border[2], image->w);
                EXPECT_LT(border[1] + border[3], image->h);
            }
        }
    }
}

// The reverse of the test above: it starts from the files on disk, so an image that was added
// without a manifest entry is found.
TEST(SpriteContent, EverySpriteFileIsInItsManifest)
{
    for (const fs::path& pack : PackFolders()) {
        SCOPED_TRACE(pack.filename().string());
        const nlohmann::json manifest = ReadJson(pack / "atlas.json");
        ASSERT_TRUE(manifest.is_object());
        for (const auto& entry : fs::directory_iterator(pack)) {
            // Other files, atlas.json among them, need no entry.
            if (entry.path().extension() == ".png") {
                EXPECT_TRUE(manifest["sprites"].contains(entry.path().stem().string()))
                    << entry.path().filename() << " has no manifest entry";
            }
        }
    }
}

TEST(SpriteContent, SpritesTheScreensSetByNameResolve)
{
    // Names the settings window and the shared widgets ask the "UI" pack for.
    const std::vector<std::string> names{
        "virateOn", "virateOff", "sound03", "sound03_off", "music_on", "music_off",
        "panel_window", "panel_small", "tip_bubble", "btn_primary", "btn_secondary", "btn_round", "btn_close",
        "bar_back", "bar_fill", "icon_back", "icon_restart", "icon_settings", "icon_hint", "icon_hole",
        "icon_assist", "icon_skip", "icon_heart", "icon_heart_empty", "icon_lock", "icon_calendar", "icon_home",
        "icon_leaderboard", "icon_play", "icon_star", "icon_coin", "icon_diamond", "icon_check", "icon_ad",
        "icon_hand",
    };
    for (const std::string& name : names) {
        // Asks the resource system by path without an extension, so the lookup itself is tested
        // along with the presence of the file.
        EXPECT_TRUE(eng::Resources::Exists("Atlas/UI/" + name, eng::ResourceKind::Sprite)) << name;
    }
}
