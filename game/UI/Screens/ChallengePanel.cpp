/*
 * Shows the daily challenge calendar as month pages cloned from one template and laid side by
 * side, with the current month at x = 0. Changing month does not move pages directly:
 * SwitchToMonth gives them new target positions and Update slides them there. monthPanelDict owns
 * the pages, while targetPositions, visiblePanels, shownPanels and m_curMonthGroupPanel point into
 * it, so a page erased from it would have to leave those too. RefreshText decides the play button
 * from the current page's day and then switches between the locked and the unlocked view.
 */
#include "UI/Screens/ChallengePanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Data/Util.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "Frame/Send.h"
#include "Levels/ChallengeMgr.h"
#include "Levels/LevelInfo.h"
#include "Levels/LevelMgr.h"
#include "Meta/SoundMgr.h"
#include "UI/Screens/MonthGroupItem.h"
#include "UI/Screens/MonthGroupPanel.h"
#include "UI/Screens/ScreenFlow.h"

ENG_REGISTER_COMPONENT(ChallengePanel)

namespace {

void ChallengePanelShow(const eng::Ref<eng::GameObject>& go, bool show)
{
    if (eng::GameObject* g = go.Get()) {
        g->SetActive(show);
    }
}

eng::GameObject* ChallengePanelChild(eng::Transform& parent, const char* path)
{
    eng::Transform* t = parent.Find(path);
    if (!t) {
        spdlog::error("ChallengePanel: {} is missing", path);
        return nullptr;
    }
    return &t->gameObject();
}

}  // namespace

ChallengePanel::ChallengePanel() = default;
ChallengePanel::~ChallengePanel() = default;

// The month is not padded, so March 2024 gives 2024_3. Keys serve for lookup and do not sort by
// date.
std::string ChallengePanel::GetMonthKey(int year, int month) { return fmt::format("{}_{}", year, month); }

std::pair<int, int> ChallengePanel::GetPrevMonth(int year, int month)
{
    // January 2025 gives December 2024.
    return month == 1 ? std::pair{year - 1, 12} : std::pair{year, month - 1};
}

std::pair<int, int> ChallengePanel::GetNextMonth(int year, int month)
{
    return month == 12 ? std::pair{year + 1, 1} : std::pair{year, month + 1};
}

std::string ChallengePanel::GetPrevMonthKey(int year, int month)
{
    const auto [y, m] = GetPrevMonth(year, month);
    return GetMonthKey(y, m);
}

std::string ChallengePanel::GetNextMonthKey(int year, int month)
{
    const auto [y, m] = GetNextMonth(year, month);
    return GetMonthKey(y, m);
}

bool ChallengePanel::IsValidMonth(int year, int month) const
{
    // Counting in months makes years comparable: December 2024 is 24300 and January 2025 is 24301.
    // The separate month test is needed because month 13 of 2024 would also give 24301. Both ends
    // of the range are included.
    const int index = year * 12 + month;
    return month >= 1 && month <= 12 && index >= MIN_YEAR * 12 + MIN_MONTH && index <= m_maxYear * 12 + m_maxMonth;
}

float ChallengePanel::CalculateTargetX(const MonthGroupPanel& panel) const
{
    // The distance in months times the page width. With January 2025 current, December 2024 gives
    // (-1) * 12 + 12 - 1 = -1, one width to the left.
    return panelWidth *
           static_cast<float>((panel.Year() - m_currentYear) * 12 + panel.Month() - m_currentMonth);
}

bool ChallengePanel::IsPanelInScreen(float xPos) const
{
    // Measured from the page's centre: half a width either way, plus a margin.
    return std::abs(xPos) <= panelWidth * 0.5f + offscreenThreshold;
}

// Null for a month that has no page, which is also how callers notice months outside the valid
// range.
MonthGroupPanel* ChallengePanel::Page(int year, int month) const
{
    const auto found = monthPanelDict.find(GetMonthKey(year, month));
    return found == monthPanelDict.end() ? nullptr : found->second.get();
}

