#pragma once

#include <array>
#include <string_view>
#include <utility>

// How a collectable item is unlocked; the shop table names the members.
enum class UnLockType { None = 0, Gold = 1, Task = 2 };

constexpr std::string_view EnumTypeName(UnLockType) { return "UnLockType"; }

constexpr std::array<std::pair<std::string_view, UnLockType>, 3> EnumMembers(UnLockType)
{
    return {{{"None", UnLockType::None}, {"Gold", UnLockType::Gold}, {"Task", UnLockType::Task}}};
}
