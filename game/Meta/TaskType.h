#pragma once

#include <array>
#include <string_view>
#include <utility>

// Progress counters that tasks watch. The member names are also the store keys of the counters.
enum class TaskType { Nothing = 0, SignInDay = 1, GradeNum = 2, BestScore = 3, GameTimes = 4, ReliveTimes = 5 };

constexpr std::string_view EnumTypeName(TaskType) { return "TaskType"; }

constexpr std::array<std::pair<std::string_view, TaskType>, 6> EnumMembers(TaskType)
{
    return {{{"Nothing", TaskType::Nothing},
             {"SignInDay", TaskType::SignInDay},
             {"GradeNum", TaskType::GradeNum},
             {"BestScore", TaskType::BestScore},
             {"GameTimes", TaskType::GameTimes},
             {"ReliveTimes", TaskType::ReliveTimes}}};
}

// The member name: also the store key of the type's counter.
constexpr std::string_view ToString(TaskType type)
{
    for (const auto& [name, member] : EnumMembers(type)) {
        if (member == type) {
            return name;
        }
    }
    return {};
}
