#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Data/RefTask.h"
#include "Meta/TaskState.h"

// One task of the task table: it watches the shared counter of its type and completes, for good, once the
// counter reaches its condition.
class TaskInfo {
public:
    static constexpr std::string_view TASK_COMPLETE = "TaskComplete";

    // Refreshes at once, so a condition already met completes here.
    explicit TaskInfo(const RefTask& _refTask);

    // State from the completion flag, then the counter re-read through CurValue.
    void Refresh();
    std::int32_t CurValue() const { return m_curValue; }
    // A Doing task whose value reaches the condition completes.
    void SetCurValue(std::int32_t value);
    // Sets the flag, refreshes and sends TaskComplete (task id).
    void CompleteTask();

    const RefTask& refTask() const { return m_refTask; }
    TaskState taskState() const { return m_taskState; }
    // "TaskComplete" followed by the task id.
    static std::string CompleteKey(std::int32_t taskId);

private:
    RefTask m_refTask;
    TaskState m_taskState = TaskState::Doing;
    std::int32_t m_curValue = 0;
};
