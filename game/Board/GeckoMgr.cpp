/*
 * Builds a level's geckos and dots over several frames, resolves taps on them, follows which
 * geckos are left, and plays out win, loss, restart and teardown. Control comes in mostly through
 * the Send messages registered in Init; a start message launches the build routine, and the last
 * removal launches the win routine. m_builtGeckos owns the views, while the other gecko lists hold
 * plain pointers into it. TearDown must come before another level is built, since building appends
 * to these lists. It also raises m_board, the number by which loops and routines notice that their
 * board is gone.
 */
#include "Board/GeckoMgr.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Board/GeckoInfo.h"
#include "Board/GeckoView.h"
#include "Board/LevelColorProxy.h"
#include "Board/PointView.h"
#include "Camera/AnimatorCullingManager.h"
#include "Camera/CameraController.h"
#include "Camera/CameraMgr.h"
#include "Data/ObjectPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/store/Prefs.h"
#include "Frame/CoDelegator.h"
#include "Frame/Send.h"
#include "Levels/ChallengeMgr.h"
#include "Levels/LevelGenerator.h"
#include "Levels/LevelInfo.h"
#include "Levels/LevelMgr.h"
#include "Meta/SoundMgr.h"

namespace {

// Heights in world units. A cell is one unit wide, its x running along world x and its y along
// world z, so cell (2, 1) has its dot at (2, 0, 1) and its gecko node at (2, 0.5, 1).
constexpr float DOT_HEIGHT = 0.0f;
constexpr float NODE_HEIGHT = 0.5f;

// Takes out the first match and keeps the order of the rest, which matters because tips and the
// guide pick the first gecko that fits. An item that is not in the list changes nothing.
template <class T>
void Erase(std::vector<T*>& list, const T* item)
{
    if (const auto it = std::find(list.begin(), list.end(), item); it != list.end()) {
        list.erase(it);
    }
}

}  // namespace

// Both are defined here because the types held by the unique_ptr members are complete here, as
// deleting them requires.
GeckoMgr::GeckoMgr() = default;
GeckoMgr::~GeckoMgr() = default;

// The source callbacks capture this, so they must not be called once the manager is gone. Asking
// for the current level's record at the end creates it ahead of its first use.
void GeckoMgr::Init()
{
    levelGenerator = std::make_unique<LevelGenerator>();
    m_animatorCullingManager = std::make_unique<AnimatorCullingManager>();
    levelColorProxy = std::make_unique<LevelColorProxy>();
    LevelInfo::SetContainerSource([this](LevelType type, std::int32_t level) { return GetLevelContainer(level, type); });
    LevelMgr::Instance().SetLevelProgressSource([this] { return GetLevelProgress(); });
    ChallengeMgr::Instance().SetLevelProgressSource([this] { return GetLevelProgress(); });
    GetLevelInfo(LevelMgr::Instance().CurrentLevel());
    InitMsg();
}

void GeckoMgr::InitMsg()
{
    // A second Init must not register the handlers twice, or one message would run its handler two
    // times. ClearMsg lowers the flag so that they can be registered again.
    if (m_msgRegistered) {
        return;
    }
    m_msgRegistered = true;
    Send::RegisterMsg(SendType::GameStart, {this, &GeckoMgr::OnGameStart});
    Send::RegisterMsg(SendType::GameOver, {this, &GeckoMgr::OnGameOver});
    Send::RegisterMsg(SendType::GameRestart, {this, &GeckoMgr::OnGameReset});
    Send::RegisterMsg(SendType::RemoveGecko, {this, &GeckoMgr::OnRemoveGecko});
    Send::RegisterMsg(SendType::PointUse, {this, &GeckoMgr::OnPointUse});
    Send::RegisterMsg(SendType::GameIsFail, {this, &GeckoMgr::OnGameIsFail});
    Send::RegisterMsg(SendType::Revive, {this, &GeckoMgr::OnRevive});
    Send::RegisterMsg(SendType::SetShowAssist, {this, &GeckoMgr::OnSetShowAssist});
    Send::RegisterMsg(SendType::CanMoveTip, {this, &GeckoMgr::OnCanMoveTip});
    Send::RegisterMsg(SendType::ClearLevelData, {this, &GeckoMgr::OnClearLevelData});
    Send::RegisterMsg(SendType::SaveData, {this, &GeckoMgr::OnSaveData});
    Send::RegisterMsg(SendType::UseHole, {this, &GeckoMgr::OnUseHole});
    Send::RegisterMsg(SendType::SkipLevel, {this, &GeckoMgr::OnSkipLevel});
}

