/*
 * Derives a task's state from two stored values, its own completion flag and the counter shared by
 * its type, and moves it to Complete when the counter reaches the condition.
 */
#include "Meta/TaskInfo.h"

#include <fmt/format.h>

#include "Data/LocalSave.h"
#include "Frame/Send.h"

TaskInfo::TaskInfo(const RefTask& _refTask) : m_refTask(_refTask) { Refresh(); }

std::string TaskInfo::CompleteKey(std::int32_t taskId) { return fmt::format("{}{}", TASK_COMPLETE, taskId); }

void TaskInfo::Refresh()
{
    m_taskState = LocalSave::GetBool(CompleteKey(m_refTask.TaskId)) ? TaskState::Complete : TaskState::Doing;
    SetCurValue(LocalSave::GetInt(m_refTask.TaskType, 0));
}

void TaskInfo::SetCurValue(std::int32_t value)
{
    const bool wasDoing = m_taskState == TaskState::Doing;
    m_curValue = value;
    if (wasDoing && value >= m_refTask.Condition) {
        CompleteTask();
    }
}

void TaskInfo::CompleteTask()
{
    // The flag must be stored before Refresh: Refresh then reads Complete, so SetCurValue does not
    // call back into this method and the recursion ends.
    LocalSave::SetBool(CompleteKey(m_refTask.TaskId), true);
    Refresh();
    Send::SendMsg(SendType::TaskComplete, {SendValue(m_refTask.TaskId)});
}
