/*
 * Fills task rows from their table columns and finds them by task id in one shared map; a missing
 * id is logged and gives null, which callers must check.
 */
#include "Data/RefTask.h"

void RefTask::LoadByLine(const D2Row& _value, int _line)
{
    RefBase::LoadByLine(_value, _line);
    TaskId = GetInt("TaskId");
    TaskType = GetEnum<::TaskType>("TaskType");
    Condition = GetInt("Condition");
}

RefCacheMap<int, RefTask>& RefTask::cacheMap()
{
    static RefCacheMap<int, RefTask> map;
    return map;
}

const RefTask* RefTask::GetRef(int taskid)
{
    const RefTask* row = cacheMap().Find(taskid);
    if (row == nullptr) {
        spdlog::error("error RefTask key:{}", taskid);
    }
    return row;
}
