/*
 * Fills unit rows from their table columns and finds them by UnitsID in one shared map, giving
 * null after logging an id that has no row.
 */
#include "Data/RefUnits.h"

void RefUnits::LoadByLine(const D2Row& _value, int _line)
{
    RefBase::LoadByLine(_value, _line);
    UnitsID = GetInt("UnitsID");
    Part = GetString("Part");
}

RefCacheMap<int, RefUnits>& RefUnits::cacheMap()
{
    static RefCacheMap<int, RefUnits> map;
    return map;
}

const RefUnits* RefUnits::GetRef(int taskId)
{
    const RefUnits* row = cacheMap().Find(taskId);
    if (row == nullptr) {
        spdlog::error("error RefUnits key:{}", taskId);
    }
    return row;
}