float ChallengePanel::PageX(const MonthGroupPanel& panel)
{
    const eng::GameObject* go = panel.go();
    return go ? go->transform().localPosition().x : 0.0f;
}

void ChallengePanel::SetPageX(MonthGroupPanel& panel, float x)
{
    if (eng::GameObject* go = panel.go()) {
        go->transform().SetLocalPosition({x, 0.0f, 0.0f});
    }
}

// Runs its body once, so listeners are not added twice. The page width and scale are settled
// before the first pages are made, because CreateMonthPanel places them by that width and clones
// the template with its scale.
void ChallengePanel::Init()
{
    if (m_initialised) {
        return;
    }
    m_initialised = true;
    eng::Transform& self = transform();
    m_template = ChallengePanelChild(self, "Unlock/monthPrefab");
    btnPlay = Util::GetChildControl<eng::Button>(&gameObject(), "Unlock/Btn_Play");
    txtPlay = Util::GetChildControl<eng::Label>(&gameObject(), "Unlock/Btn_Play/Tet");
    btnPre = Util::GetChildControl<eng::Button>(&gameObject(), "Unlock/Btn_Pre");
    btnNext = Util::GetChildControl<eng::Button>(&gameObject(), "Unlock/Btn_Next");
    unlockGo = ChallengePanelChild(self, "Unlock");
    lockGo = ChallengePanelChild(self, "Lock");
    txtLock = Util::GetChildControl<eng::Label>(&gameObject(), "Lock/Tet");
    m_pageParent = unlockGo;
    if (!btnPlay || !txtPlay || !btnPre || !btnNext) {
        spdlog::error("ChallengePanel: a button of the calendar is missing");
    }
    if (eng::Button* b = btnPre.Get()) {
        b->onClick.AddListener([this] { OnPreMonthBtnClick(); });
    }
    if (eng::Button* b = btnNext.Get()) {
        b->onClick.AddListener([this] { OnNextMonthBtnClick(); });
    }
    if (eng::GameObject* page = m_template.Get()) {
        // The template itself is never shown; clones are switched on separately.
        page->SetActive(false);
        FitPageScale();
    }
    const ChallengeMgr::Date today = ChallengeMgr::Instance().Today();
    // The latest valid month is set along with the current one before any page is made.
    // IsValidMonth then refuses the month after today's, so the calendar starts with no next page.
    m_currentYear = m_maxYear = today.year;
    m_currentMonth = m_maxMonth = today.month;
    LoadAdjacentMonths();
    UpdateVisiblePanels();
    UpdateAllTargetPositions();
    ForceCenterVisible();
    UpdateButtonVisibility();
    if (eng::Button* b = btnPlay.Get()) {
        b->onClick.AddListener([this] { OnPlayBtnClick(); });
    }
    Util::SetTextFormat(txtLock.Get(), "Reach <color=#FFD54A>Level {0}</color> to unlock the daily challenge!",
                        {std::to_string(ChallengeMgr::ShowChallengeLevel)});
    Send::RegisterMsg(SendType::RefreshChallengePanel,
                      BroadcastCallBack(this, &ChallengePanel::OnRefreshChallengePanel));
    m_listening = true;
}

void ChallengePanel::OnDestroy()
{
    // Unregisters only if Init got as far as registering, and only once.
    if (m_listening) {
        m_listening = false;
        Send::UnregisterMsg(SendType::RefreshChallengePanel,
                            BroadcastCallBack(this, &ChallengePanel::OnRefreshChallengePanel));
    }
}

