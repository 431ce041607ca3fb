#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace eng {
class GameObject;
class Image;
class Label;
class RectTransform;
class Transform;
}  // namespace eng

class MonthGroupItem;

// One month page of the calendar: six rows of seven day cells (Sunday first), the month's date, and a
// progress bar of the days completed.
class MonthGroupPanel {
public:
    static constexpr int CELL_COUNT = 42;
    // The progress marker runs from -HALF_BAR (nothing done) to +HALF_BAR (every day done).
    static constexpr float HALF_BAR = 180.0f;

    // What one cell of a month's page holds.
    struct Cell {
        int year = 0;
        int month = 0;
        int day = 0;
        bool inMonth = false;
    };
    // The 42 cells in grid order: the previous month's last days up to the first weekday, the month's days,
    // then the next month's first days.
    static std::array<Cell, CELL_COUNT> Cells(int year, int month);
    // The cells as text: a row of seven per line, each the day number, "*" after a day of another month.
    static std::string PrintPage(int year, int month);

    explicit MonthGroupPanel(eng::GameObject& go);
    ~MonthGroupPanel();
    MonthGroupPanel(const MonthGroupPanel&) = delete;
    MonthGroupPanel& operator=(const MonthGroupPanel&) = delete;

    void SetData(int year, int month);
    void RefreshText();
    int PassLevelCount() const;
    void SelectDate(MonthGroupItem* item);

    MonthGroupItem* curMonthItem() const { return m_curMonthItem; }
    int Year() const { return m_year; }
    int Month() const { return m_month; }
    int daysInMonth() const { return m_daysInMonth; }
    const std::vector<std::unique_ptr<MonthGroupItem>>& itemList() const { return m_itemList; }
    eng::GameObject* go() const { return m_go.Get(); }
    eng::RectTransform* rectTransform() const { return m_rectTransform.Get(); }
    float fillAmount() const;
    float markerX() const;
    bool IsCompleteShown() const;

private:
    eng::Ref<eng::GameObject> m_go;
    eng::Ref<eng::RectTransform> m_rectTransform;
    eng::Ref<eng::Label> txtDate;
    eng::Ref<eng::Label> txtProgress;
    eng::Ref<eng::Label> txtDays;
    eng::Ref<eng::Image> imgFill;
    eng::Ref<eng::RectTransform> yuanRect;
    eng::Ref<eng::GameObject> TpyNoUnlockGo;
    eng::Ref<eng::GameObject> TpyUnlockGo;
    MonthGroupItem* m_curMonthItem = nullptr;
    int m_year = 0;
    int m_month = 0;
    int m_daysInMonth = 0;
    std::vector<std::unique_ptr<MonthGroupItem>> m_itemList;
};
