/*
 * Walks main levels 1 to 5000 and the daily challenges to the end of 2027 through the real config,
 * and collects those that yield no level data. Config and secrets are loaded first and moved into
 * the generator; a level number or date then becomes a selection, whose file is loaded through a
 * cache keyed by path.
 */
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Levels/LevelGenerator.h"
#include "engine/res/Resources.h"

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Codes are yymmdd as a plain integer: 7 March 2025 gives 25 * 10000 + 3 * 100 + 7 = 250307. The
// list opens with 31 December 2024.
std::vector<int> DateCodesThrough2027()
{
    constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::vector<int> codes{241231};
    for (int y = 2025; y <= 2027; ++y) {
        for (int m = 1; m <= 12; ++m) {
            const int days = m == 2 && IsLeap(y) ? 29 : DAYS[m - 1];
            for (int d = 1; d <= days; ++d) {
                codes.push_back((y % 100) * 10000 + m * 100 + d);
            }
        }
    }
    return codes;
}

// The shipped progression config, read with the shipped secrets, serves every level a player can reach
// in the first years; each distinct file is opened once.
TEST(ShippedLevels, EveryMainLevelToFiveThousandAndEveryDayTo2027HasLevelData)
{
    if (!eng::Resources::Exists(LevelProgressionConfig::RESOURCE_PATH, eng::ResourceKind::Json)) {
        GTEST_SKIP() << "no LevelProgressionConfig shipped yet";
    }
    auto config = LevelProgressionConfig::Load();
    ASSERT_TRUE(config.has_value());
    auto secrets = ResolveLevelSecrets();
    ASSERT_TRUE(secrets.has_value());
    const LevelGenerator generator(std::move(*config), std::move(*secrets));

    std::map<std::string, bool> opened;
    const auto hasData = [&](const LevelGenerator::Selection& selection) {
        const auto it = opened.find(selection.path);
        if (it != opened.end()) {
            return it->second;
        }
        // Failures are cached too, so a file that does not load is tried once however many levels
        // point to it.
        const bool ok = generator.LoadSelection(selection).LevelData.has_value();
        opened.emplace(selection.path, ok);
        return ok;
    };

    std::vector<std::string> missing;
    for (int level = 1; level <= 5000; ++level) {
        const auto selection = generator.SelectMainLevel(level);
        if (!selection || !hasData(*selection)) {
            missing.push_back(fmt::format("main {}", level));
        }
    }
    const std::vector<int> dates = DateCodesThrough2027();
    // None of the three years is a leap year, so 1 + 3 * 365 = 1096 codes.
    ASSERT_EQ(dates.size(), 1 + 365 + 365 + 365u);
    for (const int date : dates) {
        const auto selection = generator.SelectChallengeLevel(date);
        if (!selection || !hasData(*selection)) {
            missing.push_back(fmt::format("day {}", date));
        }
    }
    // The message is built only when the check fails, so front() is not called on an empty vector.
    EXPECT_TRUE(missing.empty()) << missing.size() << " without level data, first: " << missing.front();
}

}  // namespace
