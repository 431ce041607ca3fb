#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

// Enumerations the tables name by member: their header provides EnumTypeName(E) and EnumMembers(E),
// found by argument-dependent lookup.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    EnumTypeName(e);
    EnumMembers(e);
};

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Member by name, ignoring case; nothing for a name the enumeration does not have.
template <NamedEnum E>
std::optional<E> ParseEnumName(std::string_view name)
{
    for (const auto& [memberName, value] : EnumMembers(E{})) {
        if (EqualsIgnoreCase(memberName, name)) {
            return value;
        }
    }
    return std::nullopt;
}

// Member name of a value, or empty for a number without a member.
template <NamedEnum E>
std::string_view EnumMemberName(E value)
{
    for (const auto& [memberName, member] : EnumMembers(E{})) {
        if (member == value) {
            return memberName;
        }
    }
    return {};
}