// Mirrors the list in InitMsg: a handler added there needs its line here too, or it stays
// registered with a pointer to this manager.
void GeckoMgr::ClearMsg()
{
    m_msgRegistered = false;
    Send::UnregisterMsg(SendType::GameStart, {this, &GeckoMgr::OnGameStart});
    Send::UnregisterMsg(SendType::GameOver, {this, &GeckoMgr::OnGameOver});
    Send::UnregisterMsg(SendType::GameRestart, {this, &GeckoMgr::OnGameReset});
    Send::UnregisterMsg(SendType::RemoveGecko, {this, &GeckoMgr::OnRemoveGecko});
    Send::UnregisterMsg(SendType::PointUse, {this, &GeckoMgr::OnPointUse});
    Send::UnregisterMsg(SendType::GameIsFail, {this, &GeckoMgr::OnGameIsFail});
    Send::UnregisterMsg(SendType::Revive, {this, &GeckoMgr::OnRevive});
    Send::UnregisterMsg(SendType::SetShowAssist, {this, &GeckoMgr::OnSetShowAssist});
    Send::UnregisterMsg(SendType::CanMoveTip, {this, &GeckoMgr::OnCanMoveTip});
    Send::UnregisterMsg(SendType::ClearLevelData, {this, &GeckoMgr::OnClearLevelData});
    Send::UnregisterMsg(SendType::SaveData, {this, &GeckoMgr::OnSaveData});
    Send::UnregisterMsg(SendType::UseHole, {this, &GeckoMgr::OnUseHole});
    Send::UnregisterMsg(SendType::SkipLevel, {this, &GeckoMgr::OnSkipLevel});
}

// Ends only the message handlers and a running build. Geckos, dots and level records stay until
// TearDown and ClearLevelInfos.
void GeckoMgr::Clear()
{
    ClearMsg();
    if (m_buildRoutine) {
        CoDelegator::StopCoroutine(m_buildRoutine);
        m_buildRoutine = {};
    }
}

AnimatorCullingManager& GeckoMgr::animatorCullingManager()
{
    // Made on demand so that the accessor also works before Init. Init puts a new manager in its
    // place, so a reference taken earlier must not be kept across it.
    if (!m_animatorCullingManager) {
        m_animatorCullingManager = std::make_unique<AnimatorCullingManager>();
    }
    return *m_animatorCullingManager;
}

void GeckoMgr::Update()
{
    const float dt = eng::Time::deltaTime();
    // A gecko's step can end in a teardown. The board number stops the loop even if a restart has
    // already begun to refill m_geckoViews, where the size test alone would carry on with the new
    // geckos.
    const std::uint64_t board = m_board;
    // By index: a gecko's step may send messages, but nothing it sets off adds geckos.
    for (std::size_t i = 0; i < m_geckoViews.size() && board == m_board; ++i) {
        m_geckoViews[i]->Update(dt);
    }
}

void GeckoMgr::LateUpdate()
{
    if (m_animatorCullingManager) {
        m_animatorCullingManager->LateUpdate();
    }
}

// ---- level records ----

void GeckoMgr::ClearLevelInfos()
{
    // Dropped first because it may point into the maps cleared next. References handed out by
    // GetLevelInfo and GetChallengeLevelInfo end here as well.
    m_currentLevelInfo = nullptr;
    m_levelInfoDic.clear();
    m_challengeLevelInfoDic.clear();
}

LevelInfo& GeckoMgr::GetLevelInfo(std::int32_t level)
{
    // A missing level gets an empty slot, filled on the first request, and later calls return the
    // same record. The record sits behind a unique_ptr, so the pointer in m_currentLevelInfo stays
    // good while the map grows.
    auto& slot = m_levelInfoDic[level];
    if (!slot) {
        slot = std::make_unique<LevelInfo>(LevelType::Main, level);
    }
    return *slot;
}

LevelInfo& GeckoMgr::GetChallengeLevelInfo(std::int32_t level)
{
    auto& slot = m_challengeLevelInfoDic[level];
    if (!slot) {
        slot = std::make_unique<LevelInfo>(LevelType::Challenge, level);
    }
    return *slot;
}

// A record already stored for the same level wins: try_emplace then leaves the new one unmoved and
// it is destroyed on return, so pointers to the stored one stay valid. Null is ignored.
void GeckoMgr::AddChallengeLevelInfo(std::unique_ptr<LevelInfo> levelInfo)
{
    if (!levelInfo) {
        return;
    }
    const std::int32_t key = levelInfo->level;
    m_challengeLevelInfoDic.try_emplace(key, std::move(levelInfo));
}

LevelContainer GeckoMgr::GetLevelContainer(std::int32_t level, LevelType levelType)
{
    if (!levelGenerator) {
        levelGenerator = std::make_unique<LevelGenerator>();
    }
    // A challenge level may be absent. The empty container returned then carries no LevelData,
    // which is what makes the build routine leave the level instead of building it.
    if (levelType != LevelType::Main) {
        if (std::optional<LevelContainer> container = levelGenerator->GenerateChallengeLevel(level)) {
            return std::move(*container);
        }
        spdlog::error("GeckoMgr: challenge day {} has no level", level);
        return {};
    }
    return levelGenerator->GenerateLevel(level);
}

std::string GeckoMgr::GetLevelColor(LevelDifficulty levelDifficulty) const
{
    // Stands in while levelColorProxy has not been made yet, so colours can be asked for before
    // Init.
    static const LevelColorProxy fallback;
    return (levelColorProxy ? *levelColorProxy : fallback).GetColor(levelDifficulty);
}

// ---- starting and building ----

