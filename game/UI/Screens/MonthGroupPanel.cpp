/*
 * Lays out a month as a grid of day cells and shows how much of it is completed. Cells works out
 * the dates, SetData hands them to the MonthGroupItem objects and selects a starting day, and
 * RefreshText derives the count, bar, marker and completion art from the cells' level records. The
 * records therefore have to be in place before progress is counted. m_curMonthItem points into
 * m_itemList, which owns the cells.
 */
#include "UI/Screens/MonthGroupPanel.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Data/Util.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "Levels/LevelInfo.h"
#include "Meta/TimeMgr.h"
#include "UI/Screens/MonthGroupItem.h"

namespace {

eng::GameObject* MonthGroupPanelChild(eng::GameObject& parent, const char* path)
{
    eng::Transform* t = parent.transform().Find(path);
    if (!t) {
        spdlog::error("MonthGroupPanel: {} is missing", path);
        return nullptr;
    }
    return &t->gameObject();
}

void MonthGroupPanelShow(const eng::Ref<eng::GameObject>& go, bool show)
{
    if (eng::GameObject* g = go.Get()) {
        g->SetActive(show);
    }
}

}  // namespace

std::array<MonthGroupPanel::Cell, MonthGroupPanel::CELL_COUNT> MonthGroupPanel::Cells(int year, int month)
{
    // Value-initialised, so a month that TimeMgr cannot resolve returns a grid of default cells.
    std::array<Cell, CELL_COUNT> cells{};
    const int days = TimeMgr::GetDaysInMonth(year, month);
    const int first = TimeMgr::GetFirstDayOfWeek(year, month);
    if (days == 0 || first < 0) {
        return cells;
    }
    // January borrows its leading days from December of the year before, and December its trailing
    // days from January of the year after.
    const int prevYear = month == 1 ? year - 1 : year;
    const int prevMonth = month == 1 ? 12 : month - 1;
    const int nextYear = month == 12 ? year + 1 : year;
    const int nextMonth = month == 12 ? 1 : month + 1;
    const int prevDays = TimeMgr::GetDaysInMonth(prevYear, prevMonth);
    int i = 0;
    for (; i < first; ++i) {
        // The leading cells end on the previous month's last day. With first = 3 and prevDays =
        // 31, i = 0, 1, 2 give 31 - 3 + 1 + i = 29, 30, 31, and the 1st then lands at index 3.
        cells[static_cast<std::size_t>(i)] = {prevYear, prevMonth, prevDays - first + 1 + i, false};
    }
    for (int day = 1; day <= days; ++day, ++i) {
        cells[static_cast<std::size_t>(i)] = {year, month, day, true};
    }
    // Goes on from the index where the month ended, so the next month's days fill the rest of the
    // grid.
    for (int day = 1; i < CELL_COUNT; ++day, ++i) {
        cells[static_cast<std::size_t>(i)] = {nextYear, nextMonth, day, false};
    }
    return cells;
}

std::string MonthGroupPanel::PrintPage(int year, int month)
{
    std::string out;
    const std::array<Cell, CELL_COUNT> cells = Cells(year, month);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Days of neighbouring months get a star, and entries are right-aligned to three
        // characters: the 5th prints as two spaces and 5, a neighbouring 30th as 30*. A line ends
        // after seven entries.
        out += fmt::format("{:>3}", fmt::format("{}{}", cells[i].day, cells[i].inMonth ? "" : "*"));
        out += i % 7 == 6 ? "\n" : " ";
    }
    return out;
}

MonthGroupPanel::MonthGroupPanel(eng::GameObject& go) : m_go(&go)
{
    m_rectTransform = go.GetComponent<eng::RectTransform>();
    txtDate = Util::GetChildControl<eng::Label>(&go, "calendar/TetDate");
    txtProgress = Util::GetChildControl<eng::Label>(&go, "calendar/ProgressBarBG/yuan/TetNub");
    txtDays = Util::GetChildControl<eng::Label>(&go, "calendar/ProgressBarBG/txtDays");
    imgFill = Util::GetChildControl<eng::Image>(&go, "calendar/ProgressBarBG/Mask/ProgressBar");
    yuanRect = Util::GetChildControl<eng::RectTransform>(&go, "calendar/ProgressBarBG/yuan");
    TpyNoUnlockGo = MonthGroupPanelChild(go, "TpyNoUnlock");
    TpyUnlockGo = MonthGroupPanelChild(go, "TpyUnlock");
    if (!txtDate || !txtProgress || !txtDays || !imgFill || !yuanRect) {
        spdlog::error("MonthGroupPanel: a control of the calendar is missing under {}", go.name());
    }
    if (eng::Transform* group = go.transform().Find("calendar/MonthGroup")) {
        // Children beyond CELL_COUNT are ignored, which keeps the item index within the cells
        // array in SetData. With fewer children, the last dates of the grid have no cell.
        for (int i = 0; i < group->childCount() && static_cast<int>(m_itemList.size()) < CELL_COUNT; ++i) {
            m_itemList.push_back(std::make_unique<MonthGroupItem>(group->GetChild(i)->gameObject(), *this));
        }
    }
    if (static_cast<int>(m_itemList.size()) < CELL_COUNT) {
        spdlog::error("MonthGroupPanel: only {} day cells under calendar/MonthGroup, {} are needed",
                      m_itemList.size(), CELL_COUNT);
    }
}

