/*
 * Adds a synthetic room tail to a Wave: each dry sample, scaled down, feeds six combs side by
 * side, their sum runs through three all-passes in series, and the result is added back over the
 * dry signal. All filter state is local to Apply, so no tail leaks from one call to the next. The
 * delays follow the rate given to the constructor, not the wave's own, so the two must match.
 */
#include "Reverb.h"

#include <array>
#include <cmath>

#include "Wave.h"

namespace sfx {

namespace {

// Delay lengths tuned for 44.1 kHz; other rates scale them.
constexpr std::array<int, 6> COMB_DELAYS{1116, 1188, 1277, 1356, 1422, 1491};
constexpr std::array<int, 3> ALLPASS_DELAYS{556, 441, 341};

struct Comb {
    std::vector<float> buffer;
    std::size_t pos = 0;
    float store = 0.0F;

    // Reads the slot before overwriting it, so the delay is exactly the buffer length, which must
    // not be zero. Higher damping smooths the fed-back signal more.
    float Process(float x, float feedback, float damping)
    {
        const float out = buffer[pos];
        store = out * (1.0F - damping) + store * damping;
        buffer[pos] = x + store * feedback;
        pos = (pos + 1) % buffer.size();
        return out;
    }
};

struct AllPass {
    std::vector<float> buffer;
    std::size_t pos = 0;

    float Process(float x)
    {
        const float delayed = buffer[pos];
        buffer[pos] = x + delayed * 0.5F;
        pos = (pos + 1) % buffer.size();
        return delayed - x;
    }
};

}  // namespace

// A roomSize of 0 to 1 gives a feedback of 0.70 to 0.98; it must stay below 1 or the tail would
// not die away.
Reverb::Reverb(int sampleRate, float roomSize, float damping)
    : m_rate(sampleRate), m_feedback(0.7F + 0.28F * roomSize), m_damping(damping)
{
}

void Reverb::Apply(Wave& wave, float wet, bool loop) const
{
    const double scale = m_rate / 44100.0;
    std::vector<Comb> combs;
    for (const int d : COMB_DELAYS) {
        combs.push_back(Comb{std::vector<float>(static_cast<std::size_t>(std::lround(d * scale)), 0.0F)});
    }
    std::vector<AllPass> allpasses;
    for (const int d : ALLPASS_DELAYS) {
        allpasses.push_back(AllPass{std::vector<float>(static_cast<std::size_t>(std::lround(d * scale)), 0.0F)});
    }

    const std::vector<float> dry = wave.Samples();
    const std::size_t n = dry.size();
    // A loop runs through twice and keeps the second pass, which already carries the first pass's tail.
    const std::size_t passes = loop ? 2 : 1;
    std::vector<float> out(n, 0.0F);
    for (std::size_t pass = 0; pass < passes; ++pass) {
        for (std::size_t i = 0; i < n; ++i) {
            const float x = dry[i] * 0.015F;
            float acc = 0.0F;
            for (Comb& c : combs) {
                acc += c.Process(x, m_feedback, m_damping);
            }
            for (AllPass& a : allpasses) {
                acc = a.Process(acc);
            }
            // The second pass overwrites the first. Without loop, any tail past the last sample is
            // dropped.
            out[i] = acc;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        wave[i] = dry[i] + out[i] * wet;
    }
}

}  // namespace sfx
