#pragma once

#include <cstdint>

#include "Frame/Singleton.h"

// The score of the run (not kept) and the best score, kept under the task counter "BestScore" so that
// best-score tasks read the same value.
class ScoreMgr : public Singleton<ScoreMgr> {
public:
    // Best score from the store (0 when absent).
    void Init();
    void Clear() {}

    std::int32_t Score() const { return m_score; }
    // A score strictly above the best becomes the best (TaskValueChange) before ScoreChange (change, score).
    void SetScore(std::int32_t value);
    std::int32_t BestScore() const { return m_bestScore; }
    // Stored as it is, without comparing; TaskValueChange (BestScore).
    void SetBestScore(std::int32_t value);

private:
    friend class Singleton<ScoreMgr>;
    ScoreMgr() = default;

    std::int32_t m_score = 0;
    std::int32_t m_bestScore = 0;
};
