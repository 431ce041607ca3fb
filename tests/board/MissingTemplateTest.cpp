// A shipped template gone missing: named once at start-up, and play copes without it.

#include <string>
#include <vector>

#include "Data/LocalAssetMgr.h"
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "Meta/FxMgr.h"
#include "engine/core/Prefab.h"
#include "engine/res/Resources.h"
#include "support/BoardFixture.h"
#include "support/LogCapture.h"
#include "support/MirroredAssets.h"

namespace board_test {
namespace {

// Board fixture for runs with template files taken away. Its tests swap in a mirrored asset
// folder, empty the caches that could still hold the shipped templates, and only then check or
// play.
class MissingTemplateTest : public BoardFixture {
protected:
    void TearDown() override
    {
        // The board is torn down while its templates are still cached. The cache is static, so
        // whatever it took from a mirrored folder has to go before another test loads the same
        // names.
        BoardFixture::TearDown();
        eng::Prefab::ClearCache();
    }

    // A gecko that leaves, one that strikes another, and one more so the level is not over too soon.
    static LevelData PlayLevel()
    {
        // Gecko 0 stands in column 1 with its way crossed by gecko 1 at cell (1, 4), so tapping it
        // first gives a strike. Gecko 2 has column 3 to itself. Once gecko 1 has left, gecko 0 is
        // free too.
        LevelData level;
        level.XSize = 4;
        level.YSize = 6;
        level.Arrows = {Arrow(4, {{1, 1}, {1, 0}}), Arrow(4, {{0, 4}, {1, 4}, {2, 4}}), Arrow(4, {{3, 1}, {3, 0}})};
        return level;
    }
};

TEST_F(MissingTemplateTest, EachBoardTemplateMissingInTurnIsNamedAtStartUpAndPlayGoesOn)
{
    for (const std::string& name : LocalAssetMgr::GameTemplates()) {
        // rfind with position 0 can only match at the very start, so this is a prefix test: names
        // outside Gecko/ and Other/ are passed over.
        if (name.rfind("Gecko/", 0) != 0 && name.rfind("Other/", 0) != 0) {
            continue;
        }
        SCOPED_TRACE(name);
        const std::string path = std::string(LocalAssetMgr::TEMPLATE_FOLDER) + "/" + name;
        // Scoped to one pass of the loop, so each pass lacks its own file and no other, which the
        // one-element result below depends on.
        const MirroredAssets assets({path + ".json"});
        // The order matters: the mirror is in place first, then the prefab cache and the pool are
        // emptied and the pool is set up again, so nothing made from the complete folder can hide
        // the gap.
        eng::Prefab::ClearCache();
        ObjectPool::Instance().Clear();
        ObjectPool::Instance().Init();
        tips.clear();
        const LogCapture log;

        // Names go in relative to the template folder, and what is missing comes back with the
        // folder in front and without the .json.
        EXPECT_EQ(LocalAssetMgr::Instance().CheckTemplates(LocalAssetMgr::GameTemplates()),
                  std::vector<std::string>{path});
        EXPECT_TRUE(log.HasError(path));

        LevelInfo& info = StartBuilt(PlayLevel());
        // Errors logged up to here belong to the check and the build. Play is measured against
        // this number.
        const std::size_t errorsAfterBuild = log.Errors().size();
        const auto& board = GeckoMgr::BOARD_TEMPLATES;
        // BOARD_TEMPLATES holds pairs of folder and template, joined here with a slash to compare
        // with the listed name. A match means the board cannot be built at all, otherwise the
        // level has to be playable to the win.
        const bool essential = std::any_of(board.begin(), board.end(), [&](const auto& t) {
            return name == std::string(t.first) + "/" + t.second;
        });
        if (essential) {
            EXPECT_TRUE(GeckoMgr::Instance().reresidueGeckoViews().empty()) << "no half board is built";
            // The tips were cleared at the start of the pass, so equality means this build showed
            // the tip exactly once.
            EXPECT_EQ(tips, std::vector<std::string>{std::string(GeckoMgr::LEVEL_MISSING_TIP)});
        } else {
            // The strike, an escape through a hole and the rest to the win, drawn without the missing part.
            TapGecko(0);
            RunUntil([] { return !GeckoMgr::Instance().GeckoAt(0)->isMoving(); });
            // Sent before the tap, so that the next gecko tapped goes down a hole instead of
            // walking off the board.
            Send::SendMsg(SendType::UseHole, {true});
            TapGecko(2);
            // Three were built and the one that struck is still on the board, so two remain once
            // gecko 2 has sunk.
            RunUntil([] { return GeckoMgr::Instance().reresidueGeckoViews().size() == 2; });
            ASSERT_EQ(GeckoMgr::Instance().reresidueGeckoViews().size(), 2u) << "the hole took gecko 2";
            // The struck gecko takes taps again once it has got over the blow.
            RunUntil([] { return !GeckoMgr::Instance().GeckoAt(1)->isHit; });
            // Gecko 1 must go first: it lies across column 1, and gecko 0 would only strike it
            // again.
            TapGecko(1);
            TapGecko(0);
            RunUntil([&] { return info.Pass(); });
            EXPECT_TRUE(GeckoMgr::Instance().reresidueGeckoViews().empty());
            EXPECT_TRUE(info.Pass());
            // Strike, hole, two escapes and the win together may add two errors at most.
            EXPECT_LE(log.Errors().size(), errorsAfterBuild + 2) << "a missing template is not reported per object";
        }
        // Ends the level while this pass's assets are still in place, before the next pass empties
        // the caches.
        Send::SendMsg(SendType::GameOver);
    }
}

TEST_F(MissingTemplateTest, EachHoleEffectMissingInTurnLeavesTheSinkingGeckoToFinish)
{
    // Geckos are coloured by build order, so the last of n free geckos wears colour n - 1 and its hole plays
    // holeEatFX_n.
    FxMgr::Instance().InitMsg();
    // With colour 3, three geckos are built, the one at index 2 is sunk and holeEatFX_3 is the
    // missing effect. With colour 1 the only gecko sinks, and that alone has to win the level.
    for (int colour = 1; colour <= GeckoMgr::COLOR_COUNT; ++colour) {
        const std::string effect = fmt::format("Prefabs/{}/holeEatFX_{}", FxMgr::FX_PATH, colour);
        SCOPED_TRACE(effect);
        const MirroredAssets assets({effect + ".json"});
        eng::Prefab::ClearCache();
        ObjectPool::Instance().Clear();
        ObjectPool::Instance().Init();
        const LogCapture log;

        LevelInfo& info = StartBuilt(FreeColumns(colour));
        const int last = colour - 1;
        Send::SendMsg(SendType::UseHole, {true});
        TapGecko(last);
        // Waits for the view to go, which shows that the sinking ends even though its effect could
        // not be loaded.
        RunUntil([&] { return GeckoMgr::Instance().reresidueGeckoViews().size() == static_cast<std::size_t>(last); });
        ASSERT_EQ(GeckoMgr::Instance().reresidueGeckoViews().size(), static_cast<std::size_t>(last));
        EXPECT_TRUE(log.HasError(fmt::format("holeEatFX_{}", colour))) << log.Text();
        // The remaining geckos stand in free columns and can leave in any order. The win proves
        // that the sunk one was counted as gone.
        for (int i = 0; i < last; ++i) {
            TapGecko(i);
        }
        RunUntil([&] { return info.Pass(); });
        EXPECT_TRUE(info.Pass());
        Send::SendMsg(SendType::GameOver);
    }
    FxMgr::Instance().ClearMsg();
}

TEST_F(MissingTemplateTest, EachWindowTemplateMissingInTurnIsNamedAtStartUp)
{
    // These paths already start at the asset root, so unlike the board templates they get no
    // folder in front.
    for (const std::string& path : LocalAssetMgr::WindowTemplates()) {
        SCOPED_TRACE(path);
        const MirroredAssets assets({path + ".json"});
        eng::Prefab::ClearCache();
        const LogCapture log;
        // The full check runs here, so a single-element result also says that all other listed
        // templates were found.
        EXPECT_EQ(LocalAssetMgr::Instance().CheckGameTemplates(), std::vector<std::string>{path});
        EXPECT_TRUE(log.HasError(path));
    }
}

TEST_F(MissingTemplateTest, ATemplateNamedInsideAnotherIsCheckedToo)
{
    const std::string inner = "Prefabs/Scene/SleepGecko_3";
    const MirroredAssets assets({inner + ".json"});
    eng::Prefab::ClearCache();
    const LogCapture log;
    // Only the outer scene is asked for. The inner name can come back only if the check follows
    // the templates that a template refers to.
    EXPECT_EQ(LocalAssetMgr::Instance().CheckTemplates({"Scene/MainUIScenes"}), std::vector<std::string>{inner});
    EXPECT_TRUE(log.HasError(inner));
}

TEST_F(MissingTemplateTest, StartUpNamesMissingFilesAndTheFramesAfterReadWhatTheTemplatesHold)
{
    // A listed window gone, a listed template damaged, and one named only inside another gone.
    const std::string window = "ui/Win_RateWindow";
    const std::string damaged = "Prefabs/Other/Hole";
    const std::string inner = "Prefabs/Scene/SleepGecko_3";
    // All three files are left out of the mirror. The damaged one is then written back in a broken
    // form, so that it exists but cannot be parsed.
    const MirroredAssets assets({window + ".json", damaged + ".json", inner + ".json"});
    {
        // The block closes the stream, so the text is on disk before anything reads it.
        std::ofstream out(assets.Root() / (damaged + ".json"));
        out << R"({ "name": "Hole", "children": [ { "name": )";
    }
    eng::Prefab::ClearCache();
    const LogCapture log;
    LocalAssetMgr& assetMgr = LocalAssetMgr::Instance();
    // This first check looks only for the presence of listed files. The damaged file is there and
    // the inner one is not on the list, so the window is the only one named.
    EXPECT_EQ(assetMgr.CheckGameTemplateFiles(), std::vector<std::string>{window});
    EXPECT_TRUE(log.HasError(window));
    EXPECT_FALSE(log.HasError(damaged));
    EXPECT_FALSE(log.HasError(inner));

    // Reading the contents is left to the following frames, and 200 of them are enough for both
    // remaining faults to be logged.
    assetMgr.CheckGameTemplatesLater();
    Frames(200);
    EXPECT_TRUE(log.HasError(damaged)) << log.Text();
    EXPECT_TRUE(log.HasError(inner)) << log.Text();
    EXPECT_EQ(log.Count(window), 1) << "named once, at start-up";
}

TEST_F(MissingTemplateTest, EveryShippedTemplateIsOnTheCheckedList)
{
    // A template added under Prefabs without joining the list would escape the start-up check.
    std::vector<std::string> shipped;
    const auto root = eng::Resources::Root() / LocalAssetMgr::TEMPLATE_FOLDER;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() == ".json") {
            // Turned into the form the list uses: Prefabs/Other/Hole.json becomes Other/Hole.
            const std::string relative = std::filesystem::relative(entry.path(), root).replace_extension().string();
            // Templates named inside another one are checked through it.
            if (relative.rfind("Scene/SleepGecko_", 0) != 0) {
                shipped.push_back(relative);
            }
        }
    }
    const std::vector<std::string>& listed = LocalAssetMgr::GameTemplates();
    // This direction finds shipped files that are not listed. Listed names without a file are
    // caught by the full check at the end.
    for (const std::string& name : shipped) {
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name << " is not checked";
    }
    // Window templates and the parts they share, under ui/.
    const std::vector<std::string>& windows = LocalAssetMgr::WindowTemplates();
    const auto ui = eng::Resources::Root() / "ui";
    // Neither folder is walked recursively, so a shared part is met once, in its own folder.
    // Directly under ui only names starting with Win_ count, while in the template folder every
    // .json does.
    for (const auto& folder : {ui, ui / LocalAssetMgr::TEMPLATE_FOLDER}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().stem().string();
            const bool window = folder == ui && name.rfind("Win_", 0) == 0;
            if (entry.path().extension() == ".json" && (window || folder != ui)) {
                const std::string path =
                    std::filesystem::relative(entry.path(), eng::Resources::Root()).replace_extension().string();
                EXPECT_NE(std::find(windows.begin(), windows.end(), path), windows.end()) << path << " is not checked";
            }
        }
    }
    const LogCapture log;
    EXPECT_TRUE(LocalAssetMgr::Instance().CheckGameTemplates().empty()) << log.Text();
}

}  // namespace
}  // namespace board_test
