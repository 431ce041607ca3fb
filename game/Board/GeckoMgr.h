#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "Board/LevelContainer.h"
#include "Board/LevelData.h"
#include "engine/anim/Routine.h"
#include "Frame/BroadcastCallBack.h"
#include "Frame/Singleton.h"
#include "Levels/LevelDifficulty.h"
#include "Levels/LevelType.h"

namespace eng {
class Transform;
}
class AnimatorCullingManager;
class GeckoInfo;
class GeckoView;
class LevelColorProxy;
class LevelGenerator;
class LevelInfo;
class PointView;

// The playing field of the level being played: builds the geckos from the level's data, keeps the table
// from cell to dot, decides whether a gecko's way out is clear, resolves taps, counts the geckos left,
// detects the win and plays its ripple, takes note of damage and keeps the per-gecko play state that lets
// a half-played level be continued. Also caches the level records of main and challenge levels.
class GeckoMgr : public Singleton<GeckoMgr> {
public:
    static constexpr int BATCH_SIZE = 20;
    static constexpr int COLOR_COUNT = 7;
    static constexpr int SKIP_LEVEL = 15;  // the skip is offered above this main level
    // Paths reach this many half cells past the head for every cell of the larger board side.
    static constexpr int OFFSET_PER_SIDE = 6;
    static constexpr float RING_MAX_INTERVAL = 0.1f;
    static constexpr float WIN_PAUSE = 0.4f;
    static constexpr float TAP_RADIUS = 1.0f;
    // Shown when a level has no data to build, or the templates it is built from are missing.
    static constexpr std::string_view LEVEL_MISSING_TIP = "This level could not be loaded.";
    // Without these (category, name) no gecko or dot can be built; a board is not started without them.
    static constexpr std::array<std::pair<const char*, const char*>, 3> BOARD_TEMPLATES = {
        {{"Gecko", "GeckoBody"}, {"Gecko", "GeckoBodyPoint"}, {"Other", "pr_dot"}}};

    // What the board needs of the screens and the camera; each is installed by its owner and may be absent.
    struct Screens {
        std::function<void()> closeBattleWindow;
        std::function<void()> closeLoadingWindow;
        std::function<void(bool hasCutAni)> openVictory;
        // The battle window's assist toggle goes off at every gecko move.
        std::function<void()> assistToggleOff;
        // The pointer is over the interface or the camera is being dragged: a tap on the board is ignored.
        // Without it the battle camera is asked (PointerBlocksTap).
        std::function<bool()> tapBlocked;
        // The parent of the board's dots (the world view's sorting root).
        std::function<eng::Transform*()> sortingRoot;
        std::function<void(std::string_view key)> showTip;
        // A level had nothing to build: the player is taken off the empty board.
        std::function<void(LevelType levelType)> leaveEmptyLevel;
    };
    void SetScreens(Screens screens) { m_screens = std::move(screens); }

    void Init();
    void InitMsg();
    void ClearMsg();
    // Unregisters from the bus and stops the building routine.
    void Clear();

    // Every frame: advances every gecko; after the updates: the animator culling pass.
    void Update();
    void LateUpdate();

    LevelInfo& GetLevelInfo(std::int32_t level);
    // Forgets every cached level record, so the next request reads the store again (tests start afresh with
    // it). Only between levels: nothing may be on the board.
    void ClearLevelInfos();
    LevelInfo& GetChallengeLevelInfo(std::int32_t level);
    // Into the cache under its level unless that key is already there.
    void AddChallengeLevelInfo(std::unique_ptr<LevelInfo> levelInfo);
    LevelContainer GetLevelContainer(std::int32_t level, LevelType levelType);

    // The path test: the cells ahead of the gecko's head dot, nearest first.
    bool IsPathClear(const GeckoView& geckoView) const;
    PointView* GetResistPoint(const GeckoView& geckoView) const;
    // The first nearby gecko (an in-use dot within one unit of the tap) whose way is clear.
    GeckoView* GetClickCanMoveGecko(const glm::vec3& worldPos) const;
    // A tap released on a dot: which gecko gets it (it then applies its own gate), or null.
    GeckoView* ResolveTap(PointView& point, const glm::vec3& worldPos) const;
    // ResolveTap, then the tap goes to that gecko.
    GeckoView* OnPointClick(PointView& point, const glm::vec3& worldPos);
    void AddDodamageGecko(GeckoView& geckoView);

    bool CanTip() const;
    bool CanUseHole() const;
    bool CanShowSkip() const;
    glm::vec3 GetGuidePos() const;
    bool MainLevelIsCountiune();
    std::string GetLevelProgress() const;
    std::string GetLevelColor(LevelDifficulty levelDifficulty) const;
    void SkipLevel();

