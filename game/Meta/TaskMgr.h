#pragma once

#include <cstdint>
#include <deque>

#include "Frame/BroadcastCallBack.h"
#include "Frame/Singleton.h"
#include "Meta/TaskInfo.h"
#include "Meta/TaskType.h"

// The tasks of the task table. Tasks of one type share one counter (stored under the type's member name)
// and differ only by their thresholds, so one counter change can complete several in list order.
class TaskMgr : public Singleton<TaskMgr> {
public:
    // Builds the list, then listens to TaskValueChange.
    void Init();
    void Clear();

    void InitList();
    // objs[0]: the TaskType whose counter changed; its tasks refresh.
    void OnTaskValueChange(const SendArgs& objs);
    // Writes the counter, then sends TaskValueChange (taskType).
    void TaskValueChange(TaskType taskType, std::int32_t value);
    // False, with a logged error, for an id no task has.
    bool TaskHasComplete(std::int32_t taskId) const;
    TaskInfo* GetTaskInfo(std::int32_t taskId);
    const TaskInfo* GetTaskInfo(std::int32_t taskId) const;

    // A deque: entries keep their place while the list grows during InitList (a task may complete then).
    const std::deque<TaskInfo>& taskInfoList() const { return m_taskInfoList; }

private:
    friend class Singleton<TaskMgr>;
    TaskMgr() = default;

    std::deque<TaskInfo> m_taskInfoList;
};
