#pragma once

#include <cstdint>

#include "engine/core/Ref.h"

namespace eng {
class Button;
class GameObject;
class Label;
class RectTransform;
}  // namespace eng

class LevelInfo;
class MonthGroupPanel;

// One day cell of a month page: its date, whether it can be played, whether it is completed, and (for a
// day of the page's own month) the day's level record, shared with the board.
class MonthGroupItem {
public:
    static constexpr float SELECTED_BADGE = 67.0f;
    static constexpr float BADGE = 54.0f;

    MonthGroupItem(eng::GameObject& go, MonthGroupPanel& monthGroupPanel);

    void SetData(bool isShow, int year, int month, int day, bool isCurrentMonth);
    void RefreshText();
    void Select();
    void CancelSelect();
    void OnClick();

    static bool IsDateAfterToday(int year, int month, int day);
    static bool IsValidDate(int year, int month, int day);
    static std::int32_t CombineDateToInt(int year, int month, int day);

    LevelInfo* levelInfo() const { return m_levelInfo; }
    bool IsCurrentMonthDate() const { return m_isCurrentMonth; }
    int Year() const { return m_year; }
    int Month() const { return m_month; }
    int Day() const { return m_day; }
    bool IsAfterToday() const { return m_isAfterToday; }
    // Playable: of this month and not after today.
    bool IsPlayable() const { return m_isCurrentMonth && !m_isAfterToday; }
    bool IsSelected() const;
    bool IsFinishShown() const;
    bool IsNumberShown() const;
    eng::GameObject* go() const { return m_go.Get(); }
    eng::Button* button() const { return btnClick.Get(); }

private:
    void ApplyNumberColour();

    eng::Ref<eng::GameObject> m_go;
    eng::Ref<eng::GameObject> showGo;
    eng::Ref<eng::GameObject> selectGo;
    eng::Ref<eng::Label> txtNum;
    eng::Ref<eng::Label> txtNum2;
    eng::Ref<eng::Label> txtNum3;
    eng::Ref<eng::Button> btnClick;
    eng::Ref<eng::RectTransform> btnFinishRect;
    MonthGroupPanel& m_monthGroupPanel;
    LevelInfo* m_levelInfo = nullptr;
    bool m_isCurrentMonth = false;
    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
    bool m_isAfterToday = false;
    bool m_listening = false;
};