void GeckoMgr::OnGameStart(const SendArgs& objs) { StartLevel(ArgAt(objs, 0).AsObject<LevelInfo>()); }

// Does not clear the old board. The build appends to m_geckoInfos but reads it from index 0, so
// leftovers would pair new arrows with old infos; OnGameReset calls TearDown first for that
// reason. The record must outlive the build, which keeps a pointer to it.
void GeckoMgr::StartLevel(LevelInfo& levelInfo)
{
    m_isFail = false;
    m_isCanUseHole = false;
    m_currentLevelType = levelInfo.LevelType;
    // Two builds running side by side would both fill the same lists.
    if (m_buildRoutine) {
        CoDelegator::StopCoroutine(m_buildRoutine);
        m_buildRoutine = {};
    }
    m_buildRoutine = CoDelegator::StartCoroutine(ParseAndGenerateLevelAsync(&levelInfo), "ParseAndGenerateLevelAsync");
}

eng::Routine GeckoMgr::ParseAndGenerateLevelAsync(LevelInfo* levelInfo)
{
    m_isLoading = true;
    m_currentLevelInfo = levelInfo;
    // This reference, and levelData below, are used again after the pauses between batches, so the
    // record has to keep its container unchanged until the build ends.
    const LevelContainer& container = levelInfo->GetLevelContainer();
    const auto missingTemplate =
        std::find_if(BOARD_TEMPLATES.begin(), BOARD_TEMPLATES.end(), [](const auto& t) {
            return !ObjectPool::Instance().HasTemplate(t.first, t.second);
        });
    if (missingTemplate != BOARD_TEMPLATES.end()) {
        // Half a board (geckos without bodies, cells without dots) could neither be played nor won.
        spdlog::error("GeckoMgr: {} level {} is not built: the template {}/{} is missing",
                      ToString(levelInfo->LevelType), levelInfo->level, missingTemplate->first, missingTemplate->second);
        // Null says that nothing was built: loading ends and its window closes, but the camera
        // setup and the check for an already won board are skipped.
        FinishBuilding(nullptr);
        if (m_screens.showTip) {
            m_screens.showTip(LEVEL_MISSING_TIP);
        }
        co_return;
    }
    if (!container.LevelData) {
        // Nothing to build: the player is told and taken off the empty board.
        spdlog::error("GeckoMgr: {} level {} has no level data (\"{}\"); leaving it",
                      ToString(levelInfo->LevelType), levelInfo->level, container.LevelFileName);
        FinishBuilding(nullptr);
        if (m_screens.showTip) {
            m_screens.showTip(LEVEL_MISSING_TIP);
        }
        if (m_screens.leaveEmptyLevel) {
            m_screens.leaveEmptyLevel(levelInfo->LevelType);
        }
        co_return;
    }
    const ::LevelData& levelData = *container.LevelData;
    m_allGeckoCount = static_cast<std::int32_t>(levelData.Arrows.size());
    m_boardSize = {levelData.XSize, levelData.YSize};
    // The cell table covers the grid and any cell an arrow names beyond its last row.
    int rows = std::max(levelData.YSize, 0);
    // With XSize 5 and YSize 4 an arrow naming index 23 needs 23 / 5 + 1 = 5 rows, so the table
    // becomes 5 by 5. Without the extra row that dot would not be registered, and neither taps nor
    // path tests would find it.
    for (const ArrowData& arrow : levelData.Arrows) {
        for (const std::int32_t index : arrow.Indices) {
            if (index >= 0 && levelData.XSize > 0) {
                rows = std::max(rows, index / levelData.XSize + 1);
            }
        }
    }
    // Negative sizes become 0 here, since converted to size_t they would ask for a huge table.
    // m_boardSize keeps the level's own numbers.
    m_gridSize = {std::max(levelData.XSize, 0), rows};
    m_cells.assign(static_cast<std::size_t>(m_gridSize.x) * static_cast<std::size_t>(m_gridSize.y), Cell{});
    // The infos must exist before CheckIsNew, because the clearing message it may send runs over
    // m_geckoInfos. The views must come after it, because GenerateArrowPath sorts them by the
    // escape and damage flags left by then.
    for (std::int32_t index = 0; index < m_allGeckoCount; ++index) {
        m_geckoInfos.push_back(std::make_unique<GeckoInfo>(index, levelInfo->level, m_currentLevelType));
    }
    CheckIsNew();
    for (std::int32_t i = 0; i < m_allGeckoCount; ++i) {
        GenerateArrowPath(levelData.Arrows[static_cast<std::size_t>(i)], *m_geckoInfos[static_cast<std::size_t>(i)],
                          levelData);
        // Spreads the work over frames. Between batches the board is only partly filled, and
        // m_isLoading stays true meanwhile.
        if ((i + 1) % BATCH_SIZE == 0) {
            co_await eng::NextFrame{};
        }
    }
    co_await eng::NextFrame{};
    FinishBuilding(&levelData);
}

