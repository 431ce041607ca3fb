#pragma once

#include <cstdint>
#include <string_view>

#include "Frame/Singleton.h"

// The player's gold and diamonds. Every write is stored at once and announced with the change and the new
// value (GoldChange, DiamondChange). Nothing checks signs: an amount may fall below zero.
class CurrencyMgr : public Singleton<CurrencyMgr> {
public:
    static constexpr std::string_view GOLD = "Gold";
    static constexpr std::string_view DIAMOND = "Diamond";

    // Reads both values (0 when absent; gold also when its text does not read as a number). Sends nothing.
    void Init();
    void Clear() {}

    double Gold() const { return m_gold; }
    void SetGold(double value);
    std::int32_t Diamond() const { return m_diamond; }
    void SetDiamond(std::int32_t value);

    void AddCoins(double amount) { SetGold(Gold() + amount); }
    void AddDiamonds(std::int32_t amount);
    void SetCoins(double amount) { SetGold(amount); }
    void SetDiamonds(std::int32_t amount) { SetDiamond(amount); }
    // Gold first, then diamonds: two messages in that order, one commit.
    void SetCurrency(double _gold, std::int32_t _diamond);
    void ResetCurrency() { SetCurrency(0.0, 0); }

private:
    friend class Singleton<CurrencyMgr>;
    CurrencyMgr() = default;

    double m_gold = 0.0;
    std::int32_t m_diamond = 0;
};
