// Hundreds of shipped levels played in a row on one store: the store stays small and the memory flat.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include <fmt/format.h>
#include <unistd.h>

#include "Levels/LevelAnalysis.h"
#include "support/BoardFixture.h"
#include "support/TempFolder.h"

namespace board_test {
namespace {

namespace fs = std::filesystem;

std::int64_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    statm >> size >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

class SoakTest : public BoardFixture {
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        ASSERT_TRUE(eng::Prefs::Open(m_dir / "prefs.sqlite"));
        // The shipped levels, as the game picks them.
        LevelInfo::SetContainerSource(
            [](LevelType type, std::int32_t level) { return GeckoMgr::Instance().GetLevelContainer(level, type); });
        LevelMgr::Instance().SetCurrentLevel(1);
    }
    void TearDown() override
    {
        BoardFixture::TearDown();
        eng::Prefs::Close();
    }

    // Plays the current main level to its win the way a player would, then moves on as the victory window does.
    // How many geckos it had.
    std::size_t PlayCurrentLevel()
    {
        GeckoMgr& mgr = GeckoMgr::Instance();
        const int level = LevelMgr::Instance().CurrentLevel();
        LevelInfo& info = mgr.GetLevelInfo(level);
        Send::SendMsg(SendType::GameStart, {&info});
        Built();
        const LevelContainer& container = info.GetLevelContainer();
        EXPECT_TRUE(container.LevelData) << "level " << level;
        if (!container.LevelData) {
            return 0;
        }
        const std::size_t wins = victories.size();
        for (const int index : SolveLevel(*container.LevelData).order) {
            if (GeckoView* gecko = mgr.GeckoAt(index)) {
                gecko->OnClick();
            }
        }
        RunUntil([&] { return victories.size() > wins; });
        EXPECT_GT(victories.size(), wins) << "level " << level << " was not won";
        EXPECT_TRUE(info.Pass());
        Send::SendMsg(SendType::GameOver);
        LevelMgr::Instance().NextLevel();
        return container.LevelData->Arrows.size();
    }

    TempFolder m_dir{"soak"};
};

TEST_F(SoakTest, FiveHundredLevelsKeepTheStoreSmallAndTheMemoryFlat)
{
    const int levels = std::getenv("GECKO_SOAK_LEVELS") ? std::atoi(std::getenv("GECKO_SOAK_LEVELS")) : 500;
    constexpr int WARM_UP = 50;
    constexpr std::int64_t STORE_LIMIT = 100 * 1024;
    // The pool keeps the objects of the largest board played so far, so memory rises while the boards grow
    // and must then stay flat.
    std::size_t largestBoard = 0;
    int largestAt = 0;
    std::int64_t residentAfterWarmUp = 0;
    std::int64_t residentAfterLargest = 0;
    std::int64_t residentPeakAfterLargest = 0;
    for (int played = 1; played <= levels; ++played) {
        const std::size_t geckos = PlayCurrentLevel();
        if (HasFailure()) {
            return;
        }
        if (played % 10 == 0) {
            Send::SendMsg(SendType::SaveData);  // the game losing focus now and then
        }
        const std::int64_t resident = ResidentBytes();
        if (played == WARM_UP) {
            residentAfterWarmUp = resident;
        }
        if (geckos > largestBoard) {
            largestBoard = geckos;
            largestAt = played;
            residentAfterLargest = resident;
            residentPeakAfterLargest = resident;
        }
        residentPeakAfterLargest = std::max(residentPeakAfterLargest, resident);
        if (played % 100 == 0) {
            // Memory follows the largest board so far, which these lines show beside it.
            std::cout << fmt::format("[soak] after {} levels: resident {:.1f} MB, largest board {} geckos\n", played,
                                     resident / 1048576.0, largestBoard);
        }
    }
    eng::Prefs::Save();
    const auto storeBytes = static_cast<std::int64_t>(fs::file_size(m_dir / "prefs.sqlite"));
    std::cout << fmt::format("[soak] {} levels: store {} KB; resident {:.1f} MB after {} levels, {:.1f} MB after the "
                             "largest board ({} geckos, level {}), {:.1f} MB at most after it, {:.1f} MB at the end\n",
                             levels, storeBytes / 1024, residentAfterWarmUp / 1048576.0, WARM_UP,
                             residentAfterLargest / 1048576.0, largestBoard, largestAt,
                             residentPeakAfterLargest / 1048576.0, ResidentBytes() / 1048576.0);
    RecordProperty("store_bytes", static_cast<int>(storeBytes));
    EXPECT_LT(storeBytes, STORE_LIMIT);
    EXPECT_LT(residentPeakAfterLargest - residentAfterLargest, residentAfterLargest / 10)
        << "memory grew while no larger board came";
}

}  // namespace
}  // namespace board_test