void GeckoMgr::FinishBuilding(const ::LevelData* levelData)
{
    spdlog::info("关卡生成完成");
    // The handle is dropped so that a later StartLevel or TearDown does not try to stop a routine
    // that has done its work.
    m_buildRoutine = {};
    m_isLoading = false;
    if (m_screens.closeLoadingWindow) {
        m_screens.closeLoadingWindow();
    }
    if (levelData && m_currentLevelInfo) {
        Send::SendMsg(SendType::InitCamera, {static_cast<float>(levelData->XSize),
                                             static_cast<float>(levelData->YSize), m_currentLevelInfo->LevelType});
        // Every gecko had already left (the game ended between the last escape and its win): the level is won,
        // not left as an empty board nobody can finish.
        const bool allEscaped = std::all_of(m_geckoInfos.begin(), m_geckoInfos.end(),
                                            [](const std::unique_ptr<GeckoInfo>& info) { return info->Escape(); });
        // The test also holds for a level without arrows, as all_of over an empty list is true. A
        // failure reported during loading keeps the board from being counted as won.
        if (allEscaped && !m_isFail) {
            spdlog::warn("GeckoMgr: {} {} loaded with no gecko left; counted as won",
                         ToString(m_currentLevelInfo->LevelType), m_currentLevelInfo->level);
            CoDelegator::StartCoroutine(GameOver(m_board), "GeckoWin");
        }
    }
}

// Must run before the geckos are built. With no hearts left the clearing message goes out twice,
// once from IsCountiune and once here, so its handlers have to bear repetition.
void GeckoMgr::CheckIsNew()
{
    if (!IsCountiune()) {
        Send::SendMsg(SendType::ClearLevelData);
    }
}

// More than a question: when the hearts are used up it also clears the play state.
// MainLevelIsCountiune makes a similar test without sending anything.
bool GeckoMgr::IsCountiune()
{
    if (!m_currentLevelInfo) {
        return false;
    }
    if (m_currentLevelInfo->Heart() <= 0) {
        Send::SendMsg(SendType::ClearLevelData);
        return false;
    }
    return m_currentLevelInfo->Contiune();
}

// Relies on the gecko having been added to m_geckoViews already: the first gets 0, the third 2,
// and the count wraps at COLOR_COUNT. An escaped gecko is not added, so it repeats the colour
// number of the one before it, or gets 0 when none came before.
int GeckoMgr::GetColor() const
{
    const int n = static_cast<int>(m_geckoViews.size()) - 1;
    return n < 0 ? 0 : n % COLOR_COUNT;
}

// The screen may offer a root for the dots; when it has no callback, or the callback gives null,
// they go under the pool's transform.
eng::Transform* GeckoMgr::DotParent() const
{
    if (m_screens.sortingRoot) {
        if (eng::Transform* root = m_screens.sortingRoot()) {
            return root;
        }
    }
    return ObjectPool::Instance().PoolTrans();
}

void GeckoMgr::GenerateArrowPath(const ArrowData& arrow, GeckoInfo& geckoInfo, const ::LevelData& levelData)
{
    ObjectPool& pool = ObjectPool::Instance();
    eng::GameObject* go = pool.Get("Gecko", "GeckoBody", true);
    if (!go) {
        spdlog::error("GeckoMgr: gecko {} cannot be built without its template", geckoInfo.Index());
        return;
    }
    // An escaped gecko is still built and owned, and its dots take part in the win wave, but it
    // enters neither the list of playing geckos nor that of remaining ones.
    auto owned = std::make_unique<GeckoView>(go, &geckoInfo);
    GeckoView* gecko = owned.get();
    m_builtGeckos.push_back(std::move(owned));
    if (!geckoInfo.Escape()) {
        m_geckoViews.push_back(gecko);
        m_reresidueGeckoViews.push_back(gecko);
    }
    // A gecko that already did damage in the saved game is listed directly. Going through
    // AddDodamageGecko would send DoDamage again.
    if (geckoInfo.DoDamage()) {
        m_dodamageGeckos.push_back(gecko);
    }
    eng::Transform* dotParent = DotParent();
    for (const std::int32_t index : arrow.Indices) {
        if (index < 0 || levelData.XSize <= 0) {
            spdlog::error("GeckoMgr: gecko {} names cell {} outside the board; it is left out", geckoInfo.Index(),
                          index);
            continue;
        }
        // Indices run row by row: with XSize 5, index 7 is x 7 % 5 = 2 and y 7 / 5 = 1.
        const int x = index % levelData.XSize;
        const int y = index / levelData.XSize;
        gecko->AddItemView(glm::vec3(static_cast<float>(x), NODE_HEIGHT, static_cast<float>(y)));
        eng::GameObject* dotGo = pool.Get("Other", "pr_dot", true);
        PointView* dot = dotGo ? dotGo->GetComponent<PointView>() : nullptr;
        if (!dot) {
            spdlog::error("GeckoMgr: the dot of cell ({}, {}) cannot be made", x, y);
            continue;
        }
        dot->SetData(glm::ivec2(x, y), gecko);
        dotGo->transform().SetPosition(glm::vec3(static_cast<float>(x), DOT_HEIGHT, static_cast<float>(y)));
        dotGo->transform().SetParent(dotParent, true);
        // Listed even when Register turns the dot down, because this is the list from which
        // TearDown gives dots back.
        m_allPoints.push_back(dot);
        Register({x, y}, dot);
        gecko->AddPointView(dot);
    }
    const int colour = GetColor();
    const int size = std::max(levelData.XSize, levelData.YSize);
    // The last argument counts the arrow's indices as the level names them, including ones skipped
    // above.
    gecko->SetData(colour, size * OFFSET_PER_SIDE, static_cast<int>(arrow.Indices.size()));
    // The longer side of the level, 5 for a 5 by 4 board. GetResistPoint uses it as the number of
    // cells to look ahead.
    m_levelMaxLength = size;
}

