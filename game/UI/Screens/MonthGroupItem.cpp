/*
 * Fills and redraws one day cell of the calendar. SetData stores the date, fetches the day's level
 * record and writes the numbers; RefreshText then works out again what depends on today's date and
 * on the record's pass state, so it can be called alone after progress changes. Selection belongs
 * to MonthGroupPanel: a tap goes to its SelectDate, which calls CancelSelect and Select on the
 * cells.
 */
#include "UI/Screens/MonthGroupItem.h"

#include <string>

#include <spdlog/spdlog.h>

#include "Board/GeckoMgr.h"
#include "Data/Util.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "Frame/Send.h"
#include "Levels/ChallengeMgr.h"
#include "Levels/LevelInfo.h"
#include "UI/Screens/MonthGroupPanel.h"

namespace {

const glm::vec4 FUTURE_COLOUR(0.5f, 0.5f, 0.5f, 1.0f);
const glm::vec4 DAY_COLOUR(0.0f, 0.0f, 0.0f, 1.0f);

eng::GameObject* MonthGroupItemChild(eng::GameObject& parent, const char* path)
{
    eng::Transform* t = parent.transform().Find(path);
    // Returns null without logging, as the constructor reports missing controls in one message.
    return t ? &t->gameObject() : nullptr;
}

void MonthGroupItemShow(const eng::Ref<eng::GameObject>& go, bool show)
{
    if (eng::GameObject* g = go.Get()) {
        g->SetActive(show);
    }
}

void SetNumber(const eng::Ref<eng::Label>& label, const std::string& text)
{
    if (eng::Label* l = label.Get()) {
        l->SetText(text);
    }
}

}  // namespace

MonthGroupItem::MonthGroupItem(eng::GameObject& go, MonthGroupPanel& monthGroupPanel)
    : m_go(&go), m_monthGroupPanel(monthGroupPanel)
{
    showGo = MonthGroupItemChild(go, "ImgNoSelect");
    selectGo = MonthGroupItemChild(go, "ImgSelect");
    txtNum = Util::GetChildControl<eng::Label>(&go, "Tet");
    txtNum2 = Util::GetChildControl<eng::Label>(&go, "ImgSelect/Tet");
    txtNum3 = Util::GetChildControl<eng::Label>(&go, "ImgFinish/Tet");
    btnClick = Util::GetChildControl<eng::Button>(&go, "ImgNoSelect");
    btnFinishRect = Util::GetChildControl<eng::RectTransform>(&go, "ImgFinish");
    if (!showGo || !selectGo || !txtNum || !txtNum2 || !txtNum3 || !btnClick || !btnFinishRect) {
        spdlog::error("MonthGroupItem: a control is missing under {}", go.name());
    }
}

bool MonthGroupItem::IsValidDate(int year, int month, int day) { return ChallengeMgr::IsValidDate(year, month, day); }

bool MonthGroupItem::IsDateAfterToday(int year, int month, int day)
{
    return ChallengeMgr::Instance().IsAfterToday(year, month, day);
}

std::int32_t MonthGroupItem::CombineDateToInt(int year, int month, int day)
{
    return ChallengeMgr::DateCode(year, month, day);
}

void MonthGroupItem::SetData(bool isShow, int year, int month, int day, bool isCurrentMonth)
{
    m_year = year;
    m_month = month;
    m_day = day;
    // Must be set, together with m_isCurrentMonth, before IsPlayable is asked below, because that
    // reads both fields.
    m_isAfterToday = IsDateAfterToday(year, month, day);
    m_isCurrentMonth = isCurrentMonth;
    MonthGroupItemShow(showGo, IsPlayable());
    if (isCurrentMonth) {
        if (eng::Button* b = btnClick.Get()) {
            b->SetInteractable(!m_isAfterToday);
            // Cells are reused when the page shows another month. The flag keeps the listener from
            // being added again, which would make one tap run OnClick several times.
            if (!m_listening) {
                m_listening = true;
                b->onClick.AddListener([this] { OnClick(); });
            }
        }
        // The board keeps one record per day; the cell shows the same one the level plays.
        m_levelInfo = &GeckoMgr::Instance().GetChallengeLevelInfo(CombineDateToInt(year, month, day));
    } else {
        if (eng::Button* b = btnClick.Get()) {
            b->SetInteractable(false);
        }
        // Without a record, a neighbouring month's day can neither show the finish badge nor count
        // towards the page's progress.
        m_levelInfo = nullptr;
    }
    if (!isShow) {
        // Only the texts are emptied; the date and record stored above stay in place.
        SetNumber(txtNum, {});
        SetNumber(txtNum2, {});
        SetNumber(txtNum3, {});
    } else {
        const std::string number = std::to_string(day);
        SetNumber(txtNum, number);
        SetNumber(txtNum2, number);
        SetNumber(txtNum3, number);
        ApplyNumberColour();
        if (eng::Label* label = txtNum.Get()) {
            // Hides the plain number of neighbouring days that are not in the future. On the page
            // of the running month, the days before the 1st lose their number, while those of the
            // next month keep it in the future colour.
            label->gameObject().SetActive(isCurrentMonth || m_isAfterToday);
        }
    }
    RefreshText();
}

void MonthGroupItem::ApplyNumberColour()
{
    if (eng::Label* label = txtNum.Get()) {
        label->SetColor(m_isAfterToday ? FUTURE_COLOUR : DAY_COLOUR);
    }
}

void MonthGroupItem::RefreshText()
{
    // Asked again instead of reusing the stored value, so a cell filled yesterday for today's date
    // becomes playable at the next refresh.
    m_isAfterToday = IsDateAfterToday(m_year, m_month, m_day);
    ApplyNumberColour();
    const bool playable = IsPlayable();
    MonthGroupItemShow(showGo, playable);
    if (eng::Button* b = btnClick.Get()) {
        b->SetInteractable(playable);
    }
    if (eng::RectTransform* badge = btnFinishRect.Get()) {
        // The badge follows the shared level record, so a pass recorded there shows up without
        // another SetData.
        badge->gameObject().SetActive(m_levelInfo && m_levelInfo->Pass());
    }
}

void MonthGroupItem::Select()
{
    MonthGroupItemShow(selectGo, true);
    if (eng::RectTransform* badge = btnFinishRect.Get()) {
        // The finish badge grows from 54 to 67 while its day is selected; CancelSelect puts it
        // back.
        badge->SetSizeDelta({SELECTED_BADGE, SELECTED_BADGE});
    }
}

void MonthGroupItem::CancelSelect()
{
    MonthGroupItemShow(selectGo, false);
    if (eng::RectTransform* badge = btnFinishRect.Get()) {
        badge->SetSizeDelta({BADGE, BADGE});
    }
}

void MonthGroupItem::OnClick()
{
    // The selection moves before the message goes out, so a receiver that reads the panel finds
    // the new day.
    m_monthGroupPanel.SelectDate(this);
    MonthGroupItemShow(selectGo, true);
    Send::SendMsg(SendType::RefreshChallengePanel);
}

bool MonthGroupItem::IsSelected() const { return selectGo && selectGo->activeSelf(); }

bool MonthGroupItem::IsFinishShown() const { return btnFinishRect && btnFinishRect->gameObject().activeSelf(); }

bool MonthGroupItem::IsNumberShown() const { return txtNum && txtNum->gameObject().activeSelf(); }
