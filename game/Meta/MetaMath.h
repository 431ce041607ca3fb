#pragma once

#include <cstdint>

// The counters of the player's numbers are 32-bit; differences and sums wrap instead of overflowing.
struct MetaMath {
    static constexpr std::int32_t Change(std::int32_t from, std::int32_t to)
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from));
    }
    static constexpr std::int32_t Sum(std::int32_t a, std::int32_t b)
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
    }
};
