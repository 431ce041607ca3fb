/*
 * Turns note names into frequencies and renders single notes or chords as new waves. Marimba,
 * Kalimba and Bell share Struck, which sums decaying sines from a table of partials, and differ
 * mainly in that table, the attack and the length. Bass and Pad build their own sums because they
 * are held for a given time before they release. Nothing is shared between calls, so callers can
 * mix the returned waves in any order.
 */
#include "Instruments.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "Biquad.h"
#include "Noise.h"

namespace sfx {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;

// One sine of a struck sound; ratio multiplies the note's frequency.
struct Partial {
    double ratio;
    double gain;
    double decay;  // seconds to fall by 1/e, before the pitch scaling
};

// Sum of exponentially dying sines with a short raised-cosine attack.
Wave Struck(int rate, double hz, float velocity, std::span<const Partial> partials, double attack, double length)
{
    Wave w(rate, length);
    // Low notes ring longer than high ones, as on a real bar.
    const double ringScale = std::clamp(std::pow(440.0 / hz, 0.5), 0.5, 2.0);
    const std::size_t attackN = std::max<std::size_t>(1, w.IndexOf(attack));
    for (const Partial& p : partials) {
        const double f = hz * p.ratio;
        // Partials close to or above half the sample rate are dropped, since they would fold back
        // as false tones. At 44100 Hz the limit is 19845 Hz, so a 2500 Hz note loses a partial
        // with ratio 9.24.
        if (f >= rate * 0.45) {
            continue;
        }
        // A decay of 0.45 s becomes 0.9 s at 110 Hz and 0.225 s at 1760 Hz; beyond those pitches
        // the clamp holds it there.
        const double decay = p.decay * ringScale;
        for (std::size_t i = 0; i < w.Size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            const double env = std::exp(-t / decay);
            w[i] += static_cast<float>(p.gain * env * std::sin(TAU * f * t));
        }
    }
    for (std::size_t i = 0; i < attackN && i < w.Size(); ++i) {
        const double k = static_cast<double>(i) / attackN;
        w[i] *= static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * k));
    }
    for (float& s : w.Samples()) {
        s *= velocity;
    }
    // The decay never quite reaches zero, so the cut at the end of the wave needs a short fade to
    // avoid a click.
    w.Fade(0.0, 0.02);
    return w;
}

}  // namespace

