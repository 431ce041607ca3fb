/*
 * Keeps the current and the highest unlocked main level in memory and in the local save, and
 * announces changes over the message bus. Init reads both numbers and subscribes to the game
 * events; Clear ends the subscriptions. Moving on goes through CompleteLevel, NextLevel and the
 * two setters, which validate, store and then notify. The event handlers filter out challenge
 * levels and report to analytics with the current level, so a result has to be handled before the
 * level moves on.
 */
#include "Levels/LevelMgr.h"

#include <limits>

#include <spdlog/spdlog.h>

#include "Data/LocalSave.h"
#include "engine/store/Prefs.h"
#include "Frame/Send.h"
#include "Levels/LevelInfo.h"
#include "Services/Analytics/SDKBundle.h"

namespace {

// Challenge levels are reported by the challenge manager.
bool IsMainLevel(const SendArgs& objs) { return ArgAt(objs, 0).AsObject<const LevelInfo>().LevelType == LevelType::Main; }

}  // namespace

// The levels are read before the handlers are registered, because the handlers report
// m_currentLevel.
void LevelMgr::Init()
{
    m_currentLevel = ReadLevel(CURRENT_LEVEL);
    m_maxUnlockedLevel = ReadLevel(MAX_UNLOCKED_LEVEL);
    m_ready = true;
    Send::RegisterMsg(SendType::GameStart, BroadcastCallBack(this, &LevelMgr::OnGameStart));
    Send::RegisterMsg(SendType::GameRestart, BroadcastCallBack(this, &LevelMgr::OnGameRestart));
    Send::RegisterMsg(SendType::Revive, BroadcastCallBack(this, &LevelMgr::OnRevive));
    Send::RegisterMsg(SendType::GameWin, BroadcastCallBack(this, &LevelMgr::OnGameWin));
    Send::RegisterMsg(SendType::GameIsFail, BroadcastCallBack(this, &LevelMgr::OnGameIsFail));
}

// Each callback is built from the same object and method as in Init; a message added there needs
// its counterpart here. The levels and the installed functions keep their values.
void LevelMgr::Clear()
{
    Send::UnregisterMsg(SendType::GameStart, BroadcastCallBack(this, &LevelMgr::OnGameStart));
    Send::UnregisterMsg(SendType::GameRestart, BroadcastCallBack(this, &LevelMgr::OnGameRestart));
    Send::UnregisterMsg(SendType::Revive, BroadcastCallBack(this, &LevelMgr::OnRevive));
    Send::UnregisterMsg(SendType::GameWin, BroadcastCallBack(this, &LevelMgr::OnGameWin));
    Send::UnregisterMsg(SendType::GameIsFail, BroadcastCallBack(this, &LevelMgr::OnGameIsFail));
}

void LevelMgr::SetCurrentLevel(std::int32_t level)
{
    if (!IsValidLevel(level, CURRENT_LEVEL)) {
        return;
    }
    // The board forgets the play state of the level being left, so it must hear this first; the clearing and the
    // new number are one commit.
    const eng::Prefs::Transaction step;
    Send::SendMsg(SendType::ClearLevelData);
    m_currentLevel = level;
    LocalSave::SetInt(CURRENT_LEVEL, m_currentLevel);
    // Sent after the member and the save are updated, so a listener that asks CurrentLevel() gets
    // the number in the message.
    Send::SendMsg(SendType::CurrentLevelChange, {SendValue(m_currentLevel)});
}

// Sets the value even when it is lower than before, which ResetLevels relies on; UnlockLevel is
// the one that only raises.
void LevelMgr::SetMaxUnlockedLevel(std::int32_t level)
{
    if (!IsValidLevel(level, MAX_UNLOCKED_LEVEL)) {
        return;
    }
    m_maxUnlockedLevel = level;
    LocalSave::SetInt(MAX_UNLOCKED_LEVEL, m_maxUnlockedLevel);
    Send::SendMsg(SendType::MaxUnlockedLevelChange, {SendValue(m_maxUnlockedLevel)});
}