// The page's contents have a fixed design size: where the calendar area is smaller the page shrinks to
// fit, and it never grows.
void ChallengePanel::FitPageScale()
{
    eng::GameObject* page = m_template.Get();
    eng::RectTransform* area = unlockGo ? unlockGo->GetComponent<eng::RectTransform>() : nullptr;
    if (!page || !area) {
        return;
    }
    const glm::vec2 size = area->rect().size();
    // Neighbouring pages lie one calendar area apart, out of sight on a wider area too.
    const float width = std::max(DEFAULT_PANEL_WIDTH, size.x);
    // Differences of up to half a unit are ignored. A real change moves just the targets, and
    // Update then brings existing pages to them.
    if (std::abs(width - panelWidth) > 0.5f) {
        panelWidth = width;
        UpdateAllTargetPositions();
    }
    // The tighter direction decides: an area half the default width at full design height gives
    // 0.5, and one twice as large in both directions is held at 1. An area that has no size yet
    // gives 0.1 instead of zero.
    const float scale =
        std::clamp(std::min(size.x / DEFAULT_PANEL_WIDTH, size.y / PAGE_DESIGN_HEIGHT), 0.1f, 1.0f);
    // The template's actual scale is compared as well, so a remembered value that was never
    // applied to it does not end the work early.
    if (std::abs(scale - m_pageScale) < 1e-4f && page->transform().localScale().x == scale) {
        return;
    }
    m_pageScale = scale;
    spdlog::info("ChallengePanel: month pages scaled by {:.3f}", scale);
    // Scaling the template makes later clones come out right; the pages already made are scaled
    // one by one below.
    page->transform().SetLocalScale(glm::vec3(scale));
    for (auto& [key, panel] : monthPanelDict) {
        if (eng::GameObject* go = panel->go()) {
            go->transform().SetLocalScale(glm::vec3(scale));
        }
    }
}

void ChallengePanel::LoadAdjacentMonths()
{
    const auto [py, pm] = GetPrevMonth(m_currentYear, m_currentMonth);
    CreateMonthPanel(py, pm);
    CreateMonthPanel(m_currentYear, m_currentMonth);
    // Looked up after creation, since the page may only now exist. It is null if the month was
    // refused or the template is missing.
    m_curMonthGroupPanel = Page(m_currentYear, m_currentMonth);
    const auto [ny, nm] = GetNextMonth(m_currentYear, m_currentMonth);
    CreateMonthPanel(ny, nm);
    RefreshText();
}

void ChallengePanel::CreateMonthPanel(int year, int month)
{
    // A month that already has a page keeps it, so calling this again for the same month costs
    // little.
    if (monthPanelDict.count(GetMonthKey(year, month)) != 0) {
        return;
    }
    if (!IsValidMonth(year, month)) {
        return;
    }
    eng::GameObject* original = m_template.Get();
    eng::GameObject* parent = m_pageParent.Get();
    if (!original || !parent) {
        return;
    }
    eng::GameObject* go = eng::GameObject::Instantiate(*original, &parent->transform());
    go->SetName(fmt::format("{}年{}月", year, month));
    go->SetActive(false);
    if (auto* rt = go->GetComponent<eng::RectTransform>()) {
        // Stretched over the parent first; SetPageX below then moves the page to its slot.
        rt->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
        rt->SetOffsetMin({0.0f, 0.0f});
        rt->SetOffsetMax({0.0f, 0.0f});
    }
    // Pages lie behind the play and month buttons.
    go->transform().SetAsFirstSibling();
    auto panel = std::make_unique<MonthGroupPanel>(*go);
    // Taken before the unique_ptr is moved into the map. The page itself does not move, so the
    // pointer stays valid.
    MonthGroupPanel* page = panel.get();
    page->SetData(year, month);
    monthPanelDict.emplace(GetMonthKey(year, month), std::move(panel));
    const float x = CalculateTargetX(*page);
    // Placed right at its target, so Update finds no distance to cover and a new page does not
    // slide in from the centre.
    SetPageX(*page, x);
    targetPositions.try_emplace(page, x);
}

