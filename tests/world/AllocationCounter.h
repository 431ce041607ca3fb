#pragma once

#include <cstddef>

// Counts operator new calls made while a Counting scope is alive (the test binary replaces operator new).
class AllocationCounter {
public:
    class Counting {
    public:
        Counting();
        ~Counting();
        Counting(const Counting&) = delete;
        Counting& operator=(const Counting&) = delete;
    };
    static std::size_t count();
};
