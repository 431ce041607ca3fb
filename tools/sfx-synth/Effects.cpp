/*
 * Synthesizes short one-shot sounds at the sample rate it is given. Each function starts with a
 * silent wave of fixed length, adds its layers, and ends in Finish, which shapes the edges and
 * sets the level, so gains inside a recipe only matter relative to each other. The shorter sounds
 * are built from sines and filtered noise with fixed seeds, while the two melodic ones mix notes
 * from Instruments and pass through a reverb first.
 */
#include "Effects.h"

#include <array>
#include <cmath>
#include <numbers>

#include "Biquad.h"
#include "Instruments.h"
#include "Noise.h"
#include "Reverb.h"

namespace sfx::Effects {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;
constexpr float EFFECT_PEAK = 0.7F;  // about -3 dBFS, room for the mixer

// Must be the last step: the level is set after the fades, on the samples that will be kept.
void Finish(Wave& w, double fadeOut)
{
    w.Fade(0.002, fadeOut);
    w.Normalize(EFFECT_PEAK);
}

}  // namespace

Wave Tap(int rate)
{
    Wave w(rate, 0.11);
    double phase = 0.0;
    Noise noise(11);
    Biquad click(Biquad::Shape::BandPass, rate, 3200.0, 1.2);
    for (std::size_t i = 0; i < w.Size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // A bubble-like pop: the pitch falls quickly while it dies away.
        const double hz = 520.0 + 520.0 * std::exp(-t / 0.018);
        // The phase is summed step by step because hz changes: sin(TAU * hz * t) would bend the
        // pitch further than hz says.
        phase += TAU * hz / rate;
        const double body = std::sin(phase) * std::exp(-t / 0.028);
        // The noise dies with a 4 ms time constant against 28 ms for the body, so it is heard only
        // at the onset.
        const double tick = click.Process(noise.Next()) * std::exp(-t / 0.004);
        w[i] = static_cast<float>(body * 0.9 + tick * 0.6);
    }
    Finish(w, 0.03);
    return w;
}

Wave Move2(int rate)
{
    Wave w(rate, 0.32);
    Noise noise(22);
    // Little feet: five quick taps, alternating a touch in pitch and weight.
    constexpr int STEPS = 5;
    for (int s = 0; s < STEPS; ++s) {
        // Starts fall at 12, 54, 96, 138 and 180 ms. Each tap lasts 30 ms, so neighbours do not
        // overlap.
        const double start = 0.012 + s * 0.042;
        // Gives 2600, 3480, 2960, 3840 and 3320 Hz: the alternation sits on a slow climb. The
        // weights run 1, 0.69, 0.84, 0.57 and 0.68.
        const double centre = (s % 2 == 0 ? 2600.0 : 3300.0) + s * 180.0;
        const float weight = (s % 2 == 0 ? 1.0F : 0.75F) * (1.0F - 0.08F * s);
        Biquad bp(Biquad::Shape::BandPass, rate, centre, 2.5);
        const std::size_t from = w.IndexOf(start);
        const std::size_t n = w.IndexOf(0.03);
        for (std::size_t i = 0; i < n && from + i < w.Size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            // Starts at zero, which avoids a click, and has fallen to about 1% when the 30 ms
            // window cuts it off.
            const double env = (1.0 - std::exp(-t / 0.0015)) * std::exp(-t / 0.007);
            w[from + i] += static_cast<float>(bp.Process(noise.Next()) * env * weight * 2.2);
        }
    }
    // A faint rising whoosh under the steps.
    Biquad sweep(Biquad::Shape::BandPass, rate, 700.0, 0.9);
    for (std::size_t i = 0; i < w.Size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double k = t / w.Seconds();
        // Moves the centre from 700 towards 2400 Hz. The squared half sine below is zero at both
        // ends, so the whoosh swells and leaves within the wave.
        sweep.SetFrequency(700.0 + 1700.0 * k);
        const double env = std::sin(std::numbers::pi * k);
        w[i] += static_cast<float>(sweep.Process(noise.Next()) * env * env * 0.16);
    }
    Finish(w, 0.05);
    return w;
}

