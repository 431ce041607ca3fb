/*
 * Keeps both balances in memory and sends every change through two setters, which update the
 * field, write the save and then announce, in that order. The other mutators all end in those
 * setters.
 */
#include "Meta/CurrencyMgr.h"

#include "Data/LocalSave.h"
#include "Frame/Send.h"
#include "Meta/MetaMath.h"

void CurrencyMgr::Init()
{
    // Gold is text so that it keeps its fraction exactly; an unreadable text reads as 0.
    m_gold = LocalSave::GetDouble(GOLD, 0.0);
    m_diamond = LocalSave::GetInt(DIAMOND, 0);
}

void CurrencyMgr::SetGold(double value)
{
    const double old = m_gold;
    m_gold = value;
    LocalSave::SetDouble(GOLD, m_gold);
    Send::SendMsg(SendType::GoldChange, {SendValue(m_gold - old), SendValue(m_gold)});
}

void CurrencyMgr::SetDiamond(std::int32_t value)
{
    const std::int32_t old = m_diamond;
    m_diamond = value;
    LocalSave::SetInt(DIAMOND, m_diamond);
    Send::SendMsg(SendType::DiamondChange, {SendValue(MetaMath::Change(old, m_diamond)), SendValue(m_diamond)});
}

void CurrencyMgr::SetCurrency(double _gold, std::int32_t _diamond)
{
    // Lives until the function returns, so both setters write and send inside it.
    const eng::Prefs::Transaction step;
    SetGold(_gold);
    SetDiamond(_diamond);
}

// Wraps on overflow: 2147483647 plus 1 gives -2147483648.
void CurrencyMgr::AddDiamonds(std::int32_t amount) { SetDiamond(MetaMath::Sum(amount, Diamond())); }
