#pragma once

#include <cstdint>
#include <string_view>

#include "Frame/BroadcastCallBack.h"
#include "Frame/Singleton.h"

// The player's grade and experience. Only the grade is kept; experience starts at 0 on every launch.
// Leaving grade g takes 100 * g + 100 experience, and one write of the experience raises the grade at
// most once.
class GradeMgr : public Singleton<GradeMgr> {
public:
    static constexpr std::int32_t DefaultMaxExp = 100;
    static constexpr std::int32_t GradeMaxExp = 100;
    static constexpr std::string_view GRADE = "Grade";

    // Grade from the store (1 when absent), experience 0. Sends nothing.
    void Init();
    void Clear() {}

    std::int32_t CurGrade() const { return m_curGrade; }
    // Stored at once; the experience needed follows; GradeChange (change, new grade).
    void SetCurGrade(std::int32_t value);
    std::int32_t CurExp() const { return m_curExp; }
    // At or above the maximum: the remainder stays and the grade goes up by one. ExpChange (amount written
    // minus the previous experience, experience, maximum), after any GradeChange.
    void SetCurExp(std::int32_t value);
    std::int32_t MaxExp() const { return m_maxExp; }

    // Message-handler shape: objs[0] (int) is added to the experience.
    void OnExpAdd(const SendArgs& objs);
    void MaxExpCalculation();

private:
    friend class Singleton<GradeMgr>;
    GradeMgr() = default;

    std::int32_t m_curGrade = 1;
    std::int32_t m_maxExp = DefaultMaxExp + GradeMaxExp;
    std::int32_t m_curExp = 0;
};