// Reads a letter, an optional # or b, and one octave digit; whatever follows the digit is ignored.
double NoteHz(std::string_view name)
{
    if (name.size() < 2) {
        return 0.0;
    }
    // Semitones above C, indexed from A, because octave numbers change at C and not at A.
    static constexpr int SEMITONES[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') {
        return 0.0;
    }
    int semitone = SEMITONES[letter - 'A'];
    std::size_t pos = 1;
    if (name[pos] == '#') {
        ++semitone;
        ++pos;
    } else if (name[pos] == 'b') {
        // May go to -1 for Cb, which is right: Cb4 becomes note 59, the same as B3.
        --semitone;
        ++pos;
    }
    if (pos >= name.size() || !std::isdigit(static_cast<unsigned char>(name[pos]))) {
        return 0.0;
    }
    const int octave = name[pos] - '0';
    // A4 gives (4 + 1) * 12 + 9 = 69, the reference note, so the power below is 1 and the result
    // 440.
    const int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

namespace Instruments {

Wave Marimba(int rate, double hz, float velocity)
{
    static constexpr Partial PARTIALS[] = {{1.0, 1.0, 0.45}, {3.93, 0.30, 0.09}, {9.24, 0.07, 0.03}, {2.0, 0.04, 0.2}};
    Wave w = Struck(rate, hz, velocity, PARTIALS, 0.003, 1.6);
    // The mallet's soft thump.
    Noise noise(static_cast<std::uint32_t>(hz * 7));
    // The cutoff follows the note, so the thump of a low note is darker. It is added after Struck
    // has applied its attack and therefore sounds from the first sample.
    Biquad lp(Biquad::Shape::LowPass, rate, hz * 3.0, 0.7);
    const std::size_t n = std::min(w.Size(), w.IndexOf(0.012));
    for (std::size_t i = 0; i < n; ++i) {
        const float env = 1.0F - static_cast<float>(i) / static_cast<float>(n);
        w[i] += lp.Process(noise.Next()) * 0.08F * env * velocity;
    }
    return w;
}

Wave Kalimba(int rate, double hz, float velocity)
{
    static constexpr Partial PARTIALS[] = {{1.0, 1.0, 0.9}, {2.0, 0.06, 0.35}, {5.4, 0.22, 0.05}, {8.9, 0.05, 0.02}};
    return Struck(rate, hz, velocity, PARTIALS, 0.002, 2.6);
}

Wave Bass(int rate, double hz, double seconds, float velocity)
{
    // The extra 0.4 s holds the release: with a time constant of 0.08 s it falls to under 1% by
    // the end.
    Wave w(rate, seconds + 0.4);
    const std::size_t attackN = w.IndexOf(0.012);
    const std::size_t holdN = w.IndexOf(seconds);
    for (std::size_t i = 0; i < w.Size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double env = std::exp(-t / 0.9);
        if (i < attackN) {
            env *= static_cast<double>(i) / attackN;
        }
        if (i > holdN) {
            // Multiplies the running decay and starts from 1 at holdN, so the release sets in
            // without a step.
            env *= std::exp(-static_cast<double>(i - holdN) / rate / 0.08);
        }
        const double s = std::sin(TAU * hz * t) + 0.25 * std::sin(TAU * 2.0 * hz * t) + 0.06 * std::sin(TAU * 3.0 * hz * t);
        w[i] = static_cast<float>(s * env * velocity);
    }
    w.Fade(0.0, 0.05);
    return w;
}

Wave Pad(int rate, std::span<const double> hz, double seconds)
{
    constexpr double ATTACK = 0.9;
    constexpr double RELEASE = 1.4;
    Wave w(rate, seconds + RELEASE);
    static constexpr double DETUNE[] = {-0.0025, 0.0, 0.0031};
    for (std::size_t v = 0; v < hz.size(); ++v) {
        // Three copies of each note, slightly apart, beat slowly against each other: 220 Hz
        // becomes about 219.45, 220 and 220.68 Hz.
        for (std::size_t d = 0; d < std::size(DETUNE); ++d) {
            const double f = hz[v] * (1.0 + DETUNE[d]);
            // Spreads the starting phases so that the voices do not all rise together.
            const double phase = 0.37 * static_cast<double>(v * 3 + d);
            for (std::size_t i = 0; i < w.Size(); ++i) {
                const double t = static_cast<double>(i) / rate;
                // A softened triangle: odd harmonics falling fast.
                const double x = TAU * f * t + phase;
                const double s = std::sin(x) + std::sin(3.0 * x) / 12.0 + std::sin(5.0 * x) / 40.0;
                w[i] += static_cast<float>(s);
            }
        }
    }
    Biquad lp(Biquad::Shape::LowPass, rate, 1800.0, 0.6);
    for (std::size_t i = 0; i < w.Size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double env = 1.0;
        // The attack takes precedence, so seconds should be at least 0.9 for the release to start
        // from full level.
        if (t < ATTACK) {
            env = 0.5 - 0.5 * std::cos(std::numbers::pi * t / ATTACK);
        } else if (t > seconds) {
            env = 0.5 + 0.5 * std::cos(std::numbers::pi * std::min(1.0, (t - seconds) / RELEASE));
        }
        // A slow swell keeps the held chord alive.
        env *= 0.85 + 0.15 * std::sin(TAU * 0.23 * t);
        // Dividing by the number of voices keeps a large chord from being louder than a small one.
        w[i] = lp.Process(static_cast<float>(w[i] * env / (hz.size() * std::size(DETUNE))));
    }
    return w;
}

Wave Bell(int rate, double hz, float velocity)
{
    static constexpr Partial PARTIALS[] = {{1.0, 1.0, 0.5}, {2.76, 0.35, 0.18}, {5.4, 0.12, 0.08}, {8.93, 0.05, 0.04}};
    return Struck(rate, hz, velocity, PARTIALS, 0.001, 1.5);
}

}  // namespace Instruments

}  // namespace sfx
