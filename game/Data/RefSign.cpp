/*
 * Fills sign-in rows from their table columns and finds them by day in one shared map; a missing
 * day is logged and gives null, which callers must check.
 */
#include "Data/RefSign.h"

void RefSign::LoadByLine(const D2Row& _value, int _line)
{
    RefBase::LoadByLine(_value, _line);
    Day = GetInt("Day");
    RewardType = GetEnum<::RewardType>("RewardType");
    RewardNum = GetInt("RewardNum");
}

RefCacheMap<int, RefSign>& RefSign::cacheMap()
{
    static RefCacheMap<int, RefSign> map;
    return map;
}

const RefSign* RefSign::GetRef(int day)
{
    const RefSign* row = cacheMap().Find(day);
    if (row == nullptr) {
        spdlog::error("error RefSign key:{}", day);
    }
    return row;
}
