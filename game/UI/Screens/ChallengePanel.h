#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"
#include "Frame/BroadcastCallBack.h"

namespace eng {
class Button;
class GameObject;
class Label;
class Transform;
}  // namespace eng

class MonthGroupPanel;

// The daily challenge's month calendar on the home screen: a page for the current month (and the one
// before, kept at the side), the locked notice below main level 20, and the play button of the selected
// day. Pages slide to their places at a constant speed.
class ChallengePanel : public eng::Component,
                       public eng::IBeginDragHandler,
                       public eng::IDragHandler,
                       public eng::IEndDragHandler {
    ENG_COMPONENT("ChallengePanel")

public:
    static constexpr int MIN_YEAR = 2025;
    static constexpr int MIN_MONTH = 1;
    static constexpr float DEFAULT_PANEL_WIDTH = 750.0f;
    static constexpr float DEFAULT_MOVE_SPEED = 6000.0f;
    static constexpr float DEFAULT_ARRIVE_THRESHOLD = 5.0f;
    static constexpr float DEFAULT_OFFSCREEN_THRESHOLD = 50.0f;
    // The height the page's contents are laid out for; a smaller calendar area shrinks the page.
    static constexpr float PAGE_DESIGN_HEIGHT = 1010.0f;

    ChallengePanel();
    ~ChallengePanel() override;

    // Once, by the home screen when it is made.
    void Init();
    void SetOpen(bool v);
    void RefreshText();
    void RefreshLock();

    void SwitchToMonth(int targetYear, int targetMonth);
    void OnPreMonthBtnClick();
    void OnNextMonthBtnClick();
    void OnBeginDrag(eng::PointerEventData& data) override;
    void OnDrag(eng::PointerEventData& data) override;
    void OnEndDrag(eng::PointerEventData& data) override;
    void OnPlayBtnClick();
    void OnRefreshChallengePanel(const SendArgs& objs);

    void Update() override;
    void OnDestroy() override;

    static std::string GetMonthKey(int year, int month);
    static std::pair<int, int> GetPrevMonth(int year, int month);
    static std::pair<int, int> GetNextMonth(int year, int month);
    static std::string GetPrevMonthKey(int year, int month);
    static std::string GetNextMonthKey(int year, int month);
    // From January 2025 to the month the panel was initialised in.
    bool IsValidMonth(int year, int month) const;
    float CalculateTargetX(const MonthGroupPanel& panel) const;
    bool IsPanelInScreen(float xPos) const;

    MonthGroupPanel* curMonthGroupPanel() const { return m_curMonthGroupPanel; }
    MonthGroupPanel* Page(int year, int month) const;
    std::size_t PageCount() const { return monthPanelDict.size(); }
    int currentYear() const { return m_currentYear; }
    int currentMonth() const { return m_currentMonth; }
    bool IsPlayShown() const;
    bool IsLockShown() const;
    float pageScale() const { return m_pageScale; }

    float panelWidth = DEFAULT_PANEL_WIDTH;
    float moveSpeed = DEFAULT_MOVE_SPEED;
    float arriveThreshold = DEFAULT_ARRIVE_THRESHOLD;
    float offscreenThreshold = DEFAULT_OFFSCREEN_THRESHOLD;

private:
    void LoadAdjacentMonths();
    void CreateMonthPanel(int year, int month);
    void UpdateVisiblePanels();
    void UpdateAllTargetPositions();
    void ForceCenterVisible();
    void UpdateButtonVisibility();
    void FitPageScale();
    static float PageX(const MonthGroupPanel& panel);
    static void SetPageX(MonthGroupPanel& panel, float x);

    int m_currentYear = MIN_YEAR;
    int m_currentMonth = MIN_MONTH;
    int m_maxYear = MIN_YEAR;
    int m_maxMonth = MIN_MONTH;
    eng::Ref<eng::GameObject> m_template;
    eng::Ref<eng::Button> btnPlay;
    eng::Ref<eng::Label> txtPlay;
    eng::Ref<eng::Button> btnPre;
    eng::Ref<eng::Button> btnNext;
    eng::Ref<eng::GameObject> unlockGo;
    eng::Ref<eng::GameObject> lockGo;
    eng::Ref<eng::Label> txtLock;
    eng::Ref<eng::GameObject> m_pageParent;
    MonthGroupPanel* m_curMonthGroupPanel = nullptr;
    std::map<std::string, std::unique_ptr<MonthGroupPanel>> monthPanelDict;
    std::vector<MonthGroupPanel*> visiblePanels;
    std::set<MonthGroupPanel*> shownPanels;
    bool isDragging = false;
    bool m_dragBegun = false;
    std::map<MonthGroupPanel*, float> targetPositions;
    bool m_initialised = false;
    bool m_listening = false;
    float m_pageScale = 1.0f;
};