// Collects the previous, current and next pages, skipping months without one, and switches them
// on. Pages that drop out are not hidden here: they may still be sliding away, and Update hides
// them once they have arrived out of view.
void ChallengePanel::UpdateVisiblePanels()
{
    visiblePanels.clear();
    std::set<MonthGroupPanel*> shown;
    const auto [py, pm] = GetPrevMonth(m_currentYear, m_currentMonth);
    const auto [ny, nm] = GetNextMonth(m_currentYear, m_currentMonth);
    for (MonthGroupPanel* page : {Page(py, pm), Page(m_currentYear, m_currentMonth), Page(ny, nm)}) {
        if (page) {
            visiblePanels.push_back(page);
            shown.insert(page);
            if (eng::GameObject* go = page->go()) {
                go->SetActive(true);
            }
        }
    }
    shownPanels = std::move(shown);
}

void ChallengePanel::UpdateAllTargetPositions()
{
    for (auto& [key, panel] : monthPanelDict) {
        targetPositions[panel.get()] = CalculateTargetX(*panel);
    }
}

void ChallengePanel::ForceCenterVisible()
{
    if (!m_curMonthGroupPanel) {
        return;
    }
    if (eng::GameObject* go = m_curMonthGroupPanel->go()) {
        go->SetActive(true);
    }
    shownPanels.insert(m_curMonthGroupPanel);
    // The current page can now be listed twice. OnEndDrag only searches for the nearest page, so
    // the repeat changes nothing, and the next UpdateVisiblePanels rebuilds the list.
    visiblePanels.push_back(m_curMonthGroupPanel);
}

// The month buttons stay hidden: the calendar shows the current month only.
void ChallengePanel::UpdateButtonVisibility()
{
    for (const eng::Ref<eng::Button>& button : {btnPre, btnNext}) {
        if (eng::Button* b = button.Get()) {
            b->gameObject().SetActive(false);
        }
    }
}

void ChallengePanel::SetOpen(bool v)
{
    gameObject().SetActive(v);
    if (v) {
        // Fitted again on opening, so a calendar area resized since Init is taken into account.
        FitPageScale();
        UpdateButtonVisibility();
    }
    RefreshText();
}

// Without a level for the day the play button is hidden, as it is for a passed one. Otherwise it
// reads Continue or Play according to whether the level was already begun.
void ChallengePanel::RefreshText()
{
    MonthGroupItem* day = m_curMonthGroupPanel ? m_curMonthGroupPanel->curMonthItem() : nullptr;
    LevelInfo* info = day ? day->levelInfo() : nullptr;
    Util::SetText(txtPlay.Get(), info && info->Contiune() ? "Continue" : "Play");
    if (eng::Button* b = btnPlay.Get()) {
        b->gameObject().SetActive(info && !info->Pass());
    }
    if (m_curMonthGroupPanel) {
        m_curMonthGroupPanel->RefreshText();
    }
    RefreshLock();
}

// Shows exactly one of the two views. The pages and the play button are children of Unlock, so
// locking hides them with it.
void ChallengePanel::RefreshLock()
{
    const bool open = ChallengeMgr::IsChallengeOpen(LevelMgr::Instance().CurrentLevel());
    ChallengePanelShow(lockGo, !open);
    ChallengePanelShow(unlockGo, open);
}

void ChallengePanel::OnRefreshChallengePanel(const SendArgs& /*objs*/) { RefreshText(); }

// Goes only to a month that already has a page. The current month must change before the calls
// below, because neighbours and targets are computed from it. Going from March to April gives
// April the target 0 and March minus one page width, and creates May's page if that month is
// valid.
void ChallengePanel::SwitchToMonth(int targetYear, int targetMonth)
{
    MonthGroupPanel* page = Page(targetYear, targetMonth);
    if (!page) {
        return;
    }
    m_currentYear = targetYear;
    m_currentMonth = targetMonth;
    m_curMonthGroupPanel = page;
    LoadAdjacentMonths();
    UpdateVisiblePanels();
    UpdateAllTargetPositions();
    UpdateButtonVisibility();
    RefreshText();
}

