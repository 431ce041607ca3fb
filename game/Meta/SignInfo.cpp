/*
 * Derives the state of one sign-in day from SignMgr's claimed count and day interval.
 */
#include "Meta/SignInfo.h"

#include "Meta/SignMgr.h"

SignInfo::SignInfo(const RefSign& _refSign) : m_refSign(_refSign) { Refresh(); }

void SignInfo::Refresh()
{
    const SignMgr& sign = SignMgr::Instance();
    const std::int32_t day = m_refSign.Day;
    const std::int32_t signed_ = sign.SignDay();
    // With 3 days claimed, day 3 is Signed, day 4 is CanSign if the interval is above 0, and day 5
    // is SignLock.
    if (signed_ >= day) {
        m_signState = SignState::Signed;
    } else if (day == signed_ + 1 && sign.DayInterval() > 0) {
        m_signState = SignState::CanSign;
    } else {
        m_signState = SignState::SignLock;
    }
}
