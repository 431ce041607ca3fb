#pragma once

#include "Data/RefSign.h"
#include "Meta/SignState.h"

// One day of the sign-in ladder and its state.
class SignInfo {
public:
    // Refreshes at once.
    explicit SignInfo(const RefSign& _refSign);

    // Signed up to the claimed count; the next day is claimable on a later calendar day than the last claim;
    // every other day is locked.
    void Refresh();

    const RefSign& refSign() const { return m_refSign; }
    SignState signState() const { return m_signState; }

private:
    RefSign m_refSign;
    SignState m_signState = SignState::SignLock;
};