void GeckoMgr::Register(glm::ivec2 cell, PointView* point)
{
    if (cell.x < 0 || cell.y < 0 || cell.x >= m_gridSize.x || cell.y >= m_gridSize.y) {
        return;
    }
    // Cells lie row by row, with the table's width as the stride: cell (3, 4) on a width of 5 is
    // slot 4 * 5 + 3 = 23.
    Cell& slot = m_cells[static_cast<std::size_t>(cell.y) * static_cast<std::size_t>(m_gridSize.x) +
                         static_cast<std::size_t>(cell.x)];
    if (slot.point) {
        return;  // a cell named twice keeps its first dot
    }
    slot.point = point;
    // The dot's index in m_registered. GetClickCanMoveGecko sorts by it, so geckos built earlier
    // are tried first.
    slot.order = static_cast<int>(m_registered.size());
    m_registered.push_back(point);
}

// Null means a cell outside the table or one without a dot, so callers can step off the board
// without testing the bounds themselves.
PointView* GeckoMgr::PointAt(glm::ivec2 cell) const
{
    if (cell.x < 0 || cell.y < 0 || cell.x >= m_gridSize.x || cell.y >= m_gridSize.y) {
        return nullptr;
    }
    return m_cells[static_cast<std::size_t>(cell.y) * static_cast<std::size_t>(m_gridSize.x) +
                   static_cast<std::size_t>(cell.x)]
        .point;
}

GeckoView* GeckoMgr::GeckoAt(int index) const
{
    // Searched by the info's index rather than by position, because a gecko whose template failed
    // leaves a gap in the list. Escaped geckos are found too.
    for (const auto& gecko : m_builtGeckos) {
        if (gecko->info().Index() == index) {
            return gecko.get();
        }
    }
    return nullptr;
}

// ---- path test and taps ----

glm::ivec2 GeckoMgr::StepOf(const glm::vec3& dir)
{
    glm::vec3 d = dir;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A vector of almost no length becomes zero instead of being divided by its length.
    d = length < 0.00001f ? glm::vec3(0.0f) : d / length;
    // The stronger of x and z gives the single step: (0.6, 0, -0.8) becomes (0, -1). On a tie z
    // decides, and a zero vector ends as (0, -1), so the result is never a standstill.
    if (std::abs(d.x) > std::abs(d.z)) {
        return {d.x > 0.0f ? 1 : -1, 0};
    }
    return {0, d.z > 0.0f ? 1 : -1};
}

// Walks from the cell in front of the head and returns the first dot in use, or null when the way
// is clear. The owner of that dot is not looked at, so a gecko's own body can block it. Cells
// without a dot are passed over, and the walk goes on past the board's edge until its steps run
// out.
PointView* GeckoMgr::GetResistPoint(const GeckoView& geckoView) const
{
    const PointView* head = geckoView.HeadPoint();
    if (!head || m_levelMaxLength <= 0) {
        return nullptr;
    }
    const glm::ivec2 step = StepOf(geckoView.dir);
    glm::ivec2 cell = head->pos;
    for (int k = 1; k <= m_levelMaxLength; ++k) {
        cell += step;
        PointView* dot = PointAt(cell);
        if (dot && dot->InUse) {
            return dot;
        }
    }
    return nullptr;
}

// The default test, used when the screen supplies no tapBlocked: a pointer over the interface or a
// camera drag must not move a gecko.
bool GeckoMgr::PointerBlocksTap()
{
    const CameraMgr& camera = CameraMgr::Instance();
    if (camera.ScenePosOnUI(eng::Input::MousePosition())) {
        return true;
    }
    const Quorzy::QZCamera::CameraController* controller = camera.CameraController();
    return controller && controller->isDrag;
}

bool GeckoMgr::IsPathClear(const GeckoView& geckoView) const { return GetResistPoint(geckoView) == nullptr; }

