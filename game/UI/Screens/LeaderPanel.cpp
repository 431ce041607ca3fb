/*
 * Computes the player's records from the saved pass flags and writes them to four labels. SetOpen
 * shows or hides the panel and, on opening, calls Refresh, which gets a new result from
 * ReadRecords; no totals are kept between openings. ROWS, m_values and the array in Refresh are
 * tied together by index, so their order must match.
 */
#include "UI/Screens/LeaderPanel.h"

#include <algorithm>
#include <string>

#include <spdlog/spdlog.h>

#include "Data/LocalSave.h"
#include "Data/Util.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "Levels/ChallengeMgr.h"
#include "Levels/LevelInfo.h"
#include "Levels/LevelMgr.h"

namespace {

constexpr std::array<const char*, 4> ROWS{"Records/LevelsPassed", "Records/HighestLevel", "Records/ChallengeDays",
                                          "Records/LongestStreak"};

bool Passed(LevelType type, std::int32_t level)
{
    // The fallback is false, so a level with nothing saved counts as not passed.
    return LocalSave::GetBool(LevelInfo::SaveKeyOf(type, level, LevelInfo::LEVEL_PASS), false);
}

}  // namespace

LeaderPanel::Records LeaderPanel::ReadRecords()
{
    Records records;
    const LevelMgr& levels = LevelMgr::Instance();
    records.highestLevel = std::max(levels.MaxUnlockedLevel(), levels.CurrentLevel());
    // Both ends are included: with a highest level of 5, levels 1 to 5 are checked.
    for (std::int32_t level = 1; level <= records.highestLevel; ++level) {
        records.levelsPassed += Passed(LevelType::Main, level) ? 1 : 0;
    }
    const ChallengeMgr& challenge = ChallengeMgr::Instance();
    const ChallengeMgr::Date today = challenge.Today();
    // Length of the current streak. It is declared outside the loops so that it carries over month
    // and year ends: passes on 31 January and 1 February make a run of 2.
    std::int32_t run = 0;
    for (int year = ChallengeMgr::MIN_YEAR; year <= today.year; ++year) {
        // Past years are walked in full; the current one stops at today's month, and that month at
        // today's day.
        const int lastMonth = year == today.year ? today.month : 12;
        for (int month = 1; month <= lastMonth; ++month) {
            const int lastDay = year == today.year && month == today.month ? today.day
                                                                           : ChallengeMgr::DaysInMonth(year, month);
            for (int day = 1; day <= lastDay; ++day) {
                if (Passed(LevelType::Challenge, ChallengeMgr::DateCode(year, month, day))) {
                    ++records.challengeDays;
                    // The run grows before the comparison. With days 1, 2 and 4 passed and day 3
                    // missed, run goes 1, 2, 0, 1, which gives 3 challenge days and a longest
                    // streak of 2.
                    records.longestStreak = std::max(records.longestStreak, ++run);
                } else {
                    run = 0;
                }
            }
        }
    }
    return records;
}

LeaderPanel::LeaderPanel(eng::GameObject& go) : m_go(&go)
{
    for (std::size_t i = 0; i < ROWS.size(); ++i) {
        m_values[i] = Util::GetChildControl<eng::Label>(&go, std::string(ROWS[i]) + "/TetValue");
        if (!m_values[i]) {
            spdlog::error("LeaderPanel: no label at {}/TetValue", ROWS[i]);
        }
    }
}

void LeaderPanel::SetOpen(bool open)
{
    if (eng::GameObject* g = m_go.Get()) {
        g->SetActive(open);
    }
    if (open) {
        Refresh();
    }
}

void LeaderPanel::Refresh()
{
    const Records r = ReadRecords();
    const std::array<std::int32_t, 4> values{r.levelsPassed, r.highestLevel, r.challengeDays, r.longestStreak};
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (eng::Label* label = m_values[i].Get()) {
            label->SetText(std::to_string(values[i]));
        }
    }
}