MonthGroupPanel::~MonthGroupPanel() = default;

void MonthGroupPanel::SetData(int year, int month)
{
    m_year = year;
    m_month = month;
    m_daysInMonth = TimeMgr::GetDaysInMonth(year, month);
    if (eng::Label* l = txtDate.Get()) {
        l->SetText(fmt::format("{}.{}", year, month));
    }
    if (eng::Label* l = txtDays.Get()) {
        l->SetText(fmt::format("{}", m_daysInMonth));
    }
    const std::array<Cell, CELL_COUNT> cells = Cells(year, month);
    for (std::size_t i = 0; i < m_itemList.size(); ++i) {
        const Cell& c = cells[i];
        m_itemList[i]->SetData(true, c.year, c.month, c.day, c.inMonth);
    }
    // Cleared first, because a month that lies wholly in the future has no day to select.
    m_curMonthItem = nullptr;
    // Walking backwards finds the latest playable day: today on the running month's page, the last
    // day on a past month's page.
    for (auto it = m_itemList.rbegin(); it != m_itemList.rend(); ++it) {
        if ((*it)->IsCurrentMonthDate() && !(*it)->IsAfterToday()) {
            m_curMonthItem = it->get();
            m_curMonthItem->Select();
            break;
        }
    }
    RefreshText();
}

int MonthGroupPanel::PassLevelCount() const
{
    int count = 0;
    for (const auto& item : m_itemList) {
        // Only days of the page's own month have a record, so neighbouring days shown in the grid
        // are left out.
        count += item->levelInfo() && item->levelInfo()->Pass() ? 1 : 0;
    }
    return count;
}

void MonthGroupPanel::RefreshText()
{
    const int count = PassLevelCount();
    if (eng::Label* l = txtProgress.Get()) {
        l->SetText(fmt::format("{}", count));
    }
    // The check avoids dividing by zero when the month has no known length.
    const float done = m_daysInMonth > 0 ? static_cast<float>(count) / static_cast<float>(m_daysInMonth) : 0.0f;
    if (eng::Image* fill = imgFill.Get()) {
        // An empty month still shows a sliver.
        fill->SetFillAmount(done + 0.05f);
    }
    MonthGroupPanelShow(TpyNoUnlockGo, count != m_daysInMonth);
    MonthGroupPanelShow(TpyUnlockGo, count == m_daysInMonth);
    if (eng::RectTransform* marker = yuanRect.Get()) {
        // Maps progress from 0 to 1 onto -HALF_BAR to +HALF_BAR. With 15 of 30 days passed, done
        // is 0.5, so the marker sits at 0 and the fill is set to 0.55.
        marker->SetAnchoredPositionX(done * 2.0f * HALF_BAR - HALF_BAR);
    }
    for (const auto& item : m_itemList) {
        item->RefreshText();
    }
}

void MonthGroupPanel::SelectDate(MonthGroupItem* item)
{
    // Clearing every cell first leaves one selected at most, without relying on m_curMonthItem
    // being right. Passing null just clears the selection.
    for (const auto& cell : m_itemList) {
        cell->CancelSelect();
    }
    m_curMonthItem = item;
    if (item) {
        item->Select();
    }
}

// This and the two getters below report what the controls hold now, with 0 or false when the
// control was not found.
float MonthGroupPanel::fillAmount() const { return imgFill ? imgFill->fillAmount() : 0.0f; }

float MonthGroupPanel::markerX() const { return yuanRect ? yuanRect->anchoredPosition().x : 0.0f; }

bool MonthGroupPanel::IsCompleteShown() const { return TpyUnlockGo && TpyUnlockGo->activeSelf(); }