GeckoView* GeckoMgr::GetClickCanMoveGecko(const glm::vec3& worldPos) const
{
    // Only the cells around the tap can lie within one unit of it.
    const int x0 = static_cast<int>(std::ceil(worldPos.x - TAP_RADIUS));
    const int x1 = static_cast<int>(std::floor(worldPos.x + TAP_RADIUS));
    const int y0 = static_cast<int>(std::ceil(worldPos.z - TAP_RADIUS));
    const int y1 = static_cast<int>(std::floor(worldPos.z + TAP_RADIUS));
    // With a radius of one unit, a tap at x 2.3 reaches columns 2 and 3, and one exactly on 2
    // reaches 1 to 3. Three columns by three rows is the largest case, hence nine slots.
    std::array<Cell, 9> near{};
    std::size_t count = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (x < 0 || y < 0 || x >= m_gridSize.x || y >= m_gridSize.y || count == near.size()) {
                continue;
            }
            const Cell& c = m_cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_gridSize.x) +
                                    static_cast<std::size_t>(x)];
            if (!c.point || !c.point->InUse) {
                continue;
            }
            const float dx = worldPos.x - static_cast<float>(x);
            const float dz = worldPos.z - static_cast<float>(y);
            // Cuts the square down to a circle: for a tap exactly on a cell, the diagonal
            // neighbours are about 1.41 away and drop out.
            if (std::sqrt(dx * dx + dz * dz) <= TAP_RADIUS) {
                near[count++] = c;
            }
        }
    }
    // In registration order, each gecko once, the first one whose way is clear.
    std::sort(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(count),
              [](const Cell& a, const Cell& b) { return a.order < b.order; });
    // Several near dots can belong to one gecko, and testing its path once is enough.
    std::array<const GeckoView*, 9> tried{};
    std::size_t triedCount = 0;
    for (std::size_t i = 0; i < count; ++i) {
        GeckoView* gecko = near[i].point->geckoView();
        if (!gecko || std::find(tried.begin(), tried.begin() + static_cast<std::ptrdiff_t>(triedCount), gecko) !=
                          tried.begin() + static_cast<std::ptrdiff_t>(triedCount)) {
            continue;
        }
        tried[triedCount++] = gecko;
        if (IsPathClear(*gecko)) {
            return gecko;
        }
    }
    return nullptr;
}

// The tapped gecko comes first if its way is clear, then a nearby one that can leave, so a
// slightly missed tap still works. Only then is the tapped gecko returned although it is blocked,
// so that its OnClick still runs. A dot no longer in use can yield just a nearby gecko.
GeckoView* GeckoMgr::ResolveTap(PointView& point, const glm::vec3& worldPos) const
{
    if (m_screens.tapBlocked ? m_screens.tapBlocked() : PointerBlocksTap()) {
        return nullptr;
    }
    GeckoView* own = point.geckoView();
    if (point.InUse && own && IsPathClear(*own)) {
        return own;
    }
    if (GeckoView* nearby = GetClickCanMoveGecko(worldPos)) {
        return nearby;
    }
    if (point.InUse && own) {
        return own;
    }
    return nullptr;
}

GeckoView* GeckoMgr::OnPointClick(PointView& point, const glm::vec3& worldPos)
{
    GeckoView* gecko = ResolveTap(point, worldPos);
    if (gecko) {
        gecko->OnClick();
    }
    return gecko;
}

void GeckoMgr::AddDodamageGecko(GeckoView& geckoView)
{
    // A gecko is listed once per board, so repeated bumps send DoDamage a single time. The list is
    // emptied by TearDown, not by a revive.
    if (std::find(m_dodamageGeckos.begin(), m_dodamageGeckos.end(), &geckoView) != m_dodamageGeckos.end()) {
        return;
    }
    m_dodamageGeckos.push_back(&geckoView);
    // Whoever takes the heart (and fails the level at the last one) writes in the same commit.
    const eng::Prefs::Transaction step;
    Send::SendMsg(SendType::DoDamage);
}

// ---- removal and the win ----

void GeckoMgr::OnRemoveGecko(const SendArgs& objs)
{
    GeckoView& gecko = ArgAt(objs, 0).AsObject<GeckoView>();
    // The gecko leaves only the list of remaining ones. Its view still gets Update and lives until
    // TearDown, so it can finish moving.
    Erase(m_reresidueGeckoViews, &gecko);
    if (m_currentLevelInfo) {
        // From the first removal on there is progress worth resuming.
        m_currentLevelInfo->SetContiune(true);
    }
    if (m_reresidueGeckoViews.empty()) {
        CoDelegator::StartCoroutine(GameOver(m_board), "GeckoWin");
    }
}

