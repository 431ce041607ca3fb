/*
 * Declares a table row keyed by its TaskId column; a new row has type Nothing and condition 0
 * until LoadByLine fills it, and GetRef searches the one map that cacheMap hands out.
 */
#pragma once

#include <string_view>

#include "Data/RefBase.h"
#include "Data/RefCacheMap.h"
#include "Meta/TaskType.h"

// A task: complete once the counter of its type reaches Condition.
class RefTask : public RefBase {
public:
    using KeyType = int;
    static constexpr std::string_view CLASS_NAME = "RefTask";

    RefTask() : RefBase(CLASS_NAME) {}

    std::string_view GetFirstKeyName() const override { return "TaskId"; }
    void LoadByLine(const D2Row& _value, int _line) override;

    static RefCacheMap<int, RefTask>& cacheMap();
    static const RefTask* GetRef(int taskid);

    int TaskId = 0;
    ::TaskType TaskType = ::TaskType::Nothing;
    int Condition = 0;
};
