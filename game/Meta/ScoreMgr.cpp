/*
 * Holds the run's score in memory and the best score in the local store, and broadcasts changes to
 * both.
 */
#include "Meta/ScoreMgr.h"

#include "Data/LocalSave.h"
#include "Frame/Send.h"
#include "Meta/MetaMath.h"
#include "Meta/TaskType.h"

void ScoreMgr::Init() { m_bestScore = LocalSave::GetInt(TaskType::BestScore, 0); }

void ScoreMgr::SetScore(std::int32_t value)
{
    // Kept before the overwrite because listeners get the change too: 100 to 130 sends Change(100,
    // 130), then 130.
    const std::int32_t old = m_score;
    m_score = value;
    if (value > m_bestScore) {
        SetBestScore(value);
    }
    Send::SendMsg(SendType::ScoreChange, {SendValue(MetaMath::Change(old, value)), SendValue(value)});
}

void ScoreMgr::SetBestScore(std::int32_t value)
{
    m_bestScore = value;
    LocalSave::SetInt(TaskType::BestScore, m_bestScore);
    Send::SendMsg(SendType::TaskValueChange, {SendValue(TaskType::BestScore)});
}