    bool isFail() const { return m_isFail; }
    bool isCanUseHole() const { return m_isCanUseHole; }
    bool isLoading() const { return m_isLoading; }
    LevelType currentLevelType() const { return m_currentLevelType; }
    LevelInfo* currentLevelInfo() const { return m_currentLevelInfo; }
    const std::vector<GeckoView*>& reresidueGeckoViews() const { return m_reresidueGeckoViews; }
    const std::vector<GeckoView*>& geckoViews() const { return m_geckoViews; }
    const std::vector<GeckoView*>& dodamageGeckos() const { return m_dodamageGeckos; }
    const std::vector<std::unique_ptr<GeckoInfo>>& geckoInfos() const { return m_geckoInfos; }
    const std::map<std::int32_t, std::unique_ptr<LevelInfo>>& levelInfoDic() const { return m_levelInfoDic; }
    const std::map<std::int32_t, std::unique_ptr<LevelInfo>>& challengeLevelInfoDic() const
    {
        return m_challengeLevelInfoDic;
    }
    AnimatorCullingManager& animatorCullingManager();
    // The dot registered for a cell, or null.
    PointView* PointAt(glm::ivec2 cell) const;
    // Every dot taken for the board, in registration order (a cell named twice has two).
    const std::vector<PointView*>& allPointViews() const { return m_allPoints; }
    // Dots that own their cell, in registration order.
    const std::vector<PointView*>& registeredPointViews() const { return m_registered; }
    std::int32_t AllGeckoCount() const { return m_allGeckoCount; }
    std::int32_t LevelMaxLength() const { return m_levelMaxLength; }
    // The level's size as it was built.
    glm::ivec2 BoardSize() const { return m_boardSize; }
    // The gecko built from arrow index, or null (never built or not on the board).
    GeckoView* GeckoAt(int index) const;

    // The pointer is over the interface or the battle camera is being dragged.
    static bool PointerBlocksTap();

    // The grid step a facing points to.
    static glm::ivec2 StepOf(const glm::vec3& dir);

    // From the gecko views.
    void NotifyCloseBattleWindow() const;
    void NotifyAssistToggleOff() const;

private:
    friend class Singleton<GeckoMgr>;
    GeckoMgr();
    ~GeckoMgr();

    void OnGameStart(const SendArgs& objs);
    void OnGameOver(const SendArgs& objs);
    void OnGameReset(const SendArgs& objs);
    void OnRemoveGecko(const SendArgs& objs);
    void OnPointUse(const SendArgs& objs);
    void OnGameIsFail(const SendArgs& objs);
    void OnRevive(const SendArgs& objs);
    void OnSetShowAssist(const SendArgs& objs);
    void OnCanMoveTip(const SendArgs& objs);
    void OnClearLevelData(const SendArgs& objs);
    void OnSaveData(const SendArgs& objs);
    void OnUseHole(const SendArgs& objs);
    void OnSkipLevel(const SendArgs& objs);

    void StartLevel(LevelInfo& levelInfo);
    void TearDown();
    eng::Routine ParseAndGenerateLevelAsync(LevelInfo* levelInfo);
    void GenerateArrowPath(const ArrowData& arrow, GeckoInfo& geckoInfo, const ::LevelData& levelData);
    void FinishBuilding(const ::LevelData* levelData);
    void CheckIsNew();
    bool IsCountiune();
    int GetColor() const;
    void Register(glm::ivec2 cell, PointView* point);
    void SetAssist(bool show);
    void WinCheat();
    eng::Routine GameOver(std::uint64_t board);
    eng::Transform* DotParent() const;

    bool m_isFail = false;
    bool m_isCanUseHole = false;
    bool m_isLoading = false;
    std::unique_ptr<LevelGenerator> levelGenerator;
    LevelInfo* m_currentLevelInfo = nullptr;
    std::vector<GeckoView*> m_geckoViews;
    std::vector<GeckoView*> m_reresidueGeckoViews;
    std::vector<GeckoView*> m_dodamageGeckos;
    std::vector<std::unique_ptr<GeckoInfo>> m_geckoInfos;
    std::map<std::int32_t, std::unique_ptr<LevelInfo>> m_levelInfoDic;
    std::map<std::int32_t, std::unique_ptr<LevelInfo>> m_challengeLevelInfoDic;
    LevelType m_currentLevelType = LevelType::Main;
    std::unique_ptr<AnimatorCullingManager> m_animatorCullingManager;
    std::unique_ptr<LevelColorProxy> levelColorProxy;
    std::int32_t m_allGeckoCount = 0;
    std::int32_t m_levelMaxLength = 0;
    eng::RoutineHandle m_buildRoutine;

    // Every gecko built this level, escaped ones included (their dots still name them), by arrow index.
    std::vector<std::unique_ptr<GeckoView>> m_builtGeckos;
    // The cell table: one entry per cell of the grid (and of any cell an arrow names beyond it).
    struct Cell {
        PointView* point = nullptr;
        int order = -1;  // registration order
    };
    std::vector<Cell> m_cells;
    glm::ivec2 m_gridSize{0};
    glm::ivec2 m_boardSize{0};
    std::vector<PointView*> m_registered;
    std::vector<PointView*> m_allPoints;
    // Bumped at every teardown, so a routine of an earlier board knows it is gone.
    std::uint64_t m_board = 0;
    bool m_msgRegistered = false;
    Screens m_screens;
};
