/*
 * Keeps grade, experience and the experience needed in step: each grade write recomputes the
 * maximum, and an experience write that reaches it goes on into a grade write.
 */
#include "Meta/GradeMgr.h"

#include "Data/LocalSave.h"
#include "Frame/Send.h"
#include "Meta/MetaMath.h"

void GradeMgr::Init()
{
    m_curGrade = LocalSave::GetInt(GRADE, 1);
    MaxExpCalculation();
    m_curExp = 0;
}

void GradeMgr::SetCurGrade(std::int32_t value)
{
    const std::int32_t old = m_curGrade;
    m_curGrade = value;
    LocalSave::SetInt(GRADE, m_curGrade);
    MaxExpCalculation();
    Send::SendMsg(SendType::GradeChange, {SendValue(MetaMath::Change(old, m_curGrade)), SendValue(m_curGrade)});
}

void GradeMgr::SetCurExp(std::int32_t value)
{
    const std::int32_t maxExp = m_maxExp;
    const std::int32_t old = m_curExp;
    m_curExp = value;
    if (value >= maxExp) {
        // At grade 1 the maximum is 200, so writing 550 leaves 350 at grade 2, above the new
        // maximum of 300 until the next write.
        m_curExp = value - maxExp;
        SetCurGrade(m_curGrade + 1);
    }
    Send::SendMsg(SendType::ExpChange,
                  {SendValue(MetaMath::Change(old, value)), SendValue(m_curExp), SendValue(m_maxExp)});
}

void GradeMgr::OnExpAdd(const SendArgs& objs) { SetCurExp(MetaMath::Sum(ArgAt(objs, 0).AsInt(), CurExp())); }

void GradeMgr::MaxExpCalculation()
{
    // Multiplied in 64 bits, since a large stored grade would overflow a 32-bit product.
    m_maxExp = static_cast<std::int32_t>(std::int64_t{DefaultMaxExp} + std::int64_t{GradeMaxExp} * m_curGrade);
}
