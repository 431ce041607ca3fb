/*
 * Runs level selection over ranges of main levels and days and reports on the outcome. MainLevels
 * and Days ask the generator for one selection after another; Unreachable calls them with the
 * bounds from MainHorizon and LastNewDay and compares paths. FirstRepeat and LongestWithoutRepeat
 * work on a pick list the caller already has. The object holds only a reference to the generator,
 * which must outlive it.
 */
#include "Levels/LevelCoverage.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/core/CivilDate.h"

namespace {

// 2025-01-01 is day count 1 and 20089 days after 1970-01-01.
constexpr std::int64_t DAY_ONE_SINCE_EPOCH = 20089;

}  // namespace

std::vector<LevelCoverage::MainPick> LevelCoverage::MainLevels(std::int32_t upTo) const
{
    std::vector<MainPick> picks;
    picks.reserve(static_cast<std::size_t>(std::max(0, upTo)));
    for (std::int32_t level = 1; level <= upTo; ++level) {
        // A level without a selection is skipped, so a pick's position need not equal its level
        // minus one.
        if (auto selection = m_generator.SelectMainLevel(level)) {
            picks.push_back({level, std::move(*selection)});
        }
    }
    return picks;
}

std::vector<LevelCoverage::DayPick> LevelCoverage::Days(std::int32_t fromCode, std::int32_t toCode) const
{
    std::vector<DayPick> picks;
    const auto from = LevelGenerator::ConvertToDayCount(fromCode);
    const auto to = LevelGenerator::ConvertToDayCount(toCode);
    if (!from || !to) {
        return picks;
    }
    for (std::int32_t day = *from; day <= *to; ++day) {
        const std::int32_t code = DateCodeOfDay(day);
        if (auto selection = m_generator.SelectChallengeLevel(code)) {
            // Copied out first, because the selection is moved from on the next line.
            const std::int32_t index = selection->listIndex;
            picks.push_back({code, index, std::move(*selection)});
        }
    }
    return picks;
}

std::int32_t LevelCoverage::MainHorizon() const
{
    const LevelProgressionConfig& config = m_generator.Config();
    std::size_t longest = 1;
    for (const LevelBucket& bucket : config.LevelBuckets) {
        longest = std::max({longest, bucket.LevelNames.size(), bucket.ShapedLevelNames.size()});
    }
    const std::size_t frequency = static_cast<std::size_t>(std::max(1, config.ShapedLevelFrequency));
    // With 3 onboarding names, 5 chain counts, frequency 4 and a longest list of 10, this gives 3
    // + 5 + 4 * 11 + 1 = 53.
    const std::size_t horizon = config.OnboardingLevelNames.size() + config.DifficultyChain.Counts.size() +
                                frequency * (longest + 1) + 1;
    return static_cast<std::int32_t>(std::min<std::size_t>(horizon, 10'000'000));
}

std::int32_t LevelCoverage::LastNewDay() const
{
    const auto count = static_cast<std::int32_t>(m_generator.Config().DailyLevelNames.size());
    // Day counts start at 0 here, so 3 entries end on day 2, code 250102.
    return DateCodeOfDay(std::max(0, count - 1));
}

std::vector<std::string> LevelCoverage::Unreachable(const std::vector<std::string>& shipped) const
{
    std::set<std::string> reached;
    for (const MainPick& pick : MainLevels(MainHorizon())) {
        reached.insert(pick.selection.path);
    }
    for (const DayPick& pick : Days(DateCodeOfDay(0), LastNewDay())) {
        reached.insert(pick.selection.path);
    }
    std::vector<std::string> out;
    for (const std::string& path : shipped) {
        // Paths must match exactly; the result keeps the order of the shipped list.
        if (!reached.count(path)) {
            out.push_back(path);
        }
    }
    return out;
}

std::optional<LevelCoverage::Repeat> LevelCoverage::FirstRepeat(const std::vector<MainPick>& picks)
{
    std::unordered_map<std::string, std::int32_t> first;
    for (const MainPick& pick : picks) {
        // emplace leaves an existing entry alone, so it->second is still the level that used the
        // path first.
        const auto [it, fresh] = first.emplace(pick.selection.path, pick.level);
        if (!fresh) {
            return Repeat{pick.level, it->second, pick.selection.path};
        }
    }
    return std::nullopt;
}

// Slides a window over the picks. For paths a, b, a, c on levels 1 to 4, the second a moves the
// start to level 2, and the result is 2 to 4. On a tie the earlier stretch stays.
LevelCoverage::Stretch LevelCoverage::LongestWithoutRepeat(const std::vector<MainPick>& picks)
{
    std::unordered_map<std::string, std::size_t> last;
    Stretch best;
    std::size_t start = 0;
    for (std::size_t i = 0; i < picks.size(); ++i) {
        const auto it = last.find(picks[i].selection.path);
        // A use before the window no longer counts; without this test the start could move
        // backwards.
        if (it != last.end() && it->second >= start) {
            start = it->second + 1;
        }
        last[picks[i].selection.path] = i;
        if (static_cast<std::int32_t>(i - start + 1) > best.Length()) {
            best = {picks[start].level, picks[i].level};
        }
    }
    return best;
}

std::int32_t LevelCoverage::DateCodeOfDay(std::int32_t dayCount)
{
    // Day 1 maps to 20089 + 1 - 1, which is 2025-01-01 and gives code 250101.
    const eng::CivilDate date = eng::CivilFromDays(DAY_ONE_SINCE_EPOCH + dayCount - 1);
    return static_cast<std::int32_t>((date.year % 100) * 10000 + date.month * 100 + date.day);
}

std::string LevelCoverage::IsoDate(std::int32_t dateCode)
{
    return fmt::format("{:04}-{:02}-{:02}", dateCode / 10000 + 2000, (dateCode / 100) % 100, dateCode % 100);
}
