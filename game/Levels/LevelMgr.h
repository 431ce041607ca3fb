#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Frame/BroadcastCallBack.h"
#include "Frame/Singleton.h"

class LevelInfo;

// Which main level the player is on and the highest one reached, both saved at once when they
// change; also reports the start, win, failure and revival of main levels to analytics.
class LevelMgr : public Singleton<LevelMgr> {
public:
    static constexpr std::string_view CURRENT_LEVEL = "CurrentLevel";
    static constexpr std::string_view MAX_UNLOCKED_LEVEL = "MaxUnlockedLevel";

    // Reads both levels (1 when absent) and listens to GameStart, GameRestart, Revive, GameWin and
    // GameIsFail.
    void Init();
    void Clear();
    // Init has run: the levels are read.
    bool IsReady() const { return m_ready; }

    std::int32_t CurrentLevel() const { return m_currentLevel; }
    // Sends ClearLevelData while the old level is still current, then stores and writes the new one
    // and sends CurrentLevelChange with it.
    void SetCurrentLevel(std::int32_t level);
    std::int32_t MaxUnlockedLevel() const { return m_maxUnlockedLevel; }
    // Stores and writes the value, then sends MaxUnlockedLevelChange.
    void SetMaxUnlockedLevel(std::int32_t level);

    // Raises MaxUnlockedLevel to level; never lowers it.
    void UnlockLevel(std::int32_t level);
    bool IsLevelUnlocked(std::int32_t level) const { return level <= m_maxUnlockedLevel; }
    // One level on; MaxUnlockedLevel follows when it falls behind.
    void NextLevel();
    // NextLevel when level is the current one, else nothing.
    void CompleteLevel(std::int32_t level);
    // Back to level 1; the passed flags of the levels stay.
    void ResetLevels();

    // The board's removal percentage in steps of 5 ("35"), sent with revive and failure reports.
    // The board manager installs it; until then "0" is reported.
    void SetLevelProgressSource(std::function<std::string()> source) { m_levelProgress = std::move(source); }
    // Asks advertising for an interstitial after a restart (it decides whether one shows). The
    // advertising manager installs it; until then a restart asks for nothing.
    void SetInterstitialRequest(std::function<void()> request) { m_interstitialRequest = std::move(request); }

private:
    friend class Singleton<LevelMgr>;
    LevelMgr() = default;

    void OnGameStart(const SendArgs& objs);
    void OnGameRestart(const SendArgs& objs);
    void OnRevive(const SendArgs& objs);
    void OnGameWin(const SendArgs& objs);
    void OnGameIsFail(const SendArgs& objs);

    std::string LevelProgress() const;
    // Level numbers start at 1; anything else is refused.
    static bool IsValidLevel(std::int32_t level, std::string_view what);
    static std::int32_t ReadLevel(std::string_view key);

    bool m_ready = false;
    std::int32_t m_currentLevel = 1;
    std::int32_t m_maxUnlockedLevel = 1;
    std::function<std::string()> m_levelProgress;
    std::function<void()> m_interstitialRequest;
};
