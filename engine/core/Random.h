#pragma once

#include <cstdint>
#include <random>

namespace eng {

// The engine's random source (seeded from the clock unless --seed or a test fixes it). Main thread only.
class Random {
public:
    static void Seed(std::uint64_t seed) { Engine().seed(seed); }
    // [min, max) for integers, like the engine's integer range; min when the range is empty.
    static int Range(int min, int max)
    {
        if (max <= min) {
            return min;
        }
        return std::uniform_int_distribution<int>(min, max - 1)(Engine());
    }
    // [min, max] for floats.
    static float Range(float min, float max)
    {
        if (max <= min) {
            return min;
        }
        return std::uniform_real_distribution<float>(min, max)(Engine());
    }
    static float value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(Engine()); }
    static std::mt19937_64& Engine()
    {
        static std::mt19937_64 engine{std::random_device{}()};
        return engine;
    }
};

}  // namespace eng