Wave Mistake(int rate)
{
    Wave w(rate, 0.38);
    Noise noise(33);
    Biquad thump(Biquad::Shape::LowPass, rate, 420.0, 0.8);
    double phase = 0.0;
    double phase2 = 0.0;
    for (std::size_t i = 0; i < w.Size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double hz = 165.0 + 100.0 * std::exp(-t / 0.05);
        phase += TAU * hz / rate;
        // The second sine follows the same falling pitch at 2.71 times its frequency. A ratio that
        // is not whole keeps it from blending into the body as a harmonic.
        phase2 += TAU * hz * 2.71 / rate;
        const double body = std::sin(phase) * std::exp(-t / 0.085);
        const double wood = std::sin(phase2) * 0.35 * std::exp(-t / 0.025);
        const double hit = thump.Process(noise.Next()) * std::exp(-t / 0.01) * 1.4;
        w[i] = static_cast<float>(body + wood + hit);
    }
    // Dull, not harsh: only the low end stays.
    Biquad lp(Biquad::Shape::LowPass, rate, 1400.0, 0.7);
    for (float& s : w.Samples()) {
        s = lp.Process(s);
    }
    Finish(w, 0.08);
    return w;
}

Wave Complete(int rate)
{
    Wave w(rate, 1.5);
    constexpr std::array<const char*, 4> ARPEGGIO{"C5", "E5", "G5", "C6"};
    for (std::size_t i = 0; i < ARPEGGIO.size(); ++i) {
        const double hz = NoteHz(ARPEGGIO[i]);
        // Notes start at 10, 85, 160 and 235 ms, each doubled by a quiet bell an octave up; the
        // closing bells follow at 320 ms.
        const double at = 0.01 + 0.075 * static_cast<double>(i);
        w.Mix(Instruments::Marimba(rate, hz, 0.8F), at, 1.0F);
        w.Mix(Instruments::Bell(rate, hz * 2.0, 0.25F), at, 1.0F);
    }
    // The closing shimmer: a soft major chord of bells.
    for (const char* note : {"E6", "G6", "C7"}) {
        w.Mix(Instruments::Bell(rate, NoteHz(note), 0.35F), 0.32, 1.0F);
    }
    // Comes before Finish so that the reverb's tail is faded and counted in the level too.
    Reverb(rate, 0.55F, 0.35F).Apply(w, 0.9F, false);
    Finish(w, 0.35);
    return w;
}

Wave LevelFail(int rate)
{
    Wave w(rate, 2.1);
    constexpr std::array<const char*, 4> PHRASE{"E5", "D5", "C5", "A4"};
    for (std::size_t i = 0; i < PHRASE.size(); ++i) {
        // Falls from 0.85 to 0.55 over the phrase. The last note starts at 0.73 s, 10 ms before
        // the chord.
        const float velocity = 0.85F - 0.1F * static_cast<float>(i);
        w.Mix(Instruments::Kalimba(rate, NoteHz(PHRASE[i]), velocity), 0.01 + 0.24 * static_cast<double>(i), 1.0F);
    }
    // It settles on a soft minor chord under the last note.
    for (const char* note : {"A3", "C4", "E4"}) {
        w.Mix(Instruments::Kalimba(rate, NoteHz(note), 0.3F), 0.74, 1.0F);
    }
    Biquad lp(Biquad::Shape::LowPass, rate, 3500.0, 0.7);
    for (float& s : w.Samples()) {
        s = lp.Process(s);
    }
    Reverb(rate, 0.6F, 0.4F).Apply(w, 0.8F, false);
    Finish(w, 0.5);
    return w;
}

}  // namespace sfx::Effects
