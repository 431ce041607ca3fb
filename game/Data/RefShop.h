#pragma once

#include <string>
#include <string_view>

#include "Data/RefBase.h"
#include "Data/RefCacheMap.h"
#include "Meta/UnLockType.h"

// A collectable item with its unlock rule; Param is the gold threshold or the task id.
class RefShop : public RefBase {
public:
    using KeyType = int;
    static constexpr std::string_view CLASS_NAME = "RefShop";

    RefShop() : RefBase(CLASS_NAME) {}

    std::string_view GetFirstKeyName() const override { return "ItemId"; }
    void LoadByLine(const D2Row& _value, int _line) override;

    static RefCacheMap<int, RefShop>& cacheMap();
    static const RefShop* GetRef(int itemid);

    int ItemId = 0;
    ::UnLockType UnLockType = ::UnLockType::None;
    int Param = 0;
    // Text with a {0} placeholder for the gold amount or the task's condition.
    std::string Desc;
};
