#pragma once

#include <array>
#include <string_view>
#include <utility>

// Kind of a sign-in reward; the sign-in table names the members.
enum class RewardType { Coin = 0, Item = 1 };

constexpr std::string_view EnumTypeName(RewardType) { return "RewardType"; }

constexpr std::array<std::pair<std::string_view, RewardType>, 2> EnumMembers(RewardType)
{
    return {{{"Coin", RewardType::Coin}, {"Item", RewardType::Item}}};
}
