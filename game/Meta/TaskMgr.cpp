/*
 * Keeps one TaskInfo per table row and passes counter changes on to them. TaskValueChange stores
 * the new counter and sends a message; OnTaskValueChange, registered by Init, receives it and
 * refreshes the tasks of that type, which may then complete and send messages of their own. Until
 * Init has registered the handler, a change is stored but refreshes no task here.
 */
#include "Meta/TaskMgr.h"

#include <spdlog/spdlog.h>

#include "Data/LocalSave.h"
#include "Data/RefTask.h"
#include "Frame/Send.h"

void TaskMgr::Init()
{
    InitList();
    Send::RegisterMsg(SendType::TaskValueChange, BroadcastCallBack(this, &TaskMgr::OnTaskValueChange));
}

void TaskMgr::Clear()
{
    Send::UnregisterMsg(SendType::TaskValueChange, BroadcastCallBack(this, &TaskMgr::OnTaskValueChange));
}

void TaskMgr::InitList()
{
    // Building a row can already complete its task and write the flag, so the whole rebuild runs
    // inside one transaction.
    const eng::Prefs::Transaction step;
    m_taskInfoList.clear();
    for (const RefTask& row : RefTask::cacheMap()) {
        m_taskInfoList.emplace_back(row);
    }
}

void TaskMgr::OnTaskValueChange(const SendArgs& objs)
{
    const auto type = ArgAt(objs, 0).AsEnum<TaskType>();
    const eng::Prefs::Transaction step;
    for (TaskInfo& task : m_taskInfoList) {
        if (task.refTask().TaskType == type) {
            task.Refresh();
        }
    }
}

void TaskMgr::TaskValueChange(TaskType taskType, std::int32_t value)
{
    const eng::Prefs::Transaction step;
    // The counter must be stored first: the message carries only the type, and the tasks read the
    // value back from the store.
    LocalSave::SetInt(taskType, value);
    Send::SendMsg(SendType::TaskValueChange, {SendValue(taskType)});
}

bool TaskMgr::TaskHasComplete(std::int32_t taskId) const
{
    const TaskInfo* task = GetTaskInfo(taskId);
    if (!task) {
        spdlog::error("taskinfo is null:{}", taskId);
        return false;
    }
    return task->taskState() == TaskState::Complete;
}

TaskInfo* TaskMgr::GetTaskInfo(std::int32_t taskId)
{
    for (TaskInfo& task : m_taskInfoList) {
        if (task.refTask().TaskId == taskId) {
            return &task;
        }
    }
    return nullptr;
}

const TaskInfo* TaskMgr::GetTaskInfo(std::int32_t taskId) const
{
    return const_cast<TaskMgr*>(this)->GetTaskInfo(taskId);
}
