/*
 * Declares a table row keyed by its Day column; a new row stands for zero coins until LoadByLine
 * fills it, and GetRef searches the one map that cacheMap hands out.
 */
#pragma once

#include <string_view>

#include "Data/RefBase.h"
#include "Data/RefCacheMap.h"
#include "Meta/RewardType.h"

// The reward of one day of the sign-in ladder.
class RefSign : public RefBase {
public:
    using KeyType = int;
    static constexpr std::string_view CLASS_NAME = "RefSign";

    RefSign() : RefBase(CLASS_NAME) {}

    std::string_view GetFirstKeyName() const override { return "Day"; }
    void LoadByLine(const D2Row& _value, int _line) override;

    static RefCacheMap<int, RefSign>& cacheMap();
    static const RefSign* GetRef(int day);

    int Day = 0;
    ::RewardType RewardType = ::RewardType::Coin;
    int RewardNum = 0;
};