// Plays the win despite its name: it records the pass, lights the dots ring by ring from the
// centre, then opens the victory screen. The recording block closes before the first wait, so no
// preferences commit stays open across frames.
eng::Routine GeckoMgr::GameOver(std::uint64_t board)
{
    LevelInfo* levelInfo = m_currentLevelInfo;
    {
        // The cleared play state, the passed flag and what the win's listeners record land in one commit: a
        // kill part way never leaves a level that resumes on an empty board or forgets its win.
        const eng::Prefs::Transaction step;
        Send::SendMsg(SendType::ClearLevelData);
        if (!levelInfo) {
            co_return;
        }
        levelInfo->SetPass(true);
        NotifyCloseBattleWindow();
        Send::SendMsg(SendType::GameWin, {levelInfo, "normal"});
    }
    glm::vec2 centre(0.0f);
    for (const PointView* dot : m_registered) {
        centre += glm::vec2(dot->pos);
    }
    if (!m_registered.empty()) {
        centre /= static_cast<float>(m_registered.size());
    }
    // Listeners of the messages above may have torn the board down. The same test follows each
    // wait, because the rings hold plain pointers to dots that TearDown gives back.
    if (board != m_board) {
        co_return;
    }
    std::map<int, std::vector<PointView*>> rings;
    for (PointView* dot : m_registered) {
        // The distance is counted along x plus along y, then rounded to a ring number. Dots at (0,
        // 0), (1, 0) and (2, 0) have their centre at (1, 0): the middle one is ring 0, both ends
        // are ring 1.
        const float d = std::abs(static_cast<float>(dot->pos.x) - centre.x) +
                        std::abs(static_cast<float>(dot->pos.y) - centre.y);
        rings[static_cast<int>(std::nearbyint(d))].push_back(dot);
    }
    if (rings.empty()) {
        co_return;
    }
    const int lo = rings.begin()->first;
    const int hi = rings.rbegin()->first;
    // The rings share about one second: rings 0 to 19 are 20 steps of 0.05 s, unless the cap is
    // lower. The cap keeps a board of few rings from playing too slowly.
    const float interval = std::min(1.0f / static_cast<float>(hi - lo + 1), RING_MAX_INTERVAL);
    for (int d = lo; d <= hi; ++d) {
        const auto ring = rings.find(d);
        if (ring == rings.end()) {
            // A ring number without dots is passed over with no wait, so gaps do not stall the
            // wave.
            continue;
        }
        for (PointView* dot : ring->second) {
            dot->AniPlay();
        }
        if (d < hi) {
            co_await eng::WaitSeconds{interval};
            if (board != m_board) {
                co_return;
            }
        }
    }
    co_await eng::WaitSeconds{WIN_PAUSE};
    if (board != m_board) {
        co_return;
    }
    if (m_screens.openVictory) {
        m_screens.openVictory(levelInfo->LevelType == LevelType::Main);
    }
    SoundMgr::Instance().PlaySound("Complete");
}

void GeckoMgr::OnSkipLevel(const SendArgs&) { WinCheat(); }

void GeckoMgr::SkipLevel() { WinCheat(); }

// Wins at once, without the ring wave. The geckos are only hidden and stay in the list of
// remaining ones, so no removal starts the GameOver routine as well; the win message carries
// "skip" where that routine sends "normal".
void GeckoMgr::WinCheat()
{
    for (GeckoView* gecko : m_reresidueGeckoViews) {
        if (gecko->go) {
            gecko->go->SetActive(false);
        }
    }
    for (PointView* dot : m_registered) {
        dot->SetUse(true);
    }
    LevelInfo* levelInfo = m_currentLevelInfo;
    {
        // Clearing the play state, setting the pass and the listeners' writes belong to one
        // commit, as in GameOver. It ends before the victory screen opens.
        const eng::Prefs::Transaction step;
        Send::SendMsg(SendType::ClearLevelData);
        if (!levelInfo) {
            return;
        }
        levelInfo->SetPass(true);
        NotifyCloseBattleWindow();
        Send::SendMsg(SendType::GameWin, {levelInfo, "skip"});
    }
    if (m_screens.openVictory) {
        m_screens.openVictory(levelInfo->LevelType == LevelType::Main);
    }
    SoundMgr::Instance().PlaySound("Complete");
}

// ---- loss, revive, boosters and aids ----

void GeckoMgr::OnGameIsFail(const SendArgs&)
{
    // Besides marking the loss, this keeps a level still loading from being counted as won in
    // FinishBuilding.
    m_isFail = true;
    if (m_currentLevelInfo) {
        m_currentLevelInfo->Failed();
    }
}

void GeckoMgr::OnRevive(const SendArgs&)
{
    m_isFail = false;
    // Runs over the geckos that were in play when the board was built, including those that have
    // left since.
    for (GeckoView* gecko : m_geckoViews) {
        gecko->Revive();
    }
}

void GeckoMgr::OnUseHole(const SendArgs& objs) { m_isCanUseHole = ArgAt(objs, 0).AsBool(); }

// One remaining gecko that stands still is enough; with none left the answer is no.
bool GeckoMgr::CanUseHole() const
{
    return std::any_of(m_reresidueGeckoViews.begin(), m_reresidueGeckoViews.end(),
                       [](const GeckoView* gecko) { return !gecko->isMoving(); });
}

bool GeckoMgr::CanTip() const
{
    return std::any_of(m_reresidueGeckoViews.begin(), m_reresidueGeckoViews.end(),
                       [](const GeckoView* gecko) { return gecko->CanTip(); });
}

void GeckoMgr::OnCanMoveTip(const SendArgs&)
{
    // Only the first gecko that can take a tip is marked, in the order in which they were built.
    for (GeckoView* gecko : m_reresidueGeckoViews) {
        if (gecko->CanTip()) {
            gecko->SetGreenTip(true);
            return;
        }
    }
}

void GeckoMgr::OnSetShowAssist(const SendArgs& objs) { SetAssist(ArgAt(objs, 0).AsBool()); }

void GeckoMgr::SetAssist(bool show)
{
    // Switching on concerns the geckos still to be freed. Switching off goes over the larger list,
    // so a gecko that left while its aid was shown loses it too.
    if (show) {
        for (GeckoView* gecko : m_reresidueGeckoViews) {
            gecko->SetAssist(true);
        }
    } else {
        for (GeckoView* gecko : m_geckoViews) {
            gecko->SetAssist(false);
        }
    }
}