void LevelMgr::UnlockLevel(std::int32_t level)
{
    if (level > m_maxUnlockedLevel) {
        SetMaxUnlockedLevel(level);
    }
}

void LevelMgr::NextLevel()
{
    // Adding 1 to the largest int32 would be signed overflow, which is undefined in C++.
    if (m_currentLevel == std::numeric_limits<std::int32_t>::max()) {
        spdlog::error("LevelMgr: level {} is the last one a level number can name; the game stays on it", m_currentLevel);
        return;
    }
    // Opened before the setters and held until the end, so it spans both numbers.
    const eng::Prefs::Transaction step;
    SetCurrentLevel(m_currentLevel + 1);
    // m_currentLevel is already the new level here. From 7 with 7 unlocked, both become 8; from 3
    // with 10 unlocked, the level becomes 4 and 10 stays.
    if (m_maxUnlockedLevel < m_currentLevel) {
        SetMaxUnlockedLevel(m_currentLevel);
    }
    Quorzy::SDKBundle::LevelTotalEvent();
}

// Repeating the call is harmless: after level 7 is completed the current level is 8, so a second
// report for 7 does nothing. Finishing an older level does not advance either.
void LevelMgr::CompleteLevel(std::int32_t level)
{
    if (level == m_currentLevel) {
        NextLevel();
    }
}

void LevelMgr::ResetLevels()
{
    const eng::Prefs::Transaction step;
    SetCurrentLevel(1);
    SetMaxUnlockedLevel(1);
}

void LevelMgr::OnGameStart(const SendArgs& objs)
{
    if (IsMainLevel(objs)) {
        Quorzy::SDKBundle::OnGameStarted(m_currentLevel);
    }
}

// A restart is reported to analytics as another start.
void LevelMgr::OnGameRestart(const SendArgs& objs)
{
    if (IsMainLevel(objs)) {
        Quorzy::SDKBundle::OnGameStarted(m_currentLevel);
    }
    // Restarts of either level type may be followed by an interstitial.
    if (m_interstitialRequest) {
        m_interstitialRequest();
    }
}

void LevelMgr::OnRevive(const SendArgs& objs)
{
    if (IsMainLevel(objs)) {
        Quorzy::SDKBundle::TrackCustomEvent("GameRevive", {m_currentLevel, LevelProgress()});
    }
}

// Argument 0 is the LevelInfo, argument 1 a string passed on to analytics. The level reported is
// m_currentLevel, not the number in the LevelInfo.
void LevelMgr::OnGameWin(const SendArgs& objs)
{
    if (IsMainLevel(objs)) {
        Quorzy::SDKBundle::GameSuccess(m_currentLevel, ArgAt(objs, 1).AsString());
    }
}

void LevelMgr::OnGameIsFail(const SendArgs& objs)
{
    if (IsMainLevel(objs)) {
        Quorzy::SDKBundle::GameFailed(m_currentLevel, LevelProgress());
    }
}

// Calling an empty std::function throws, hence the fallback.
std::string LevelMgr::LevelProgress() const { return m_levelProgress ? m_levelProgress() : std::string("0"); }

// what only names the value in the log. On false the setters return before storing or sending
// anything.
bool LevelMgr::IsValidLevel(std::int32_t level, std::string_view what)
{
    if (level >= 1) {
        return true;
    }
    spdlog::error("LevelMgr: {} {} refused; level numbers start at 1", what, level);
    return false;
}

// An absent key and a number below 1 both give 1, but only the latter is logged.
std::int32_t LevelMgr::ReadLevel(std::string_view key)
{
    const std::int32_t level = LocalSave::GetInt(key, 1);
    if (level < 1) {
        // Kept in the store as it is; the next change overwrites it.
        spdlog::error("LevelMgr: saved {} is {}; level 1 is used", key, level);
        return 1;
    }
    return level;
}
