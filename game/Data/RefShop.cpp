/*
 * Fills shop rows from their table columns and finds them by item id in one shared map; a missing
 * id is logged and gives null, which callers must check.
 */
#include "Data/RefShop.h"

void RefShop::LoadByLine(const D2Row& _value, int _line)
{
    RefBase::LoadByLine(_value, _line);
    ItemId = GetInt("ItemId");
    UnLockType = GetEnum<::UnLockType>("UnLockType");
    Param = GetInt("Param");
    Desc = GetString("Desc");
}

RefCacheMap<int, RefShop>& RefShop::cacheMap()
{
    static RefCacheMap<int, RefShop> map;
    return map;
}

const RefShop* RefShop::GetRef(int itemid)
{
    const RefShop* row = cacheMap().Find(itemid);
    if (row == nullptr) {
        spdlog::error("error RefShop key:{}", itemid);
    }
    return row;
}