glm::vec3 GeckoMgr::GetGuidePos() const
{
    // Points at the earliest built gecko that remains, or at the origin when none does.
    return m_reresidueGeckoViews.empty() ? glm::vec3(0.0f) : m_reresidueGeckoViews.front()->GuideClickPos();
}

bool GeckoMgr::CanShowSkip() const
{
    // Offered after a failure on a main level, and only beyond SKIP_LEVEL: at exactly that level
    // the answer is still no.
    return m_currentLevelInfo && m_currentLevelInfo->LevelType == LevelType::Main && m_currentLevelInfo->IsFailed() &&
           LevelMgr::Instance().CurrentLevel() > SKIP_LEVEL;
}

void GeckoMgr::NotifyCloseBattleWindow() const
{
    if (m_screens.closeBattleWindow) {
        m_screens.closeBattleWindow();
    }
}

void GeckoMgr::NotifyAssistToggleOff() const
{
    if (m_screens.assistToggleOff) {
        m_screens.assistToggleOff();
    }
}

// ---- leaving and restarting ----

void GeckoMgr::OnGameOver(const SendArgs&) { TearDown(); }

void GeckoMgr::TearDown()
{
    // Stopped first, since a build that went on would add geckos to the lists being emptied.
    if (m_buildRoutine) {
        CoDelegator::StopCoroutine(m_buildRoutine);
        m_buildRoutine = {};
    }
    m_isLoading = false;
    for (GeckoView* gecko : m_geckoViews) {
        gecko->ClearData();
    }
    // Every dot goes back, also the second dot of a cell two arrows name.
    for (PointView* dot : m_allPoints) {
        dot->ClearData();
    }
    // The lists of plain pointers go before m_builtGeckos, which destroys the views, and the infos
    // go after the views, which were given pointers to them. m_currentLevelInfo is kept so that a
    // restart knows its level.
    m_geckoViews.clear();
    m_reresidueGeckoViews.clear();
    m_dodamageGeckos.clear();
    m_builtGeckos.clear();
    m_geckoInfos.clear();
    m_cells.clear();
    m_registered.clear();
    m_allPoints.clear();
    m_gridSize = {0, 0};
    // Tells a win routine waiting between rings, or an Update loop in progress, that its board no
    // longer exists.
    ++m_board;
}

void GeckoMgr::OnGameReset(const SendArgs&)
{
    // Must come before StartLevel, which expects empty lists. Saved play state is not cleared
    // here; CheckIsNew decides about it during the new build.
    TearDown();
    if (m_currentLevelInfo) {
        StartLevel(*m_currentLevelInfo);
    }
}

// ---- saved play state ----

void GeckoMgr::OnClearLevelData(const SendArgs&)
{
    // Groups the geckos' and the level's changes into one commit, so saved data cannot mix cleared
    // and old state.
    const eng::Prefs::Transaction step;
    for (const auto& info : m_geckoInfos) {
        info->ClearData();
    }
    if (m_currentLevelInfo) {
        m_currentLevelInfo->ClearData();
    }
}

void GeckoMgr::OnSaveData(const SendArgs&)
{
    // One commit for the geckos on the board and the records held in both maps, not just the level
    // being played.
    const eng::Prefs::Transaction step;
    for (const auto& info : m_geckoInfos) {
        info->SaveData();
    }
    for (const auto& [level, info] : m_levelInfoDic) {
        info->SaveData();
    }
    for (const auto& [level, info] : m_challengeLevelInfoDic) {
        info->SaveData();
    }
}

bool GeckoMgr::MainLevelIsCountiune()
{
    const LevelInfo& info = GetLevelInfo(LevelMgr::Instance().CurrentLevel());
    return info.Heart() > 0 && info.Contiune();
}

// The message carries the cell and then the new state. A cell without a dot is ignored, and of two
// dots on one cell only the registered one changes.
void GeckoMgr::OnPointUse(const SendArgs& objs)
{
    if (PointView* dot = PointAt(ArgAt(objs, 0).AsVector2Int())) {
        dot->SetUse(ArgAt(objs, 1).AsBool());
    }
}

std::string GeckoMgr::GetLevelProgress() const
{
    // Counts the geckos in play when the board was built, so on a resumed level those that had
    // escaped earlier do not add to the progress.
    const auto total = static_cast<float>(m_geckoViews.size());
    if (total <= 0.0f) {
        return "0";
    }
    const auto left = static_cast<float>(m_reresidueGeckoViews.size());
    const float v = (1.0f - left / total) * 100.0f / 5.0f;
    // Rounds to steps of five: 12 geckos with 7 left are 41.67 percent, 8.33 fives, so 8 and "40".
    // Under the default rounding mode halves go to the even step: 8 geckos with 7 left give 2.5
    // fives, so 2 and "10".
    const int percent = std::clamp(static_cast<int>(std::nearbyint(v)) * 5, 0, 100);
    return std::to_string(percent);
}