void ChallengePanel::OnPreMonthBtnClick()
{
    if (isDragging) {
        return;
    }
    const auto [y, m] = GetPrevMonth(m_currentYear, m_currentMonth);
    SwitchToMonth(y, m);
}

void ChallengePanel::OnNextMonthBtnClick()
{
    if (isDragging) {
        return;
    }
    const auto [y, m] = GetNextMonth(m_currentYear, m_currentMonth);
    SwitchToMonth(y, m);
}

void ChallengePanel::OnBeginDrag(eng::PointerEventData& /*data*/)
{
    if (IsLockShown()) {
        // m_dragBegun stays false here, so the OnEndDrag belonging to this drag is ignored as
        // well.
        return;
    }
    // Holds the slide in Update until the drag ends.
    isDragging = true;
    m_dragBegun = true;
    UpdateVisiblePanels();
}

// Pages do not follow the finger.
void ChallengePanel::OnDrag(eng::PointerEventData& /*data*/) {}

void ChallengePanel::OnEndDrag(eng::PointerEventData& /*data*/)
{
    if (!m_dragBegun) {
        return;
    }
    m_dragBegun = false;
    isDragging = false;
    // Pages stand still during a drag, so with the calendar at rest the current page is nearest
    // and the month stays. Another page can win only if the drag caught a slide halfway. On equal
    // distance the page listed earlier is kept.
    MonthGroupPanel* nearest = nullptr;
    for (MonthGroupPanel* page : visiblePanels) {
        if (!nearest || std::abs(PageX(*page)) < std::abs(PageX(*nearest))) {
            nearest = page;
        }
    }
    if (nearest) {
        SwitchToMonth(nearest->Year(), nearest->Month());
    }
}

// Moves pages towards their targets at constant speed, scaled by frame time. A page is switched on
// when it slides into view, and switched off when it has arrived out of view and is not among the
// shown ones.
void ChallengePanel::Update()
{
    if (isDragging) {
        return;
    }
    const float step = moveSpeed * eng::Time::deltaTime();
    for (auto& [page, target] : targetPositions) {
        const float x = PageX(*page);
        const float d = std::abs(target - x);
        eng::GameObject* go = page->go();
        if (!go) {
            continue;
        }
        if (d <= arriveThreshold) {
            if (x != target) {
                SetPageX(*page, target);
            }
            if (shownPanels.count(page) == 0 && !IsPanelInScreen(target) && go->activeSelf()) {
                go->SetActive(false);
            }
            continue;
        }
        // The last step lands exactly on the target, so a page cannot overshoot and swing back.
        // With a step of 30, a page at 0 heading for -100 goes to -30, -60, -90 and then -100.
        const float next = d <= step ? target : x + (target > x ? step : -step);
        SetPageX(*page, next);
        if (!go->activeSelf() && IsPanelInScreen(next)) {
            go->SetActive(true);
        }
    }
}

void ChallengePanel::OnPlayBtnClick()
{
    MonthGroupItem* day = m_curMonthGroupPanel ? m_curMonthGroupPanel->curMonthItem() : nullptr;
    LevelInfo* info = day ? day->levelInfo() : nullptr;
    if (!info) {
        return;
    }
    // Asked again at the press, because the button only reflects the state at the last
    // RefreshText.
    if (!ChallengeMgr::Instance().CanStartDay(*info)) {
        spdlog::warn("ChallengePanel: day {} cannot be started", info->level);
        return;
    }
    SoundMgr::Instance().PlaySound("Tap");
    ScreenFlow::PlayBehindMask(*info);
}

// Tests the button's own flag, so it can be true while the locked view hides the button through
// its parent.
bool ChallengePanel::IsPlayShown() const { return btnPlay && btnPlay->gameObject().activeSelf(); }

bool ChallengePanel::IsLockShown() const { return lockGo && lockGo->activeSelf(); }
