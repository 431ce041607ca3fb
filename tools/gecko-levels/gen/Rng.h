#pragma once

#include <cstdint>

namespace levelgen {

// A small generator with its own arithmetic, so a seed makes the same level with every standard
// library (the <random> distributions differ between implementations).
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t Next()
    {
        // SplitMix64
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // 0 .. bound - 1; bound > 0.
    int Below(int bound) { return static_cast<int>(Next() % static_cast<std::uint64_t>(bound)); }

    // lo .. hi inclusive.
    int Between(int lo, int hi) { return hi <= lo ? lo : lo + Below(hi - lo + 1); }

    // [0, 1) in steps of 2^-53.
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

    bool Chance(double p) { return Unit() < p; }

    // A seed for an independent stream, e.g. one per level of a content set.
    static std::uint64_t Mix(std::uint64_t a, std::uint64_t b)
    {
        Rng r(a ^ (b * 0xD1B54A32D192ED03ull + 0x8CB92BA72F3D8DD7ull));
        r.Next();
        return r.Next();
    }

private:
    std::uint64_t m_state;
};

}  // namespace levelgen
